// Fuzz target: a key-count limit file idx.max of arbitrary bytes, read by the index builder's
// start-up. Whatever the file holds, the limit is one a build can count to: a whole number of at
// least 1.
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "fuzz_machine.h"
#include "indexbuilder/qazm1.h"
#include "indexbuilder/state.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::put("IDX.MAX", fuzz::bytes_of(data, size));
    fuzz::run("IDXMAXREAD", [] {
        indexbuilder::State& s = indexbuilder::state();
        s.data_drive = "C";
        s.current_dir = "\\";
        indexbuilder::IDXMAXREAD();
        if (!std::isfinite(s.limit) || s.limit < 1 || s.limit != std::floor(s.limit))
            fuzz::finding("a key-count limit of " + std::to_string(s.limit));
    });
    return 0;
}
