#include "sortmerge/ems.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "platform/machine.h"

namespace sortmerge {

namespace {

constexpr int kNoManager = 1, kSizeZero = 2, kIndexZero = 3;
constexpr int kUnknownHandle = 0x83, kPageOutOfRange = 0x8A;

// The library's state for the program's run.
struct EmsState {
    std::uint16_t frame = 0;  // page frame segment, 0 until EMSDA found it
    std::uint8_t status = 0;
    // The pages of the handle stored into or fetched from last (a handle's pages never change;
    // releasing it ends this).
    std::uint16_t pages_of = 0;
    int pages = -1;
};
EmsState& state() { return platform::machine().run_state<EmsState>(); }
platform::ExpandedMemory& manager() { return platform::machine().ems(); }

// The state, once per routine (finding it costs more than a store or a fetch); nothing, with
// status 1, while no page frame is known.
EmsState* with_frame() {
    EmsState& s = state();
    if (s.frame != 0) return &s;
    s.status = kNoManager;
    return nullptr;
}
bool frame_known() { return with_frame() != nullptr; }

void set_status(int code) { state().status = static_cast<std::uint8_t>(code); }

// Steps 1 to 6 of a store or fetch: the checks, then logical pages p and p + 1 at physical pages
// 0 and 1. The element's place in the frame, or nothing (the status tells why).
std::uint8_t* element_in_frame(int size_arg, int index, std::uint16_t handle, int& size) {
    EmsState* s = with_frame();
    if (!s) return nullptr;
    size = EMSELEMLEN(size_arg);
    if (size == 0) {
        s->status = kSizeZero;
        return nullptr;
    }
    if (index < 1) {
        s->status = kIndexZero;
        return nullptr;
    }
    s->status = 0;
    const std::int64_t offset = static_cast<std::int64_t>(index - 1) * size;
    platform::ExpandedMemory& ems = manager();
    if (s->pages_of != handle) {
        s->pages = ems.handle_pages(handle);
        s->pages_of = handle;
    }
    const int pages = s->pages;
    if (pages < 0) {
        s->status = kUnknownHandle;
        return nullptr;
    }
    if (offset + size > static_cast<std::int64_t>(pages) * kEmsPage) {
        s->status = kPageOutOfRange;
        return nullptr;
    }
    const int logical = static_cast<int>(offset / kEmsPage);
    if (const std::uint8_t code = ems.map(0, logical, handle); code != 0) {
        s->status = code;
        return nullptr;
    }
    // Only an element that crosses into the next page touches physical page 1, and that page
    // then exists; for any other the result does not matter. Behind the handle's last page the
    // manager would refuse the mapping and change nothing, so it is not asked.
    if (logical + 1 < pages) ems.map(1, logical + 1, handle);
    return ems.frame() + offset % kEmsPage;
}

void need(std::size_t have, std::int64_t bytes) {
    if (bytes > 0 && static_cast<std::int64_t>(have) < bytes)
        throw std::logic_error("expanded memory: the buffer is shorter than the elements");
}

}  // namespace

int EMSELEMLEN(int size) {
    if (size >= 0) return size <= kEmsPage ? size : 0;
    switch (size) {
    case -1: return 2;
    case -2:
    case -3: return 4;
    case -4: return 8;
    default: return 0;
    }
}

int EMSDA() {
    EmsState& s = state();
    if (s.frame != 0) return -1;
    if (!manager().installed()) return 0;
    s.frame = manager().frame_segment();
    s.status = 0;
    return -1;
}

int EMSVERSION() {
    if (!frame_known()) return 0;
    set_status(0);
    const std::uint8_t v = manager().version();
    return ((v >> 4) * 10 + (v & 0x0F)) * 10;
}

int EMSFREI() {
    if (!frame_known()) return 0;
    set_status(0);
    return manager().free_pages();
}

int EMSGESAMT() {
    if (!frame_known()) return 0;
    set_status(0);
    return manager().total_pages();
}

std::uint16_t EMSRAHMEN() {
    if (!frame_known()) return 0;
    set_status(0);
    return state().frame;
}

void EMSBELEG(int pages, std::uint16_t& handle) {
    handle = 0;
    if (!frame_known()) return;
    std::uint16_t h = 0;
    const std::uint8_t code = manager().allocate(pages, h);
    set_status(code);
    if (code == 0) handle = h;
}

void EMSFREIGEB(std::uint16_t handle) {
    if (!frame_known()) return;
    state().pages_of = 0;
    set_status(manager().release(handle));
}

int EMSHDLSEITEN(std::uint16_t handle) {
    if (!frame_known()) return 0;
    const int pages = manager().handle_pages(handle);
    set_status(pages < 0 ? kUnknownHandle : 0);
    return std::max(pages, 0);
}

void EMSMAP(int logical, std::uint16_t handle) {
    if (!frame_known()) return;
    set_status(manager().map(0, logical - 1, handle));
}

void EMSPUT(std::span<const std::uint8_t> source, int size, int index, std::uint16_t handle) {
    int bytes = 0;
    std::uint8_t* at = element_in_frame(size, index, handle, bytes);
    if (!at) return;
    need(source.size(), bytes);
    std::memcpy(at, source.data(), static_cast<std::size_t>(bytes));
}

void EMSGET(std::span<std::uint8_t> destination, int size, int index, std::uint16_t handle) {
    int bytes = 0;
    const std::uint8_t* at = element_in_frame(size, index, handle, bytes);
    if (!at) return;
    need(destination.size(), bytes);
    std::memcpy(destination.data(), at, static_cast<std::size_t>(bytes));
}

int EMSSEITEN(int count, int size) {
    const std::int64_t bytes = static_cast<std::int64_t>(std::max(count, 0)) * EMSELEMLEN(size);
    return static_cast<int>((bytes + kEmsPage - 1) / kEmsPage);
}

namespace {
// The block of `count` elements page by page through physical page 0, in (into the pages) or out.
template <class Copy>
void by_pages(int count, int size, std::uint16_t handle, Copy copy) {
    const std::int64_t bytes = static_cast<std::int64_t>(std::max(count, 0)) * EMSELEMLEN(size);
    for (int page = 0; static_cast<std::int64_t>(page) * kEmsPage < bytes; ++page) {
        const std::uint8_t code = manager().map(0, page, handle);
        set_status(code);
        if (code != 0) return;
        const std::int64_t at = static_cast<std::int64_t>(page) * kEmsPage;
        copy(static_cast<std::size_t>(at), static_cast<std::size_t>(std::min<std::int64_t>(kEmsPage, bytes - at)));
    }
}
}  // namespace

void EMSKOPIEIN(std::span<const std::uint8_t> array, int count, int size, std::uint16_t& handle) {
    handle = 0;
    if (!frame_known()) return;
    need(array.size(), static_cast<std::int64_t>(std::max(count, 0)) * EMSELEMLEN(size));
    EMSBELEG(EMSSEITEN(count, size), handle);
    if (handle == 0) return;
    by_pages(count, size, handle, [&](std::size_t at, std::size_t n) { std::memcpy(manager().frame(), array.data() + at, n); });
}

void EMSKOPIEAUS(std::span<std::uint8_t> array, int count, int size, std::uint16_t handle) {
    if (!frame_known()) return;
    need(array.size(), static_cast<std::int64_t>(std::max(count, 0)) * EMSELEMLEN(size));
    set_status(0);
    by_pages(count, size, handle, [&](std::size_t at, std::size_t n) { std::memcpy(array.data() + at, manager().frame(), n); });
}

void EMSSETSTAT(int value) { set_status(value & 0xFF); }

int EMSSTATUS() { return state().status; }

}  // namespace sortmerge
