// The rearrangement program's own low-level routines: a frame straight into video memory,
// screen rectangles copied to and from a save area, the shadow's attribute fill, a block of text
// lines written into a rectangle, directory counts, the current directory, the data segment, an
// index sort of a string array and the in-place upper-casing. Most are the routine library's
// (lowlevel/) under this program's names; VIDLINES and VIDFRAME take attribute 255 and frame
// types 3 and 4 literally, and IDXSORT is this program's own (it sorts an index, not the strings,
// and compares bytes unsigned). Rows count 1 to 25, columns 1 to 80.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "lowlevel/segment.h"

namespace rearrange {

// A frame on the rectangle itself, the inside untouched: type 1 single line, 2 double line, any
// other the byte of that value for all six pieces; every cell in the attribute (255 included).
// right <= left or bottom <= top draws nothing; cells off the screen are skipped.
void VIDFRAME(std::int16_t top, std::int16_t left, std::int16_t bottom, std::int16_t right, std::int16_t type,
              std::int16_t attribute);

// The rectangle's cells into the save area at `offset` in `segment`, row after row without gaps,
// two bytes (character, attribute) per cell; LOADRECT writes them back. Cells off the screen, or
// beyond the segment, are skipped.
void SAVERECT(std::int16_t top, std::int16_t left, std::int16_t bottom, std::int16_t right,
              lowlevel::Segment segment, std::uint16_t offset);
void LOADRECT(std::int16_t top, std::int16_t left, std::int16_t bottom, std::int16_t right,
              lowlevel::ConstSegment segment, std::uint16_t offset);

// Sets the attribute of every cell of the rectangle; the characters stay.
void ATTRFILL(std::int16_t top, std::int16_t left, std::int16_t bottom, std::int16_t right, std::int16_t attribute);

// `count` lines from `first` on, one per row downwards from the BIOS cursor of page 0: of each,
// the `width` characters from position `start` (from 1), blanks beyond the line's end; every
// cell in the attribute (255 included). Cells off the screen are skipped.
void VIDLINES(std::span<const std::string> first, std::int16_t count, std::int16_t start, std::int16_t width,
              std::int16_t attribute);

// The longest pattern DIRCOUNT and FILECOUNT take: their own buffer holds 65 characters and the
// closing zero.
inline constexpr std::size_t kPatternChars = 65;
// The sub-directories matching the pattern whose attribute is exactly 10h and whose name does
// not begin with "." (0 for an empty pattern or one over 65 characters).
void DIRCOUNT(std::string_view pattern, std::int16_t& count);
// The ordinary files matching the pattern (the host has no hidden or system files; 0 for an
// empty pattern or one over 65 characters).
void FILECOUNT(std::string_view pattern, std::int16_t& count);

// The current directory of the drive (an empty text: the current drive) without a leading
// backslash, ended by a zero byte, into the first characters of the buffer; nothing when the
// buffer is shorter than 64 characters. An unknown drive gives an empty directory.
void ASMCURDIR(std::string_view drive, std::string& buffer);

// The program's data segment: the 64 KB that the window stack's save areas lie in (one per run).
void GETDSEG(lowlevel::Segment& segment);

// Fills index[0..n] with 0 to n and sorts it by the strings they point to, ascending (direction
// 0) or descending (1); the strings do not move. Bytes compare unsigned; a string that begins
// another sorts first. Equal strings may come in either order. n is cut to what both arrays hold;
// n below 0 does nothing.
void IDXSORT(std::span<const std::string> strings, std::span<std::int16_t> index, std::int16_t n,
             std::int16_t direction);

// "a" to "z" become "A" to "Z" in place; every other byte stays.
void UPCASE(std::string& text);

}  // namespace rearrange
