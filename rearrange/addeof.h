// Closing a data file of the rearrangement program with its end record: byte 1Ah,
// "-DATEIENDE : ", the last 12 characters of the path, "-" to the record length (formats/endrec.h).
// The file is written through channel 99 under the program's error trap.
#pragma once

#include <cstdint>
#include <string_view>

namespace rearrange {

// Writes the end record over the last record of the file: record n = size / L (record 1 for a
// file shorter than one record), so a file of whole records keeps its length.
void ADDEOF(std::string_view path, std::int16_t reclen);
// Writes the end record after the last record (record n + 1).
void APPENDEOF(std::string_view path, std::int16_t reclen);

}  // namespace rearrange
