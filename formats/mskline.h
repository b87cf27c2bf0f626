// Mask files ".MSK": fixed 132-byte lines (`MSKLINE`) with nothing between them, describing the
// fields of one kind of data file. Readers take at most the first 45 lines (5940 bytes); lines
// the file lacks read as zero bytes. Numbers are decimal text (blanks around them allowed, an
// all-blank item is 0). Columns are 1-based.
//
//   line 1, the header:                     field lines 2 to N + 1 (field i on line i + 1):
//   | cols  | content                    |  | cols    | content                            |
//   |-------|----------------------------|  |---------|------------------------------------|
//   | 1-8   | field count N              |  | 1-9     | three 3-character items            |
//   | 9-29  | mask title                 |  | 54-93   | field label (40)                   |
//   | 30-33 | data length (L = it + 20)  |  | 99-101  | print column (0 or 255: none)      |
//   | 43-45 | number                     |  | 102-116 | field name (15)                    |
//   | 46-48 | number                     |  | 117-119 | field length                       |
//   | 49    | character                  |  | 120-122 | first position in the data part    |
//   | 50    | character                  |  | 123-125 | last position in the data part     |
//   | 51-53 | film location position     |  | 126-128 | three one-character flags          |
//   |       | within the data part       |  | 129     | field type                         |
//
//   line 40, print settings:                lines 41 to 45: the five header texts of a listing,
//   | cols    | content                  |  cut to the print line width.
//   |---------|--------------------------|
//   | 1-3     | print line width         |  Lines N + 2 to 39 are not read.
//   | 102     | "J": condensed           |
//   | 117     | a digit                  |
//   | 120     | "J": headers every page  |
//   | 123     | "J": double-strike header|
//   | 126     | "J": running line number |
//   | 127     | "J": record number       |
//   | 130-132 | n (lines per page n + 8) |
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace formats {

inline constexpr std::size_t kMaskLineLength = 132;
inline constexpr std::size_t kMaskLines = 45;
inline constexpr std::size_t kMaskReadBytes = kMaskLineLength * kMaskLines;  // 5940
inline constexpr std::size_t kMaskMaxFields = 35;
inline constexpr std::size_t kMaskPrintLine = 40;

// Each item is kept as the text read from its columns and, for numbers, as the number it reads.
struct MaskHeader {
    std::string field_count_text;  // 1-8
    std::string title;             // 9-29
    std::string data_length_text;  // 30-33
    std::string number1_text;      // 43-45
    std::string number2_text;      // 46-48
    char char1 = 0;                // 49
    char char2 = 0;                // 50
    std::string location_text;     // 51-53
    long field_count = 0;
    long data_length = 0;
    long number1 = 0;
    long number2 = 0;
    long location = 0;
};

struct MaskField {
    std::array<std::string, 3> items;  // 1-9
    std::string label;                 // 54-93, all 40 characters
    std::string print_column_text;     // 99-101
    std::string name;                  // 102-116
    std::string length_text;           // 117-119
    std::string first_text;            // 120-122
    std::string last_text;             // 123-125
    std::array<char, 3> flags{};       // 126-128
    char type = 0;                     // 129
    std::int16_t print_column = 0;
    long length = 0;
    long first = 0;
    long last = 0;

    // Positions in the record (the 20 header bytes before the data part): a field starting at
    // "001" is compared from record position 21.
    long record_first() const { return first + 20; }
    long record_last() const { return last + 20; }

    // The label as the field tables store it: the 40 characters cut to the field length.
    std::string stored_label() const;
};

struct MaskPrint {
    std::string width_text;  // 1-3
    char condensed = 0;      // 102
    char digit = 0;          // 117
    char headers_every_page = 0;  // 120
    char double_strike = 0;  // 123
    char line_numbers = 0;   // 126
    char record_numbers = 0; // 127
    std::string lines_text;  // 130-132
    long width = 0;
    long lines = 0;
    long lines_per_page() const { return lines + 8; }
};

struct MaskFile {
    MaskHeader header;
    std::vector<MaskField> fields;  // fields 1 to min(N, 35); none for N of 0 or less
    MaskPrint print;
    std::array<std::string, 5> texts;  // lines 41-45, each cut to the print width

    // Record length: data length + 20. The retrieval program's reader calls a mask whose record
    // length is 0 or less "ALTE DATEI" (its tables are filled all the same).
    long record_length() const { return header.data_length + 20; }
    bool old_file() const { return record_length() <= 0; }
    // Position of the film location field in the record: columns 51-53 + 20 (20 without one).
    long location_position() const { return header.location + 20; }
};

// Reads a mask from the bytes of its file (only the first 5940 are looked at).
MaskFile read_mask(std::string_view bytes);

// The record length of the data files a mask describes: `from_mask` (the mask's data length + 20),
// except that a mask path ending "MT1" gives 156 and one ending "MI1" 83 (letters in any case),
// whatever the mask says.
long record_length_of_mask(std::string_view mask_path, long from_mask);
inline long record_length_of_mask(std::string_view mask_path, const MaskFile& mask) {
    return record_length_of_mask(mask_path, mask.record_length());
}

// What a mask is made from (the writer's side; masks are made outside the programs).
struct MaskFieldDesign {
    std::string name;   // at most 15 characters
    std::string label;  // at most 40 characters
    int length = 0;     // 1-999
    int first = 1;      // first position in the data part, 1-999
    int print_column = 0;
    std::string flags;  // up to 3 characters, blank-filled
    char type = ' ';
};

struct MaskDesign {
    std::string title;  // at most 21 characters
    int data_length = 0;  // 0-979 (the record length must fit a 3-digit extension)
    int location = 0;   // film location position in the data part, 0 = none (columns left blank)
    std::vector<MaskFieldDesign> fields;
    // Line 40.
    int print_width = 80;
    char condensed = 'N';
    char digit = '0';
    char headers_every_page = 'J';
    char double_strike = 'N';
    char line_numbers = 'N';
    char record_numbers = 'N';
    int print_lines = 58;  // n: the listing has n + 8 lines per page
    std::array<std::string, 5> texts;
};

// The 45 lines (5940 bytes) of a mask file: numbers right-aligned (the data length in columns
// 30-32, field lengths and positions as three digits with leading zeros, "045", "001"), texts
// left-aligned and cut to their columns, every other column blank. The last position of a field
// is first + length - 1.
std::string write_mask(const MaskDesign& design);

}  // namespace formats
