// Small text rules that several file formats share: numbers read from text items the way the
// system reads them, line splitting of its small text files, and blank-padded 8.3 names.
// Everything works on CP437 bytes; nothing here touches a file.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace formats {

// A whole number written as text: leading blanks, an optional sign, digits; reading stops at
// the first other byte, so trailing blanks are allowed. An all-blank item, an item of zero bytes
// and an item without digits read as 0. Digits past the 18th are not taken.
long read_decimal(std::string_view item);

// The leading numeric value of a text: as read_decimal, with an optional fraction (" 38" is 38,
// "1.5" is 1.5, "x" is 0).
double leading_value(std::string_view text);

// The lines of a small text file. A line ends at CR LF, at a lone CR or at a lone LF; a last line
// without an ending counts when it is not empty. "A\r\n" is one line, "A\r\n\r\n" two (the
// second empty), "" none.
std::vector<std::string_view> split_lines(std::string_view bytes);

// The directory part of a path, up to and including its last "\" or ":" ("C:\ARCHIV\" of
// "C:\ARCHIV\OLD.135", "C:" of "C:OLD.135", "" of "OLD.135").
std::string_view directory_of(std::string_view path);

// The last n bytes of a text (the whole text when it is shorter).
std::string_view last_chars(std::string_view text, std::size_t n);

// The text without the blanks before and after it.
std::string_view trim_blanks(std::string_view text);

// The text with every blank removed.
std::string remove_blanks(std::string_view text);

// Whether `text` ends with `tail`, letters a-z compared without regard to case.
bool ends_with_nocase(std::string_view text, std::string_view tail);

// "NAME.EXT" as the blank-padded 12-character form "NAME    .EXT" (a name without a dot gets an
// extension of three blanks). Blanks around the name and the extension are dropped first.
// Nothing when the name is empty or longer than 8, or the extension longer than 3.
std::optional<std::string> pad_83(std::string_view name);

// `text` right-aligned in `width` characters filled with `fill`, keeping its last `width`
// characters when it is longer (7 in width 3 with "0" is "007", 1234 is "234").
std::string right_aligned(std::string_view text, std::size_t width, char fill);

}  // namespace formats
