// The sort program (unit QMP): sorts the records of the data file named in sort.inf by its keys,
// in segments of as many records as the free memory holds, each sorted on its own, and appends
// the segment count and starts to sort.inf. The sorted file is written beside the data file and
// put in its place after the last segment. With more than one segment (and no Escape) it starts
// the run-merge program, which merges the segments; otherwise it returns to the menu program, or
// to DOS when EXE-EXEP.QZ1 exists, or for a data file with indexes hands it to the index builder
// (QAZX.QZ1, written before the sorted file takes the data file's place). Every refusal and
// failure is a message on row 21 that waits for a key; the data file is then as it was, byte for
// byte.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "formats/sortinf.h"

namespace sortmerge::qmp {

inline constexpr std::string_view kTemporaryStem = "QMP";
inline constexpr std::int64_t kReserve = 10000;  // bytes of free memory kept for other strings
inline constexpr int kShownKeys = 9;

// The 15 lines of the key table, 41 characters each, with keys 1 to 9 filled in (column
// "Intern" below 21, else the column in the data part; length; "Asc" or "Des").
std::array<std::string, 15> key_table(std::span<const formats::SortKey> keys);

// The main screen: the frame, its joints, the title "Tri fichier: " + name and the key table.
void draw_screen(std::string_view name, std::span<const formats::SortKey> keys);

// Segment planning: records per segment for a file of `size` bytes of records of L and `free`
// bytes of free memory for records (the reserve already taken off): free / L - 1 when the file
// is larger, else all its records, rounded half to even; below 2 for a larger file the memory
// is too small.
std::int64_t segment_records(std::int64_t size, int L, std::int64_t free);

void main(const std::vector<std::string>& args);

}  // namespace sortmerge::qmp
