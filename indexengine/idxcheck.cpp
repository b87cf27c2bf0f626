/*
 * Checks the bytes of an index file without the engine: the whole file is read into memory, the
 * header fields are copied into a report and tested, and if the geometry allows it a walk goes
 * over the tree, then the free chain, then the blocks found in neither. Findings go into the
 * report as problems or as milder notes, and checking continues past a fault wherever the bytes
 * can still be read sensibly. The walk depends on the header values already being in the report,
 * and its count of lost blocks depends on both earlier passes. A separate printer turns the report
 * into text with a one-line verdict.
 */
#include "indexengine/idxcheck.h"

#include <cstring>
#include <ostream>
#include <unordered_set>

#include "indexengine/idxfile.h"
#include "platform/cp437.h"
#include "platform/machine.h"

namespace indexengine {

namespace {

// The result is decimal: the third block of a file prints as 8192.
std::string hex_pos(std::uint32_t p) { return std::to_string(p); }

// One walk over one file image. It holds a view of the bytes and a reference to the report, so
// both must outlive it, and the report's K, N, root, end and free-list head must be filled in
// before construction, since the entry sizes are computed from K there.
class Walker {
public:
    Walker(std::string_view f, CheckReport& r, bool collect)
        : f_(f), r_(r), collect_(collect), E_(r.K + 8), pair_(static_cast<std::size_t>(r.K + 4)) {}

    // The tree from the root, then the free chain, then blocks in neither.
    void run() {
        node(r_.root, 0, nullptr, nullptr, 0);
        // Levels count from 0 at the root, so a root that is itself a leaf gives height 1. Height
        // 0 means no leaf was reached, and the caller then skips its comparison with the header.
        r_.height = leaf_depth_ < 0 ? 0 : leaf_depth_ + 1;
        free_chain();
        // Starts at 4096 because block 0 is the header. Both sets must be complete by now, or used
        // blocks would count as lost.
        long lost = 0;
        for (std::uint32_t p = kBlock; p < r_.end && p + kBlock <= f_.size(); p += kBlock)
            if (!tree_.count(p) && !free_.count(p)) ++lost;
        if (lost > 0) {
            // Dropping a broken free list leaves its blocks unreachable, so once the header
            // records a drop such blocks are expected and become a note; without one they are a
            // problem.
            const std::string t = std::to_string(lost) + " block(s) neither in the tree nor on the free list";
            (r_.dropped > 0 ? r_.notes : r_.problems).push_back(t + (r_.dropped > 0 ? " (after a dropped free list)" : ""));
        }
    }

private:
    const std::uint8_t* block(std::uint32_t p) const { return reinterpret_cast<const std::uint8_t*>(f_.data()) + p; }
    // Every position taken from the file passes this test before block() forms a pointer from it.
    // The sum is widened to 64 bits because 4294963200 + 4096 would wrap to 0 in 32 bits and pass.
    bool is_block(std::uint32_t p) const {
        return p % kBlock == 0 && p >= kBlock && p < r_.end && static_cast<std::uint64_t>(p) + kBlock <= f_.size();
    }
    void problem(std::string s) { r_.problems.push_back(std::move(s)); }
    int cmp(const std::uint8_t* a, const std::uint8_t* b, std::size_t n) const { return std::memcmp(a, b, n); }
    // In order: pair a before pair b (a unique index also needs different keys).
    bool in_order(const std::uint8_t* a, const std::uint8_t* b) const {
        // A unique index compares the K key bytes alone and wants them strictly rising. Otherwise
        // the record number behind the key takes part; it is big-endian, so a byte comparison
        // orders it by value.
        if (!r_.duplicates) return cmp(a, b, static_cast<std::size_t>(r_.K)) < 0;
        return cmp(a, b, pair_) <= 0;
    }

