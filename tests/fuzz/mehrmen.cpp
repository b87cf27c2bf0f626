// Fuzz target: an extra-program list mehrmen.QZ1 of arbitrary bytes. What is read, written back,
// reads again as the same entries with a sound check record.
#include <cstddef>
#include <cstdint>
#include <string>

#include "formats/mehrmen.h"
#include "fuzz_machine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const formats::MehrmenList list = formats::read_mehrmen(fuzz::bytes_of(data, size));
    for (const formats::MehrmenEntry& e : list.entries) {
        (void)e.label_text();
        (void)e.program_text();
    }
    const std::string written = formats::write_mehrmen(list.entries);
    const formats::MehrmenList again = formats::read_mehrmen(written);
    if (!again.check_ok) fuzz::finding("a list written back fails its own check record");
    if (again.entries.size() != list.entries.size()) fuzz::finding("a list written back has another length");
    for (std::size_t i = 0; i < list.entries.size(); ++i)
        if (again.entries[i].label != list.entries[i].label || again.entries[i].program != list.entries[i].program)
            fuzz::finding("entry " + std::to_string(i + 1) + " changes when written back");
    return 0;
}
