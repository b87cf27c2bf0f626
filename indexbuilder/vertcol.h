// Unit VERTCOL: the builder's own low-level routines beside the routine library of lowlevel/:
// DIRNAMES (the names of the index directories a pattern matches), CURDRIVE (the current drive)
// and XLATSTR (bytes translated through a table).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace indexbuilder {

// names[0] holds a search pattern of 1 to 64 characters, the elements after it 12 characters
// each. Every sub-directory the pattern matches that counts as an index directory (attribute
// exactly 10h, name not beginning with ".") is written into the next element, the name as DOS
// gives it followed by blanks to 12 characters. Stops when there are no more entries or the
// next element is shorter than 12 characters. An empty or longer pattern does nothing.
void DIRNAMES(std::span<std::string> names);

// The current drive as a character code (65 for drive A).
std::int16_t CURDRIVE();

// Replaces every byte c of text by byte c of the 256-byte table, in place.
void XLATSTR(std::string& text, std::string_view table);

}  // namespace indexbuilder
