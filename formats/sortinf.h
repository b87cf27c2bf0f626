// The sort parameter file sort.inf in the current directory: the request that a caller outside
// the system writes for the sort program, and the segment list that the sort program appends
// for the run-merge program. Plain text, one item per line (CR LF written; LF or CR alone read
// too); in every line after the first a comma also ends an item. Numbers are decimal with
// blanks around them allowed and nothing else in the item.
//
//   | item          | content                                                                 |
//   |---------------|-------------------------------------------------------------------------|
//   | 1 (line 1)    | data-file path, the whole line (blanks around it dropped); no comma     |
//   | 2             | record length L, the 20-byte header included (1 to 32767)               |
//   | 3             | number of keys K (1 or more)                                            |
//   | 4 .. 3 + 4K   | per key, in order of precedence: column (from 1 over the whole record,  |
//   |               | so 21 is the first byte of the data part), length, direction word,      |
//   |               | flag word ("N"; it takes no part in the order)                          |
//   | 4 + 4K        | number of segments S (appended by the sort program)                     |
//   | next S items  | each segment's first record number (from 1), in file order              |
//
// Direction words, one rule for both programs: trimmed and upper-cased, "AUF" is ascending and
// "AB" descending; any other word is refused. The key string (the key parts one after another)
// holds at most 240 bytes. The segment list is read from the first item behind the keys that is
// not all blanks (empty lines before it and between its numbers are passed over). A sort
// appends its list only to a request that holds nothing but blanks and line ends behind its
// keys, so a caller writes the file afresh for every sort.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace formats {

inline constexpr std::string_view kSortInfName = "sort.inf";
inline constexpr int kMaxKeyString = 240;
inline constexpr int kMaxRecordLength = 32767;

enum class Direction { Ascending, Descending };

// The direction a word gives; nothing for a word that is neither "AUF" nor "AB".
std::optional<Direction> direction_of(std::string_view word);

struct SortKey {
    int column = 0;  // from 1 over the whole record
    int length = 0;
    Direction direction = Direction::Ascending;
    std::string flag;  // the flag word as written

    bool ascending() const { return direction == Direction::Ascending; }
};

// What the first part of sort.inf fails on, in the order the reader looks: the path, L or K
// (Request); key `fault_key`'s items, missing, not numbers, or the key not inside the record
// (Key); its direction word (Direction); the key string longer than 240 bytes (KeysTooLong).
enum class RequestFault { None, Request, Key, Direction, KeysTooLong };

struct SortInf {
    RequestFault fault = RequestFault::None;
    int fault_key = 0;  // Key, Direction: the key number (from 1)

    std::string path;            // item 1, also when a later item fails
    int record_length = 0;
    int key_count = 0;
    std::vector<SortKey> keys;   // the keys read and found sound, in order

    // Whether anything but blanks and line ends follows the last key item (a segment list of an
    // earlier sort, another key, stray text). Set only when the first part is sound.
    bool text_after_keys = false;
    // Whether the file ends with a line end (CR or LF), so that an appended line stands alone.
    bool ends_with_line_end = false;

    bool segments_sound = false;        // a whole list: S >= 1 starts, the first 1, rising
    std::vector<std::int32_t> segment_starts;

    bool sound() const { return fault == RequestFault::None; }
    // Sum of the key lengths.
    int key_length() const;
};

// Reads sort.inf from its bytes. The segment list is looked at only when the first part is sound.
SortInf read_sort_inf(std::string_view bytes);

// Whether every segment start names a data record of a file of `records` records.
bool segments_within(std::span<const std::int32_t> starts, std::int64_t records);

// The caller's side: the first part, each item on its own line ended by CR LF, the flag word "N".
struct RequestedKey {
    int column = 0;
    int length = 0;
    std::string direction;  // written as given
};
std::string write_sort_request(std::string_view path, int record_length, std::span<const RequestedKey> keys);

// The sort program's side: S and then the starts, one number per line with its leading blank,
// each ended by CR LF; segment_list_line is one such line (" 3177\r\n").
std::string write_segment_list(int segments, std::span<const std::int32_t> starts);
std::string segment_list_line(std::int64_t number);

}  // namespace formats
