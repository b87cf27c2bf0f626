// The bytes of index files: keys per node, a new index, byte orders, ordering of pairs, and a
// golden file of a root split compared byte for byte with the file the layout rules give.
#include <cstring>

#include "idx_helpers.h"
#include "indexengine/idxfile.h"

using namespace idxtest;
using namespace std::string_literals;

namespace {

// Little- and big-endian writers of the test's own, so that the expected bytes do not come from
// the helpers under test.
void w16(std::string& f, std::size_t off, unsigned v) {
    f[off] = static_cast<char>(v & 0xFF);
    f[off + 1] = static_cast<char>((v >> 8) & 0xFF);
}
void w32(std::string& f, std::size_t off, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) f[off + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}
void w32be(std::string& f, std::size_t off, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) f[off + i] = static_cast<char>((v >> (24 - 8 * i)) & 0xFF);
}

// Header of a new index with key length K as the layout states it; `buffers` at offset 146.
std::string expected_new_index(int K, int N, bool unique, std::string_view desc) {
    std::string f(8192, '\0');
    std::memcpy(f.data(), "TEQ-INDEX\0", 10);
    w32(f, 10, 4096);
    w32(f, 14, 8192);
    w16(f, 18, static_cast<unsigned>(N));
    w16(f, 20, unique ? 0 : 1);
    std::string d(desc);
    d.resize(100, ' ');
    f.replace(24, 100, d);
    w16(f, 124, 4096);
    w16(f, 126, static_cast<unsigned>(K));
    f[144] = 'C';
    f[145] = 'B';
    f[148] = 'T';
    f[149] = 'L';
    w16(f, 150, 1);
    return f;
}

// The in-memory fields whose disk values mean nothing: handle, exclusive and dirty flags, and
// the buffer count of the engine that made the file.
void mask(std::string& f) {
    for (std::size_t off : {22u, 23u, 132u, 133u, 134u, 135u, 146u, 147u}) f[off] = 0;
}

TEST(IndexLayout, KeysPerNodeFollowTheFormulaAndFitABlock) {
    struct Case {
        int K, N;
    };
    for (const Case c : {Case{1, 454}, Case{20, 146}, Case{60, 60}, Case{100, 36}, Case{250, 14}}) {
        EXPECT_EQ(indexengine::keys_per_node(c.K), c.N) << "K = " << c.K;
        EXPECT_LE(c.N * (c.K + 8) + 4, 4096);
        EXPECT_EQ(c.N % 2, 0);
    }
    for (int K = 1; K <= 250; ++K) {
        const int N = indexengine::keys_per_node(K);
        EXPECT_TRUE(N % 2 == 0 && N >= 2 && N * (K + 8) + 4 <= 4096) << K;
    }
}

TEST(IndexLayout, ANewIndexIsTwoBlocksWithTheHeaderTheLayoutStates) {
    Rig r(32);
    const std::string desc20 = "\x02\x00N       \x05\x15\x00L   \x00 L"s;  // 20 bytes, zeros kept
    ASSERT_EQ(desc20.size(), 20u);
    for (const bool unique : {true, false}) {
        const std::int16_t h = r.create("NEW.I01", 60, unique, desc20);
        std::string f = dos_read("NEW.I01");
        ASSERT_EQ(f.size(), 8192u);
        EXPECT_NE(le16(f, 22), 0) << "the handle of the creating slot";
        EXPECT_EQ(le16(f, 146), 32) << "buffers the engine had";
        ASSERT_EQ(r.close(h), 0);
        f = dos_read("NEW.I01");
        mask(f);
        EXPECT_EQ(f, expected_new_index(60, 60, unique, desc20)) << "unique " << unique;
        EXPECT_EQ(f.substr(24 + 20, 80), std::string(80, ' ')) << "80 blanks after the descriptor";
    }
}

TEST(IndexLayout, RecordNumbersAreBigEndianAfterTheKey) {
    Rig r;
    const std::int16_t h = r.create("BE.I01", 4, true);
    ASSERT_EQ(r.insert(h, "ABCD", 1), 0);
    ASSERT_EQ(r.insert(h, "ABCE", 0x01020304), 0);
    ASSERT_EQ(r.close(h), 0);
    const std::string f = dos_read("BE.I01");
    // Entries of 12 bytes in the root leaf at 4096: child 0, key, record number high byte first.
    EXPECT_EQ(f.substr(4096, 12), std::string("\0\0\0\0ABCD\0\0\0\x01", 12));
    EXPECT_EQ(f.substr(4108, 12), std::string("\0\0\0\0ABCE\x01\x02\x03\x04", 12));
    EXPECT_EQ(f.substr(4120, 4096 - 24), std::string(4096 - 24, '\0'));
}

