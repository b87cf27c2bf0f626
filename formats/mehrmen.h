// mehrmen.QZ1: the menu program's list of extra programs, in the current directory. Records of 37
// bytes numbered from 1: N entries, then one check record.
//
//   | bytes | field   | content                                                              |
//   |-------|---------|----------------------------------------------------------------------|
//   | 0-24  | label   | 25 characters; a shorter label is followed by one blank, then F9h    |
//   |       |         | ("∙") up to 25                                                       |
//   | 25-36 | program | 12 characters, the program file name, blank-padded, cut to 12        |
//
//   check record N + 1: label field = the check value as decimal text with a leading blank,
//   blank-padded; program field = record N's program field. Check value: over records 1 to N,
//   the codes of the 25 label characters plus once more those of the first 12, summed in single
//   precision.
//
// The list a reader takes is records 1 to (size / 37) - 1: every record but the last. The writer
// (ZUSATZ) makes the whole file anew beside the old one and puts it in its place, so the file
// holds exactly records 1 to N + 1 and no stale record follows the check record; a kill or a
// failed write leaves the old file. It writes only over the file it read: one that another
// writer changed meanwhile is left as that writer made it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cp437.h"

namespace formats {

inline constexpr std::string_view kMehrmenName = "mehrmen.QZ1";
inline constexpr std::size_t kMehrmenRecord = 37;
inline constexpr std::size_t kMehrmenLabel = 25;
inline constexpr std::size_t kMehrmenProgram = 12;
inline constexpr char kMehrmenDot = static_cast<char>(0xF9);

// The menu's end entry, which the list keeps at place 4.
namespace mehrmen_end {
using namespace platform::literals;
inline constexpr auto Label = "Fin programme"_cp;
inline constexpr std::string_view Program = "ende";
}  // namespace mehrmen_end

// One entry as stored: both fields at their full widths (25 and 12 bytes).
struct MehrmenEntry {
    std::string label;
    std::string program;

    // The label without its padding: the trailing "∙", then one blank.
    std::string label_text() const;
    // The program name without its padding blanks.
    std::string program_text() const;
};

// A label padded as stored: up to 25 characters kept; a shorter one gets a blank and then "∙".
std::string pad_mehrmen_label(std::string_view label);
// A program name blank-padded or cut to 12 characters.
std::string pad_mehrmen_program(std::string_view program);
// An entry from a typed label and program name.
MehrmenEntry make_mehrmen_entry(std::string_view label, std::string_view program);

// The check value of stored entries, in single precision.
float mehrmen_check_value(const std::vector<MehrmenEntry>& entries);

struct MehrmenList {
    std::vector<MehrmenEntry> entries;  // records 1 to (size / 37) - 1
    bool has_check_record = false;      // the file held at least one record
    MehrmenEntry check;                 // the last record as stored
    // Whether the check record holds the check value of the entries and repeats the last
    // entry's program field (an empty list: a value of 0 and a blank program field).
    bool check_ok = false;
};

MehrmenList read_mehrmen(std::string_view bytes);

// Records 1 to N + 1 (the entries and their check record) as bytes; the entries must be stored
// forms (make_mehrmen_entry), other widths are padded or cut first.
std::string write_mehrmen(const std::vector<MehrmenEntry>& entries);

}  // namespace formats