    // Checks one node and recurses into its children. lo and hi are the entries above that enclose
    // this subtree, null where that side has no bound; parent is 0 for the root only, as block 0
    // can never be a node.
    void node(std::uint32_t pos, int depth, const std::uint8_t* lo, const std::uint8_t* hi, std::uint32_t parent) {
        const std::string where = "node " + hex_pos(pos);
        if (!is_block(pos)) {
            problem((parent ? "child pointer in node " + hex_pos(parent) : std::string("root")) + " is " +
                    hex_pos(pos) + ", not a block of the file");
            return;
        }
        // Recording the node before going down also ends the recursion when a child pointer leads
        // back to an ancestor.
        if (!tree_.insert(pos).second) {
            problem(where + " is reached twice");
            return;
        }
        if (depth >= kMaxDepth) {
            problem(where + " lies below level 31");
            return;
        }
        ++r_.nodes;
        // The copy lets NodeView work on a const file.
        std::array<std::uint8_t, kBlock> b{};
        std::memcpy(b.data(), block(pos), kBlock);
        const NodeView nv{b.data(), r_.K, r_.N};
        const int u = nv.count();
        r_.entries += u;
        // Zero tail after the rightmost child pointer.
        for (std::size_t i = static_cast<std::size_t>(u) * E_ + 4; i < kBlock; ++i)
            if (b[i] != 0) {
                problem(where + ": byte " + std::to_string(i) + " after the rightmost child pointer is not zero");
                break;
            }
        // Child pointers: all zero (leaf) or all set.
        int set = 0;
        // There is one more child pointer than entries: a node with 3 entries has 0 or 4 set. A
        // mixed node is reported and then walked as an inner node, with its zero pointers skipped
        // below.
        for (int i = 0; i <= u; ++i) set += nv.child(i) != 0;
        const bool leaf = set == 0;
        if (set != 0 && set != u + 1) problem(where + ": " + std::to_string(set) + " of its " + std::to_string(u + 1) +
                                              " child pointers are set (a leaf has none, an inner node all)");
        // Fill.
        const bool root = parent == 0;
        // The root alone may be less than half full. With N = 226 any other node needs at least
        // 113 entries.
        if (!root && u < r_.N / 2)
            problem(where + " holds " + std::to_string(u) + " entries, fewer than " + std::to_string(r_.N / 2));
        if (root && u == 0 && !leaf) problem("the root is an inner node without entries");
        // Order inside the node and against the bounds from above.
        for (int i = 0; i < u; ++i) {
            const std::uint8_t* k = nv.key(i);
            // The first entry is held against the lower bound and each later one against its
            // neighbour, so only the last needs a test against the upper bound.
            const std::uint8_t* before = i > 0 ? nv.key(i - 1) : lo;
            if (before && !in_order(before, k))
                problem(where + ": entry " + std::to_string(i) + " is out of order" +
                        (!r_.duplicates && cmp(before, k, static_cast<std::size_t>(r_.K)) == 0 ? " (duplicate key in a unique index)" : ""));
            if (i == u - 1 && hi && !in_order(k, hi)) problem(where + ": entry " + std::to_string(i) + " is not below the entry above it");
        }
        if (leaf) {
            // The first leaf reached sets the level that every later leaf must share.
            if (leaf_depth_ < 0) leaf_depth_ = depth;
            else if (leaf_depth_ != depth)
                problem(where + " is a leaf at level " + std::to_string(depth) + ", another at level " + std::to_string(leaf_depth_));
            ++r_.leaves;
            for (int i = 0; i < u; ++i) emit(nv, i);
            return;
        }
        // Keys of the subtrees lie between the entries around them. The bounds point into this
        // copy, which lives until the children are done.
        for (int i = 0; i <= u; ++i) {
            if (nv.child(i) == 0) continue;
            // With 2 entries, child 0 lies between lo and entry 0, child 1 between entries 0 and
            // 1, and child 2 between entry 1 and hi.
            node(nv.child(i), depth + 1, i > 0 ? nv.key(i - 1) : lo, i < u ? nv.key(i) : hi, pos);
            // Emitting entry i right after child i puts the collected keys in index order.
            if (i < u) emit(nv, i);
        }
    }

    void emit(const NodeView& nv, int i) {
        if (collect_) r_.keys.emplace_back(std::string(reinterpret_cast<const char*>(nv.key(i)), static_cast<std::size_t>(r_.K)), nv.recno(i));
    }

