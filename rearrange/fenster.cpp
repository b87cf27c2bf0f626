#include "rearrange/fenster.h"

#include <algorithm>
#include <array>

#include "dialog/sheet.h"
#include "lowlevel/video.h"
#include "platform/machine.h"
#include "rearrange/low.h"
#include "rearrange/state.h"

namespace rearrange {

namespace {

constexpr int kLevels = 10;
constexpr std::int16_t kDefaultAttr = 48;
constexpr std::int16_t kShadow = 8;  // dark grey on black
// A save area holds (bottom - top) x 80 + (right - left) + 2 cells of a rectangle on the screen:
// at most 2001 cells. Level n's area lies at (n - 1) x kAreaBytes in the data segment.
constexpr std::size_t kAreaBytes = 2001 * 2;

struct Rect {
    int top = 0, left = 0, bottom = 0, right = 0;
};

Rect on_screen(Rect r) {
    return {std::max(r.top, 1), std::max(r.left, 1), std::min(r.bottom, platform::Video::kRows),
            std::min(r.right, platform::Video::kColumns)};
}

std::int16_t i16(int v) { return static_cast<std::int16_t>(v); }

struct WindowStack {
    int depth = 0;
    std::array<Rect, kLevels + 1> saved{};        // by level: the rectangle saved at the open
    std::array<std::size_t, kLevels + 1> area{};  // by level: bytes of its save area, 0 when free
};
WindowStack& stack() { return platform::machine().run_state<WindowStack>(); }

// The level's save area, `bytes` long, as a segment and the offset of its first cell.
lowlevel::Segment area_of(int level, std::size_t bytes, std::uint16_t& offset) {
    lowlevel::Segment seg;
    BUFADDR(i16(level), seg, offset);
    return seg.first(offset + bytes);
}

void open(int level, std::int16_t style, Rect frame, std::int16_t fillattr, std::int16_t frameattr,
          std::int16_t framechar, std::int16_t fillchar) {
    WindowStack& st = stack();
    if (fillattr == 0) fillattr = kDefaultAttr;
    if (frameattr == 0) frameattr = kDefaultAttr;
    frame = on_screen(frame);
    const Rect r = style == 2 ? on_screen({frame.top, frame.left, frame.bottom + 1, frame.right + 2}) : frame;
    const bool empty = r.bottom < r.top || r.right < r.left;
    st.saved[static_cast<std::size_t>(level)] = r;
    const std::size_t bytes =
        empty ? 0 : static_cast<std::size_t>((r.bottom - r.top) * 80 + (r.right - r.left) + 2) * 2;
    st.area[static_cast<std::size_t>(level)] = bytes;
    std::uint16_t offset = 0;
    const lowlevel::Segment seg = area_of(level, bytes, offset);
    if (!empty) SAVERECT(i16(r.top), i16(r.left), i16(r.bottom), i16(r.right), seg, offset);
    if (style != 1 && style != 2) return;
    lowlevel::BOXDRAW(i16(frame.top + 1), i16(frame.left + 1), i16(frame.bottom - 1), i16(frame.right - 1), framechar,
                      frameattr, fillchar, fillattr);
    if (style == 2) {
        ATTRFILL(i16(frame.top + 1), i16(frame.right + 1), i16(frame.bottom + 1), i16(frame.right + 2), kShadow);
        ATTRFILL(i16(frame.bottom + 1), i16(frame.left + 2), i16(frame.bottom + 1), i16(frame.right + 2), kShadow);
    }
}

// Writes the level's save area back onto the rectangle saved at the open, or onto the given one.
void restore(int level, Rect given) {
    const WindowStack& st = stack();
    const std::size_t bytes = st.area[static_cast<std::size_t>(level)];
    if (bytes == 0) return;
    const bool stored = given.top == 0 || given.left == 0 || given.bottom == 0 || given.right == 0;
    const Rect r = stored ? st.saved[static_cast<std::size_t>(level)] : on_screen(given);
    if (r.bottom < r.top || r.right < r.left) return;
    std::uint16_t offset = 0;
    const lowlevel::Segment seg = area_of(level, bytes, offset);
    LOADRECT(i16(r.top), i16(r.left), i16(r.bottom), i16(r.right), seg, offset);
}

}  // namespace

void FENSTER(std::int16_t level, std::int16_t mode, std::int16_t style, std::int16_t top, std::int16_t left,
             std::int16_t bottom, std::int16_t right, std::int16_t fillattr, std::int16_t frameattr,
             std::int16_t framechar, std::int16_t fillchar) {
    WindowStack& st = stack();
    int n = level;
    if (mode == 1) {
        ++st.depth;
        if (st.depth < n) st.depth = n;
        else if (n == 0) n = st.depth;
        if (n < 1 || n > kLevels) return;
        open(n, style, {top, left, bottom, right}, fillattr, frameattr, framechar, fillchar);
        return;
    }
    if (st.depth < n) st.depth = n;
    if (n == 0) n = st.depth;
    if (n < 1) return;
    if (n > kLevels) {
        // A window beyond the tenth saved nothing: its close only counts down.
        if (mode == 0) --st.depth;
        return;
    }
    restore(n, {top, left, bottom, right});
    if (mode != 0) return;
    st.area[static_cast<std::size_t>(n)] = 0;
    st.depth = std::max(st.depth - 1, 0);
}

int window_depth() { return stack().depth; }

void BUFADDR(std::int16_t level, lowlevel::Segment& segment, std::uint16_t& offset) {
    GETDSEG(segment);
    offset = static_cast<std::uint16_t>(std::clamp<int>(level - 1, 0, kLevels - 1) * kAreaBytes);
}

void SHEET(std::string_view layout, std::string_view title, std::string_view footer) {
    const State& s = state();
    dialog::SheetLook look;
    look.fill = s.CFRAME.attr;
    look.frame = s.CITEM.attr;
    look.rule = s.CFRAME.attr;
    look.title = s.CTITLE.attr;
    look.footer = s.CFOOT.attr;
    look.open = [](int top, int left, int bottom, int right, std::uint8_t fill, std::uint8_t frame) {
        FENSTER(0, 1, 2, i16(top), i16(left), i16(bottom), i16(right), fill, frame, 201, 32);
    };
    dialog::open_sheet(layout, title, footer, look);
}

}  // namespace rearrange
