// Search and insert: the descent every operation starts with, find, first and last, stepping
// along the slot's cursor path, and insertion with node splits up to a new root.
#include <bit>

#include "indexengine/engine.h"

namespace indexengine {

void IndexEngine::fill_search_key(std::string_view key, std::uint32_t recno, int K) {
    const std::size_t n = std::min<std::size_t>(key.size(), static_cast<std::size_t>(K));
    std::memcpy(skey_.data(), key.data(), n);
    std::memset(skey_.data() + n, 0, static_cast<std::size_t>(K) - n);
    put32be(skey_.data() + K, recno);
}

// The entry at byte offset `offset` of the node in buffer A (or at `node`).
IndexEngine::Found IndexEngine::entry_at(int slot, int offset, const std::uint8_t* node) {
    const NodeView nv = view(A(), slot);
    const std::uint8_t* e = (node ? node : A()) + offset;
    return Found{get32be(e + 4 + nv.K), std::string(reinterpret_cast<const char*>(e + 4), nv.K)};
}

bool IndexEngine::BTDESCEND(int slot, int extra, int& offset) {
    if (!slot_open(slot)) return false;
    return descend(slot, extra, offset, false);
}

namespace {
inline std::uint64_t load_be64(const std::uint8_t* p) {
    std::uint64_t v = 0;
    std::memcpy(&v, p, 8);
    if constexpr (std::endian::native == std::endian::little) v = __builtin_bswap64(v);
    return v;
}

// The first len bytes of an entry's key against the search key sk (as memcmp); head8 holds the
// search key's first 8 bytes when len is 8 or more.
inline int compare_key(const std::uint8_t* k, const std::uint8_t* sk, std::size_t len, std::uint64_t head8) {
    if (len < 8) return std::memcmp(k, sk, len);
    const std::uint64_t a = load_be64(k);
    if (a != head8) return a < head8 ? -1 : 1;
    return std::memcmp(k + 8, sk + 8, len - 8);
}
}  // namespace

// allow_dup: treat the index as one with duplicates for this descent (the second delete of an
// inner node's pair), without touching the header's flag. The node the descent ends at is in
// buffer A; in_place: it may instead stay in the cache buffer that holds it (node_ and
// node_entry_ say where it is).
bool IndexEngine::descend(int slot, int extra, int& offset, bool allow_dup, bool in_place) {
    Slot& s = slots_[slot];
    const HeadView h = s.hv();
    const int K = h.K(), N = h.N(), E = K + 8;
    const bool dup = allow_dup || h.duplicates();
    const std::size_t len = static_cast<std::size_t>(K + extra);
    too_deep_ = false;
    s.cursor = true;
    std::uint32_t pos = h.root();
    int remembered = -1;
    const std::uint64_t head8 = len >= 8 ? load_be64(skey_.data()) : 0;
    // The nodes on the way are looked at where the cache holds them.
    std::uint8_t* node = A();
    int entry = -1;
    const auto settle_in_a = [&] {
        node_ = node;
        node_entry_ = entry;
        if (in_place || node == A()) return;
        std::memcpy(A(), node, kBlock);
        node_ = A();
        node_entry_ = -1;
    };
    for (int d = 0;; ++d) {
        if (d >= kMaxDepth) {
            too_deep_ = true;
            offset = 0;
            settle_in_a();
            return false;
        }
        s.depth = d;
        s.pos[d] = pos;
        s.idx[d] = 0;
        node = fetch(A(), pos, slot, false, &entry);
        if (io_error_) {  // nothing is decided on a node not read whole
            offset = 0;
            settle_in_a();
            return false;
        }
        const NodeView nv{node, K, N};
        // The first entry that is empty or not smaller than the search key (the used entries
        // ascend, and the empty ones follow them).
        int i = 0;
        for (int hi = N; i < hi;) {
            const int mid = (i + hi) / 2;
            if (nv.recno(mid) == 0 || compare_key(nv.key(mid), skey_.data(), len, head8) >= 0)
                hi = mid;
            else
                i = mid + 1;
        }
        s.idx[d] = i;
        if (i < N && nv.recno(i) != 0 && std::memcmp(nv.key(i), skey_.data(), len) == 0) {
            if (!dup || nv.child(i) == 0) {
                offset = i * E;
                settle_in_a();
                return true;
            }
            remembered = d;  // an equal key: go on to the left for the leftmost one
            pos = nv.child(i);
            continue;
        }
        const std::uint32_t child = nv.child(i);
        if (child == 0) {
            settle_in_a();
            if (remembered >= 0) {
                s.depth = remembered;
                node_ = A();
                node_entry_ = -1;
                IXBLKREAD(A(), s.pos[remembered], slot);
                offset = s.idx[remembered] * E;
                return !io_error_;
            }
            offset = i * E;
            return false;
        }
        pos = child;
    }
}

int IndexEngine::BTNODEPOS(int slot) {
    const NodeView nv = view(A(), slot);
    int i = 0;
    while (i < nv.N && nv.recno(i) != 0 &&
           std::memcmp(nv.key(i), skey_.data(), static_cast<std::size_t>(nv.K + 4)) < 0)
        ++i;
    return i * nv.esize();
}

IndexEngine::Found IndexEngine::BTFIND(int slot, std::string_view key, int mode) {
    if (!slot_open(slot)) return {};
    const NodeView nv = view(A(), slot);
    fill_search_key(key, 0, nv.K);
    int off = 0;
    if (descend(slot, 0, off, false, true)) return entry_at(slot, off, node_);
    if (mode == 1 || too_deep_ || io_error_) return {};
    Slot& s = slots_[slot];
    const int i = s.idx[s.depth];
    const NodeView at{node_, nv.K, nv.N};
    if (i < nv.N && at.recno(i) != 0) return entry_at(slot, off, node_);  // the first greater key
    if (s.depth == 0) return {};
    s.idx[s.depth] = i - 1;  // past the leaf's end: the next entry lies in an ancestor
    return BTNEXT(slot);
}

IndexEngine::Found IndexEngine::BTFIRST(int slot) {
    if (!slot_open(slot)) return {};
    const NodeView nv = view(A(), slot);
    std::memset(skey_.data(), 0x00, static_cast<std::size_t>(nv.K + 4));
    int off = 0;
    descend(slot, 4, off, false);
    if (too_deep_ || io_error_) return {};
    return entry_at(slot, off);
}

IndexEngine::Found IndexEngine::BTLAST(int slot) {
    if (!slot_open(slot)) return {};
    const NodeView nv = view(A(), slot);
    std::memset(skey_.data(), 0xFF, static_cast<std::size_t>(nv.K + 4));
    int off = 0;
    descend(slot, 4, off, false);
    if (too_deep_ || io_error_ || off == 0) return {};
    Slot& s = slots_[slot];
    s.idx[s.depth] -= 1;
    return entry_at(slot, off - nv.esize());
}

IndexEngine::Found IndexEngine::BTNEXT(int slot) { return step(slot, true); }
IndexEngine::Found IndexEngine::BTPREV(int slot) { return step(slot, false); }

// The entry after (forward) or before the cursor; the two directions mirror each other. Without
// a cursor (nothing found since the open) the first or the last entry.
IndexEngine::Found IndexEngine::step(int slot, bool forward) {
    if (!slot_open(slot)) return {};
    Slot& s = slots_[slot];
    if (!s.cursor) return forward ? BTFIRST(slot) : BTLAST(slot);
    const NodeView nv = view(A(), slot);
    int d = s.depth;
    int g = s.idx[d] + (forward ? 1 : 0);
    s.idx[d] = g;
    IXBLKREAD(A(), s.pos[d], slot);
    if (io_error_) return {};
    // Down: the leftmost entry of the subtree right of the old entry (forward), or the rightmost
    // of the subtree left of it, every level below taken at its rightmost child.
    bool below = false;
    for (;;) {
        if (!forward && below) g = nv.count();
        const std::uint32_t child = (g >= 0 && g <= nv.N) ? nv.child(g) : 0;
        if (child == 0) break;
        s.idx[d] = g;
        if (d + 1 >= kMaxDepth) return {};
        ++d;
        s.depth = d;
        s.pos[d] = child;
        s.idx[d] = 0;
        g = 0;
        below = true;
        IXBLKREAD(A(), child, slot);
        if (io_error_) return {};
    }
    if (!forward) g -= 1;
    // At a leaf the entry itself; else up to the first ancestor with an entry on that side.
    for (;;) {
        if (g >= 0 && g < nv.N && nv.recno(g) != 0) {
            s.idx[d] = g;
            return entry_at(slot, g * nv.esize());
        }
        if (d == 0) return {};
        --d;
        s.depth = d;
        g = s.idx[d] - (forward ? 0 : 1);
        IXBLKREAD(A(), s.pos[d], slot);
        if (io_error_) return {};
    }
}

int IndexEngine::BTINSERT(int slot, std::string_view key, std::uint32_t recno) {
    if (!slot_open(slot)) return -idxerr::BadHandle;
    Slot& s = slots_[slot];
    const NodeView nv = view(A(), slot);
    const int E = nv.esize();
    fill_search_key(key, recno, nv.K);
    int off = 0;
    const bool unique = !s.hv().duplicates();
    const bool found = descend(slot, unique ? 0 : 4, off, false, true);
    if (too_deep_) io_error_ = true;  // no leaf within 32 levels: the file is broken
    if (io_error_) return -idxerr::IoError;  // nothing is written from a node not read whole
    if (found && unique) return -idxerr::Duplicate;
    const NodeView at{node_, nv.K, nv.N};
    if (node_entry_ >= 0 && at.child(off / E) == 0 && at.recno(nv.N - 1) == 0)
        return insert_in_cache(slot, off, node_entry_);
    if (node_ != A()) std::memcpy(A(), node_, kBlock);
    int d = s.depth;
    std::uint32_t child = nv.child(off / E);
    // Found in an inner node: the place just before it is the end of the rightmost leaf of its
    // left subtree.
    while (child != 0) {
        if (d + 1 >= kMaxDepth) {
            io_error_ = true;
            return -idxerr::IoError;
        }
        ++d;
        s.pos[d] = child;
        IXBLKREAD(A(), child, slot);
        if (io_error_) return -idxerr::IoError;
        const int u = nv.count();
        s.idx[d] = u;
        off = u * E;
        child = nv.child(u);
    }
    s.depth = d;
    return insert_at(slot, off);
}

// The insertion into a leaf that is not full, made in the cache buffer that holds it: the same
// bytes and the same use of the cache as the insertion in buffer A and the write of the node.
int IndexEngine::insert_in_cache(int slot, int x, int entry) {
    if (!mark_building(slot)) return -idxerr::IoError;
    ++counter_;
    CacheEntry& e = cache_[entry];
    const int K = slots_[slot].hv().K(), E = K + 8;
    const std::size_t at = static_cast<std::size_t>(x);
    std::memmove(e.buf + at + E, e.buf + at, kBlock - at - static_cast<std::size_t>(E));
    put32(e.buf + at, 0);
    std::memcpy(e.buf + at + 4, skey_.data(), static_cast<std::size_t>(K + 4));
    put32(e.buf + at + E, 0);
    e.dirty = true;
    e.stamp = counter_;
    return 0;
}

// Inserts the search key at byte offset x of the node at the path's depth (in buffer A),
// splitting full nodes upward. A split writes its new right node before the old node is cut
// down, and the parent that points to it after both; it stops at the first failure, so a
// failure at the new node leaves the tree as it was.
int IndexEngine::insert_at(int slot, int x) {
    Slot& s = slots_[slot];
    std::uint8_t* h = s.head.data();
    const NodeView nv = view(A(), slot);
    const int K = nv.K, N = nv.N, E = nv.esize();
    std::uint8_t* a = A();
    std::uint8_t* b = B();
    std::uint32_t left = 0, right = 0;
    const auto put_entry = [&](std::size_t at) {
        // Buffer B follows A, so a full node grows into it by one entry.
        std::memmove(a + at + E, a + at, kBlock - at);
        put32(a + at, left);
        std::memcpy(a + at + 4, skey_.data(), static_cast<std::size_t>(K + 4));
        put32(a + at + E, right);
    };
    for (int d = s.depth;; --d) {
        const std::size_t at = static_cast<std::size_t>(x);
        if (nv.recno(N - 1) == 0) {
            put_entry(at);
            IXBLKWRITE(a, s.pos[d], slot);
            return io_error_ ? -idxerr::IoError : 0;
        }
        std::memset(b, 0, kBlock);
        put_entry(at);
        const int m = N / 2;
        const std::uint32_t new_root = d == 0 ? IXBLKALLOC(slot) : 0;
        const std::uint32_t new_right = IXBLKALLOC(slot);
        if (io_error_) return -idxerr::IoError;
        std::memmove(b, a + static_cast<std::size_t>(m + 1) * E, static_cast<std::size_t>(m * E + 4));
        IXBLKWRITE(b, new_right, slot);
        if (io_error_) return -idxerr::IoError;
        std::memcpy(skey_.data(), a + m * E + 4, static_cast<std::size_t>(K + 4));
        std::memset(a + m * E + 4, 0, kBlock - static_cast<std::size_t>(m * E + 4));
        IXBLKWRITE(a, s.pos[d], slot);
        if (io_error_) return -idxerr::IoError;
        left = s.pos[d];
        right = new_right;
        if (d == 0) {
            std::memset(b, 0, kBlock);
            put32(b, left);
            std::memcpy(b + 4, skey_.data(), static_cast<std::size_t>(K + 4));
            put32(b + E, right);
            IXBLKWRITE(b, new_root, slot);
            if (io_error_) return -idxerr::IoError;
            put32(h + head::Root, new_root);
            put16(h + head::Levels, static_cast<std::uint16_t>(get16(h + head::Levels) + 1));
            IXHDRSTORE(slot);
            return io_error_ ? -idxerr::IoError : 0;
        }
        IXBLKREAD(a, s.pos[d - 1], slot);
        if (io_error_) return -idxerr::IoError;
        // The middle entry goes where the descent came down: in front of the child that split.
        x = s.idx[d - 1] * E;
    }
}

}  // namespace indexengine
