// Fuzz target: open an index file of arbitrary bytes, then find, step and seek over it, and run
// the checker on the same bytes. Nothing may crash, hang or read outside its buffers.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "indexengine/engine.h"
#include "indexengine/idxcheck.h"
#include "platform/testing/test_machine.h"

namespace {

platform::testing::TestMachine& machine() {
    static auto* tm = [] {
        platform::testing::TestMachine::Options o;
        o.settings["DOS_MEM_POOL"] = std::to_string(8192 + 4 * 4096);
        return new platform::testing::TestMachine(o);
    }();
    return *tm;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto& tm = machine();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    tm.write_file("FUZZ.I01", bytes);
    indexengine::check_index_bytes(bytes);

    indexengine::IndexEngine eng;
    // A failed open keeps the engine's DOS memory until the program ends; give it back here,
    // where one process runs the program again and again.
    struct GiveBack {
        indexengine::IndexEngine& e;
        ~GiveBack() {
            if (e.cache_set_up()) e.IXCACHEDROP();
            e.IXMEMFREE();
        }
    } give_back{eng};
    std::int16_t h = 0, err = 0, unique = 0, keylen = 0;
    eng.IDXOPEN(h, err, "FUZZ.I01", 0, unique, "", keylen, 0, 0);
    if (err != 0) return 0;
    // Keys to look for: slices of the input itself, and the extremes.
    std::string key(static_cast<std::size_t>(keylen), '\0');
    std::int32_t recno = 0;
    const auto run = [&](std::int16_t op, int times) {
        for (int i = 0; i < times; ++i) {
            eng.IDXSEEK(h, err, key, recno, op);
            if (err != 0) break;
        }
    };
    run(-2, 1);
    run(1, 300);
    run(2, 1);
    run(-1, 300);
    for (std::size_t at = 0; at + key.size() <= size && at < 64 * key.size(); at += key.size() + 7) {
        key.assign(bytes, at, key.size());
        recno = static_cast<std::int32_t>(at & 1);
        run(0, 1);
        run(1, 20);
        key.assign(bytes, at, key.size());
        run(3, 1);
        run(-1, 20);
    }
    key.assign(key.size(), '\xFF');
    run(0, 1);
    run(3, 1);
    eng.IDXCLOSE(h, err);
    return 0;
}
