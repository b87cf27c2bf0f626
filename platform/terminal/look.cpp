/*
 * Turns attribute bytes, character bytes and cursor scan lines into what a terminal can show, by
 * table lookup and bit tests, with no state kept between calls. look_of picks one of four schemes
 * from the adapter and the colour count, and its two colour schemes map DOS colours through
 * terminal_colour.
 */
#include "platform/terminal/look.h"

#include "platform/cp437.h"

namespace platform::terminal {

namespace {
// DOS colour order (blue, green, cyan, red, magenta, brown, grey) to ANSI order (red, green,
// yellow, blue, magenta, cyan, white).
constexpr int kAnsiOfDos[8] = {0, 4, 2, 6, 1, 5, 3, 7};
}  // namespace

int terminal_colour(int dos_colour) {
    // Only the three low bits are reordered; bit 3 goes over unchanged as 8, so 12 (4 + 8) gives 1
    // + 8 = 9.
    return kAnsiOfDos[dos_colour & 7] + ((dos_colour & 8) ? 8 : 0);
}

CellLook look_of(std::uint8_t attr, bool monochrome, int colours) {
    CellLook l;
    const int fg = attr & 0x0F;
    const int bg = (attr >> 4) & 0x07;
    const bool blink = (attr & 0x80) != 0;
    if (monochrome) {
        l.fg = 7;
        l.bg = 0;
        if ((attr & 0x77) == 0x00) {
            l.invisible = true;
            return l;
        }
        if ((attr & 0x77) == 0x70) l.reverse = true;
        else if ((attr & 0x07) == 0x01) l.underline = true;
        l.bold = (attr & 0x08) != 0;
        l.blink = blink;
        return l;
    }
    if (colours >= 16) {
        l.fg = terminal_colour(fg);
        l.bg = terminal_colour(bg | (blink ? 8 : 0));
        return l;
    }
    if (colours >= 8) {
        l.fg = terminal_colour(fg & 7);
        l.bg = terminal_colour(bg);
        l.bold = (fg & 8) != 0;
        l.blink = blink;
        return l;
    }
    l.fg = 7;
    l.bg = 0;
    l.reverse = bg != 0;
    l.bold = (fg & 8) != 0;
    l.blink = blink;
    // Without colours, text in its background's own colour, such as attribute 11h, would become
    // readable through reverse video, so it is blanked.
    l.invisible = fg == bg && !l.bold;
    return l;
}

char32_t glyph_of(std::uint8_t ch) {
    if (ch == 0 || ch == 0xFF) return U' ';
    return cp437::kToUnicode[ch];
}

CursorLook cursor_look(std::uint8_t start, std::uint8_t end) {
    if (start & 0x20) return CursorLook::Hidden;
    const int s = start & 0x1F;
    const int e = end & 0x1F;
    if (s > e) return CursorLook::Hidden;
    return e - s >= 2 ? CursorLook::Block : CursorLook::Underline;
}

}  // namespace platform::terminal
