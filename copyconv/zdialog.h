// What the copy program's dialogues share: the file picker DATWAHL, the drive list LWLISTE, the
// DOS error box DOSFEHLBOX, and small screen helpers (text at a place, the key line, message
// boxes at a place, the name checks of the file fields).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace copyconv {

// ---- screen helpers --------------------------------------------------------------------------
inline constexpr std::uint8_t kOnGrey = 112;   // black on light grey
inline constexpr std::uint8_t kOnCyan = 48;    // black on cyan
inline constexpr std::uint8_t kOnRed = 0x4E;   // yellow on red
inline constexpr std::uint8_t kOnBlue = 0x1F;  // white on blue

// Puts the BIOS cursor of page 0 at (row, column), where the screen library's routines work.
void locate(int row, int column);
void hide_cursor();
// The text at (row, column) in the attribute.
void print_at(int row, int column, std::string_view text, std::uint8_t attribute);
// The dialogue's key line, centred in 60 columns at row 24, column 19, yellow on red.
void key_line(std::string_view text);
// A message box at (row, column); the answer (a key among the mode's, or the key that ended a
// timed box). Colour code "071079" and the shadow unless given.
std::string message_at(int row, int column, std::string_view text, std::string_view mode, int seconds,
                       bool shadow = true, std::string_view colours = "071079", std::string kind = "");
// The message of the menu items not in this build: "▒ Pas dispo dans présent logiciel ▒▒".
void not_available();

// ---- names from the file fields --------------------------------------------------------------
// Whether the first 8 characters of a 12-character name, without their leading and trailing
// blanks, hold a blank.
bool inner_blank(std::string_view name12);
// A name typed or chosen ("DEMO.100", "  DEMO  .100", "DEMO    .100") in the 12-character form
// "DEMO    .100"; nothing when it names no file (an empty name part, one longer than 8, an
// extension longer than 3, a blank inside).
std::optional<std::string> name12_of(std::string_view name);
// A source or target given as directory and name, in the 12-character form of the name; nothing
// as name12_of.
std::optional<std::string> file_path(std::string_view directory, std::string_view name);
// The directory a typed drive letter gives: the working directory on its own drive, else the
// letter's root.
std::string drive_directory(char letter);
// Whether two paths name the same existing file (its identity on the disk, not its spelling).
bool same_file(std::string_view a, std::string_view b);
// The message naming a file too large for the programs (2 GiB and more); true when it was shown.
bool refuse_too_large(std::string_view path, int row, int column);

// ---- the file picker, the drive list, the DOS error box --------------------------------------
// Lists the directory of `pattern` (a directory ending with "\" and a 5-character filter: "*.CR1",
// "*.100", "*.*  ") in a window and lets the user choose: `result` is the chosen file's path
// (directory and 12-character name), "esc", or "neustart" when the user walked up or down the
// tree (`pattern` then names the new directory; the caller calls again). `options` ("UFGDN" or
// "UFGD") go to the directory reader, "N" (numbered extensions only) not for "DT1", "DT2" and
// "DI1" data files; mode 1 also lets F2 type a new file name.
void DATWAHL(std::string& result, std::string& pattern, std::string_view options, std::int16_t mode);
// DATWAHL again while it answers "neustart".
std::string pick_file(std::string& pattern, std::string_view options, std::int16_t mode);

// The letters of the drives that exist, "A" to "Z".
std::string LWLISTE();

// Shows the support library's last error and gives the answer: "I", "N" or Escape.
std::string DOSFEHLBOX();

}  // namespace copyconv
