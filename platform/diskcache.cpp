/*
 * Keeps whole blocks of one open file in memory, so that a block in use is read and written
 * without a host call. A block number leads to its buffer, and links between the buffers order
 * them by last use, so that a full cache takes over the oldest. Written data is only marked as
 * changed; it reaches the file when its buffer is taken over or on a flush. Callers pass aligned
 * positions and flush before they drop, because dropping discards changes.
 */
#include "platform/diskcache.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace platform {

void BlockCache::unlink(int i) {
    Entry& e = entries_[static_cast<std::size_t>(i)];
    (e.newer >= 0 ? entries_[static_cast<std::size_t>(e.newer)].older : oldest_) = e.older;
    (e.older >= 0 ? entries_[static_cast<std::size_t>(e.older)].newer : newest_) = e.newer;
    e.newer = e.older = -1;
}

void BlockCache::link_newest(int i) {
    Entry& e = entries_[static_cast<std::size_t>(i)];
    e.newer = -1;
    e.older = newest_;
    if (newest_ >= 0) entries_[static_cast<std::size_t>(newest_)].newer = i;
    newest_ = i;
    if (oldest_ < 0) oldest_ = i;
}

int BlockCache::write_back(Entry& e) {
    // Restarts after a short write at the byte it stopped at; the mark goes only when the whole
    // block is out.
    const std::int64_t pos = e.index * block_;
    std::size_t done = 0;
    while (done < block_) {
        const ssize_t r = ::pwrite(fd_, e.bytes.get() + done, block_ - done, pos + static_cast<std::int64_t>(done));
        if (r > 0) {
            done += static_cast<std::size_t>(r);
            continue;
        }
        if (r < 0 && errno == EINTR) continue;
        // A write that takes no byte counts as a full disk, or the loop would not end.
        return r == 0 ? ENOSPC : errno;
    }
    e.dirty = false;
    return 0;
}

int BlockCache::take(std::int64_t index, int& err) {
    int i = -1;
    if (!free_.empty()) {
        i = free_.back();
        free_.pop_back();
    } else if (entries_.size() < max_blocks_) {
        i = static_cast<int>(entries_.size());
        entries_.emplace_back();
        entries_.back().bytes.reset(new std::uint8_t[block_]);
    } else {
        i = oldest_;
        Entry& victim = entries_[static_cast<std::size_t>(i)];
        // Written back before it is unlinked, so a failure leaves the old block linked and
        // findable.
        if (victim.dirty)
            if ((err = write_back(victim)) != 0) return -1;
        unlink(i);
        where_[static_cast<std::size_t>(victim.index)] = -1;
    }
    // The table reaches up to the highest block used: block 1000 in an empty table makes 1001
    // slots, the others -1.
    if (index >= static_cast<std::int64_t>(where_.size())) where_.resize(static_cast<std::size_t>(index) + 1, -1);
    Entry& e = entries_[static_cast<std::size_t>(i)];
    e.index = index;
    e.dirty = false;
    return i;
}

int BlockCache::read(std::int64_t pos, void* out) {
    const std::int64_t index = pos / block_;
    int i = find(index);
    if (i >= 0) {
        unlink(i);
        link_newest(i);
        std::memcpy(out, entries_[static_cast<std::size_t>(i)].bytes.get(), block_);
        return 0;
    }
    int err = 0;
    if ((i = take(index, err)) < 0) return err;
    Entry& e = entries_[static_cast<std::size_t>(i)];
    std::size_t done = 0;
    while (done < block_) {
        const ssize_t r = ::pread(fd_, e.bytes.get() + done, block_ - done, pos + static_cast<std::int64_t>(done));
        if (r > 0) {
            done += static_cast<std::size_t>(r);
            continue;
        }
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) {
            err = errno;
            // take left the entry unlinked, so the free list is its only way back into use.
            e.index = -1;
            free_.push_back(i);
            return err;
        }
        break;  // the rest lies in blocks written here but not yet on the host: zeros
    }
    // With 512-byte blocks and 200 bytes read, the last 312 are cleared of what the buffer held
    // before.
    std::memset(e.bytes.get() + done, 0, block_ - done);
    std::memcpy(out, e.bytes.get(), block_);
    where_[static_cast<std::size_t>(index)] = i;
    link_newest(i);
    return 0;
}

int BlockCache::write(std::int64_t pos, const void* in) {
    const std::int64_t index = pos / block_;
    int i = find(index);
    if (i >= 0) {
        unlink(i);
    } else {
        int err = 0;
        if ((i = take(index, err)) < 0) return err;
        // No read from the host is needed first, since the caller replaces the whole block.
        where_[static_cast<std::size_t>(index)] = i;
    }
    link_newest(i);
    Entry& e = entries_[static_cast<std::size_t>(i)];
    std::memcpy(e.bytes.get(), in, block_);
    e.dirty = true;
    size_ = std::max(size_, pos + static_cast<std::int64_t>(block_));
    return 0;
}

int BlockCache::flush() {
    std::vector<int> order;
    for (std::size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].index >= 0 && entries_[i].dirty) order.push_back(static_cast<int>(i));
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        return entries_[static_cast<std::size_t>(a)].index < entries_[static_cast<std::size_t>(b)].index;
    });
    for (const int i : order)
        if (const int err = write_back(entries_[static_cast<std::size_t>(i)])) return err;
    return 0;
}

void BlockCache::drop() {
    entries_.clear();
    free_.clear();
    where_.clear();
    newest_ = oldest_ = -1;
}

bool BlockCache::dirty() const {
    return std::any_of(entries_.begin(), entries_.end(), [](const Entry& e) { return e.index >= 0 && e.dirty; });
}

}  // namespace platform
