// Unit MAINBIB1: the builder's screen library: the colour table with its two default sets, the
// colour file "farben.ini" and the switches /C and /M (SCRINIT, FARBINIT, FARBDEF), the message
// box MELDBOX, closing the top window, the function-key line and the beep.
//
//   farben.ini (current directory), 37 lines each ended by CR LF:
//   | line   | content                                                        |
//   |--------|----------------------------------------------------------------|
//   | 1      | the switch, "/C" or "/M" (kept, not applied when read)         |
//   | 2 - 37 | colour values 1 to 36, decimal with a leading blank (" 112")   |
//   A value is a text attribute, background x 16 + foreground.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "indexbuilder/state.h"

namespace indexbuilder {

using ColourTable = std::array<std::int16_t, kColourValues + 1>;  // values 1 to 36

// The colour set (/C) or the monochrome set (/M).
const ColourTable& colour_set(bool colour);

inline constexpr std::string_view kColourFile = "farben.ini";

// The bytes of farben.ini for a switch and a table.
std::string write_colour_file(std::string_view sw, const ColourTable& values);
struct ColourFile {
    std::string sw;
    ColourTable values{};
};
// Reads its lines; nothing when it has fewer than 37 lines or a value line that is not a
// number from 0 to 255 (after rounding to a whole number).
std::optional<ColourFile> read_colour_file(const std::vector<std::string>& lines);

// The colour value n (1 to 36) of the running program.
std::int16_t colour(int n);

// Sets the 36 colour values to the monochrome set.
void SCRINIT();
// "/M" anywhere in the command line (an empty one counts as two blanks): farben.ini written
// anew with "/M" and the monochrome set, which the table takes; else "/C" the same with the
// colour set; else an existing farben.ini is read into the table (a short or bad one is refused
// and the table keeps what it has); else farben.ini is written with "/M" and the monochrome set.
void FARBINIT(std::string_view command_line);
// "/C" puts the colour set into the table, "/M" the monochrome set; any other switch nothing.
void FARBDEF(std::string_view sw);

// The message box: tone by kind (1 low, 2 high, 3 two high ones), the text's lines (each ended
// by "#"; a line holding "<" is the answer prompt below a rule) in an exploding framed box with
// a shadow whose inside starts at (row, column), the title on the top frame. keys "@": any key;
// other keys: one of them or Esc, folded to upper case into answer[0]; no keys: 2 seconds (or,
// with keepopen, no wait). Without keepopen the screen comes back, a shrinking box is flashed
// and the keyboard buffer is emptied; with it the box stays open as the top window.
void MELDBOX(int kind, int row, int column, std::string_view keys, std::string_view title, std::string_view keepopen,
             std::string_view text, std::string& answer);

// Closes the top window of the window stack.
void FENSTERZU();
// The ten function-key labels empty and the key line hidden.
void clear_function_keys();
// The speaker's standard beep.
void BEEP();

}  // namespace indexbuilder
