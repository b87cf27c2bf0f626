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
    for (int s = 1; s < kSlots; ++s) {
        std::uint8_t* h = slots_[s].head.data();
        if (slots_[s].open() && get16(h + head::Dirty) != 0) {
            if (direct_seek(handle_of(s), 0) && IXDWRITE(handle_of(s), h, kHeadSize) != static_cast<long>(kHeadSize))
                io_error_ = true;
            put16(h + head::Dirty, 0);
        }
    }
    for (int i = 0; i < cache_count_; ++i) {
        CacheEntry& e = cache_[i];
        if (e.dirty && e.owner != 0) write_back(e);
        IXDFREE(e.buf);
        e = CacheEntry{};
    }
    cache_count_ = 0;
    cache_up_ = false;
}

int IndexEngine::cache_pick(std::uint32_t pos, int owner, bool& hit) {
    for (int i = 0; i < cache_count_; ++i)
        if (cache_[i].owner == owner && cache_[i].pos == pos) {
            hit = true;
            return i;
        }
    hit = false;
    int victim = 0;
    for (int i = 1; i < cache_count_; ++i)
        if (cache_[i].stamp < cache_[victim].stamp) victim = i;
    return victim;
}

void IndexEngine::write_back(CacheEntry& e) {
    const int h = handle_of(e.owner);
    if (direct_seek(h, e.pos) && IXDWRITE(h, e.buf, kBlock) != static_cast<long>(kBlock)) io_error_ = true;
    e.dirty = false;
}

void IndexEngine::detach(int slot, std::uint32_t pos, bool all) {
    for (int i = 0; i < cache_count_; ++i) {
        CacheEntry& e = cache_[i];
        if (e.owner == slot && (all || e.pos == pos)) {
            e.pos = 0;
            e.owner = 0;
            e.dirty = false;
            e.stamp = 0;
        }
    }
}

void IndexEngine::IXBLKREAD(std::uint8_t* dest, std::uint32_t pos, int slot) {
    const int h = handle_of(slot);
    const auto read_file = [&] {
        long got = direct_seek(h, pos) ? IXDREAD(h, dest, kBlock) : -1;
        if (got != static_cast<long>(kBlock)) {
            // A short read leaves no stale bytes in the node: the rest reads as zeros.
            std::memset(dest + clamp0(got), 0, kBlock - static_cast<std::size_t>(clamp0(got)));
            io_error_ = true;
            return false;
        }
        return true;
    };
    if (!cached(slot)) {
        read_file();
        return;
    }
    ++counter_;
    bool hit = false;
    CacheEntry& e = cache_[cache_pick(pos, slot, hit)];
    if (hit) {
        std::memcpy(dest, e.buf, kBlock);
        e.stamp = counter_;
        return;
    }
    if (e.dirty) write_back(e);
    e.pos = pos;
    e.owner = slot;
    e.dirty = false;
    e.stamp = counter_;
    if (read_file()) {
        std::memcpy(e.buf, dest, kBlock);
    } else {
        e = CacheEntry{e.buf};  // what was not read is not kept
    }
}

void IndexEngine::IXBLKWRITE(const std::uint8_t* src, std::uint32_t pos, int slot) {
    const int h = handle_of(slot);
    if (!cached(slot)) {
        if (direct_seek(h, pos) && IXDWRITE(h, src, kBlock) != static_cast<long>(kBlock)) io_error_ = true;
        return;
    }
    ++counter_;
    bool hit = false;
    CacheEntry& e = cache_[cache_pick(pos, slot, hit)];
    if (!hit) {
        if (e.dirty) write_back(e);
        e.pos = pos;
        e.owner = slot;
    }
    std::memcpy(e.buf, src, kBlock);
    e.dirty = true;
    e.stamp = counter_;
}

// ---- header ------------------------------------------------------------------------------

void IndexEngine::IXHDRSTORE(int slot) {
    std::uint8_t* h = slots_[slot].head.data();
    if (slots_[slot].exclusive()) {
        put16(h + head::Dirty, 1);
        return;
    }
    const int fh = handle_of(slot);
    if (direct_seek(fh, 0) && IXDWRITE(fh, h, kHeadSize) != static_cast<long>(kHeadSize)) io_error_ = true;
}

void IndexEngine::IXFLUSH(int slot) {
    std::uint8_t* h = slots_[slot].head.data();
    if (get16(h + head::Dirty) != 0) {
        const int fh = handle_of(slot);
        if (direct_seek(fh, 0) && IXDWRITE(fh, h, kHeadSize) != static_cast<long>(kHeadSize)) io_error_ = true;
        put16(h + head::Dirty, 0);
    }
    for (int i = 0; i < cache_count_; ++i)
        if (cache_[i].owner == slot && cache_[i].dirty) write_back(cache_[i]);
    detach(slot, 0, true);
}

// ---- blocks ------------------------------------------------------------------------------

std::uint32_t IndexEngine::IXBLKALLOC(int slot) {
    std::uint8_t* h = slots_[slot].head.data();
    const std::uint32_t first = get32(h + head::FreeHead);
    if (first != 0) {
        const int fh = handle_of(slot);
        long got = direct_seek(fh, first) ? IXDREAD(fh, scratch_.data(), 8) : -1;
        if (got != 8) io_error_ = true;
        if (got == 8 && std::memcmp(scratch_.data(), kFreeTag.data(), 4) == 0) {
            put32(h + head::FreeHead, get32(scratch_.data() + 4));
            IXHDRSTORE(slot);
            return first;
        }
        // The chain is broken: drop it and count that.
        put32(h + head::FreeHead, 0);
        put16(h + head::Dropped, static_cast<std::uint16_t>(get16(h + head::Dropped) + 1));
    }
    const std::uint32_t end = get32(h + head::End);
    put32(h + head::End, end + kBlock);
    IXHDRSTORE(slot);
    return end;
}

void IndexEngine::IXBLKFREE(std::uint8_t* buffer, std::uint32_t pos, int slot) {
    std::uint8_t* h = slots_[slot].head.data();
    std::memset(buffer, 0, kBlock);
    std::memcpy(buffer, kFreeTag.data(), 4);
    put32(buffer + 4, get32(h + head::FreeHead));
    put32(h + head::FreeHead, pos);
    const int fh = handle_of(slot);
    if (direct_seek(fh, pos) && IXDWRITE(fh, buffer, kBlock) != static_cast<long>(kBlock)) io_error_ = true;
    detach(slot, pos, false);
    IXHDRSTORE(slot);
}

}  // namespace indexengine