    // Follows the chain from the header's head until a link of 0. A bad position or a repeated
    // block ends the walk, while a missing tag or stray bytes are only reported and the link is
    // still followed.
    void free_chain() {
        std::uint32_t p = r_.free_head;
        std::uint32_t from = 0;
        while (p != 0) {
            if (!is_block(p)) {
                problem((from ? "free block " + hex_pos(from) : std::string("free-list head")) + " points to " +
                        hex_pos(p) + ", not a block of the file");
                return;
            }
            if (!free_.insert(p).second) {
                problem("free chain runs in a circle at block " + hex_pos(p));
                return;
            }
            if (tree_.count(p)) problem("free block " + hex_pos(p) + " is also a tree node");
            const std::uint8_t* b = block(p);
            if (std::memcmp(b, kFreeTag.data(), 4) != 0) problem("free block " + hex_pos(p) + " lacks the tag FREE");
            // Bytes 0 to 3 are the tag and 4 to 7 the position of the next free block; the rest
            // must be zero.
            for (std::size_t i = 8; i < kBlock; ++i)
                if (b[i] != 0) {
                    problem("free block " + hex_pos(p) + ": byte " + std::to_string(i) + " is not zero");
                    break;
                }
            ++r_.free_blocks;
            from = p;
            p = get32(b + 4);
        }
    }

