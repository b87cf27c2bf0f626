/*
 * Serves whole blocks of one file from memory, keyed by block number (pos / block_). A read or
 * write looks its block up first and, on a miss, makes room before adding one. entries_ holds the
 * bytes and lru_ the order of use; each entry stores its place in lru_, so the two must change
 * together. Changed blocks reach the host through write_back, singly on eviction or in order on
 * flush.
 */
#include "platform/diskcache.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace platform {

BlockCache::Entry* BlockCache::find(std::int64_t index) {
    auto it = entries_.find(index);
    if (it == entries_.end()) return nullptr;
    // splice relinks the node without copying it, so the iterator stored in the entry stays valid.
    lru_.splice(lru_.begin(), lru_, it->second.lru);
    return &it->second;
}

int BlockCache::write_back(std::int64_t index, Entry& e) {
    const std::int64_t pos = index * block_;
    std::size_t done = 0;
    while (done < block_) {
        const ssize_t r = ::pwrite(fd_, e.bytes.data() + done, block_ - done, pos + static_cast<std::int64_t>(done));
        if (r > 0) {
            done += static_cast<std::size_t>(r);
            continue;
        }
        if (r < 0 && errno == EINTR) continue;
        // A pwrite that takes nothing is reported as a full disk, so the loop cannot spin.
        return r == 0 ? ENOSPC : errno;
    }
    e.dirty = false;
    return 0;
}

int BlockCache::make_room() {
    while (entries_.size() >= max_blocks_) {
        const std::int64_t victim = lru_.back();
        Entry& e = entries_.at(victim);
        if (e.dirty)
            if (const int err = write_back(victim, e)) return err;
        // Reached only when the block is clean or written back; a failed write-back returns
        // earlier with both containers untouched.
        lru_.pop_back();
        entries_.erase(victim);
    }
    return 0;
}

int BlockCache::read(std::int64_t pos, void* out) {
    const std::int64_t index = pos / block_;
    if (Entry* e = find(index)) {
        std::memcpy(out, e->bytes.data(), block_);
        return 0;
    }
    if (const int err = make_room()) return err;
    std::vector<std::uint8_t> bytes(block_);
    std::size_t done = 0;
    while (done < block_) {
        const ssize_t r = ::pread(fd_, bytes.data() + done, block_ - done, pos + static_cast<std::int64_t>(done));
        if (r > 0) {
            done += static_cast<std::size_t>(r);
            continue;
        }
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) return errno;
        break;  // the rest lies in blocks written here but not yet on the host: zeros
    }
    std::memcpy(out, bytes.data(), block_);
    lru_.push_front(index);
    entries_.emplace(index, Entry{std::move(bytes), false, lru_.begin()});
    return 0;
}

int BlockCache::write(std::int64_t pos, const void* in) {
    const std::int64_t index = pos / block_;
    Entry* e = find(index);
    if (!e) {
        if (const int err = make_room()) return err;
        // The block's old contents are not read from the host, as the caller replaces all of it.
        lru_.push_front(index);
        e = &entries_.emplace(index, Entry{std::vector<std::uint8_t>(block_), false, lru_.begin()}).first->second;
    }
    std::memcpy(e->bytes.data(), in, block_);
    e->dirty = true;
    size_ = std::max(size_, pos + static_cast<std::int64_t>(block_));
    return 0;
}

int BlockCache::flush() {
    std::vector<std::int64_t> order;
    for (const auto& [index, e] : entries_)
        if (e.dirty) order.push_back(index);
    std::sort(order.begin(), order.end());
    for (const std::int64_t index : order)
        if (const int err = write_back(index, entries_.at(index))) return err;
    return 0;
}

void BlockCache::drop() {
    entries_.clear();
    lru_.clear();
}

bool BlockCache::dirty() const {
    return std::any_of(entries_.begin(), entries_.end(), [](const auto& kv) { return kv.second.dirty; });
}

}  // namespace platform
