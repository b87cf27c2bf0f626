// Video, mouse and sound routines of the copy program's support library: text, filled
// rectangles, attributes and frames straight into video memory, screen rectangles saved and
// restored for the window stack, the adapter code, the mouse (which no program switches on) and
// the speaker and short waits on the machine clock. Rows and columns count from 1; a colour is
// the low byte of its argument, and 255 keeps the attributes on screen where a routine says so.
// Nothing here calls DOS or touches the library error number; nothing is drawn off the screen.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace copyconv {

// The adapter code, taken from the display adapter (DOS_ADAPTER) once per run: 7 a colour
// VGA, 3 a plain colour graphics adapter, 1 a monochrome adapter.
std::int16_t VIDTYP();

// The text from the BIOS cursor of the active page on, in the colour (255: the characters only);
// past the end of a row it goes on in the next, and it stops at the end of video memory. The
// cursor does not move; an empty text writes nothing.
void VIDDRUCK(std::string_view text, std::int16_t colour);
// Fills the rectangle with the character in the colour (255 keeps the attributes).
void VIDFUELL(std::int16_t top, std::int16_t left, std::int16_t bottom, std::int16_t right, std::int16_t colour,
              std::int16_t character);
// Sets the attribute of every cell of the rectangle; the characters stay.
void VIDATTR(std::int16_t top, std::int16_t left, std::int16_t bottom, std::int16_t right, std::int16_t attribute);
// The frame on the rectangle's border in style 1 single, 2 double, 3 double horizontal with
// single vertical, 4 single horizontal with double vertical, any other the byte itself; 255
// keeps the attributes, the inside is not touched. Frames need at least one inner row and column.
void VIDRAHMEN(std::int16_t top, std::int16_t left, std::int16_t bottom, std::int16_t right, std::int16_t style,
               std::int16_t colour);
// The rectangle's cells (character, attribute) into the buffer, row after row, and back.
void VIDSICHER(std::int16_t top, std::int16_t left, std::int16_t bottom, std::int16_t right,
               std::span<std::uint8_t> buffer);
void VIDZURUECK(std::int16_t top, std::int16_t left, std::int16_t bottom, std::int16_t right,
                std::span<const std::uint8_t> buffer);

// The mouse: this machine has no mouse driver, so MAUSINIT answers 0 (not present), the mouse
// flag stays 0, MAUSSTAT gives 0, 0, 0 and MAUSEIN and MAUSAUS do nothing.
void MAUSINIT(std::int16_t& present);
void MAUSSTAT(std::int16_t& x, std::int16_t& y, std::int16_t& buttons);
void MAUSEIN();
void MAUSAUS();

// A tone of `frequency` Hz for `duration` BIOS ticks; a frequency below 37 (taken as unsigned)
// sounds nothing and waits nothing.
void TONAUS(std::int16_t frequency, std::int16_t duration);
// Waits for `count` changes of the BIOS tick counter (the first may come after less than a
// tick); a count of 0 or less returns at once.
void TICKWART(std::int16_t count);
// Waits about that many microseconds; a value above 27,500 (taken as unsigned) returns at once.
void MIKROWART(std::int16_t microseconds);

}  // namespace copyconv
