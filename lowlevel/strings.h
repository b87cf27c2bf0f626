// String routines of the library: pattern search with the one-character wildcard "?" (run on
// every keyword of every record of a search, so without copies or allocation), counting,
// backward search, upper-casing with national pairs, trimming, removal, moving characters and
// sorting a string array. Strings are CP437 bytes worked on in place within their current
// length: a routine that removes characters moves the kept ones to the front and returns the new
// length for the caller to cut. Positions count from 1; texts are at most 32,767 characters long
// as far as positions go (longer ones are looked at up to that length).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace lowlevel {

// "a" to "z" to upper case (bit 5 cleared); every other byte unchanged.
constexpr std::uint8_t fold_az(std::uint8_t c) {
    return static_cast<unsigned>(c - 'a') < 26u ? static_cast<std::uint8_t>(c & 0xDF) : c;
}

// Position of the first match of `pattern` in `text` at or after `start`: "a" to "z" match their
// upper-case forms on both sides, "?" in the pattern matches any character. 0 when there is
// none, when start < 1 or lies beyond the text, or when the text is empty; an empty pattern
// gives start.
std::int16_t WILDFIND(std::int16_t start, std::string_view text, std::string_view pattern);

// Non-overlapping occurrences of `pattern` in `text` from the left, case-sensitive, "?" in the
// pattern matching any character; 0 when either is empty.
std::int16_t STRCOUNT(std::string_view text, std::string_view pattern);

// The search core of WILDFIND without folding, for the libraries whose searches compare bytes
// exactly: the index of the first match of `pattern` (not empty) in `text` at or after index
// `from`, "?" in the pattern matching any character; text.size() when there is none.
std::size_t find_wild_exact(std::string_view text, std::size_t from, std::string_view pattern);

// Backward search, exact: on entry `position` is the last position at which a match may end (a
// larger one counts as the text's end); on return the start of the last occurrence ending at or
// before it, or 0 (also for an empty pattern).
void RINSTR(std::int16_t& position, std::string_view text, std::string_view pattern);

// Field `field` of the text, fields separated by the separator's first character: its start and
// length. Beyond the last field (and for a field number below 1): start = length + 1, length 0.
// Empty text: start 1, length 0. Empty separator: length -1, start unchanged.
void FIELDPOS(std::string_view text, std::string_view separator, std::int16_t field, std::int16_t& start,
              std::int16_t& length);

// "a" to "z" become "A" to "Z".
void UPCASEAZ(std::string& text);

// A character that is the first of a pair in `pairs` becomes the second (the later pair wins
// when a character heads two), any other "a" to "z" becomes upper case. An odd last character of
// the list pairs with nothing and is ignored. The table built for a pair list is kept for the
// next call with the same list.
void UPCASEX(std::string& text, std::string_view pairs);
// UPCASEX's translation with the choice of which pair wins when a character heads two.
void upcase_pairs(std::string& text, std::string_view pairs, bool first_pair_wins);

// Removes codes 0 to 32: flags bit 1 at the start, bit 2 at the end. The kept characters move
// to the front; newlen is their count.
void TRIMFLAGS(std::string& text, std::int16_t flags, std::int16_t& newlen);

// Removes every occurrence of the first character of `ch` (none for an empty `ch`).
void CHARDEL(std::string& text, std::string_view ch, std::int16_t& newlen);

// Removes every character whose code lies from `lowest` to `highest`, both included.
void RANGEDEL(std::string& text, std::int16_t lowest, std::int16_t highest, std::int16_t& newlen);

// Moves the characters from position `from` to the end so that they start at `to` (to < from),
// copying forwards; the last from - to characters keep their content. Other positions: nothing.
void STRSHL(std::string& text, std::int16_t from, std::int16_t to);

// Moves the characters from position `from` on so that they start at `to` (to > from); what
// would pass the end of the text is dropped. Other positions: nothing.
void STRSHR(std::string& text, std::int16_t from, std::int16_t to);

// A 32-bit handle for the string (the same for the same string during a run), which
// string_at() turns back into it. Like an address, it is good while the string lives.
std::int32_t STRADDR(std::string& text);
std::string* string_at(std::int32_t handle);

// Sorts `count` elements from `first` on in place (ascending, or descending when the flag is
// not 0). Bytes compare as signed 8-bit values, so codes 128 to 255 sort before 0 to 127; a
// text that begins another sorts first. A count below 1 does nothing.
void ARRSORT(std::span<std::string> first, std::int16_t count, std::int16_t descending);
// ARRSORT's sort with another order: `before` tells whether a sorts before b (a strict weak
// order); equal elements may end in either order.
void sort_strings(std::span<std::string> first, std::int16_t count, std::int16_t descending,
                  bool (*before)(const std::string& a, const std::string& b));

}  // namespace lowlevel
