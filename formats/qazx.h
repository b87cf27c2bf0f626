// The small files around the index builder: the hand-off file QAZX.QZ1 that the copy and the
// rearrangement programs write before they start a builder, the start file START.QZ1 that the
// builder writes for START, and the marker NEUSTART.QZ1.
//
//   QAZX.QZ1 (current directory), three lines each ended by CR LF:
//   | line | content                                                                       |
//   |------|-------------------------------------------------------------------------------|
//   | 1    | the mask path                                                                 |
//   | 2    | the data path, in path form (the builder takes the name from the last 12)    |
//   | 3    | first record to index, decimal, read by its leading numeric value; below 1   |
//   |      | counts as 1 (the whole file, every index re-created); a value that is not a  |
//   |      | whole number is refused                                                       |
//
//   START.QZ1: one line, the program to type ("ZELB.EXE") and CR LF; readers take the first line.
//   NEUSTART.QZ1: empty; only its presence counts.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

namespace formats {

inline constexpr std::string_view kHandOffName = "QAZX.QZ1";
inline constexpr std::string_view kStartFileName = "START.QZ1";
inline constexpr std::string_view kRestartMarkerName = "NEUSTART.QZ1";

struct HandOff {
    int lines = 0;  // lines the file held (0 to 3); missing lines read as empty
    std::string mask_path;
    std::string data_path;
    double first_record = 0;  // line 3's leading numeric value, as read

    // The first record the builder indexes: first_record, or 1 when that is below 1.
    double first_to_index() const { return first_record < 1 ? 1 : first_record; }
    // Whether line 3 names a whole record number (" 1.5" does not: the builder refuses it).
    bool first_is_whole() const { return std::floor(first_record) == first_record; }
};

HandOff read_hand_off(std::string_view bytes);

// How a writer prints line 3 (a negative number has its sign in place of the leading blank).
enum class CountForm {
    LeadingBlank,  // copy program: " 11"
    BlankAround,   // rearrangement program: " 11 " (a number as its PRINT gives it)
};

std::string write_hand_off(std::string_view mask_path, std::string_view data_path, std::int64_t count,
                           CountForm form);

// START.QZ1's bytes: the program name and CR LF ("ZELB.EXE\r\n", 10 bytes).
std::string write_start_file(std::string_view program = "ZELB.EXE");
// Its first line, without the line end; empty for an empty file.
std::string_view start_file_first_line(std::string_view bytes);

}  // namespace formats
