// Fuzz target: a start file START.QZ1 of arbitrary bytes, as START takes it before it starts the
// menu program. When its first line fits into the keyboard buffer with the Enter after it, the
// buffer holds exactly those keys, the Enter a key of its own at the end; otherwise START shows
// its message and types nothing. The start file stays as it was.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "companions/start.h"
#include "formats/qazx.h"
#include "fuzz_machine.h"
#include "platform/keyboard.h"

namespace {

bool same_keys(const std::vector<platform::Key>& a, const std::vector<platform::Key>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].ascii != b[i].ascii || a[i].scan != b[i].scan) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(fuzz::bytes_of(data, size));
    fuzz::escape_only_when_waited_for();  // nothing typed ahead
    fuzz::put("START.QZ1", bytes);
    std::vector<platform::Key> typed;
    fuzz::run("START", [&] {
        try {
            companions::start::main({});
        } catch (...) {
            typed = platform::machine().keyboard().contents();
            throw;
        }
    }, fuzz::Ends::OrLeave);

    if (fuzz::machine().read_file("START.QZ1") != bytes) fuzz::finding("START changed its start file");
    if (bytes.empty()) return 0;
    const std::string line(formats::start_file_first_line(std::string_view(bytes).substr(0, 128)));
    const std::vector<platform::Key> expected = companions::start::stuffed_keys(companions::start::typed_text(line));
    if (expected.empty() || expected.back().ascii != '\r' || expected.back().scan != 0)
        fuzz::finding("the typed keys do not end in Enter");
    if (expected.size() <= platform::Keyboard::kCapacity && !same_keys(typed, expected))
        fuzz::finding("the keyboard buffer holds other keys than the start file's line and Enter");
    return 0;
}
