// The rearrangement program's field editors. EINGABE2 is the one-line field editor of the dialog
// core (the retrieval program's FELDEINGABE) reporting cursor 0 after a navigation key.
// EINGABE3 is this program's own scrolling editor for a text longer than its window (a window
// that moves sideways by steps, a position counter between arrows, more ending keys, no
// templates or formats), so it is kept apart from the core editor.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace rearrange {

// As dialog::edit_field, except that Up, Down, Enter, PgUp, PgDn, Ctrl-PgUp and Ctrl-PgDn report
// cursor 0: the cursor comes back as a position in the field only after a function key that
// ended input (and stays 255 in display-only mode). `reserved` is not read.
void EINGABE2(std::int16_t row, std::int16_t column, std::int16_t& cursor, std::string_view format, std::int16_t step,
              std::string& value, std::string_view templ, std::string& allowed, std::string_view exitkeys,
              std::string_view reserved, std::string_view autoexit, std::string& key, std::string& change);

// Edits `value` (its length L stays) in a window of `width` columns at (row, column); the text
// scrolls when it is longer than the window, by `step` columns when the cursor leaves the window
// (a step below 1 counts 1). allowed: a literal set or a type code ("n1", "n2", "a1".."a4", "s1",
// "s2" = the digits 1 to 9, A to Z and the blank; "" = "a3"), replaced by its set. exitkeys: the
// function keys F1 to F10 that may end input (plain section only; Escape always ends with
// "f5"). endnames: those of "cu", "cd", "pu", "pd", "ccl", "ccr", "chome", "cend" that end input,
// one after another with any separator. key: the name of the key that ended input ("cr", "f5",
// "ub", "f1".., or one of the ending names). autoexit "1": typing past the last position ends
// with "ub" (only when the text does not scroll). change: "change" when the text differs from
// the text passed in. counter above 0: the position is shown right-aligned in the 5 columns from
// (crow, ccol), with the left arrow (byte 27) at ccol - 1 and the right arrow (byte 26) at
// ccol + 5 while text lies beyond the window on that side; starttext stands at the left-arrow
// place while the window shows the start of the text, endtext at the right-arrow place once it
// shows the end, both and the arrows in `arrowattr`.
void EINGABE3(std::int16_t row, std::int16_t column, std::int16_t width, std::int16_t step, std::string& value,
              std::string& allowed, std::string_view exitkeys, std::string_view endnames, std::string& key,
              std::string_view autoexit, std::string& change, std::int16_t counter, std::int16_t crow,
              std::int16_t ccol, std::string_view starttext, std::string_view endtext, std::int16_t arrowattr);

}  // namespace rearrange
