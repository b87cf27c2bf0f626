// BASIS7's window stack and boxes, and the helpers its routines share.
#include <array>
#include <vector>

#include "copyconv/basis7.h"
#include "copyconv/basis7_intern.h"
#include "copyconv/bild.h"
#include "formats/text.h"
#include "platform/machine.h"

namespace copyconv {

namespace basis7 {

// Clips the text instead of wrapping it: a row outside 1 to kRows writes nothing, characters left
// of column 1 are skipped, and the first one past the last column ends the loop. Cells are two
// bytes, character then attribute, so on 80 columns row 2, column 3 lies at byte (1 * 80 + 2) * 2
// = 164.
void put(int row, int column, std::string_view text, std::uint8_t attribute) {
    platform::Video& v = platform::machine().video();
    if (row < 1 || row > platform::Video::kRows) return;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const int c = column + static_cast<int>(i);
        if (c > v.bios_columns()) break;
        if (c < 1) continue;
        std::uint8_t* cell = v.segment() + (static_cast<std::size_t>(row - 1) * v.bios_columns() + (c - 1)) * 2;
        cell[0] = static_cast<std::uint8_t>(text[i]);
        cell[1] = attribute;
    }
}

int cursor_row() { return platform::machine().video().cursor(0).row0 + 1; }
int cursor_column() { return platform::machine().video().cursor(0).col0 + 1; }

// Polls until a key is there, so callers such as FELDEDIT may treat this as a blocking read.
platform::Key next_key() {
    platform::Keyboard& kb = platform::machine().keyboard();
    for (;;)
        if (const auto k = kb.read_nowait()) return *k;
}

// A key without a character becomes two bytes, a zero and the scan code, so it cannot be mistaken
// for a one-character key.
std::string key_text(platform::Key k) {
    if (k.ascii != 0) return std::string(1, static_cast<char>(k.ascii));
    return std::string{'\0', static_cast<char>(k.scan)};
}

// The colours are groups of three decimal digits: "023112" gives 23 for index 0 and 112 for index
// 1. An index past the end of the string gives 0.
std::uint8_t colour_at(std::string_view colours, int index) {
    const std::size_t at = static_cast<std::size_t>(index) * 3;
    if (at >= colours.size()) return 0;
    return static_cast<std::uint8_t>(formats::read_decimal(colours.substr(at, 3)) & 0xFF);
}

}  // namespace basis7

namespace {

// Windows are numbered from 1, so the arrays below hold one slot more and slot 0 stays unused.
constexpr int kWindows = 10;
constexpr std::int16_t kShadowAttr = 7;
constexpr std::int16_t kStepMicroseconds = 10000;

struct Entry {
    std::int16_t top = 0, left = 0, bottom = 0, right = 0, mode = 0;
    std::uint16_t cells = 0;
};

// The stack of the running program: the depth (the topmost window's number) and per window
// its table entry and saved cells.
struct WindowStack {
    // May rise above kWindows: openings past the tenth are still counted, so that their closes
    // pair up with them.
    std::int16_t depth = 0;
    std::array<Entry, kWindows + 1> table{};
    std::array<std::vector<std::uint8_t>, kWindows + 1> saved{};
};

WindowStack& stack() { return platform::machine().run_state<WindowStack>(); }

std::int16_t s16(int v) { return static_cast<std::int16_t>(v); }

// Draws ever larger boxes from the middle outwards. Each step moves the offsets hh and hw one cell
// towards 0 and adds two to the size, cut to what fits. A height of 9 starts at offset 4 and runs
// through heights 4, 6, 8 and 9 at offsets 3, 2, 1 and 0. The last step has both offsets at 0 and
// so draws the full box.
void grow(std::int16_t x, std::int16_t y, std::int16_t w, std::int16_t h, std::int16_t colour, std::int16_t style,
          std::int16_t fill, std::int16_t shadow) {
    int hh = h / 2, hw = w / 2, ch = 2, cw = 2;
    do {
        if (ch != h) ch += 2;
        hh = std::max(hh - 1, 0);
        if (hh + ch > h) ch = h - hh;
        if (cw != w) cw += 2;
        hw = std::max(hw - 1, 0);
        if (hw + cw > w) cw = w - hw;
        KASTEN(s16(x + hw), s16(y + hh), s16(cw), s16(ch), colour, style, fill, shadow);
        MIKROWART(kStepMicroseconds);
    } while (hw != 0 || hh != 0);
}

// The reverse of grow: the visible part loses a row or column on both sides per step until both
// spans are below 3. What is left of the window then stays on the screen; the caller's final
// VIDZURUECK removes it.
void shrink(const Entry& e, const std::vector<std::uint8_t>& saved) {
    int ch = e.bottom - e.top, cw = e.right - e.left - 1, top = e.top, left = e.left;
    // Sized for the whole window, which is enough for the smaller rectangles of the steps.
    std::vector<std::uint8_t> scratch(static_cast<std::size_t>(e.cells) * 2);
    do {
        if (ch > 2) {
            ch -= 2;
            ++top;
        }
        if (cw > 2) {
            cw -= 2;
            ++left;
        }
        // The order matters: the inner part is picked up first, then the background covers the
        // whole window, then the inner part goes back on top. Restoring first would lose the
        // window's content.
        VIDSICHER(s16(top), s16(left), s16(top + ch), s16(left + cw), scratch);
        VIDZURUECK(e.top, e.left, e.bottom, e.right, saved);
        VIDZURUECK(s16(top), s16(left), s16(top + ch), s16(left + cw), scratch);
        MIKROWART(kStepMicroseconds);
    } while (ch >= 3 || cw >= 3);
}

}  // namespace

