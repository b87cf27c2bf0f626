// Direct screen output of the routine library: text, vertical runs, frames, filled boxes and
// attribute rectangles written straight into video memory, and rectangles saved, restored,
// scrolled and shifted. Rows count 1 to 25 from the top, columns 1 to 80 from the left;
// attributes are the low byte of their argument. Inputs are never changed, so they are taken by
// value; no routine writes outside video memory or outside a buffer it is given.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "lowlevel/segment.h"

namespace lowlevel {

// The text from (row, column) on in one attribute; past column 80 it goes on at column 1 of the
// next row, and it stops at the end of video memory. An empty text writes nothing.
void VIDPRINT(std::int16_t column, std::int16_t row, std::string_view text, std::int16_t attribute);

// The text in attribute background * 16 + foreground (modulo 256). A start whose offset, as an
// unsigned 16-bit value, is 4000 or more becomes row 1, column 1; the text is cut at the end of
// row 25.
void COLPRINT(std::int16_t column, std::int16_t row, std::int16_t foreground, std::int16_t background,
              std::string_view text);

// One character `count` times downwards from the start position, row 25 wrapping to row 1 of
// the same column. Mode 0 starts at the console position, any other mode at the BIOS cursor of
// page 0; mode 3 writes the text's fourth character, the others its first (a text without that
// character, or a count below 1, writes nothing). Afterwards the BIOS cursor stands right of the
// last cell; modes 0 and 1 put the console position there too.
void VIDVERT(std::int16_t mode, std::string_view text, std::int16_t count, std::int16_t attribute);

// What ARRWRITE and FRAMEDRAW make of attribute 255 and of frame styles 3 and 4: Special (this
// library's routines) keeps the screen's attributes for 255 and draws the mixed frames; Literal
// (the rearrangement program's twins) writes attribute 255 and draws with the bytes 3 and 4.
enum class Codes { Special, Literal };

// `lines` elements from `first` on, one per row downwards from the BIOS cursor of page 0 (which
// does not move): of each, the `width` characters from position `start`, blanks where the
// element ends. Attribute 255 keeps the screen's attributes. Cells off the screen are skipped.
void ARRWRITE(std::span<const std::string> first, std::int16_t lines, std::int16_t start, std::int16_t width,
              std::int16_t attribute, Codes codes = Codes::Special);

// Fills top..bottom x left..right and draws the frame one cell outside it. Nothing is drawn
// unless 2 <= top <= bottom <= 24 and 2 <= left <= right <= 79. Styles: 32 blank, 176/177/178
// that shade, 218 single line, any other double line.
void BOXDRAW(std::int16_t top, std::int16_t left, std::int16_t bottom, std::int16_t right, std::int16_t style,
             std::int16_t frame_attribute, std::int16_t fill_char, std::int16_t fill_attribute);

// The outline on the rectangle itself, the inside untouched. Styles: 1 single, 2 double, 3
// double horizontal with single vertical, 4 single horizontal with double vertical, any other
// the code itself. Attribute 255 keeps the screen's attributes. right <= left or bottom <= top
// draws nothing; cells off the screen are skipped.
void FRAMEDRAW(std::int16_t top, std::int16_t left, std::int16_t bottom, std::int16_t right, std::int16_t style,
               std::int16_t attribute, Codes codes = Codes::Special);

// Sets the attribute of every cell of the rectangle (on the screen); the characters stay.
void ATTRRECT(std::int16_t top, std::int16_t left, std::int16_t bottom, std::int16_t right,
              std::int16_t attribute);

// (bottom - top + 1) * (right - left + 1), each factor modulo 256: the cells of the rectangle,
// which is the number of 16-bit words a save buffer for it needs.
std::uint16_t AREASIZE(std::int16_t top, std::int16_t left, std::int16_t bottom, std::int16_t right);

// The rectangle's cells into the buffer, row after row, two bytes (character, attribute) per
// cell; SCRREST writes them back. Cells off the screen, or beyond the buffer, are skipped.
void SCRSAVE(std::int16_t top, std::int16_t left, std::int16_t bottom, std::int16_t right,
             std::span<std::uint8_t> buffer);
void SCRREST(std::int16_t top, std::int16_t left, std::int16_t bottom, std::int16_t right,
             std::span<const std::uint8_t> buffer);

// On video page `page` (255: the active page) moves the rectangle's rows up by `lines` and
// blanks the characters of the freed rows at its bottom, keeping their attributes. The
// rectangle is clipped to the screen; a page outside video memory changes nothing.
void SCROLLUP(std::int16_t top, std::int16_t left, std::int16_t bottom, std::int16_t right, std::int16_t lines,
              std::int16_t page);

// A rectangle of width x rows cells at (row, column) copied from the screen into the buffer at
// `offset` (direction 0) or from the buffer back onto the screen (any other direction).
void SCRBUF(std::int16_t column, std::int16_t row, std::int16_t width, std::int16_t rows, Segment segment,
            std::uint16_t offset, std::int16_t direction);

// Moves the rectangle's rows one row up (direction 0) or down (any other) within it; the vacated
// row keeps its old content. (The display switch of the old colour adapter has no effect here.)
void SCRSHIFT(std::int16_t column, std::int16_t row, std::int16_t width, std::int16_t rows,
              std::int16_t direction);

}  // namespace lowlevel
