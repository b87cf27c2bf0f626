// Unit READDIR: a directory read through DOS find first and find next (INTCALL) into the text
// lines of the file picker, one per entry: the name laid out in 12 columns and, by the detail
// level, size, date, time and attribute letters; filtered by extension, with one reserved name
// never listed. The retrieval program has no such reading (its directory search is the routine
// library's FFIRST and FNEXT).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rearrange {

// The line of one entry: the name in 12 columns (for a name with a dot the part before it in 8,
// ".", the extension in 3; "." and ".." and names without a dot in 12), a blank; from detail 1
// the size right-aligned in 9 and a blank; from 2 the date "dd.mm.yy" (day and month right-
// aligned in 2 columns, the year (80 + years since 1980) mod 100 in two digits) and a blank;
// from 3 the time "hh:mm:ss" (each right-aligned in 2) and a blank; from 4 a letter per
// attribute bit: R H S V D A. An extension shorter than 3 is padded with blanks, so that the
// first 12 characters always name the file.
std::string directory_line(std::string_view name, std::uint32_t size, std::uint16_t date, std::uint16_t time,
                           std::uint8_t attribute, std::int16_t detail);

// Whether the extension filter lists a name: "" every name; "999" those whose extension lies
// from "040" to "512" in text order; any other filter those with that extension and those with
// "DAT". With a filter, names without an extension are not listed.
bool filter_lists(std::string_view name, std::string_view filter);

// Reads drive + ":" + directory + mask with the attribute mask into list (index 0 unused, the
// entries from 1; every match is kept, the list grows as needed). status 1 read (count entries,
// 0 included); 3 a critical error (err its code); 4 the path does not exist (err 11). err is
// 255 without an error. The entries found before an error stay in the list. Names holding
// "IN11.DAT" are never listed. (The count stops at 32767, what it can hold.)
void READDIR(std::vector<std::string>& list, std::string_view drive, std::string_view directory,
             std::string_view mask, std::string_view filter, std::int16_t attrmask, std::int16_t& status,
             std::int16_t& err, std::int16_t& count, std::int16_t detail);

}  // namespace rearrange
