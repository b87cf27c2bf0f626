// Unit RBIB2: the field input editor FELDEINGABE that every form field of the retrieval program
// is edited through (the rearrangement program edits its fields with the same editor), the key
// help box of the hit list TASTHILFE, and RTRIMALL.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace retrieval {

// Edits `value` (its length is the field width) at (row, column) and returns the name of the key
// that ended input in `key`: "cu", "cd", "pu", "pd", "cpu", "cpd", "cr" (Enter), "ub" (typing
// ran past the end with autoexit "1"), "f5" (Escape or F5, when the plain exit list holds
// "5"), or a function key "f1".."f10", "sf1".., "af1".., "cf1".. that its section of exitkeys
// names. cursor in: 0 first position, n position n, 255 display only; out: the position in the
// field, 0 after "ub" or "f5". format "R"/"B"/"N"/"Z" (right-aligned, fill, counter) with step;
// templ of the field's length with byte 254 at the input positions; allowed a literal set or a
// type code ("n1", "n2", "a1".."a4", "s1", ""), replaced by its set. change: "change" or "".
// `reserved` is not read.
void FELDEINGABE(std::int16_t row, std::int16_t column, std::int16_t& cursor, std::string_view format, std::int16_t step,
                 std::string& value, std::string_view templ, std::string& allowed, std::string_view exitkeys,
                 std::string_view reserved, std::string_view autoexit, std::string& key, std::string& change);

// The key help of the hit list (F2 line only with film parameters and mode "FI"); waits for any
// key.
void TASTHILFE(std::int16_t filmflag, std::string_view mode);

// The help text TASTHILFE shows.
std::string key_help_text(std::int16_t filmflag, std::string_view mode);

// Removes the blanks at the right end of the line.
void RTRIMALL(std::string& line);

}  // namespace retrieval