    std::string_view f_;
    CheckReport& r_;
    bool collect_;
    int E_;
    std::size_t pair_;
    // -1 until the first leaf is met.
    int leaf_depth_ = -1;
    std::unordered_set<std::uint32_t> tree_, free_;
};

}  // namespace

// Works in stages: a file too short for a header or without the magic bytes returns at once,
// header faults are gathered together, and the tree is walked only if nodes can be laid out. Until
// then readable stays unset, which the printer reports as broken.
CheckReport check_index_bytes(std::string_view f, bool collect_keys) {
    CheckReport r;
    r.file_size = f.size();
    if (f.size() < kHeadSize) {
        r.problems.push_back("the file holds " + std::to_string(f.size()) + " bytes, fewer than the 162 of a header");
        return r;
    }
    const auto* h = reinterpret_cast<const std::uint8_t*>(f.data());
    if (std::memcmp(h, kMagic.data(), kMagic.size()) != 0) {
        r.problems.push_back("not an index file: the first 10 bytes are not \"TEQ-INDEX\" and a zero byte");
        return r;
    }
    r.K = get16(h + head::KeyLen);
    r.N = get16(h + head::KeysPerNode);
    r.duplicates = get16(h + head::Duplicates) != 0;
    r.root = get32(h + head::Root);
    r.end = get32(h + head::End);
    r.free_head = get32(h + head::FreeHead);
    r.levels = get16(h + head::Levels);
    r.dropped = get16(h + head::Dropped);
    r.buffers = get16(h + head::Buffers);
    r.unfinished = HeadView{h}.being_built();
    r.keydesc.assign(f.substr(head::KeyDesc, kDescSize));
    auto& P = r.problems;
    if (r.K < 1 || r.K > kMaxKeyLen) P.push_back("key length " + std::to_string(r.K) + " is outside 1 to 250");
    // N must be even so that a full node halves evenly, and N entries plus the last child pointer
    // must fit a block. For K = 10, N = 226 needs 226 * 18 + 4 = 4072 bytes and fits; 228 would
    // need 4108.
    const bool geometry = r.K >= 1 && r.K <= kMaxKeyLen && r.N >= 2 && r.N % 2 == 0 && r.N * (r.K + 8) + 4 <= static_cast<int>(kBlock);
    if (!geometry) P.push_back("keys per node " + std::to_string(r.N) + " do not make nodes that fit a block");
    else if (r.N != keys_per_node(r.K))  // the engine works with the stored value
        r.notes.push_back("keys per node " + std::to_string(r.N) + " differ from the " + std::to_string(keys_per_node(r.K)) +
                          " a new file of key length " + std::to_string(r.K) + " gets");
    if (get16(h + head::BlockSize) != kBlock) P.push_back("block size field at offset 124 is not 4096");
    if (get32(h + head::Zero128) != 0) P.push_back("field at offset 128 is not 0");
    if (h[head::CB] != 'C' || h[head::CB + 1] != 'B') P.push_back("letters \"CB\" missing at offset 144");
    if (h[head::TL] != 'T' || h[head::TL + 1] != 'L') P.push_back("letters \"TL\" missing at offset 148");
    // The smallest index is a header block and a root block, hence 8192. A wrong end does not stop
    // the walk, because each position is also tested against the real file size.
    if (r.end % kBlock != 0 || r.end < 2 * kBlock) P.push_back("end of file " + std::to_string(r.end) + " is not a block position of at least 8192");
    else if (r.end > f.size()) P.push_back("end of file " + std::to_string(r.end) + " lies beyond the file's " + std::to_string(f.size()) + " bytes");
    if (f.size() > r.end) r.notes.push_back(std::to_string(f.size() - r.end) + " bytes after the end of file the header states");
    for (std::size_t i = kHeadSize; i < kBlock && i < f.size(); ++i)
        if (h[i] != 0) {
            P.push_back("header block: byte " + std::to_string(i) + " after the header is not zero");
            break;
        }
    if (f.size() < 2 * kBlock) P.push_back("the file is shorter than two blocks");
    if (!geometry || f.size() < 2 * kBlock) return r;
    r.readable = true;
    Walker(f, r, collect_keys).run();
    if (r.height != 0 && r.levels != r.height)
        P.push_back("tree levels in the header say " + std::to_string(r.levels) + ", the tree has " + std::to_string(r.height));
    if (r.dropped > 0) r.notes.push_back("the free list was found broken and dropped " + std::to_string(r.dropped) + " time(s)");
    return r;
}

// Opens the file for reading and loads it whole in pieces of up to 65536 bytes. A failed open or
// read gives a report holding just that problem, and the handle is closed on each path after a
// successful open.
CheckReport check_index(std::string_view dos_path, bool collect_keys) {
    auto& fs = platform::machine().fs();
    const auto o = fs.open(dos_path, 0, 0);
    if (o.err != platform::DosErr::None) {
        CheckReport r;
        r.problems.push_back("cannot open the file (DOS error " + std::to_string(platform::code(o.err)) + ")");
        return r;
    }
    std::string bytes;
    std::array<char, 65536> buf{};
    for (;;) {
        const auto t = fs.read(o.handle, buf.data(), static_cast<std::uint32_t>(buf.size()));
        if (t.err != platform::DosErr::None) {
            fs.close(o.handle);
            CheckReport r;
            r.problems.push_back("cannot read the file (DOS error " + std::to_string(platform::code(t.err)) + ")");
            return r;
        }
        // A successful read of 0 bytes marks the end of the file.
        if (t.done == 0) break;
        bytes.append(buf.data(), t.done);
    }
    fs.close(o.handle);
    return check_index_bytes(bytes, collect_keys);
}

void print_report(std::ostream& out, const CheckReport& r, bool keys) {
    out << "size: " << r.file_size << " bytes\n";
    if (r.K != 0 || r.N != 0) {
        out << "header: key length " << r.K << ", keys per node " << r.N << ", "
            << (r.duplicates ? "equal keys allowed" : "unique keys") << ", root " << r.root << ", end " << r.end
            << ", free list " << r.free_head << ", tree levels " << r.levels << ", dropped free lists " << r.dropped
            << ", buffers " << r.buffers << "\n";
        const auto* d = reinterpret_cast<const std::uint8_t*>(r.keydesc.data());
        // The bytes indexed below exist only in a descriptor of full size.
        if (r.keydesc.size() == kDescSize) {
            out << "key descriptor: " << int{d[0]} << " field(s)" << (d[2] == 'N' ? ", no key for blank records" : "");
            // Field descriptions are 10 bytes each from byte 10, so the third starts at byte 30.
            // The count byte comes from the file, so the loop stops at 6 whatever it says.
            for (int j = 0; j < 6 && j < d[0]; ++j) {
                const std::uint8_t* fd = d + 10 + 10 * j;
                out << "; field " << j + 1 << ": length " << int{fd[0]} << " at " << get16(fd + 1)
                    << (fd[9] == 'R' ? " right-aligned" : "");
            }
            out << "\n";
        }
    }
    if (r.readable)
        out << "tree: height " << r.height << ", " << r.nodes << " node(s), " << r.leaves << " leaf/leaves, "
            << r.entries << " entries; free blocks " << r.free_blocks << "\n";
    // Lists something only if the check was also asked to collect keys.
    if (keys)
        for (const auto& [k, rn] : r.keys) out << "  \"" << platform::cp437::to_utf8(k) << "\" " << rn << "\n";
    for (const auto& p : r.problems) out << "broken: " << p << "\n";
    for (const auto& n : r.notes) out << "note: " << n << "\n";
    if (r.unfinished)
        out << "unfinished: the file is marked as being built (its writer did not finish it); the index "
               "builder's next run rebuilds the index\n";
    // Problems outrank the building mark: a marked file that also has problems is called broken,
    // and unfinished is left for a readable one without any.
    out << (r.ok() ? "index file is sound\n"
            : !r.readable || !r.problems.empty() ? "index file is broken\n"
                                                 : "index file is unfinished\n");
}

}  // namespace indexengine
