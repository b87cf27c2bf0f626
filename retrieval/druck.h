// Unit RBIB (printing half): the printed listing of a data or result file on LPT1: the built-in
// printer codes DRUCKCODE, the driver file "DRUCKER .TRB" (TRBLESEN, TRBCODES), the printer
// set-up DRUCKINIT, the print command DRUCKEN and the listing LISTDRUCK with its range form,
// page headers from the mask's print settings, record and line numbers, and its screen progress.
// One print command is one print job; printer output runs under the printer trap, file reads
// under the file trap, and every output step is skipped once the status word is not "OK".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "retrieval/mask.h"

namespace retrieval {

// Printer code slots 1 to 13 (slot 0, the driver file's heading, is never sent).
namespace slot {
inline constexpr std::size_t LineFeed = 2, FormFeed = 3, PageLength = 4, CondensedOn = 6, CondensedOff = 7,
                             DoubleStrikeOn = 12, DoubleStrikeOff = 13;
}
inline constexpr std::size_t kCodeSlots = 14;  // 0 to 13

// The driver file's name in the program directory.
inline constexpr std::string_view kDriverFile = "DRUCKER .TRB";

// Fills slots 1 to 13 with the built-in codes (Epson escape sequences); `codes` gets 14 slots.
void DRUCKCODE(std::vector<std::string>& codes);

// Reads the driver file's lines (opened for input on a free channel through TEXTOPEN), slot 0
// first; reading stops after the first line without ":". status "VORHANDEN", "NICHT VORHANDEN"
// or "ABBRUCH" as the existence test gives it (nothing read with the last two). `lines` gets at
// least 14 slots.
void TRBLESEN(std::string_view path, std::vector<std::string>& lines, std::string& status);

// Turns slots 1, 2, ... up to the first empty one into control strings: the text after the first
// ": " read in groups of three characters, each a decimal byte value (blank- or zero-padded);
// a group of three blanks, of three bytes 250, an empty group or a value above 255 ends the slot.
void TRBCODES(std::vector<std::string>& lines);

// Printer set-up: nothing unless `ready` is -1; else the page length (slot 4) and, unless mode is
// -1, condensed printing on (slot 6) when `condensed` holds "J", off (slot 7) otherwise.
// (The printer line width of 255 is what the platform printer has anyway: it breaks no line.)
void DRUCKINIT(std::int16_t mode, const std::vector<std::string>& codes, std::int16_t ready, std::int16_t reserved,
               std::string_view condensed);

// The print command: mode 0 every record (with the range form), -1 only the marked ones with
// `heading` printed at the top of each page. status "OK", "!DRUCKER" (the printer was not ready:
// "Imprim. erreur" shown, nothing printed), "PRN ABBRUCH" or "ABBRUCH" when a trap gave up.
// `fieldtables` is not read: the listing reads the mask afresh.
void DRUCKEN(std::int16_t mode, std::string_view heading, std::string_view maskpath, std::string_view filepath,
             const FieldTables& fieldtables, std::string& status);

// The listing inside the print command's full-screen window.
void LISTDRUCK(std::int16_t mode, std::string_view heading, std::string_view maskpath, std::string_view filepath,
               const FieldTables& fieldtables, std::string_view title, const std::vector<std::string>& codes,
               std::int16_t ready, std::string& status);

// ---- the listing's lines (pure) ----------------------------------------------------------------

// Bytes below 32 of a record or mask text as blanks, so that they never act as printer codes.
std::string printable(std::string_view text);

// The header's 6-character record number as the listing prints it, 8 places with leading zeros:
// in variants 1 to 7 read as hexadecimal (the first three digits x 4096 + the last three) and
// written in decimal, in the others as it stands.
std::string listed_record_number(std::string_view number6, int variant);

// One record's print line: blanks of the print width (of the data length when that is longer),
// each field with a print column (not 0 or 255) written from its column; then by the width:
// 132 gives the first 110 characters with the record and line numbers as the two settings say
// (or the first 130 without either); any other width the first 80 characters.
std::string listing_line(std::string_view record, const FieldTables& tables, std::int16_t fieldcount,
                         const MaskSettings& settings, int variant, std::int64_t line_number);

}  // namespace retrieval
