// Shared pieces of the index engine tests: a test machine whose DOS memory pool gives the engine
// a chosen number of block buffers, keys of fixed length, and raw file access through DOS.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "indexengine/engine.h"
#include "platform/machine.h"
#include "platform/testing/test_machine.h"

namespace idxtest {

using indexengine::IndexEngine;

// The pool that leaves the engine its work area and `buffers` block buffers.
inline long pool_for(int buffers) { return 8192 + 4096L * buffers; }

// `disk_cache`: the machine's disk cache in bytes (-1: its default).
inline platform::testing::TestMachine::Options machine_options(int buffers, long disk_cache = -1) {
    platform::testing::TestMachine::Options o;
    o.settings["DOS_MEM_POOL"] = std::to_string(pool_for(buffers));
    if (disk_cache >= 0) o.settings["DOS_DISK_CACHE"] = std::to_string(disk_cache);
    return o;
}

// A test machine with an engine of either entry layer.
struct Rig {
    explicit Rig(int buffers = 32, indexengine::EntryLayer layer = indexengine::EntryLayer::Current,
                 long disk_cache = -1)
        : tm(machine_options(buffers, disk_cache)), eng(layer) {}
    platform::testing::TestMachine tm;
    IndexEngine eng;

    // Opens (mode 0) or creates (mode 2) through IDXOPEN; returns the handle, err in `err`.
    std::int16_t open(std::string_view name, std::int16_t mode, std::int16_t& err) {
        std::int16_t h = -1, unique = 0, keylen = 0;
        eng.IDXOPEN(h, err, name, 0, unique, "", keylen, 0, mode);
        return h;
    }
    std::int16_t create(std::string_view name, int keylen, bool unique, std::string_view desc = "") {
        std::int16_t h = -1, err = -1, u = unique ? 1 : 0, k = static_cast<std::int16_t>(keylen);
        eng.IDXOPEN(h, err, name, 0, u, desc, k, 0, 2);
        EXPECT_EQ(err, 0) << "create " << name;
        return h;
    }
    int insert(std::int16_t h, std::string_view key, std::int32_t recno) {
        std::int16_t err = -1;
        eng.IDXINSERT(h, err, key, recno);
        return err;
    }
    int erase(std::int16_t h, std::string_view key, std::int32_t recno) {
        std::int16_t err = -1;
        eng.IDXDELETE(h, err, key, recno);
        return err;
    }
    int close(std::int16_t h) {
        std::int16_t err = -1;
        eng.IDXCLOSE(h, err);
        return err;
    }
    struct Seek {
        int err;
        std::string key;
        std::int32_t recno;
    };
    Seek seek(std::int16_t h, std::string key, std::int32_t recno, std::int16_t op) {
        std::int16_t err = -1;
        eng.IDXSEEK(h, err, key, recno, op);
        return {err, key, recno};
    }
};

// Key of length K: the number in decimal, zero-padded to 6 digits, then blanks.
inline std::string key_of(int n, int K) {
    std::string digits = std::to_string(n);
    std::string k = std::string(digits.size() < 6 ? 6 - digits.size() : 0, '0') + digits;
    k.resize(static_cast<std::size_t>(K), ' ');
    return k;
}

// Whole file as bytes, read through DOS.
inline std::string dos_read(std::string_view name) {
    auto& fs = platform::machine().fs();
    auto o = fs.open(name, 0, 0);  // beside the engine's compatibility-mode opens,
    if (o.err != platform::DosErr::None) o = fs.open(name, 0, 4);  // or beside its shared ones
    if (o.err != platform::DosErr::None) return {};
    std::string out;
    char buf[4096];
    for (;;) {
        auto t = fs.read(o.handle, buf, sizeof buf);
        if (t.err != platform::DosErr::None || t.done == 0) break;
        out.append(buf, t.done);
    }
    fs.close(o.handle);
    return out;
}

// Replaces the file's bytes through DOS.
inline void dos_write(std::string_view name, std::string_view bytes) {
    auto& fs = platform::machine().fs();
    auto o = fs.create(name, 0);
    ASSERT_EQ(o.err, platform::DosErr::None);
    fs.write(o.handle, bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    fs.close(o.handle);
}

inline std::uint32_t le32(const std::string& f, std::size_t off) {
    if (off + 4 > f.size()) return 0xDEADBEEF;
    return indexengine::get32(reinterpret_cast<const std::uint8_t*>(f.data()) + off);
}
inline std::uint16_t le16(const std::string& f, std::size_t off) {
    if (off + 2 > f.size()) return 0xDEAD;
    return indexengine::get16(reinterpret_cast<const std::uint8_t*>(f.data()) + off);
}

// The tree as text: a leaf "(1 2 3)", an inner node "((1 2) 3 (4 5))", keys by their number.
std::string shape(const std::string& file);
// Block positions on the free chain, from the header's head.
std::vector<std::uint32_t> free_chain(const std::string& file);

}  // namespace idxtest
