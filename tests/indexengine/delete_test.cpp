// Delete: every borrow and merge case at the leaf level (trees grown by the engine) and at the
// inner level (three-level fixtures written from the layout rules), the root collapse, inner
// pairs replaced by their predecessor, and the free list that merges leave.
#include <functional>
#include <map>

#include "idx_helpers.h"
#include "indexengine/idxcheck.h"
#include "indexengine/idxfile.h"

using namespace idxtest;

namespace {

// An entry takes 4 + 250 + 4 = 258 bytes. 15 x 258 + 4 would still fit a block, but the number of
// keys per node must be even, which leaves 14. 250 is the longest key the engine takes, so nodes
// are small and a split needs just 15 inserts.
constexpr int K = 250;  // 14 keys per node, at least 7 in every node but the root

// "(a a+1 ... b)", and the keys a..b without parentheses.
std::string keys(int a, int b) {
    std::string s;
    for (int i = a; i <= b; ++i) s += (i > a ? " " : "") + std::to_string(i);
    return s;
}
std::string leaf(int a, int b) { return "(" + keys(a, b) + ")"; }

std::vector<int> range(int a, int b) {
    std::vector<int> v;
    for (int i = a; i <= b; ++i) v.push_back(i);
    return v;
}

// Keys of the node at block `pos`, "8 16 24".
std::string node_keys(const std::string& f, std::uint32_t pos) {
    std::string s;
    // A record number of 0 ends the node; inserts refuse that number, so no stored pair has it. A
    // full node may have no such end mark, and then the count of 14 stops the loop.
    for (int i = 0; i < 14; ++i) {
        const std::size_t at = pos + static_cast<std::size_t>(i) * (K + 8);
        if (le32(f, at + 4 + K) == 0) break;  // big-endian or not, 0 is 0
        s += (i ? " " : "") + std::to_string(std::stoi(f.substr(at + 4, 6)));
    }
    return s;
}
std::uint32_t child_at(const std::string& f, std::uint32_t pos, int i) {
    return le32(f, pos + static_cast<std::size_t>(i) * (K + 8));
}

// Inserts are made in the order of the vector, which decides which leaf gets a spare entry. The
// free list is given from its head, so the block freed last comes first.
struct LeafCase {
    const char* what;
    std::vector<int> inserts;
    int del;
    std::string shape;
    std::vector<std::uint32_t> free;
    int levels;
};

TEST(IndexDelete, LeafLevelBorrowsAndMergesGiveTheExpectedTrees) {
    // Appending 0 after range(1, 15) matters: by then the split at 15 has left 1 to 7, separator
    // 8, and 9 to 15, so 0 makes the left leaf the one with eight keys.
    const auto cat = [](std::vector<int> a, std::vector<int> b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    // Borrowing goes through the separator: with 1 to 7, 8, and 9 to 16, deleting 1 brings 8 down
    // and sends 9 up. With 9 to 15 on the right there is nothing to spare, and 6 keys + the
    // separator + 7 keys make exactly one full node of 14. A root that loses its only key is freed
    // after the right leaf, hence 8192 before 12288.
    const std::vector<LeafCase> cases = {
        {"spare entry in the leaf", range(1, 16), 16, "(" + leaf(1, 7) + " 8 " + leaf(9, 15) + ")", {}, 2},
        {"borrow from the right", range(1, 16), 1, "(" + leaf(2, 8) + " 9 " + leaf(10, 16) + ")", {}, 2},
        {"borrow from the left", cat(range(1, 15), {0}), 15, "(" + leaf(0, 6) + " 7 " + leaf(8, 14) + ")", {}, 2},
        {"merge with the right, root collapses", range(1, 15), 1, leaf(2, 15), {8192, 12288}, 1},
        {"merge into the left, root collapses", range(1, 15), 15, leaf(1, 14), {8192, 12288}, 1},
        {"merge with the right, root keeps an entry", range(1, 23), 1,
         "(" + leaf(2, 15) + " 16 " + leaf(17, 23) + ")", {12288}, 2},
        {"merge into the left, root keeps an entry", range(1, 23), 23,
         "(" + leaf(1, 7) + " 8 " + leaf(9, 22) + ")", {16384}, 2},
        {"inner pair: predecessor moves up", cat(range(1, 15), {0}), 8,
         "(" + leaf(0, 6) + " 7 " + leaf(9, 15) + ")", {}, 2},
        {"inner pair: predecessor moves up, its leaf borrows", range(1, 16), 8,
         "(" + leaf(1, 7) + " 9 " + leaf(10, 16) + ")", {}, 2},
    };
    for (const LeafCase& c : cases) {
        SCOPED_TRACE(c.what);
        Rig r;
        const std::int16_t h = r.create("DEL.I01", K, true);
        for (int k : c.inserts) ASSERT_EQ(r.insert(h, key_of(k, K), k + 1), 0);
        ASSERT_EQ(r.erase(h, key_of(c.del, K), c.del + 1), 0);
        // Blocks of an exclusively opened file may wait in memory until the close, so the file is
        // read only after it.
        ASSERT_EQ(r.close(h), 0);
        const std::string f = dos_read("DEL.I01");
        EXPECT_EQ(shape(f), c.shape);
        EXPECT_EQ(free_chain(f), c.free);
        EXPECT_EQ(le16(f, 150), c.levels) << "tree levels";
        EXPECT_TRUE(indexengine::check_index_bytes(f).ok());
    }
}

TEST(IndexDelete, AnInnerPairsPredecessorIsFoundInTheInnerNode) {
    Rig r;
    const std::int16_t h = r.create("PRE.I01", K, true);
    for (int k : range(1, 15)) ASSERT_EQ(r.insert(h, key_of(k, K), k + 1), 0);
    ASSERT_EQ(r.insert(h, key_of(0, K), 1), 0);  // the left leaf gets a spare entry
    ASSERT_EQ(r.erase(h, key_of(8, K), 9), 0);
    // A record number other than 0 makes operation 0 accept the equal key only; with 0, a lost key
    // 7 would be answered by the next greater one. The record number found is 8 because 7 went in
    // with 7 + 1.
    const auto f7 = r.seek(h, key_of(7, K), 1, 0);
    EXPECT_EQ(f7.err, 0);
    EXPECT_EQ(f7.recno, 8);
    EXPECT_EQ(r.eng.slot(h).depth, 0) << "found in the root";
    for (int k : range(0, 15))
        EXPECT_EQ(r.seek(h, key_of(k, K), 1, 0).err, k == 8 ? 122 : 0) << k;
    ASSERT_EQ(r.close(h), 0);
}

// A three-level fixture: a root with one entry over two inner nodes A and B, every leaf with 7
// entries, keys numbered in order from 1. `a_leaves` and `b_leaves` children under A and B.
struct Fixture {
    std::string file;
    std::map<int, std::uint32_t> block;  // first key of a node -> its block
    std::uint32_t root = 4096;
};

// Lays out the blocks one after another, with keys counted up in tree order. For (8, 8) A holds
// separators 8 to 56 over leaves with keys 1 to 63, the root holds 64, and B holds 72 to 120 over
// leaves with keys 65 to 127; that makes 20 blocks with the header. Both counts must lie between 8
// and 15, or an inner node would have fewer than 7 keys or more than 14.
Fixture three_levels(int a_leaves, int b_leaves) {
    Fixture fx;
    fx.file = indexengine::new_index_bytes(K, true, "");
    int next_key = 1;
    std::uint32_t next_block = 4096;
    const int E = K + 8;
    // Writes slot i of the node at pos. Key 0 stands for no key: then only the child pointer is
    // set, as for a rightmost child. Child pointers are stored low byte first, record numbers high
    // byte first. The resize has to come before data() is taken, since growing the string can move
    // its buffer.
    const auto put = [&](std::uint32_t pos, int i, std::uint32_t child, int key) {
        const std::size_t at = pos + static_cast<std::size_t>(i) * E;
        if (fx.file.size() < pos + 4096u) fx.file.resize(pos + 4096u, '\0');
        indexengine::put32(reinterpret_cast<std::uint8_t*>(fx.file.data()) + at, child);
        if (key > 0) {
            fx.file.replace(at + 4, K, key_of(key, K));
            indexengine::put32be(reinterpret_cast<std::uint8_t*>(fx.file.data()) + at + 4 + K,
                                 static_cast<std::uint32_t>(key + 1));
        }
    };
    // Blocks: root, A, A's leaves, B, B's leaves. Keys in order.
    const std::uint32_t root = next_block;
    next_block += 4096;
    fx.file.resize(root + 4096u, '\0');
    std::function<std::uint32_t(int)> inner = [&](int leaves) {
        const std::uint32_t me = next_block;
        next_block += 4096;
        put(me, 0, 0, 0);
        // The node's first separator follows the seven keys of its first leaf: 1 + 7 = 8 for A. It
        // must be taken before the loop advances next_key. Separators are multiples of 8 and a
        // leaf's first key is one more than such a multiple, so the two kinds of map key do not
        // collide.
        const int first = next_key + 7;
        for (int l = 0; l < leaves; ++l) {
            const std::uint32_t lb = next_block;
            next_block += 4096;
            fx.block[next_key] = lb;
            for (int i = 0; i < 7; ++i) put(lb, i, 0, next_key++);
            put(me, l, lb, l + 1 < leaves ? next_key++ : 0);
        }
        fx.block[first] = me;
        return me;
    };
    const std::uint32_t a = inner(a_leaves);
    const int sep = next_key++;
    const std::uint32_t b = inner(b_leaves);
    put(root, 0, a, sep);
    put(root, 1, b, 0);
    // Taken after the last put, since an earlier pointer could dangle after a resize. The root
    // field needs no change: a new index already has its root at 4096.
    auto* h = reinterpret_cast<std::uint8_t*>(fx.file.data());
    indexengine::put32(h + 14, next_block);
    indexengine::put16(h + 150, 3);
    return fx;
}

struct InnerCase {
    const char* what;
    int a_leaves, b_leaves, del;
    // What the tree must look like afterwards.
    std::function<void(const Fixture&, const std::string&)> expect;
};

TEST(IndexDelete, InnerLevelBorrowsAndMergesGiveTheExpectedTrees) {
    // A leaf merge takes a separator from the inner node, which falls from 7 to 6 and is then
    // short itself. With (8, 8) the other inner node has none to spare, and 6 + the root's 64 + 7
    // make 14; an inner node over nine leaves has 8 separators and lends one through the root.
    const std::vector<InnerCase> cases = {
        {"inner merge with the right, root collapses", 8, 8, 1,
         [](const Fixture& fx, const std::string& f) {
             // Blocks are freed from the bottom up: the leaf that began with 9, then B, then the
             // emptied root at 4096. The chain starts with the last one freed.
             const std::uint32_t A = fx.block.at(8), B = fx.block.at(72), leaf1 = fx.block.at(9);
             EXPECT_EQ(le32(f, 10), A) << "A is the root";
             EXPECT_EQ(le16(f, 150), 2);
             EXPECT_EQ(node_keys(f, A), "16 24 32 40 48 56 64 72 80 88 96 104 112 120");
             EXPECT_EQ(node_keys(f, fx.block.at(1)), keys(2, 15));
             EXPECT_EQ(free_chain(f), (std::vector<std::uint32_t>{4096, B, leaf1}));
         }},
        {"inner borrow from the right", 8, 9, 1,
         [](const Fixture& fx, const std::string& f) {
             const std::uint32_t A = fx.block.at(8), B = fx.block.at(72);
             EXPECT_EQ(le32(f, 10), 4096u);
             EXPECT_EQ(le16(f, 150), 3);
             EXPECT_EQ(node_keys(f, 4096), "72");
             EXPECT_EQ(node_keys(f, A), "16 24 32 40 48 56 64");
             EXPECT_EQ(child_at(f, A, 7), fx.block.at(65)) << "B's first child moved to A's end";
             EXPECT_EQ(node_keys(f, B), "80 88 96 104 112 120 128");
             EXPECT_EQ(child_at(f, B, 0), fx.block.at(73));
             EXPECT_EQ(free_chain(f), (std::vector<std::uint32_t>{fx.block.at(9)}));
         }},
        {"inner borrow from the left", 9, 8, 135,
         [](const Fixture& fx, const std::string& f) {
             // A starts with separators 8 to 64 and the root with 72. The leaf 129 to 134 merges
             // into its left neighbour, which leaves B with 80 to 120; then 72 comes down to B's
             // front, 64 goes up to the root, and the leaf starting at 65 changes parents.
             const std::uint32_t A = fx.block.at(8), B = fx.block.at(80);
             EXPECT_EQ(node_keys(f, 4096), "64");
             EXPECT_EQ(node_keys(f, A), "8 16 24 32 40 48 56");
             EXPECT_EQ(child_at(f, A, 7), fx.block.at(57)) << "A's rightmost child";
             EXPECT_EQ(node_keys(f, B), "72 80 88 96 104 112 120");
             EXPECT_EQ(child_at(f, B, 0), fx.block.at(65)) << "A's old rightmost child moved to B's front";
             EXPECT_EQ(node_keys(f, fx.block.at(121)), "121 122 123 124 125 126 127 128 129 130 131 132 133 134");
             EXPECT_EQ(free_chain(f), (std::vector<std::uint32_t>{fx.block.at(129)}));
         }},
        {"inner merge into the left, root collapses", 8, 8, 127,
         [](const Fixture& fx, const std::string& f) {
             const std::uint32_t A = fx.block.at(8), B = fx.block.at(72);
             EXPECT_EQ(le32(f, 10), A);
             EXPECT_EQ(le16(f, 150), 2);
             EXPECT_EQ(node_keys(f, A), "8 16 24 32 40 48 56 64 72 80 88 96 104 112");
             EXPECT_EQ(free_chain(f), (std::vector<std::uint32_t>{4096, B, fx.block.at(121)}));
         }},
    };
    for (const InnerCase& c : cases) {
        SCOPED_TRACE(c.what);
        const Fixture fx = three_levels(c.a_leaves, c.b_leaves);
        ASSERT_TRUE(indexengine::check_index_bytes(fx.file).ok()) << "fixture is sound";
        Rig r;
        dos_write("FIX.I01", fx.file);
        std::int16_t err = -1;
        const std::int16_t h = r.open("FIX.I01", 0, err);
        ASSERT_EQ(err, 0);
        ASSERT_EQ(r.erase(h, key_of(c.del, K), c.del + 1), 0);
        ASSERT_EQ(r.close(h), 0);
        const std::string f = dos_read("FIX.I01");
        c.expect(fx, f);
        const auto rep = indexengine::check_index_bytes(f);
        EXPECT_TRUE(rep.ok()) << (rep.problems.empty() ? "" : rep.problems[0]);
        EXPECT_EQ(rep.entries, static_cast<long>(indexengine::check_index_bytes(fx.file).entries) - 1);
    }
}

// A broken file in which the descent to an inner pair's predecessor misses it (a separator of
// the inner node above it out of order): the delete has already put the predecessor in the
// inner pair's place, so it must answer the I/O error, not success; the failed slot writes
// nothing of it back, and the file stays marked as being built.
TEST(IndexDelete, APredecessorThatCannotBeFoundAgainIsAnErrorNotASuccess) {
    Fixture fx = three_levels(8, 8);
    const std::uint32_t A = fx.block.at(8);
    // Entry 6 is the last of A's seven separators. The way down by rightmost children still
    // reaches 63, but a search for 63 now finds it smaller than 999 and turns into the leaf 49 to
    // 55.
    fx.file.replace(A + 6 * (K + 8) + 4, K, key_of(999, K));  // A's last separator, 56, above 63
    Rig r;
    dos_write("FIX.I01", fx.file);
    std::int16_t err = -1;
    const std::int16_t h = r.open("FIX.I01", 0, err);
    ASSERT_EQ(err, 0);
    EXPECT_EQ(r.erase(h, key_of(64, K), 65), 130) << "the root's pair, whose predecessor is 63";
    r.close(h);
    std::string f = dos_read("FIX.I01");
    ASSERT_GT(f.size(), indexengine::head::Building);
    EXPECT_NE(f[indexengine::head::Building], 0) << "marked as being built, for the next build to redo";
    f[indexengine::head::Building] = fx.file[indexengine::head::Building];
    EXPECT_TRUE(f == fx.file) << "else the file as it was";
}

TEST(IndexDelete, DuplicatesLoseOnlyThePairNamed) {
    Rig r;
    const std::int16_t h = r.create("DUP.I01", 4, false);
    for (int rn : {3, 7, 9}) ASSERT_EQ(r.insert(h, "KKKK", rn), 0);
    ASSERT_EQ(r.erase(h, "KKKK", 7), 0);
    ASSERT_EQ(r.erase(h, "KKKK", 7), 122);
    EXPECT_EQ(r.seek(h, "KKKK", 0, -2).recno, 3);
    EXPECT_EQ(r.seek(h, "KKKK", 0, 1).recno, 9);
    EXPECT_EQ(r.seek(h, "KKKK", 0, 1).err, 123);
    ASSERT_EQ(r.close(h), 0);
}

TEST(IndexDelete, AnAbsentPairWritesNothing) {
    Rig r(0);
    const std::int16_t h = r.create("ABS.I01", K, true);
    for (int k : range(1, 40)) ASSERT_EQ(r.insert(h, key_of(k, K), k + 1), 0);
    ASSERT_EQ(r.close(h), 0);
    const std::string before = dos_read("ABS.I01");
    std::int16_t err = -1;
    const std::int16_t h2 = r.open("ABS.I01", 0, err);
    EXPECT_EQ(r.erase(h2, key_of(41, K), 42), 122);
    // Key 5 went in with record number 6. An erase has to match both parts of the pair.
    EXPECT_EQ(r.erase(h2, key_of(5, K), 99), 122) << "the key is there, the record number is not";
    ASSERT_EQ(r.close(h2), 0);
    EXPECT_TRUE(dos_read("ABS.I01") == before);
}

TEST(IndexDelete, EmptyingATreeFreesEveryBlockAndRefillingReusesThemFirst) {
    Rig r;
    const std::int16_t h = r.create("ALL.I01", K, true);
    // Ascending inserts split off a leaf at 15, 23 and so on up to 55, which gives seven leaves, a
    // root with six separators and, with the header, nine blocks. Once the tree is emptied, seven
    // of them are free. The refill inserts in the same order and needs the same nine.
    for (int k : range(1, 60)) ASSERT_EQ(r.insert(h, key_of(k, K), k + 1), 0);
    for (int k : range(1, 60)) ASSERT_EQ(r.erase(h, key_of(k, K), k + 1), 0) << k;
    ASSERT_EQ(r.close(h), 0);
    const std::string f = dos_read("ALL.I01");
    const std::size_t blocks = f.size() / 4096;
    EXPECT_EQ(shape(f), "()");
    EXPECT_EQ(le16(f, 150), 1);
    EXPECT_EQ(free_chain(f).size(), blocks - 2) << "all blocks but header and root are free";
    std::int16_t err = -1;
    const std::int16_t h2 = r.open("ALL.I01", 0, err);
    for (int k : range(1, 60)) ASSERT_EQ(r.insert(h2, key_of(k, K), k + 1), 0);
    ASSERT_EQ(r.close(h2), 0);
    const std::string g = dos_read("ALL.I01");
    EXPECT_EQ(g.size(), f.size()) << "the file did not grow";
    EXPECT_TRUE(indexengine::check_index_bytes(g).ok());
}

}  // namespace
