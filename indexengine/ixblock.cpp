// Block cache, work memory, deferred header, free-list allocation and the DOS wrappers.
#include <algorithm>

#include "indexengine/engine.h"
#include "platform/machine.h"

namespace indexengine {

using platform::DosErr;

// ---- DOS wrappers ------------------------------------------------------------------------

int IndexEngine::IXDOPEN(std::string_view name, int al) {
    // AL: access in bits 0-2, sharing in bits 4-6 (00h compatibility, 10h deny all, 20h deny
    // write, 30h deny read, 40h deny none).
    const auto r = platform::machine().fs().open(name, al & 7, (al >> 4) & 7);
    if (r.err != DosErr::None) {
        dos_err_ = platform::code(r.err);
        return -1;
    }
    return r.handle;
}

int IndexEngine::IXDCREATE(std::string_view name) {
    const auto r = platform::machine().fs().create(name, platform::attr::Archive);
    if (r.err != DosErr::None) {
        dos_err_ = platform::code(r.err);
        return -1;
    }
    return r.handle;
}

int IndexEngine::IXDCLOSE(int h) {
    const DosErr e = platform::machine().fs().close(static_cast<std::uint16_t>(h));
    if (e != DosErr::None) {
        dos_err_ = platform::code(e);
        return -1;
    }
    return 0;
}

int IndexEngine::IXDSEEK(int h, std::uint32_t pos) {
    const auto r = platform::machine().fs().seek(static_cast<std::uint16_t>(h), pos, 0);
    if (r.err != DosErr::None) {
        dos_err_ = platform::code(r.err);
        return -1;
    }
    return 0;
}

long IndexEngine::IXDREAD(int h, std::uint8_t* buffer, std::uint32_t n) {
    const auto r = platform::machine().fs().read(static_cast<std::uint16_t>(h), buffer, n);
    if (r.err != DosErr::None) {
        dos_err_ = platform::code(r.err);
        return -1;
    }
    return static_cast<long>(r.done);
}

long IndexEngine::IXDWRITE(int h, const std::uint8_t* buffer, std::uint32_t n) {
    const auto r = platform::machine().fs().write(static_cast<std::uint16_t>(h), buffer, n);
    if (r.err != DosErr::None) {
        dos_err_ = platform::code(r.err);
        return -1;
    }
    return static_cast<long>(r.done);
}

// A file that no other program may change meanwhile goes through the machine's disk cache, so
// the blocks the engine's own buffers let go are not a host call each.
void IndexEngine::use_disk_cache(int h) {
    platform::machine().fs().enable_block_cache(static_cast<std::uint16_t>(h), kBlock);
}

std::uint8_t* IndexEngine::IXDALLOC(std::uint32_t n) {
    return platform::machine().memory().dos_alloc(n / 16 * 16);
}

int IndexEngine::IXDFREE(std::uint8_t* block) {
    return platform::machine().memory().dos_free_block(block) ? 0 : -1;
}

// ---- direct transfers: every failure or short transfer is an I/O error ---------------------

namespace {
long clamp0(long n) { return n < 0 ? 0 : n; }
}  // namespace

bool IndexEngine::direct_seek(int h, std::uint32_t pos) {
    if (IXDSEEK(h, pos) == 0) return true;
    io_error_ = true;
    return false;
}

static_assert(kBlock == 4096);

// ---- work area and cache ---------------------------------------------------------------------

int IndexEngine::IXMEMINIT() {
    work_ = IXDALLOC(2 * kBlock);
    return work_ ? 0 : -1;
}

void IndexEngine::IXMEMFREE() {
    if (work_) IXDFREE(work_);
    work_ = nullptr;
}

void IndexEngine::IXCACHEINIT() {
    cache_count_ = 0;
    for (int i = 0; i < kCacheEntries; ++i) {
        std::uint8_t* b = IXDALLOC(kBlock);
        if (!b) break;
        std::memset(b, 0, kBlock);
        cache_[i] = CacheEntry{b, 0, 0, false, 0};
        cache_count_ = i + 1;
    }
    cache_up_ = true;
}

void IndexEngine::IXCACHEDROP() {
    // Blocks first, then the headers (no slot is open here in practice: each close flushed its
    // own).
    for (int i = 0; i < cache_count_; ++i) {
        CacheEntry& e = cache_[i];
        if (e.dirty && e.owner != 0 && !e.stuck && !write_back(e)) io_error_ = true;
    }
    for (int s = 1; s < kSlots; ++s) {
        std::uint8_t* h = slots_[s].head.data();
        if (slots_[s].open() && get16(h + head::Dirty) != 0) {
            if (!slots_[s].failed) write_header(s);
            put16(h + head::Dirty, 0);
        }
    }
    for (int i = 0; i < cache_count_; ++i) {
        IXDFREE(cache_[i].buf);
        cache_[i] = CacheEntry{};
    }
    cache_count_ = 0;
    cache_up_ = false;
}

// The entry holding block pos of `owner` (hit), else the least recently used entry that can take
// a new block (-1 when every entry holds a block whose write failed).
inline int IndexEngine::cache_pick(std::uint32_t pos, int owner, bool& hit) {
    for (int i = 0; i < cache_count_; ++i)
        if (cache_[i].owner == owner && cache_[i].pos == pos) {
            hit = true;
            return i;
        }
    hit = false;
    int victim = 0;
    while (victim < cache_count_ && cache_[victim].stuck) ++victim;
    if (victim == cache_count_) return -1;
    std::uint32_t oldest = cache_[victim].stamp;
    for (int i = victim + 1; i < cache_count_; ++i) {
        const bool older = cache_[i].stamp < oldest && !cache_[i].stuck;
        victim = older ? i : victim;
        oldest = older ? cache_[i].stamp : oldest;
    }
    return victim;
}

// The entry for block pos of `slot`, a victim's dirty block written back first: -1 when no entry
// can take it (the transfer then goes to the file itself), -2 when writing back one of the
// slot's own blocks failed. A victim of another slot whose write fails only fails that slot.
inline int IndexEngine::cache_take(std::uint32_t pos, int slot, bool& hit) {
    for (;;) {
        const int i = cache_pick(pos, slot, hit);
        if (i < 0 || hit || !cache_[i].dirty || write_back(cache_[i])) return i;
        if (cache_[i].owner == slot) {
            io_error_ = true;
            return -2;
        }
    }
}

// Every write to an index file: n bytes at pos. One that fails or falls short fails the slot.
bool IndexEngine::put_bytes(int slot, std::uint32_t pos, const std::uint8_t* src, std::uint32_t n) {
    const int h = handle_of(slot);
    if (IXDSEEK(h, pos) == 0 && IXDWRITE(h, src, n) == static_cast<long>(n)) return true;
    slots_[slot].failed = true;
    return false;
}

// A write for the running operation's own slot: a failure is also its I/O error.
bool IndexEngine::write_own(int slot, std::uint32_t pos, const std::uint8_t* src, std::uint32_t n) {
    if (put_bytes(slot, pos, src, n)) return true;
    io_error_ = true;
    return false;
}

// A block whose write fails stays in its entry, dirty, and fails its slot (which need not be
// the one whose operation pushed it out).
bool IndexEngine::write_back(CacheEntry& e) {
    if (put_bytes(e.owner, e.pos, e.buf, kBlock)) {
        e.dirty = false;
        return true;
    }
    e.stuck = true;
    return false;
}

void IndexEngine::detach(int slot, std::uint32_t pos, bool all) {
    for (int i = 0; i < cache_count_; ++i) {
        CacheEntry& e = cache_[i];
        if (e.owner == slot && (all || e.pos == pos)) e = CacheEntry{e.buf};
    }
}

void IndexEngine::IXBLKREAD(std::uint8_t* dest, std::uint32_t pos, int slot) { fetch(dest, pos, slot, true); }

// The block at pos, through the cache as IXBLKREAD: copied into dest (copy), or else left where it
// lies when it is cached (a descent looks at every node above the one it works on without
// moving it). Returns where the bytes are: dest, or a cache buffer, valid until the next block
// operation.
std::uint8_t* IndexEngine::fetch(std::uint8_t* dest, std::uint32_t pos, int slot, bool copy, int* entry) {
    const int h = handle_of(slot);
    if (entry) *entry = -1;
    if (!is_block_pos(pos, slots_[slot].hv().end())) {
        // A pointer to no block of the file: a broken file, read as nothing.
        std::memset(dest, 0, kBlock);
        io_error_ = true;
        return dest;
    }
    const auto read_file = [&](std::uint8_t* into) {
        long got = direct_seek(h, pos) ? IXDREAD(h, into, kBlock) : -1;
        if (got != static_cast<long>(kBlock)) {
            // A short read leaves no stale bytes in the node: the rest reads as zeros.
            std::memset(into + clamp0(got), 0, kBlock - static_cast<std::size_t>(clamp0(got)));
            io_error_ = true;
            return false;
        }
        return true;
    };
    if (!cached(slot)) {
        read_file(dest);
        return dest;
    }
    ++counter_;
    bool hit = false;
    const int i = cache_take(pos, slot, hit);
    if (i == -2) {
        std::memset(dest, 0, kBlock);
        return dest;
    }
    if (i < 0) {
        read_file(dest);
        return dest;
    }
    CacheEntry& e = cache_[i];
    if (hit) {
        e.stamp = counter_;
        if (!copy) {
            if (entry) *entry = i;
            return e.buf;
        }
        std::memcpy(dest, e.buf, kBlock);
        return dest;
    }
    e.pos = pos;
    e.owner = slot;
    e.dirty = false;
    e.stamp = counter_;
    std::uint8_t* into = copy ? dest : e.buf;
    if (!read_file(into)) {
        e = CacheEntry{e.buf};  // what was not read is not kept (the bytes stay for this look)
    } else if (copy) {
        std::memcpy(e.buf, dest, kBlock);
    } else if (entry) {
        *entry = i;
    }
    return into;
}

void IndexEngine::IXBLKWRITE(const std::uint8_t* src, std::uint32_t pos, int slot) {
    if (!is_block_pos(pos, slots_[slot].hv().end())) {
        io_error_ = true;  // never written outside the file's blocks
        return;
    }
    if (!mark_building(slot)) return;
    int i = -1;
    bool hit = false;
    if (cached(slot)) {
        ++counter_;
        i = cache_take(pos, slot, hit);
        if (i == -2) return;
    }
    if (i < 0) {
        write_own(slot, pos, src, kBlock);
        return;
    }
    CacheEntry& e = cache_[i];
    if (!hit) {
        e.pos = pos;
        e.owner = slot;
    }
    std::memcpy(e.buf, src, kBlock);
    e.dirty = true;
    e.stamp = counter_;
}

// ---- header and the being-built mark --------------------------------------------------------

bool IndexEngine::write_header(int slot) { return write_own(slot, 0, slots_[slot].head.data(), kHeadSize); }

bool IndexEngine::write_mark(int slot, std::uint8_t value) { return write_own(slot, head::Building, &value, 1); }

// What the slot wrote is on the disk (a power cut cannot reorder it with what follows). One that
// cannot be sent there fails the slot.
bool IndexEngine::on_disk(int slot) {
    if (platform::machine().fs().sync(static_cast<std::uint16_t>(handle_of(slot))) == DosErr::None) return true;
    slots_[slot].failed = true;
    io_error_ = true;
    return false;
}

// Called before each change: the first one of a file marks it on disk, unless it carries a mark
// already (a file found marked keeps its mark: its writer never finished).
bool IndexEngine::mark_building(int slot) {
    Slot& s = slots_[slot];
    changed_ = true;
    if (s.failed) {
        io_error_ = true;
        return false;
    }
    if (s.marked || s.head[head::Building] != 0) return true;
    if (!write_mark(slot, kBuildingMark) || !on_disk(slot)) return false;  // before any change
    s.marked = true;
    return true;
}

void IndexEngine::IXHDRSTORE(int slot) {
    Slot& s = slots_[slot];
    if (!mark_building(slot)) return;
    if (s.exclusive()) {
        put16(s.head.data() + head::Dirty, 1);
        return;
    }
    s.header_due = true;  // written at the end of the operation, after its blocks
}

// At close: the slot's dirty blocks, then the header or the mark (settle).
void IndexEngine::IXFLUSH(int slot) {
    Slot& s = slots_[slot];
    std::uint8_t* h = s.head.data();
    for (int i = 0; i < cache_count_ && !s.failed; ++i)
        if (cache_[i].owner == slot && cache_[i].dirty) write_back(cache_[i]);
    detach(slot, 0, true);
    settle(slot, get16(h + head::Dirty) != 0);
    put16(h + head::Dirty, 0);
    if (s.failed) io_error_ = true;
}

// The end of a slot's changes, after their blocks: the header when it changed (its mark goes with
// it), else the mark alone. A failed slot writes nothing more and stays marked. The blocks are
// on the disk before the header (or the mark) is written, so that a power cut before it leaves
// the file marked; the header follows them to the disk at the close, or with the mark of the
// slot's next change.
void IndexEngine::settle(int slot, bool header_changed) {
    Slot& s = slots_[slot];
    if (s.failed || (!header_changed && !s.marked)) return;
    if (!on_disk(slot)) return;
    if (header_changed ? write_header(slot) : write_mark(slot, 0)) s.marked = false;
}

// ---- blocks ------------------------------------------------------------------------------

std::uint32_t IndexEngine::IXBLKALLOC(int slot) {
    Slot& s = slots_[slot];
    std::uint8_t* h = s.head.data();
    const std::uint32_t first = get32(h + head::FreeHead);
    if (first != 0) {
        const int fh = handle_of(slot);
        long got = direct_seek(fh, first) ? IXDREAD(fh, scratch_.data(), 8) : -1;
        if (got < 0) io_error_ = true;
        // The block is taken when it carries the tag and its next pointer is the end of the
        // chain or a block of the file that this run has not taken already (a pointer back
        // into the chain, or to a block in use, would hand a live block out twice).
        const std::uint32_t next = get32(scratch_.data() + 4);
        const bool sound = got == 8 && std::memcmp(scratch_.data(), kFreeTag.data(), 4) == 0 &&
                           (next == 0 || (is_block_pos(next, get32(h + head::End)) && next != first &&
                                          s.taken.count(next) == 0));
        if (sound) {
            put32(h + head::FreeHead, next);
            IXHDRSTORE(slot);
            s.taken.insert(first);
            return first;
        }
        // The chain is broken: drop it and count that.
        put32(h + head::FreeHead, 0);
        put16(h + head::Dropped, static_cast<std::uint16_t>(get16(h + head::Dropped) + 1));
    }
    const std::uint32_t end = get32(h + head::End);
    put32(h + head::End, end + kBlock);
    IXHDRSTORE(slot);
    s.taken.insert(end);
    return end;
}

void IndexEngine::IXBLKFREE(std::uint8_t* buffer, std::uint32_t pos, int slot) {
    Slot& s = slots_[slot];
    std::uint8_t* h = s.head.data();
    if (!is_block_pos(pos, get32(h + head::End))) {
        io_error_ = true;
        return;
    }
    if (!mark_building(slot)) return;
    std::memset(buffer, 0, kBlock);
    std::memcpy(buffer, kFreeTag.data(), 4);
    put32(buffer + 4, get32(h + head::FreeHead));
    if (!write_own(slot, pos, buffer, kBlock)) return;
    put32(h + head::FreeHead, pos);
    detach(slot, pos, false);
    s.taken.erase(pos);
    IXHDRSTORE(slot);
}

}  // namespace indexengine
