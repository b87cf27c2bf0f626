/*
 * Keeps expanded memory as page buffers owned by handles and shows up to four of them at a time
 * through a page frame. Mapping copies a page into the frame and unmapping copies it back, so
 * while a page is mapped the frame holds its current content and the handle's buffer may be out of
 * date. Calls return a status byte, 0 for success.
 */
#include <algorithm>
#include <cstring>

#include "platform/devices.h"

namespace platform {

ExpandedMemory::ExpandedMemory(int total_pages)
    : total_(std::max(0, total_pages)), frame_(4 * kPageBytes, 0) {}

int ExpandedMemory::free_pages() const {
    int used = 0;
    for (const auto& [h, pages] : handles_) used += static_cast<int>(pages.size());
    return total_ - used;
}

// The total is tested before the free count, so a request that could never fit gets 0x87 and one
// that merely does not fit now gets 0x88. With 256 pages of which 200 are used, 300 gives 0x87 and
// 100 gives 0x88. `handle` is written only on success.
std::uint8_t ExpandedMemory::allocate(int pages, std::uint16_t& handle) {
    if (!installed()) return 0x80;
    if (pages <= 0) return 0x89;
    if (pages > total_) return 0x87;
    if (pages > free_pages()) return 0x88;
    handle = next_handle_++;
    handles_[handle].assign(static_cast<std::size_t>(pages), std::vector<std::uint8_t>(kPageBytes, 0));
    return 0;
}

// Expects `physical` in 0..3; map_page checks it. A slot with nothing mapped has a negative
// logical page and is just reset.
void ExpandedMemory::unmap(int physical) {
    Mapping& mp = mapped_[physical];
    if (mp.logical >= 0) {
        auto it = handles_.find(mp.handle);
        if (it != handles_.end() && mp.logical < static_cast<int>(it->second.size())) {
            std::memcpy(it->second[static_cast<std::size_t>(mp.logical)].data(),
                        frame_.data() + static_cast<std::size_t>(physical) * kPageBytes, kPageBytes);
            ++page_copies_;
        }
    }
    mp = Mapping{};
}

std::uint8_t ExpandedMemory::release(std::uint16_t handle) {
    auto it = handles_.find(handle);
    if (it == handles_.end()) return 0x83;
    // The frame content is dropped without being written back, since the pages it belongs to are
    // erased next.
    for (int p = 0; p < 4; ++p)
        if (mapped_[p].logical >= 0 && mapped_[p].handle == handle) mapped_[p] = Mapping{};
    handles_.erase(it);
    return 0;
}

int ExpandedMemory::handle_pages(std::uint16_t handle) const {
    auto it = handles_.find(handle);
    return it == handles_.end() ? -1 : static_cast<int>(it->second.size());
}

std::uint8_t ExpandedMemory::map_page(int physical, int logical, std::uint16_t handle) {
    if (physical < 0 || physical > 3) return 0x8B;
    auto it = handles_.find(handle);
    if (it == handles_.end()) return 0x83;
    if (logical < 0 || logical >= static_cast<int>(it->second.size())) return 0x8A;
    // The write-back must come before the copy below: if the same page is mapped here again,
    // changes made in the frame would otherwise be overwritten by the older buffer.
    unmap(physical);
    // The same logical page at another physical page is written back and unmapped there, so the
    // frame never holds two diverging copies of one page.
    for (int p = 0; p < 4; ++p)
        if (p != physical && mapped_[p].handle == handle && mapped_[p].logical == logical) unmap(p);
    std::memcpy(frame_.data() + static_cast<std::size_t>(physical) * kPageBytes,
                it->second[static_cast<std::size_t>(logical)].data(), kPageBytes);
    ++page_copies_;
    mapped_[physical] = Mapping{handle, logical};
    return 0;
}

}  // namespace platform
