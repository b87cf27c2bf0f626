#include "platform/memory.h"

namespace platform {

long Memory::setmem(long bytes) {
    dos_free_ += bytes;
    if (dos_free_ < 0) dos_free_ = 0;
    return dos_free_;
}

std::uint8_t* Memory::dos_alloc(std::size_t bytes) {
    const std::size_t rounded = (bytes + 15) / 16 * 16;
    if (static_cast<long>(rounded) > dos_free_) return nullptr;
    auto block = std::make_unique<std::uint8_t[]>(rounded);  // value-initialised: zeros
    std::uint8_t* p = block.get();
    blocks_.emplace(p, std::make_pair(std::move(block), rounded));
    dos_free_ -= static_cast<long>(rounded);
    return p;
}

bool Memory::dos_free_block(std::uint8_t* block) {
    auto it = blocks_.find(block);
    if (it == blocks_.end()) return false;
    dos_free_ += static_cast<long>(it->second.second);
    blocks_.erase(it);
    return true;
}

}  // namespace platform
