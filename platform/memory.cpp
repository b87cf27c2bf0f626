/*
 * Moves byte counts between two free totals, one for arrays and one for the DOS pool, and takes
 * zero-filled heap blocks out of the pool; a mark made when a run starts lets the end of the run
 * undo both.
 */
#include "platform/memory.h"

#include <algorithm>

namespace platform {

long Memory::setmem(long bytes) {
    // With 300 bytes free for arrays, a request of 500 moves 300; with 200 in the pool, a request
    // of -500 moves -200.
    const long moved = bytes >= 0 ? std::min(bytes, std::max(array_free_, 0L)) : -std::min(-bytes, dos_free_);
    array_free_ -= moved;
    dos_free_ += moved;
    given_ += moved;
    return dos_free_;
}

std::uint8_t* Memory::dos_alloc(std::size_t bytes) {
    const std::size_t rounded = (bytes + 15) / 16 * 16;
    if (static_cast<long>(rounded) > dos_free_) return nullptr;
    auto block = std::make_unique<std::uint8_t[]>(rounded);  // value-initialised: zeros
    std::uint8_t* p = block.get();
    blocks_.emplace(p, Block{std::move(block), rounded, ++serial_});
    dos_free_ -= static_cast<long>(rounded);
    return p;
}

bool Memory::dos_free_block(std::uint8_t* block) {
    auto it = blocks_.find(block);
    if (it == blocks_.end()) return false;
    dos_free_ += static_cast<long>(it->second.size);
    blocks_.erase(it);
    return true;
}

void Memory::end_run(const RunMark& mark) {
    for (auto it = blocks_.begin(); it != blocks_.end();) {
        // Serials only grow, so one above the mark belongs to a block allocated after the run
        // began.
        if (it->second.serial > mark.serial) {
            dos_free_ += static_cast<long>(it->second.size);
            it = blocks_.erase(it);
        } else {
            ++it;
        }
    }
    const long moved = given_ - mark.given;
    dos_free_ = std::max(dos_free_ - moved, 0L);
    array_free_ += moved;
    given_ = mark.given;
}

}  // namespace platform
