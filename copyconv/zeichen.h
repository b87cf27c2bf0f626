// String routines of the copy program's support library: searching forwards and backwards with
// the one-character wildcard "?", trimming, upper-casing through a table of character pairs,
// sorting a string array and the length of a string. Strings are CP437 bytes, positions count
// from 1; arguments are read in place, results are new strings. None of them touches the
// library error number.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/cp437.h"

namespace copyconv {

namespace texts {
using namespace platform::literals;
// The pairs that upper-case the umlauts.
inline constexpr auto kUmlautPairs = "äÄöÖüÜ"_cp;
}  // namespace texts
using texts::kUmlautPairs;

// Position of the first occurrence of `pattern` in `text` that begins at or after `start`; "?"
// in the pattern matches any one character, every other byte must be equal (case counts). 0 when
// there is none, when start < 1, the text is empty or start lies beyond it; an empty pattern
// gives start.
std::int16_t SUCHVOR(std::int16_t start, std::string_view text, std::string_view pattern);

// Position of the last occurrence of `pattern` that begins at or before `start` (-1: anywhere in
// the text); "?" as in SUCHVOR. 0 when there is none, and for an empty pattern.
std::int16_t SUCHRUECK(std::int16_t start, std::string_view text, std::string_view pattern);

// The text without leading and trailing blanks (32) and zero bytes; other control bytes stay.
std::string STRTRIM(std::string_view text);

// Upper-cases the text in place: a character found among the first characters of the pairs of
// `pairs` (read as from, to, from, to, ...) becomes its partner, the first pair winning when a
// character heads two; any other "a" to "z" becomes upper case; everything else stays. An odd
// last character of the table pairs with nothing. The table "N " turns every "N" into a blank.
void GROSSTAB(std::string& text, std::string_view pairs);

// Sorts `count` elements from `first` on (no more than the span holds) in place, ascending, or
// descending when the flag is not 0. Order: byte by byte, "a" to "z" taken as "A" to "Z", other
// bytes by their unsigned code; a text that begins another sorts first. Equal keys ("b" and "B")
// may end in either order. A count below 1 does nothing.
void STRSORT(std::span<std::string> first, std::int16_t count, std::int16_t descending);

// The length of the text.
std::int16_t STRLAENGE(std::string_view text);

}  // namespace copyconv
