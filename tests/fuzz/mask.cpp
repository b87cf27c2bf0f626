// Fuzz target: a mask file of arbitrary bytes, read by the shared reader, by the retrieval
// program's loading of the mask (its reader, then the keyword form's lines; a mask it cannot use
// is refused by leaving the program), and by the index builder's reader of the mask description.
#include <cstddef>
#include <cstdint>
#include <string>

#include "formats/mskline.h"
#include "fuzz_machine.h"
#include "indexbuilder/mainbib2.h"
#include "retrieval/rcf.h"
#include "retrieval/session.h"

namespace {
constexpr const char* kMask = "C:\\FUZZ    .MSK";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes = fuzz::bytes_of(data, size);
    const formats::MaskFile m = formats::read_mask(bytes);
    for (const formats::MaskField& f : m.fields) (void)f.stored_label();

    fuzz::put("FUZZ.MSK", bytes);
    fuzz::run(
        "MSKLADEN",
        [] {
            retrieval::Session& s = retrieval::session();
            s.mask_path = kMask;
            s.data_path = "C:\\FUZZ    .100";
            retrieval::MSKLADEN();
        },
        fuzz::Ends::OrLeave);
    fuzz::run("DBDESCREAD", [] {
        long reclen = 0;
        formats::MaskFile mask;
        std::string status;
        indexbuilder::DBDESCREAD(kMask, reclen, mask, status);
    });
    return 0;
}
