// Data files: fixed-length records (`DATREC`) closed by one end record (endrec.h). The rules
// every program shares: the record length a file's extension gives, how a file's records are
// counted, where record n starts, and the 20-byte record header with its mark byte.
//
//   data file:  record 1 | record 2 | ... | record N | end record      (no header, no gaps)
//               record n starts at byte (n - 1) x L
//
//   DATREC, L bytes:
//   | bytes   | width  | content                                                        |
//   |---------|--------|----------------------------------------------------------------|
//   | 1       | 1      | mark: FBh marked, 20h (blank) not marked, FAh not markable     |
//   | 2       | 1      | second status character (blank as a rule)                      |
//   | 3 - 8   | 6      | record number, right-aligned, "0"-padded (hexadecimal here)   |
//   | 9 - 14  | 6      | header field 3                                                 |
//   | 15 - 20 | 6      | header field 4                                                 |
//   | 21 - L  | L - 20 | data part, laid out by the mask's fields                       |
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace formats {

inline constexpr std::size_t kHeaderLength = 20;

namespace mark {
inline constexpr char Marked = static_cast<char>(0xFB);       // shown as "√"
inline constexpr char Unmarked = ' ';
inline constexpr char NotMarkable = static_cast<char>(0xFA);  // shown as "·"
}  // namespace mark

// One record's fields, as views into its bytes (the record buffer of a record-by-record open:
// 2, 6, 6, 6 and L - 20 bytes). Parts a shorter record lacks are empty (or shorter).
struct DATREC {
    std::string_view status;  // bytes 1-2; status[0] is the mark
    std::string_view number;  // bytes 3-8
    std::string_view field3;  // bytes 9-14
    std::string_view field4;  // bytes 15-20
    std::string_view data;    // bytes 21-L

    static DATREC of(std::string_view record);
    char mark() const { return status.empty() ? '\0' : status[0]; }
};

// A 20-byte header: the two status characters, then the number and fields 3 and 4, each cut or
// blank-filled to 6 characters.
std::string make_header(char mark, char second, std::string_view number, std::string_view field3,
                        std::string_view field4);

// A record number as the 6 header characters: right-aligned, "0"-padded, upper-case hexadecimal
// digits (or decimal ones), the last six digits kept (255 is "0000FF", decimally "000255").
std::string format_record_number(std::uint32_t n, bool hexadecimal = true);

// The record length that a data file's 3-character extension gives: "DT1" and "DT2" 156, "DI1"
// 83 (letters compared without regard to case, as DOS names are), any other extension its
// decimal value ("100" is 100, "080" 80). Nothing for an extension that is not a number or gives
// less than the 20 header bytes.
std::optional<std::uint32_t> record_length_of_extension(std::string_view extension);
// The same for a whole path: its last 3 characters are the extension.
std::optional<std::uint32_t> record_length_of_path(std::string_view path);

// size / L rounded to a whole number: the record slots of a file, its end record included. The
// division is done in floating point and rounded to the nearest whole number, halves to the even
// one, as the system's conversion of a real number to a whole one does. 0 when L is 0.
std::int64_t record_slots(std::uint64_t size, std::uint32_t L);

// The number of records of a file: size / L - 1 in floating point, rounded as record_slots.
// A file of exactly L bytes holds no record (0); an empty file gives -1. 0 when L is 0.
std::int64_t record_count(std::uint64_t size, std::uint32_t L);

// Whether the file is a whole number of records.
inline bool whole_records(std::uint64_t size, std::uint32_t L) { return L != 0 && size % L == 0; }

// Byte offset of record n (counted from 1): (n - 1) x L, without 16-bit overflow (record 70000 of
// a 100-byte file starts at 6,999,900).
inline std::uint64_t record_offset(std::uint32_t n, std::uint32_t L) {
    return n == 0 ? 0 : static_cast<std::uint64_t>(n - 1) * L;
}

}  // namespace formats
