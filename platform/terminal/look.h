// How a screen cell and the BIOS cursor look on a terminal: the attribute byte as terminal
// colours and video attributes (colour and monochrome adapters), the character byte as its
// Unicode glyph, the cursor's scan lines as hidden, underline or block. Pure functions; the
// terminal presenter draws with them.
#pragma once

#include <cstdint>

namespace platform::terminal {

struct CellLook {
    int fg = 7;  // terminal colour numbers (ANSI order: 0 black, 1 red, 2 green, 3 yellow, ...)
    int bg = 0;
    bool bold = false;
    bool blink = false;
    bool underline = false;
    bool reverse = false;
    bool invisible = false;  // drawn as a blank
    friend bool operator==(const CellLook&, const CellLook&) = default;
};

// Terminal colour number of a DOS colour 0-15 (0 black 1 blue 2 green 3 cyan 4 red 5 magenta
// 6 brown 7 light grey, +8 bright) on a terminal with 16 colours or more.
int terminal_colour(int dos_colour);

// The look of an attribute byte. `colours` is the terminal's colour count: 16 or more gives
// bright colours as colours of their own and the blink bit as a bright background; 8 gives
// bright foregrounds as bold and the blink bit as blink; 0 (no colour) shows a coloured
// background as reverse video. A monochrome adapter's attributes: 00h/08h/80h/88h invisible,
// 70h reverse, foreground 1 underlined, bit 3 intense, bit 7 blink.
CellLook look_of(std::uint8_t attr, bool monochrome, int colours);

// Unicode glyph of a character byte; bytes below 32 are shown as their glyphs, byte 0 and
// byte 255 as blanks.
char32_t glyph_of(std::uint8_t ch);

enum class CursorLook { Hidden, Underline, Block };
// The BIOS cursor from its start and end scan lines: hidden when bit 5 of the start line is set
// or the start lies below the end; a block when it covers more than two lines.
CursorLook cursor_look(std::uint8_t start, std::uint8_t end);

}  // namespace platform::terminal
