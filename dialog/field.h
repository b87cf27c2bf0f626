// The dialog core's one-line field editor: a fixed-width text edited in place on the screen with
// an allowed-character set, an input template of fixed characters, right-aligned numbers, a
// counter step and exit keys reported by name ("cu", "cd", "pu", "pd", "cpu", "cpd", "cr", "ub",
// "f5", "f1".."f10", "sf1".., "af1".., "cf1"..). The retrieval program's FELDEINGABE and the
// rearrangement program's EINGABE2 are this editor; they differ only in the cursor reported
// after a navigation key (FieldOptions).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace dialog {

struct FieldOptions {
    // Up, Down, Enter, PgUp, PgDn, Ctrl-PgUp and Ctrl-PgDn report cursor 0 (else the position).
    bool navigation_resets_cursor = false;
};

// The character set of a type code ("n1", "n2", "a1", "a2", "a3" or "", "a4", "s1"), or nothing
// (an empty view) when `allowed` is a literal set.
std::string_view allowed_set_of(std::string_view allowed);

// The exit-key list split into its sections: the plain function keys, then those after "S"
// (Shift), "A" (Alt) and "C" (Ctrl), each named by the last character of its key name.
struct ExitKeys {
    std::string plain, shift, alt, ctrl;
    explicit ExitKeys(std::string_view list);
};

// Edits `value` at (row, column). cursor in: 0 the first position, n position n, 255 display
// only; out: the position when input ended, 0 after "ub" or an accepted "f5" (255 stays 255).
// format: "R" right-aligned, then the fill "B" or "N", then "Z" for a counter; step is added
// to a counter's number at the start. templ: a template of the value's length, byte 254 marking
// the input positions (ignored at another length). allowed: a literal set or a type code, which
// is replaced by its set. exitkeys: the exit-key list. autoexit "1": typing past the end ends
// input with "ub". key: the name of the key that ended input ("" in display-only mode). change:
// "change" when the value differs from the value passed in, else "".
void edit_field(std::int16_t row, std::int16_t column, std::int16_t& cursor, std::string_view format, std::int16_t step,
                std::string& value, std::string_view templ, std::string& allowed, std::string_view exitkeys,
                std::string_view autoexit, std::string& key, std::string& change, const FieldOptions& options = {});

}  // namespace dialog
