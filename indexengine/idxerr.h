// Error numbers of the index engine's entry points (0 = done), in one table. Inside the engine
// the same numbers travel negated as result codes (-2, -14, ... -133); the entry points turn them
// into the positive numbers their callers see. 125, 130 and 131 complete the original set:
// 125 a key length below 1 at creation, 130 a DOS read, write, seek or close that failed during
// an operation (never reported as success), 131 the builder's index file number above 99.
#pragma once

#include <string_view>

namespace indexengine {

namespace idxerr {
inline constexpr int Done = 0;
inline constexpr int AccessOld = 5;       // older entry layer: IDXOPEN mode AND 3 = 3
inline constexpr int NotOpened = 2;       // IDXOPEN: DOS refused to open the file
inline constexpr int CloseFailed = 14;    // IDXCLOSE: DOS close failed (slot stays open)
inline constexpr int NotCreated = 29;     // IDXOPEN: not created, or its first blocks not written
inline constexpr int ShortHeader = 30;    // IDXOPEN: fewer than 162 bytes
inline constexpr int NoSlot = 101;        // IDXOPEN: 15 files open
inline constexpr int BadHandle = 104;     // slot number not below 16, or slot not open
inline constexpr int NotIndex = 120;      // IDXOPEN: magic differs or header unusable
inline constexpr int KeyTooLong = 121;    // IDXOPEN: key length above 250 at creation
inline constexpr int NotFound = 122;      // IDXSEEK op 0 and 3, IDXDELETE
inline constexpr int NoEntry = 123;       // IDXSEEK other ops
inline constexpr int Duplicate = 124;     // IDXINSERT: unique index already holds the key
inline constexpr int KeyLenBad = 125;     // IDXOPEN: key length below 1 at creation
inline constexpr int NoMemory = 126;      // IDXOPEN: no DOS memory for the work area
inline constexpr int IoError = 130;       // any entry point: DOS I/O failed during the operation
inline constexpr int FileNumber = 131;    // index builder: file number above 99
inline constexpr int BadOp = 133;         // IDXOPEN mode 3, IDXSEEK op, IDXINSERT record number 0
}  // namespace idxerr

// One line saying what an error number means ("key not found"); "" for an unknown number.
std::string_view idxerr_text(int number);

}  // namespace indexengine
