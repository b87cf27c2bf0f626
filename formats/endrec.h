// The end record (`ENDREC`) that closes every data and result file: byte 1Ah, the writer's text,
// the last 12 characters of the file's path (its blank-padded 8.3 name), then "-" to the record
// length; the whole cut to the record length, so it is always exactly L bytes.
//
//   | bytes    | content                                                   |
//   |----------|-----------------------------------------------------------|
//   | 1        | 1Ah                                                        |
//   | 2 - ...  | the writer's text (table below)                           |
//   | ...      | the last 12 characters of the path ("SUCHD001.SUC")       |
//   | ... - L  | "-"                                                        |
//
// Readers rely only on the last record being the end record; none parses its text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/cp437.h"

namespace formats {

inline constexpr char kEndRecordByte = 0x1A;

// The writers' texts.
namespace endtext {
using namespace platform::literals;
inline constexpr auto Search = "Fin du fichier : "_cp;         // retrieval: search, export
inline constexpr auto Compaction = "Fin du fichier: "_cp;      // retrieval: compaction
inline constexpr auto CopyEnd = "-Fin fichier depuis : "_cp;   // copy program: end of a copy
inline constexpr auto NextDisk = "-disque suivant : "_cp;      // copy program: disk change
inline constexpr auto Rearrange = "-DATEIENDE : "_cp;          // rearrangement program
}  // namespace endtext

// The end record of L bytes for a writer's text and the path (or name) of the file.
std::string end_record(std::string_view text, std::string_view path, std::size_t L);

}  // namespace formats
