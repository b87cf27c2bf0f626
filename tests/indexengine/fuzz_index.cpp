// Fuzz target: open an index file of arbitrary bytes, find, step and seek over it, then insert
// and delete in it and close it, and run the checker on the bytes before and after. Nothing may
// crash, hang or read outside its buffers; a file that opened must open again after the changes
// (the engine never writes a header that does not), and a close that answered 0 leaves no mark
// on a file that had none.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "indexengine/engine.h"
#include "indexengine/idxcheck.h"
#include "platform/testing/test_machine.h"

namespace {

platform::testing::TestMachine& machine() {
    static platform::testing::TestMachine tm = [] {
        platform::testing::TestMachine::Options o;
        o.settings["DOS_MEM_POOL"] = std::to_string(8192 + 4 * 4096);
        return platform::testing::TestMachine(o);
    }();
    return tm;
}

// A failed open keeps the engine's DOS memory until the program ends; give it back here, where
// one process runs the program again and again.
struct GiveBack {
    indexengine::IndexEngine& e;
    ~GiveBack() {
        if (e.cache_set_up()) e.IXCACHEDROP();
        e.IXMEMFREE();
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto& tm = machine();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    tm.write_file("FUZZ.I01", bytes);
    indexengine::check_index_bytes(bytes);

    indexengine::IndexEngine eng;
    const GiveBack give_back{eng};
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
    run(1, 3);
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

    // Deletes of pairs that a walk finds, inserts of slices of the input.
    std::vector<std::pair<std::string, std::int32_t>> found;
    key.assign(key.size(), '\0');
    for (eng.IDXSEEK(h, err, key, recno, -2); err == 0 && found.size() < 24; eng.IDXSEEK(h, err, key, recno, 1))
        found.emplace_back(key, recno);
    for (std::size_t i = 0; i < found.size(); i += 2) eng.IDXDELETE(h, err, found[i].first, found[i].second);
    for (std::size_t n = 0, at = 0; n < 48; ++n, at = (at + 13 * key.size() + 5) % (size + 1)) {
        key.assign(bytes, std::min(at, size), key.size());
        key.resize(static_cast<std::size_t>(keylen), static_cast<char>(n));
        eng.IDXINSERT(h, err, key, static_cast<std::int32_t>(n + 1 + (at & 0xFF) * 64));
    }
    for (std::size_t i = 1; i < found.size(); i += 2) eng.IDXDELETE(h, err, found[i].first, found[i].second);
    eng.IDXCLOSE(h, err);
    const bool closed_well = err == 0;

    const std::string after = tm.read_file("FUZZ.I01");
    indexengine::check_index_bytes(after);
    indexengine::IndexEngine again;
    const GiveBack give_back_again{again};
    again.IDXOPEN(h, err, "FUZZ.I01", 0, unique, "", keylen, 0, 0);
    if (err != 0) std::abort();  // the changes left a header that does not open
    again.IDXCLOSE(h, err);
    const bool marked_before = size > indexengine::head::Building && bytes[indexengine::head::Building] != 0;
    if (closed_well && !marked_before && after.size() > indexengine::head::Building &&
        after[indexengine::head::Building] != 0)
        std::abort();  // a close that said 0 left the file marked
    return 0;
}
