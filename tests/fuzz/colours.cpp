// Fuzz target: a colour file farben.ini of arbitrary bytes, read by the index builder's start-up
// (no switch on the command line).
#include <cstddef>
#include <cstdint>

#include "fuzz_machine.h"
#include "indexbuilder/mainbib1.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::put("FARBEN.INI", fuzz::bytes_of(data, size));
    fuzz::run("FARBINIT", [] {
        indexbuilder::SCRINIT();
        indexbuilder::FARBINIT("");
    });
    return 0;
}
