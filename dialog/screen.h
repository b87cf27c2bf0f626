// The dialog core's screen, key and text helpers, shared by the dialogs of the retrieval program
// and those of the rearrangement program: text cut to the screen, the cursor, polling for a key,
// the attribute rule, centring, waiting, BASIC-style number texts. Nothing here knows either
// program's state.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/keys.h"

namespace dialog {

// Writes the text from (row, column) in one attribute, cut at column 80 and never outside rows
// 1 to 25; characters left of column 1 are dropped (the rest keeps its place).
void put_text(int row, int column, std::string_view text, std::uint8_t attribute);
// `count` copies of a character.
void put_repeat(int row, int column, std::uint8_t ch, int count, std::uint8_t attribute);

// The BIOS cursor of page 0 at (row, column), shown with the scan lines start..end.
void show_cursor(int row, int column, int start, int end);
void hide_cursor();

// Polls the keyboard without waiting until a key is there, and takes it.
platform::Key poll_key();

// Attribute of a colour pair: bg * 16 + (fg AND 15) + (fg AND 16) * 8 (bit 4 of the foreground
// becomes the blink bit).
std::uint8_t attribute_of(int fg, int bg);

// `width` blanks with the text in them: a text longer than the width leaves them blank; one of
// the width or one less stands at the left; otherwise it starts at (width - length) \ 2 + 1.
std::string centred(std::string_view text, int width);

// Waits `seconds` of elapsed time (zero or less returns at once); a wait across midnight ends on
// time, since the machine's monotonic count measures it.
void wait_seconds(double seconds);

// Clears the function-key labels and switches the label line on row 25 off.
void key_labels_off();

// Length of the longest element (0 for none).
int longest(std::span<const std::string> texts);

// BASIC VAL of an integer text: blanks are skipped anywhere, an optional sign, then digits up to
// the first other character; no digit gives 0.
long number_of(std::string_view text);
// BASIC STR$: a leading blank for a number not below 0, "-" otherwise.
std::string number_text(long n);

// The number of the two characters of `text` from `at` (0 when they stand beyond its end or are
// no number): the pairs of a window layout or a frame description.
int pair_at(std::string_view text, std::size_t at);
// n kept to 0..99, as two digits with a leading zero: a pair of a window layout.
std::string two_digits(int n);

// "╟", `width` times "─", "╢": the rule under a window's title and above its footer and prompt.
std::string window_rule(int width);

// The text cut or padded with blanks to `width`.
std::string fit(std::string_view text, int width);

// The text aligned in a field of `width` copies of the fill's first character (a blank for an
// empty fill; width 0 or less: the text's length). An all-blank text gives the fill. "R": the
// text trimmed at both ends, right-aligned (a longer one keeps its last `width` characters);
// "L": the text without its leading blanks over the fill from position 1, cut at the width; any
// other alignment the fill. (" 7", "R", "0", 3 gives "007".)
std::string aligned(std::string_view text, std::string_view alignment, std::string_view fill, int width);

}  // namespace dialog
