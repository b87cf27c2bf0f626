// Conversion tables "<name>.UMW" of the rearrangement program: how one target record's data part
// is built from one source record's data part, row by row. A text file of lines each ended by
// CR LF, without header or trailer; for each used row, in row order, eight lines hold its eight
// columns in this order, each exactly as stored (no quoting):
//
//   | line | column        | form                                                           |
//   |------|---------------|----------------------------------------------------------------|
//   | 1    | row number    | 3 digits, "001" to "099"                                       |
//   | 2    | source from   | 3 digits, or 3 blanks (never set); "000": no source range      |
//   | 3    | source to     | 3 digits or 3 blanks                                           |
//   | 4    | length        | 3 digits or 3 blanks                                           |
//   | 5    | constant flag | "N" copy from the source, "O" write the constant text          |
//   | 6    | constant text | any bytes but CR and LF; an empty text is an empty line        |
//   | 7    | target from   | 3 digits or 3 blanks                                           |
//   | 8    | target to     | 3 digits or 3 blanks                                           |
//
// A table holds at most 99 rows (792 lines). Positions count from 1 at the first byte of the
// data part, after the 20-byte record header. The reader refuses a file whose 3-character
// columns are neither 3 digits nor 3 blanks, whose flag is neither "N" nor "O", or whose last
// row is short of lines; rows beyond the 99th are not read. Byte 1Ah ends the text, as it ends
// every DOS text file.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace formats {

inline constexpr std::size_t kUmwMaxRows = 99;
inline constexpr std::size_t kUmwLinesPerRow = 8;

struct UmwRow {
    std::string number, source_from, source_to, length, flag, text, target_from, target_to;
};

// The file's bytes for the rows, in the order given (the caller passes the used rows).
std::string write_umw(std::span<const UmwRow> rows);

struct UmwFile {
    std::vector<UmwRow> rows;  // at most 99
    std::size_t bad_row = 0;   // 0 when the file is sound, else the number of the first bad row
};

// Reads a table file from its bytes; with a bad row, `rows` holds the sound rows before it.
UmwFile read_umw(std::string_view bytes);

// Whether a 3-character column is 3 digits or 3 blanks.
bool umw_number_column(std::string_view column);

}  // namespace formats
