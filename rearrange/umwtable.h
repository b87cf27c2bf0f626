// The conversion table UMWTABLE in memory, its rows and their derived columns, the count of its
// used rows, loading and saving it as "<name>.UMW" (layout in formats/umw.h), and the dialogue
// UMWNAME in which the user names the table to work with.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace rearrange {

inline constexpr int kTableRows = 99;

// Eight parallel text columns, elements 0 to 100, of which rows 1 to 99 are used.
struct UMWTABLE {
    using Column = std::array<std::string, 101>;
    Column number;       // "001" .. "099"
    Column source_from;  // "   " never set, "000" no source range
    Column source_to;
    Column length;       // "   " never set, "000" empty
    Column flag;         // "N" copy, "O" constant
    Column text;         // the constant text
    Column target_from;
    Column target_to;
};

// A number as a 3-character column: right-aligned with leading zeros, the last three digits kept
// (below 0 counts as 0).
std::string three_digits(long n);
// The number a column holds, as the program reads it (blanks are 0).
long column_value(std::string_view column);

// Every row 1 to 99 with its number, "   " in the other number columns, "N", and an empty text.
void reset_at_start(UMWTABLE& t);
// Before a table is named: the number columns "   " and the flag "N"; row numbers and constant
// texts stay.
void reset_before_naming(UMWTABLE& t);

// Whether a row's length ends the used rows ("   " or "000").
bool ends_used_rows(std::string_view length);
// The used rows among 1 to 99: count becomes the number of rows before the first row whose length
// is "   " or "000" (99 when there is none). It is written only when there are used rows: callers
// preset it to 0.
void ROWCOUNT(const UMWTABLE::Column& length, std::int16_t& count);
// The first row after the used rows that is filled (a length other than "   " and "000"), 0 when
// none: the rows from there on are ignored by every consumer.
int first_row_after_gap(const UMWTABLE& t);

// Whether the row is a constant row (flag "O" or source from 0) and whether it copies from the
// source (flag "N" or source from above 0); a row read from a file can be both.
bool constant_row(const UMWTABLE& t, int row);
bool copy_row(const UMWTABLE& t, int row);

// The editor's derived columns of a row: source to = source from + length - 1 ("000" for a row
// without a source range), target to = target from + length - 1, neither below 0.
void derive_source_to(UMWTABLE& t, int row);
void derive_target_to(UMWTABLE& t, int row);

// The table file at `path` into the table: "OK"; "FEHLER IN DATEI" with `badrow` the first bad
// row (the table is left as it was); "ABBRUCH" when the file could not be read (the error trap
// was answered with Interruption, or it is too large, which is shown). Rows after the last row
// read keep their values; the derived columns of each row read are worked out again.
void UMWLOAD(std::string_view path, UMWTABLE& t, std::string& result, std::int16_t& badrow);

// The used rows into the table file at `path`, written beside it and put in its place: "OK", or
// "ABBRUCH" after "Tableau non sauvegardé#l'ancien tableau reste# Return#" (the old file stays).
void UMWSAVE(std::string_view path, const UMWTABLE& t, std::string& result);

// The naming dialogue over the data drive and directory: result "TABELLE LADEN" (load the
// table), "TABELLE NEU", "f5", "ABBRUCH" or another word (the action menu was left); with any but
// the first two the caller returns to its menu. runatonce: -1 run the loaded table at once, 0
// edit it first.
void UMWNAME(std::string_view drive, std::string_view directory, std::string& name, std::string& result,
             std::int16_t& runatonce);

// The help box of the name field.
void HLPNAME();

}  // namespace rearrange
