// The disk cache of the DOS file layer: whole aligned blocks of one file that this process holds
// alone, kept in memory (least recently used leave first) and written back when they leave,
// on flush and at close. Internal to the file layer.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace platform {

class BlockCache {
public:
    BlockCache(int fd, std::uint32_t block, std::size_t max_blocks, std::int64_t size)
        : fd_(fd), block_(block), max_blocks_(max_blocks < 1 ? 1 : max_blocks), size_(size) {}

    std::uint32_t block() const { return block_; }
    // Whether a transfer of n bytes at pos is one whole aligned block that the cache serves.
    bool covers(std::int64_t pos, std::uint32_t n) const {
        return n == block_ && pos >= 0 && pos % block_ == 0;
    }
    // The file's length as the program sees it (blocks written here extend it).
    std::int64_t size() const { return size_; }
    void set_size(std::int64_t s) { size_ = s; }

    // One block at pos (within size()) into out; 0 or the host's errno.
    int read(std::int64_t pos, void* out);
    // One block from in at pos; 0 or the errno of a write-back that failed (nothing is lost:
    // the block that could not be written stays in the cache).
    int write(std::int64_t pos, const void* in);
    // Writes every changed block back, in file order; 0 or the first errno (what could not be
    // written stays marked).
    int flush();
    // Forgets every block; only after a successful flush.
    void drop();
    bool dirty() const;

private:
    // A kept block. Entries are never given back before drop(): one that leaves takes the next
    // block, so a cache in use allocates nothing.
    struct Entry {
        std::int64_t index = -1;  // block number in the file; -1: free
        bool dirty = false;
        int newer = -1;  // neighbours in the use order (-1: none)
        int older = -1;
        std::unique_ptr<std::uint8_t[]> bytes;
    };
    // The entry holding block `index`, or -1.
    int find(std::int64_t index) const {
        return index < static_cast<std::int64_t>(where_.size()) ? where_[static_cast<std::size_t>(index)] : -1;
    }
    void unlink(int e);
    void link_newest(int e);
    // An entry for block `index` (not kept yet), the least recently used one written back and
    // taken over when the cache is full; -1 with errno in err when that write-back failed.
    int take(std::int64_t index, int& err);
    int write_back(Entry& e);

    int fd_;
    std::uint32_t block_;
    std::size_t max_blocks_;
    std::int64_t size_;
    std::vector<Entry> entries_;
    std::vector<int> free_;     // entries holding no block
    std::vector<int> where_;    // block number -> entry, -1: not kept
    int newest_ = -1;
    int oldest_ = -1;
};

}  // namespace platform
