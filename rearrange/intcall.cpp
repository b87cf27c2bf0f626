/*
 * Answers a small set of DOS and BIOS interrupts from the platform's file system, video and
 * printer. INTCALL picks the service by interrupt and function number, takes its input from the
 * register fields of IntArgs and writes results back there. Strings cannot be addressed through
 * DX, so they are registered and passed as numbered handles. A directory search needs its transfer
 * area set first, then find first, then find next. Requests that are not served, and handles that
 * name no buffer, throw logic_error.
 */
#include "rearrange/intcall.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <stdexcept>
#include <vector>

#include "platform/machine.h"

namespace rearrange {

namespace {

using platform::DosErr;

// The buffers named by handles, the transfer area in use and the search kept with each transfer
// area (what DOS keeps in its first 21 bytes).
struct IntState {
    // Handle n is entry n - 1; handle 0 means none, and a null entry is a released one. The
    // strings belong to the callers, who must release them before they go away.
    std::vector<std::string*> buffers;
    std::uint16_t dta = 0;
    // Keyed by the transfer area's handle, so searches with different areas can run interleaved.
    std::map<std::uint16_t, platform::FindState> searches;
};
IntState& state() { return platform::machine().run_state<IntState>(); }

std::uint8_t lo(std::int16_t r) { return static_cast<std::uint8_t>(r & 0xFF); }
// Replaces the low byte and keeps the high one: 1234h set to 56h becomes 1256h. Readers therefore
// mask a register to its low byte.
void set(std::int16_t& r, int byte) { r = static_cast<std::int16_t>((r & 0xFF00) | (byte & 0xFF)); }

[[noreturn]] void refuse(const IntArgs& a) {
    char what[96];
    std::snprintf(what, sizeof what, "INTCALL: interrupt %02Xh function %02Xh is not served", lo(a.intno), lo(a.ah));
    throw std::logic_error(what);
}

std::string& buffer_of(std::uint16_t handle) {
    const auto& b = state().buffers;
    if (handle < 1 || handle > b.size() || b[handle - 1u] == nullptr) {
        char what[80];
        std::snprintf(what, sizeof what, "INTCALL: DX %04Xh names no buffer", handle);
        throw std::logic_error(what);
    }
    return *b[handle - 1u];
}
// DH is the high byte: DH 1 and DL 2 name handle 258.
std::uint16_t dx(const IntArgs& a) { return static_cast<std::uint16_t>(lo(a.dh) << 8 | lo(a.dl)); }

// Low byte first: 1234h is stored as 34h, 12h. The area must already be long enough, which find
// checks.
void put_le(std::string& area, std::size_t at, std::uint32_t v, int bytes) {
    for (int k = 0; k < bytes; ++k) area[at + static_cast<std::size_t>(k)] = static_cast<char>((v >> (8 * k)) & 0xFF);
}

// The current entry of a search into the transfer area.
void fill_area(std::string& area, const platform::FindEntry& e) {
    // Clearing first removes the rest of a longer earlier name and leaves a zero after the new
    // one: 12 characters fill bytes 30 to 41, and byte 42 stays zero.
    std::fill(area.begin() + 21, area.begin() + static_cast<std::ptrdiff_t>(kTransferArea), '\0');
    area[21] = static_cast<char>(e.attr);
    put_le(area, 22, e.stamp.time, 2);
    put_le(area, 24, e.stamp.date, 2);
    put_le(area, 26, e.size, 4);
    std::copy_n(e.name.begin(), std::min<std::size_t>(e.name.size(), 12), area.begin() + 30);
}

// A DOS call's outcome: a critical error goes into err and leaves the registers; any other
// error into AL.
void dos_result(IntArgs& a, DosErr e) {
    // Without a critical error err keeps its earlier value, so a caller reusing a record has to
    // clear it.
    if (platform::is_critical(e)) {
        a.err = static_cast<std::int16_t>(platform::critical_code_of(e));
        return;
    }
    set(a.al, platform::code(e));
}

void find(IntArgs& a, bool first) {
    IntState& st = state();
    if (st.dta == 0) throw std::logic_error("INTCALL: find without a transfer area (function 1Ah)");
    std::string& area = buffer_of(st.dta);
    if (area.size() < kTransferArea) throw std::logic_error("INTCALL: the transfer area is shorter than 43 bytes");
    platform::FindState& search = st.searches[st.dta];
    platform::DosFs& fs = platform::machine().fs();
    // Find first takes the path from DX and the attributes from CL; find next uses neither and
    // continues the search stored for the current area. On failure the area keeps its previous
    // entry.
    const DosErr e = first ? fs.find_first(buffer_of(dx(a)), lo(a.cl), search) : fs.find_next(search);
    if (e == DosErr::None) fill_area(area, search.current);
    dos_result(a, e);
}

// BIOS scroll of the window CH,CL .. DH,DL (from 0) by AL rows (0, or more than the window
// holds, clears it); new rows are blanks in attribute BH.
void scroll(const IntArgs& a, bool up) {
    platform::Video& v = platform::machine().video();
    const int top = lo(a.ch), left = lo(a.cl);
    // Cut to the screen before the height is taken, so a count is compared with the visible rows.
    const int bottom = std::min<int>(lo(a.dh), platform::Video::kRows - 1);
    const int right = std::min<int>(lo(a.dl), platform::Video::kColumns - 1);
    if (top > bottom || left > right) return;
    const int height = bottom - top + 1;
    const int n = lo(a.al) == 0 || lo(a.al) > height ? height : lo(a.al);
    // The window counts from 0, the video layer from 1.
    auto copy_row = [&](int to, int from) {
        for (int c = left; c <= right; ++c) v.put(to + 1, c + 1, v.char_at(from + 1, c + 1), v.attr_at(from + 1, c + 1));
    };
    auto blank_row = [&](int r) {
        for (int c = left; c <= right; ++c) v.put(r + 1, c + 1, ' ', lo(a.bh));
    };
    if (up) {
        // Window rows 5 to 9 scrolled up by 2: rows 5, 6, 7 take 7, 8, 9, then 8 and 9 are
        // blanked. Going downwards reads each row before it is overwritten; the opposite direction
        // below works from the bottom for the same reason.
        for (int r = top; r + n <= bottom; ++r) copy_row(r, r + n);
        for (int r = bottom - n + 1; r <= bottom; ++r) blank_row(r);
    } else {
        for (int r = bottom; r - n >= top; --r) copy_row(r, r - n);
        for (int r = top; r < top + n; ++r) blank_row(r);
    }
}

void dos(IntArgs& a) {
    platform::Machine& m = platform::machine();
    switch (lo(a.ah)) {
    case 0x19: set(a.al, m.fs().current_drive() - 'A'); return;
    case 0x1A:
        // Called for its check alone: a bad handle throws before it can become the transfer area.
        buffer_of(dx(a));
        state().dta = dx(a);
        return;
    case 0x4E: find(a, true); return;
    case 0x4F: find(a, false); return;
    default: refuse(a);
    }
}

void video(IntArgs& a) {
    platform::Video& v = platform::machine().video();
    switch (lo(a.ah)) {
    case 0x03: {
        // The mask limits the page number to 0 to 7.
        const platform::Video::CursorPos c = v.cursor(lo(a.bh) & 7);
        set(a.dh, c.row0);
        set(a.dl, c.col0);
        set(a.ch, v.cursor_start());
        set(a.cl, v.cursor_end());
        return;
    }
    case 0x06: scroll(a, true); return;
    case 0x07: scroll(a, false); return;
    case 0x0F:
        set(a.al, v.monochrome() ? 7 : 3);
        set(a.ah, v.bios_columns());
        set(a.bh, v.active_page());
        return;
    default: refuse(a);
    }
}

void printer(IntArgs& a) {
    if (lo(a.ah) != 0x02) refuse(a);
    // DX counts printers from 0, the platform from 1. An absent printer reports status 0.
    platform::Printer* p = platform::machine().printer(dx(a) + 1);
    set(a.ah, p ? p->status() : 0);
}

}  // namespace

void INTCALL(IntArgs& args) {
    switch (lo(args.intno)) {
    case 0x21: dos(args); return;
    case 0x10: video(args); return;
    case 0x17: printer(args); return;
    default: refuse(args);
    }
}

void IDOSSUB(IntArgs& args) { args = IntArgs{}; }

// Starting from a reset record keeps registers of an earlier call out of the new one.
IntArgs service(std::int16_t intno, std::int16_t ah) {
    IntArgs a;
    IDOSSUB(a);
    a.intno = intno;
    a.ah = ah;
    return a;
}

// Has to precede a find, and lasts until another area is set or the buffer is released.
void set_transfer_area(const NamedBuffer& area) {
    IntArgs a = service(0x21, 0x1A);
    area.into_dx(a);
    INTCALL(a);
}

std::uint16_t buffer_handle(std::string& buffer) {
    // A buffer is known by its address and has one handle however often it is asked for, so a
    // single release ends it for all users. Released entries are filled again before the list
    // grows; a handle kept past its release may then name a different buffer.
    auto& b = state().buffers;
    if (const auto it = std::find(b.begin(), b.end(), &buffer); it != b.end())
        return static_cast<std::uint16_t>(it - b.begin() + 1);
    if (const auto it = std::find(b.begin(), b.end(), nullptr); it != b.end()) {
        *it = &buffer;
        return static_cast<std::uint16_t>(it - b.begin() + 1);
    }
    // A handle must fit the 16 bits of DX.
    if (b.size() >= 0xFFFF) throw std::logic_error("INTCALL: no buffer handle left");
    b.push_back(&buffer);
    return static_cast<std::uint16_t>(b.size());
}

void release_buffer(std::string& buffer) {
    IntState& st = state();
    const auto it = std::find(st.buffers.begin(), st.buffers.end(), &buffer);
    // Releasing a buffer that was never registered has no effect.
    if (it == st.buffers.end()) return;
    *it = nullptr;
    const auto h = static_cast<std::uint16_t>(it - st.buffers.begin() + 1);
    // The search goes with the handle, so the next buffer given this number does not inherit it. A
    // released transfer area is also unset, and a find then throws until a new one is set.
    st.searches.erase(h);
    if (st.dta == h) st.dta = 0;
}

}  // namespace rearrange
