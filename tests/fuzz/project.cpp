// Fuzz target: a project file PNAME.QZ1 of arbitrary bytes, read by the shared reader and from
// the drive by the rearrangement program's reader and the retrieval program's check. Both take
// the same file, so both must come to the same data path and data status.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "formats/pname.h"
#include "fuzz_machine.h"
#include "rearrange/pname.h"
#include "retrieval/project.h"

namespace {
constexpr const char* kProject = "C:\\PNAME   .QZ1";

struct Read {
    std::string mask = "?", data = "?", status, maskstatus = "?", datastatus;
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes = fuzz::bytes_of(data, size);
    (void)formats::read_project_file(std::optional<std::string_view>(bytes));

    fuzz::put("PNAME.QZ1", bytes);
    Read pname, pnametest;
    fuzz::run("PNAME", [&] {
        rearrange::PNAME(2, kProject, pname.mask, pname.data, pname.status, pname.maskstatus, pname.datastatus);
    });
    fuzz::run("PNAMETEST", [&] {
        retrieval::PNAMETEST(kProject, pnametest.mask, pnametest.data, pnametest.status, pnametest.maskstatus,
                             pnametest.datastatus);
    });
    if (pname.datastatus != pnametest.datastatus)
        fuzz::finding("PNAME gives " + pname.datastatus + ", PNAMETEST " + pnametest.datastatus);
    if (pname.datastatus == "DAT OK" && pname.data != pnametest.data)
        fuzz::finding("PNAME reads the data path " + pname.data + ", PNAMETEST " + pnametest.data);
    return 0;
}