// The width counts the frame, and the fill adds one column on either side. KASTEN(15, 7, 50, 9,
// ...) fills columns 15 to 66 on rows 7 to 15 and frames columns 16 to 65. A shadow reaches one
// row lower and two columns further right.
void KASTEN(std::int16_t column, std::int16_t row, std::int16_t width, std::int16_t height, std::int16_t colour,
            std::int16_t style, std::int16_t fill, std::int16_t shadow) {
    const int x = column, y = row, w = width, h = height;
    VIDFUELL(s16(y), s16(x), s16(y + h - 1), s16(x + w + 1), colour, fill);
    VIDRAHMEN(s16(y), s16(x + 1), s16(y + h - 1), s16(x + w), style, colour);
    if (shadow != 0) {
        VIDATTR(s16(y + h), s16(x + 2), s16(y + h), s16(x + w + 3), kShadowAttr);
        VIDATTR(s16(y + 1), s16(x + w + 2), s16(y + h - 1), s16(x + w + 3), kShadowAttr);
    }
}

void FENSTSTAPEL(std::int16_t number, std::int16_t mode, std::int16_t column, std::int16_t row, std::int16_t width,
                 std::int16_t height, std::int16_t colour, std::int16_t style, std::int16_t fill,
                 std::int16_t shadow) {
    // Number 0 means the next window when opening and the topmost when closing; a higher number
    // than the depth raises the depth to it. Mode 0 closes, 2 opens with the growing animation,
    // and other values open at once.
    WindowStack& st = stack();
    const int sr = shadow != 0 ? 1 : 0, sc = shadow != 0 ? 2 : 0;
    // The saved rectangle must cover all that KASTEN draws, shadow included; it is a little
    // larger. Both edges are inclusive, which is why the cell count below has width + 2 * sc + 3
    // columns and height + sr + 1 rows.
    const int bottom = row + height + sr, right = column + width + 2 + 2 * sc;
    int n = number;
    if (n == 0 && mode != 0) ++st.depth;
    if (st.depth < n) st.depth = s16(n);
    else if (n == 0) n = st.depth;
    if (st.depth < 1 || st.depth > kWindows || n < 1 || n > kWindows) {
        // A window beyond the tenth saved nothing: its close only counts down.
        if (mode == 0 && st.depth > kWindows) --st.depth;
        return;
    }
    Entry& e = st.table[static_cast<std::size_t>(n)];
    std::vector<std::uint8_t>& saved = st.saved[static_cast<std::size_t>(n)];
    if (mode != 0) {
        e = {row, column, s16(bottom), s16(right), mode,
             static_cast<std::uint16_t>((width + 2 * sc + 3) * (height + sr + 1))};
        saved.assign(static_cast<std::size_t>(e.cells) * 2, 0);
        // The background has to be saved before the box is drawn, or closing would bring the box
        // back.
        VIDSICHER(e.top, e.left, e.bottom, e.right, saved);
        if (mode == 2) grow(column, row, width, height, colour, style, fill, shadow);
        else KASTEN(column, row, width, height, colour, style, fill, shadow);
        return;
    }
    // A slot without saved cells has nothing to restore, but its close still lowers the depth. The
    // mode tested is the one stored at opening, since the close itself passes 0.
    if (!saved.empty()) {
        if (e.mode == 2) shrink(e, saved);
        VIDZURUECK(e.top, e.left, e.bottom, e.right, saved);
    }
    // The swap releases the memory and leaves the slot empty, which marks it as having nothing to
    // restore.
    std::vector<std::uint8_t>().swap(saved);
    --st.depth;
}

void FENSTZU() { FENSTSTAPEL(0, 0, 0, 0, 0, 0, 0, 0, 0, 0); }

int fenster_tiefe() { return stack().depth; }

}  // namespace copyconv
