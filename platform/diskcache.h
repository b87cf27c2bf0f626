// The disk cache of the DOS file layer: whole aligned blocks of one file that this process holds
// alone, kept in memory (least recently used leave first) and written back when they leave,
// on flush and at close. Internal to the file layer.
#pragma once

#include <cstdint>
#include <list>
#include <unordered_map>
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
    struct Entry {
        std::vector<std::uint8_t> bytes;
        bool dirty = false;
        std::list<std::int64_t>::iterator lru;
    };
    Entry* find(std::int64_t index);
    // Makes room for one more block; 0 or errno.
    int make_room();
    int write_back(std::int64_t index, Entry& e);

    int fd_;
    std::uint32_t block_;
    std::size_t max_blocks_;
    std::int64_t size_;
    std::unordered_map<std::int64_t, Entry> entries_;
    std::list<std::int64_t> lru_;  // front: most recently used
};

}  // namespace platform
