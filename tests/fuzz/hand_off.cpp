// Fuzz target: a hand-off file QAZX.QZ1 of arbitrary bytes as the index builder takes it: the
// three lines, the paths brought into path form, the first record to index.
#include <cstddef>
#include <cstdint>
#include <string>

#include "formats/pname.h"
#include "formats/qazx.h"
#include "fuzz_machine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const formats::HandOff h = formats::read_hand_off(fuzz::bytes_of(data, size));
    for (const std::string& path : {h.mask_path, h.data_path})
        if (const auto mended = formats::mend_path_form(path)) (void)formats::split_path_form(*mended);
    (void)h.first_to_index();
    return 0;
}
