// The copy job's screen and what the user fills in on it: the source table of up to five ranges
// (a data file and a range of its records per row) with its editor and row checks, and the
// target dialogue with its erase, append and retry rules.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace copyconv {

// Rows 1 to 5 of cells 1 to 5: the directory ("C:\ARCHIV\", only its drive letter is shown and
// edited), the 12-character name, the first and the last record to copy, and the count the row
// check sets. Element 0 of each is not used.
struct SourceTable {
    std::array<std::array<std::string, 6>, 6> cell;
    std::string path(int r) const { return cell[r][1] + cell[r][2]; }
    // Whether row r takes part in a copy: a source path whose first character is a drive letter.
    bool takes_part(int r, std::string_view drive_letters) const;
};

// Records of a data file for the table (size / L - 1, rounded); -1 when it is missing or too large
// for the programs. Interrupted appends beside it are settled first.
std::int64_t source_records(std::string_view path, std::uint32_t L);

// The copy screen: the frame with the job's title, the source table, the total and "Bloc"
// columns and the target box.
void copy_screen(bool dossier);

// The source table editor: `key` "ok" (go on to the target) or "esc".
void QUELLTAB(SourceTable& table, std::uint32_t L, std::string& key);
// "ok" when row r names a file of at least one record and 1 <= from <= to <= its records; it then
// sets and shows the count. Else "!ok".
void ZEILPRUEF2(SourceTable& table, int r, std::uint32_t L, std::string& result);
// "ok" when row r is empty (blank drive, no name, from and to 0), else "!ok".
void ZEILPRUEF(const SourceTable& table, int r, std::string& result);
// Empties row r and blanks its cells on the screen.
void ZEILLOESCH(SourceTable& table, int r);

// The target dialogue: `target` in and out (its name is kept for the next dialogue of the job);
// `result` "anf" (append), "ok" (a new file), "prev" (back to the table) or "esc".
void ZIELDIALOG(std::string& target, const SourceTable& table, std::string& result);

}  // namespace copyconv