TEST(IndexLayout, PairsOrderByUnsignedKeyBytesThenRecordNumber) {
    Rig r;
    const std::int16_t h = r.create("ORD.I01", 2, false);
    ASSERT_EQ(r.insert(h, "K\xE1", 1), 0);
    ASSERT_EQ(r.insert(h, "Kz", 1), 0);
    for (int rn : {9, 3, 5}) ASSERT_EQ(r.insert(h, "AA", rn), 0);
    EXPECT_EQ(r.seek(h, "AA", 7, 0).recno, 3) << "find of an equal key gives the smallest record number";
    ASSERT_EQ(r.close(h), 0);
    const std::string f = dos_read("ORD.I01");
    const std::string leaf = f.substr(4096, 5 * 10);
    std::string want;
    for (auto [k, rn] : {std::pair{"AA", 3}, {"AA", 5}, {"AA", 9}, {"Kz", 1}, {"K\xE1", 1}}) {
        std::string e(10, '\0');
        e.replace(4, 2, k);
        w32be(e, 6, static_cast<std::uint32_t>(rn));
        want += e;
    }
    EXPECT_EQ(leaf, want) << "0xE1 sorts after 'z' (0x7A)";
}

TEST(IndexLayout, AFullNodeOfKeyLength250LeavesItsTailZero) {
    Rig r;
    const std::int16_t h = r.create("K250.I01", 250, true);
    for (int i = 1; i <= 14; ++i) ASSERT_EQ(r.insert(h, key_of(i, 250), i), 0);
    ASSERT_EQ(r.close(h), 0);
    const std::string f = dos_read("K250.I01");
    ASSERT_EQ(f.size(), 8192u) << "14 entries still fit the root leaf";
    EXPECT_EQ(le32(f, 4096 + 14 * 258), 0u) << "trailing pointer";
    EXPECT_EQ(f.substr(4096 + 3616, 480), std::string(480, '\0'));
    EXPECT_EQ(shape(f), "(1 2 3 4 5 6 7 8 9 10 11 12 13 14)");
}

// Keys 1 to 147 in ascending order with K = 20 (N = 146): the 147th splits the root leaf. The
// new root is taken first (block 2), the right leaf second (block 3); the left leaf keeps 73
// entries, the right gets 73, the root holds the 74th key with pointers to both.
TEST(IndexLayout, GoldenFileOfARootSplitMatchesTheLayoutRules) {
    Rig r(32);
    const std::string desc = "\x01\x00 \0\0\0\0\0\0\0\x14\x15\x00"s;
    const std::int16_t h = r.create("GOLD.I01", 20, true, desc);
    for (int i = 1; i <= 147; ++i) ASSERT_EQ(r.insert(h, key_of(i, 20), 1000 + i), 0) << i;
    ASSERT_EQ(r.close(h), 0);
    std::string got = dos_read("GOLD.I01");

    const int K = 20, E = 28;
    std::string want = expected_new_index(K, 146, true, desc);
    want.resize(4 * 4096, '\0');
    w32(want, 10, 8192);   // root
    w32(want, 14, 16384);  // end of file
    w16(want, 150, 2);     // tree levels
    const auto entry = [&](std::size_t block, int i, std::uint32_t child, int n) {
        const std::size_t at = block * 4096 + static_cast<std::size_t>(i) * E;
        w32(want, at, child);
        want.replace(at + 4, K, key_of(n, K));
        w32be(want, at + 4 + K, 1000u + static_cast<std::uint32_t>(n));
    };
    for (int i = 0; i < 73; ++i) entry(1, i, 0, i + 1);
    entry(2, 0, 4096, 74);
    w32(want, 2 * 4096 + E, 12288);
    for (int i = 0; i < 73; ++i) entry(3, i, 0, 75 + i);

    ASSERT_EQ(got.size(), want.size());
    EXPECT_EQ(got.substr(2 * 4096, 8), std::string("\0\x10\0\0", 4) + key_of(74, 20).substr(0, 4))
        << "child pointer 4096 is stored as 00 10 00 00";
    mask(got);
    for (std::size_t off = 0; off < want.size(); ++off)
        ASSERT_EQ(static_cast<int>(static_cast<unsigned char>(got[off])),
                  static_cast<int>(static_cast<unsigned char>(want[off])))
            << "first difference at byte " << off;
}

}  // namespace
