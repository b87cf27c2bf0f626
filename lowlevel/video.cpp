/*
 * Draws text, frames and fills by storing character and attribute bytes straight into the video
 * segment, and copies or moves rectangles of such cells. The drawing and copying routines build a
 * Screen for the one call, which takes the segment, its size and the row width from the machine,
 * so nothing is carried over between calls. The text routines then count byte offsets in rows of
 * 160, while the rectangle routines either clip their bounds first or let put() drop single cells.
 * VIDVERT alone moves a cursor; ARRWRITE starts at the BIOS cursor but leaves it where it is.
 */
#include "lowlevel/video.h"

#include <algorithm>
#include <cstring>

#include "platform/machine.h"

// The old routines timed their stores to the horizontal retrace on colour adapters and held
// interrupts off around them; video memory here never shows snow, so the stores are plain.
// Every routine writes the segment of the adapter in use (B000h monochrome, B800h colour).

namespace lowlevel {

namespace {

constexpr int kRows = platform::Video::kRows;
constexpr std::uint8_t kKeepAttr = 0xFF;
constexpr std::size_t kScreenBytes = platform::Video::kScreenBytes;

// Arguments wrap rather than clamp: 256 becomes 0, and -1 becomes 255, which then counts as
// kKeepAttr.
std::uint8_t low(std::int16_t v) { return static_cast<std::uint8_t>(v & 0xFF); }

// The screen as the rectangle routines see it: the video segment, page 0, with the row width of
// the BIOS column count (or the fixed 80 columns of the text routines).
class Screen {
public:
    explicit Screen(bool bios_columns = false) {
        platform::Video& v = platform::machine().video();
        seg_ = v.segment();
        size_ = v.segment_size();
        cols_ = bios_columns ? v.bios_columns() : platform::Video::kColumns;
    }
    int cols() const { return cols_; }
    std::size_t size() const { return size_; }
    std::uint8_t* seg() { return seg_; }
    std::size_t row_bytes() const { return static_cast<std::size_t>(cols_) * 2; }
    bool on(int r, int c) const { return r >= 1 && r <= kRows && c >= 1 && c <= cols_; }
    // Makes no range check, so callers clip first or come through put(). With 80 columns, row 2,
    // column 3 lies at (1 * 80 + 2) * 2 = 164.
    std::uint8_t* at(int r, int c) {
        return seg_ + (static_cast<std::size_t>(r - 1) * cols_ + static_cast<std::size_t>(c - 1)) * 2;
    }
    // A cell when it lies on the screen: the character, and the attribute unless it is 255 and
    // `keep` allows keeping.
    void put(int r, int c, std::uint8_t ch, std::uint8_t attr, bool keep = false) {
        if (!on(r, c)) return;
        std::uint8_t* p = at(r, c);
        p[0] = ch;
        if (!(keep && attr == kKeepAttr)) p[1] = attr;
    }
    // Unchecked like at(): the cell must already be known to lie on the screen.
    void set_attr(int r, int c, std::uint8_t attr) { at(r, c)[1] = attr; }

private:
    std::uint8_t* seg_;
    std::size_t size_;
    int cols_;
};

// The byte offset of (row, column) in 80-column video memory, as a 16-bit value.
std::uint16_t offset16(int row, int col) { return static_cast<std::uint16_t>((row - 1) * 160 + (col - 1) * 2); }

// The brace lists below depend on this member order: four corners, then the horizontal and the
// vertical piece.
struct FrameChars {
    std::uint8_t tl, tr, bl, br, h, v;
};

}  // namespace

void VIDPRINT(std::int16_t column, std::int16_t row, std::string_view text, std::int16_t attribute) {
    Screen s;
    std::size_t off = offset16(row, column);
    const std::uint8_t a = low(attribute);
    for (const char ch : text) {
        // The limit is the whole segment, not the first page, so a long text runs on past row 25.
        // The offset is held as size_t and therefore does not wrap back to 0 on the way.
        if (off + 2 > s.size()) break;
        s.seg()[off] = static_cast<std::uint8_t>(ch);
        s.seg()[off + 1] = a;
        off += 2;
    }
}

void COLPRINT(std::int16_t column, std::int16_t row, std::int16_t foreground, std::int16_t background,
              std::string_view text) {
    Screen s;
    // Background 1 with foreground 14 gives 30; background 17 gives the same, because the mask
    // drops everything above the low byte.
    const auto a = static_cast<std::uint8_t>((background * 16 + foreground) & 0xFF);
    std::size_t off = offset16(row, column);
    if (off >= kScreenBytes) off = 0;
    // Counts the whole cells left on the page. From row 25, column 79 the offset is 3996, which
    // leaves room for two characters.
    const std::size_t n = std::min(text.size(), (kScreenBytes - off) / 2);
    for (std::size_t k = 0; k < n; ++k, off += 2) {
        s.seg()[off] = static_cast<std::uint8_t>(text[k]);
        s.seg()[off + 1] = a;
    }
}

void VIDVERT(std::int16_t mode, std::string_view text, std::int16_t count, std::int16_t attribute) {
    const std::size_t index = mode == 3 ? 3 : 0;
    // Returns before a cursor is read or moved, so a call that writes nothing leaves both
    // positions as they were.
    if (text.size() <= index || count < 1) return;
    platform::Machine& m = platform::machine();
    int row, col;
    if (mode == 0) {
        row = m.console().row();
        col = m.console().col();
    } else {
        // The BIOS cursor counts from 0 while offset16 and the console position count from 1,
        // hence the additions here and at the end.
        const auto cur = m.video().cursor(0);
        row = cur.row0 + 1;
        col = cur.col0 + 1;
    }
    Screen s;
    // Reducing the start to the first page also guarantees that the single subtraction in the loop
    // is enough to wrap.
    std::size_t off = offset16(row, col) % kScreenBytes;
    std::size_t last = off;
    const auto ch = static_cast<std::uint8_t>(text[index]);
    const std::uint8_t a = low(attribute);
    for (int k = 0; k < count; ++k) {
        s.seg()[off] = ch;
        s.seg()[off + 1] = a;
        // Remembers the cell just written, since off has already moved on when the loop ends.
        // Three characters from row 24, column 10 go to offsets 3698, 3858 and 18, so the cursor
        // ends at row 1, column 11.
        last = off;
        off += 160;
        if (off >= kScreenBytes) off -= kScreenBytes;
    }
    const int last_row0 = static_cast<int>(last / 160);
    const int next_col0 = static_cast<int>(last % 160) / 2 + 1;
    m.video().set_cursor(0, last_row0, next_col0);
    if (mode == 0 || mode == 1) m.console().set_position(last_row0 + 1, next_col0 + 1);
}

void ARRWRITE(std::span<const std::string> first, std::int16_t lines, std::int16_t start, std::int16_t width,
              std::int16_t attribute, Codes codes) {
    Screen s(true);
    const auto cur = platform::machine().video().cursor(0);
    // A negative count becomes 0 and a large one stops at the end of the span, so first[e] stays
    // valid.
    const std::size_t n = std::min<std::size_t>(lines < 0 ? 0 : static_cast<std::size_t>(lines), first.size());
    const std::uint8_t a = low(attribute);
    for (std::size_t e = 0; e < n; ++e) {
        const std::string& el = first[e];
        const int r = cur.row0 + 1 + static_cast<int>(e);
        for (int j = 0; j < width; ++j) {
            // With start 3 and width 4, "ABCDE" shows as C, D, E and a blank. A start below 1
            // gives negative indexes, which show as leading blanks.
            const long k = static_cast<long>(start) - 1 + j;  // character index in the element
            const std::uint8_t ch =
                k >= 0 && static_cast<std::size_t>(k) < el.size() ? static_cast<std::uint8_t>(el[k]) : ' ';
            s.put(r, cur.col0 + 1 + j, ch, a, codes == Codes::Special);
        }
    }
}

void BOXDRAW(std::int16_t top, std::int16_t left, std::int16_t bottom, std::int16_t right, std::int16_t style,
             std::int16_t frame_attribute, std::int16_t fill_char, std::int16_t fill_attribute) {
    // The frame lies one cell further out, so these limits keep it within rows 1 to 25 and columns
    // 1 to 80.
    if (!(2 <= top && top <= bottom && bottom <= 24 && 2 <= left && left <= right && right <= 79)) return;
    FrameChars f;
    if (style == 32 || style == 176 || style == 177 || style == 178) {
        const auto c = static_cast<std::uint8_t>(style);
        f = {c, c, c, c, c, c};
    } else if (style == 218) {
        f = {218, 191, 192, 217, 196, 179};
    } else {
        f = {201, 187, 200, 188, 205, 186};
    }
    Screen s;
    // The put() calls below leave keep off, so attribute 255 is written as it is here, unlike in
    // FRAMEDRAW with Codes::Special.
    const std::uint8_t fa = low(frame_attribute), ia = low(fill_attribute), fc = low(fill_char);
    auto rule = [&](int r, std::uint8_t l, std::uint8_t rt) {
        s.put(r, left - 1, l, fa);
        for (int c = left; c <= right; ++c) s.put(r, c, f.h, fa);
        s.put(r, right + 1, rt, fa);
    };
    rule(top - 1, f.tl, f.tr);
    for (int r = top; r <= bottom; ++r) {
        s.put(r, left - 1, f.v, fa);
        for (int c = left; c <= right; ++c) s.put(r, c, fc, ia);
        s.put(r, right + 1, f.v, fa);
    }
    rule(bottom + 1, f.bl, f.br);
}

void FRAMEDRAW(std::int16_t top, std::int16_t left, std::int16_t bottom, std::int16_t right, std::int16_t style,
               std::int16_t attribute, Codes codes) {
    if (right <= left || bottom <= top) return;
    const bool special = codes == Codes::Special;
    FrameChars f;
    if (style == 1) {
        f = {218, 191, 192, 217, 196, 179};
    } else if (style == 2) {
        f = {201, 187, 200, 188, 205, 186};
    } else if (style == 3 && special) {
        // Styles 3 and 4 reach the mixed frames only with Codes::Special; otherwise they fall
        // through to the last branch and become the drawing character.
        f = {213, 184, 212, 190, 205, 179};
    } else if (style == 4 && special) {
        f = {214, 183, 211, 189, 196, 186};
    } else {
        const std::uint8_t c = low(style);
        f = {c, c, c, c, c, c};
    }
    Screen s(true);
    const std::uint8_t a = low(attribute);
    auto rule = [&](int r, std::uint8_t l, std::uint8_t rt) {
        // put() tests each cell by itself, so a frame that is partly off the screen still shows
        // its visible part.
        s.put(r, left, l, a, special);
        for (int c = left + 1; c < right; ++c) s.put(r, c, f.h, a, special);
        s.put(r, right, rt, a, special);
    };
    rule(top, f.tl, f.tr);
    for (int r = top + 1; r < bottom; ++r) {
        s.put(r, left, f.v, a, special);
        s.put(r, right, f.v, a, special);
    }
    rule(bottom, f.bl, f.br);
}

void ATTRRECT(std::int16_t top, std::int16_t left, std::int16_t bottom, std::int16_t right,
              std::int16_t attribute) {
    Screen s(true);
    const std::uint8_t a = low(attribute);
    // The bounds are clipped before the loops because set_attr() does no check of its own.
    for (int r = std::max<int>(top, 1); r <= std::min<int>(bottom, kRows); ++r)
        for (int c = std::max<int>(left, 1); c <= std::min<int>(right, s.cols()); ++c) s.set_attr(r, c, a);
}

std::uint16_t AREASIZE(std::int16_t top, std::int16_t left, std::int16_t bottom, std::int16_t right) {
    // Rows 1 to 25 by columns 1 to 80 give 25 * 80 = 2000. A side of 256 cells counts as 0, and
    // the largest product, 255 * 255 = 65025, still fits the 16-bit result.
    const auto rows = static_cast<std::uint8_t>(bottom - top + 1);
    const auto cols = static_cast<std::uint8_t>(right - left + 1);
    return static_cast<std::uint16_t>(rows * cols);
}

namespace {
// Visits the cells of a rectangle with their index in a save buffer; cells off the screen are
// left out (their buffer slots keep their place in the layout).
template <class F>
void each_cell(Screen& s, int top, int left, int bottom, int right, F&& f) {
    if (bottom < top || right < left) return;
    // The width is taken before clipping. With left 0 and right 3 it is 4, and column 1 of the
    // first row keeps index 1 although column 0 is never visited.
    const std::size_t w = static_cast<std::size_t>(right - left + 1);
    for (int r = std::max(top, 1); r <= std::min(bottom, kRows); ++r)
        for (int c = std::max(left, 1); c <= std::min(right, s.cols()); ++c)
            f(s.at(r, c), static_cast<std::size_t>(r - top) * w + static_cast<std::size_t>(c - left));
}
}  // namespace

void SCRSAVE(std::int16_t top, std::int16_t left, std::int16_t bottom, std::int16_t right,
             std::span<std::uint8_t> buffer) {
    Screen s(true);
    each_cell(s, top, left, bottom, right, [&](std::uint8_t* cell, std::size_t i) {
        // A cell is stored whole or not at all; slots of skipped cells keep whatever the caller
        // had in the buffer.
        if (2 * i + 2 <= buffer.size()) std::memcpy(&buffer[2 * i], cell, 2);
    });
}

void SCRREST(std::int16_t top, std::int16_t left, std::int16_t bottom, std::int16_t right,
             std::span<const std::uint8_t> buffer) {
    Screen s(true);
    each_cell(s, top, left, bottom, right, [&](std::uint8_t* cell, std::size_t i) {
        // The layout follows from the rectangle's width and top left corner, so restoring needs
        // the same rectangle that was saved.
        if (2 * i + 2 <= buffer.size()) std::memcpy(cell, &buffer[2 * i], 2);
    });
}

void SCROLLUP(std::int16_t top, std::int16_t left, std::int16_t bottom, std::int16_t right, std::int16_t lines,
              std::int16_t page) {
    platform::Video& v = platform::machine().video();
    Screen s(true);
    const int p = page == 255 ? v.active_page() : page;
    // The whole visible part of the page must fit in the segment, so the loops below need no
    // further bounds check.
    if (p < 0 || static_cast<std::size_t>(p) * platform::Video::kPageBytes + kScreenBytes > s.size()) return;
    const int t = std::max<int>(top, 1), b = std::min<int>(bottom, kRows);
    const int l = std::max<int>(left, 1), r = std::min(static_cast<int>(right), s.cols());
    if (b < t || r < l || lines < 1) return;
    std::uint8_t* base = s.seg() + static_cast<std::size_t>(p) * platform::Video::kPageBytes;
    // Screen::at() addresses page 0, so cells here are counted from the start of the chosen page.
    auto cell = [&](int row, int col) {
        return base + (static_cast<std::size_t>(row - 1) * s.cols() + static_cast<std::size_t>(col - 1)) * 2;
    };
    const std::size_t bytes = static_cast<std::size_t>(r - l + 1) * 2;
    // Going from the top down reads each source row before it is overwritten. With rows 5 to 10
    // and 2 lines, rows 7 to 10 move to 5 to 8, and rows 9 and 10 are blanked.
    for (int row = t; row + lines <= b; ++row) std::memmove(cell(row, l), cell(row + lines, l), bytes);
    // When lines is at least the height, nothing was copied and max() makes the blanking start at
    // the top row.
    for (int row = std::max(t, b - lines + 1); row <= b; ++row)
        for (int col = l; col <= r; ++col) cell(row, col)[0] = ' ';
}

void SCRBUF(std::int16_t column, std::int16_t row, std::int16_t width, std::int16_t rows, Segment segment,
            std::uint16_t offset, std::int16_t direction) {
    Screen s;
    if (width < 1 || rows < 1) return;
    // Only the rows and columns that lie on the screen.
    const int j0 = std::max(0, 1 - row), j1 = std::min<int>(rows, kRows - row + 1);
    // Column 78 with width 5 leaves i from 0 to 2; column -1 starts at i = 2, which is column 1.
    const int i0 = std::max(0, 1 - column), i1 = std::min<int>(width, s.cols() - column + 1);
    for (int j = j0; j < j1; ++j)
        for (int i = i0; i < i1; ++i) {
            const int r = row + j, c = column + i;
            // The buffer position uses the full width, so clipped cells keep their slots, and it
            // wraps at 65536 like a 16-bit offset.
            const auto at = static_cast<std::uint16_t>(offset + 2 * (j * width + i));
            if (!fits(segment, at, 2)) continue;
            if (direction == 0) std::memcpy(&segment[at], s.at(r, c), 2);
            else std::memcpy(s.at(r, c), &segment[at], 2);
        }
}

void SCRSHIFT(std::int16_t column, std::int16_t row, std::int16_t width, std::int16_t rows,
              std::int16_t direction) {
    Screen s;
    const int t = std::max<int>(row, 1), b = std::min(row + rows - 1, kRows);
    const int l = std::max<int>(column, 1), r = std::min(column + width - 1, s.cols());
    // A single row has no neighbour within the rectangle to take its content from.
    if (b <= t || r < l) return;
    const std::size_t bytes = static_cast<std::size_t>(r - l + 1) * 2;
    if (direction == 0) {
        for (int y = t; y < b; ++y) std::memmove(s.at(y, l), s.at(y + 1, l), bytes);
    } else {
        // Moving down has to run from the bottom up; the other direction would copy the top row
        // into every row below it.
        for (int y = b; y > t; --y) std::memmove(s.at(y, l), s.at(y - 1, l), bytes);
    }
}

}  // namespace lowlevel
