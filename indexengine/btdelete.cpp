// Delete: removing one pair and keeping every node but the root at least half full, by
// borrowing from a sibling or merging with it; blocks that leave the tree join the free list.
#include "indexengine/engine.h"

namespace indexengine {

namespace {
// A chain of inner-node replacements longer than this only happens in a broken file.
constexpr int kMaxNesting = 64;
}  // namespace

int IndexEngine::BTDELETE(int slot, std::string_view key, std::uint32_t recno) {
    if (!slot_open(slot)) return -idxerr::BadHandle;
    return delete_pair(slot, key, recno, false, 0);
}

int IndexEngine::delete_pair(int slot, std::string_view key, std::uint32_t recno, bool allow_dup,
                             int nesting) {
    Slot& s = slots_[slot];
    const NodeView nv = view(A(), slot);
    const int K = nv.K, N = nv.N, E = nv.esize(), h = N / 2;
    std::uint8_t* a = A();
    fill_search_key(key, recno, K);
    int off = 0;
    const bool found = descend(slot, 4, off, allow_dup);
    if (too_deep_) io_error_ = true;
    if (io_error_) return -idxerr::IoError;  // nothing is written from a node not read whole
    if (!found) return -idxerr::NotFound;
    const int d = s.depth;
    if (nv.child(off / E) != 0) {
        // In an inner node: put the predecessor in its place, then delete the predecessor's
        // own entry from its leaf (a descent allowing duplicates meets the copy here first,
        // goes on to the left and finds the original in the leaf).
        std::uint8_t* b = B();
        std::memcpy(b, a, kBlock);
        const std::uint32_t inner = s.pos[d];
        const Found pred = BTPREV(slot);
        if (io_error_) return -idxerr::IoError;
        if (pred.recno == 0) {
            io_error_ = true;  // an inner entry without a left subtree: a broken file
            return -idxerr::IoError;
        }
        std::memcpy(b + off + 4, pred.key.data(), static_cast<std::size_t>(K));
        put32be(b + off + 4 + K, pred.recno);
        IXBLKWRITE(b, inner, slot);
        if (io_error_) return -idxerr::IoError;
        // The predecessor's own entry must be found and deleted; in a sound file it stands in a
        // leaf below. Not found, or a chain of replacements without end: a broken file.
        const int r = nesting < kMaxNesting ? delete_pair(slot, pred.key, pred.recno, true, nesting + 1)
                                            : -idxerr::NotFound;
        if (r == -idxerr::NotFound) io_error_ = true;
        return io_error_ ? -idxerr::IoError : r;
    }
    const bool spare = nv.recno(h) != 0;
    std::memmove(a + off, a + off + E, kBlock - static_cast<std::size_t>(off + E));
    std::memset(a + (N - 1) * E + 4, 0, kBlock - static_cast<std::size_t>((N - 1) * E + 4));
    if (spare || d == 0) {
        IXBLKWRITE(a, s.pos[d], slot);
        return io_error_ ? -idxerr::IoError : 0;
    }
    return rebalance(slot);
}

// The node at the path's depth (in buffer A) holds h - 1 entries: borrow from or merge with a
// sibling. The sibling goes to buffer B, the parent to a buffer of its own.
int IndexEngine::rebalance(int slot) {
    Slot& s = slots_[slot];
    const int K = s.hv().K(), N = s.hv().N(), E = K + 8, h = N / 2;
    const std::size_t pair = static_cast<std::size_t>(K + 4);
    const int d = s.depth;
    std::uint8_t* node = A();
    std::uint8_t* sib = B();
    std::uint8_t* par = parent_.data();
    const NodeView Nd{node, K, N}, S{sib, K, N}, P{par, K, N};
    IXBLKREAD(par, s.pos[d - 1], slot);
    if (io_error_) return -idxerr::IoError;
    const int c = s.idx[d - 1];
    const bool right = c < N && P.child(c + 1) != 0;
    if (!right && c < 1) {
        io_error_ = true;  // a parent without a sibling for this node: a broken file
        IXBLKWRITE(node, s.pos[d], slot);
        return -idxerr::IoError;
    }
    const int sep = right ? c : c - 1;
    const std::uint32_t sib_pos = P.child(right ? c + 1 : c - 1);
    IXBLKREAD(sib, sib_pos, slot);
    if (io_error_) return -idxerr::IoError;
    const bool spare = S.recno(h) != 0;
    const auto clear_from = [](std::uint8_t* b, int at) {
        std::memset(b + at, 0, kBlock - static_cast<std::size_t>(at));
    };
    if (spare && right) {
        // Borrow from the right: the separator comes down, the sibling's first pair goes up.
        std::memcpy(Nd.key(h - 1), P.key(sep), pair);
        Nd.set_child(h, S.child(0));
        std::memcpy(P.key(sep), S.key(0), pair);
        std::memmove(sib, sib + E, kBlock - static_cast<std::size_t>(E));
        clear_from(sib, (N - 1) * E + 4);
    } else if (spare) {
        // Borrow from the left: the separator comes down in front, the sibling's last pair
        // goes up, its rightmost child becomes the node's first.
        const int us = S.count();
        std::memmove(node + E, node, kBlock - static_cast<std::size_t>(E));
        Nd.set_child(0, S.child(us));
        std::memcpy(Nd.key(0), P.key(sep), pair);
        std::memcpy(P.key(sep), S.key(us - 1), pair);
        clear_from(sib, (us - 1) * E + 4);
    }
    if (spare) {
        for (const auto& [b, pos] : {std::pair{sib, sib_pos}, {par, s.pos[d - 1]}, {node, s.pos[d]}}) {
            IXBLKWRITE(b, pos, slot);
            if (io_error_) return -idxerr::IoError;
        }
        return 0;
    }
    // A merge writes the node that takes the entries before it frees the other one.
    if (right) {
        // Merge the right sibling into the node.
        std::memcpy(Nd.key(h - 1), P.key(sep), pair);
        std::memcpy(node + h * E, sib, static_cast<std::size_t>(h * E + 4));
        IXBLKWRITE(node, s.pos[d], slot);
        if (!io_error_) IXBLKFREE(sib, sib_pos, slot);
    } else {
        // Merge the node into its left sibling.
        std::memcpy(S.key(h), P.key(sep), pair);
        std::memcpy(sib + (h + 1) * E, node, static_cast<std::size_t>((h - 1) * E + 4));
        IXBLKWRITE(sib, sib_pos, slot);
        if (!io_error_) IXBLKFREE(node, s.pos[d], slot);
    }
    if (io_error_) return -idxerr::IoError;
    s.depth = d - 1;
    return fixup(slot, sep * E);
}

// Removes the separator at byte offset x (and the child pointer right of it) from the node at
// the path's depth, after a merge below it.
int IndexEngine::fixup(int slot, int x) {
    Slot& s = slots_[slot];
    std::uint8_t* hd = s.head.data();
    const int K = s.hv().K(), N = s.hv().N(), E = K + 8, h = N / 2;
    const int d = s.depth;
    std::uint8_t* a = A();
    const NodeView nv{a, K, N};
    IXBLKREAD(a, s.pos[d], slot);
    if (io_error_) return -idxerr::IoError;
    if (d == 0 && nv.recno(1) == 0) {
        // The root's only entry was the separator: the merged node becomes the root.
        if (!is_block_pos(nv.child(0), get32(hd + head::End))) {
            io_error_ = true;  // a broken file: the header never names a block that is not one
            return -idxerr::IoError;
        }
        put32(hd + head::Root, nv.child(0));
        IXBLKFREE(a, s.pos[0], slot);
        put16(hd + head::Levels, static_cast<std::uint16_t>(get16(hd + head::Levels) - 1));
        IXHDRSTORE(slot);
        return io_error_ ? -idxerr::IoError : 0;
    }
    const bool spare = nv.recno(h) != 0;
    std::memmove(a + x + 4, a + x + 4 + E, kBlock - static_cast<std::size_t>(x + 4 + E));
    std::memset(a + (N - 1) * E + 4, 0, kBlock - static_cast<std::size_t>((N - 1) * E + 4));
    if (d == 0 || spare) {
        IXBLKWRITE(a, s.pos[d], slot);
        return io_error_ ? -idxerr::IoError : 0;
    }
    return rebalance(slot);
}

}  // namespace indexengine
