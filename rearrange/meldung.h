// Unit MELDUNG and its neighbours: the rearrangement program's message box with its tones, the
// DOS error box with retry or end, the existence tests of a file and a drive, and the current
// drive and directory. The message box is the dialog core's (dialog/message.h), the DOS error
// box and the existence tests are its retry dialogs (dialog/retry.h), each with this program's
// parameters; DOS is asked through INTCALL, so a drive error is a code here, never a DOS prompt.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace rearrange {

// Tone by kind: 1 200 Hz for 0.99 clock ticks; 2 1000 Hz for 1.99; 3 1000 Hz then 1500 Hz for
// 1.99 each; any other kind none.
void MELDTON(std::int16_t kind);

// Sounds the tone, shows the first `lines` lines of `text` (lines separated by "#") in a sheet
// at (row, column) with the title and footer, the box `lines` + 1 rows high (+ 1 with a title,
// + 2 with a footer: its row and its rule's) and 2 wider than the longest line, the lines in 70h
// from row + 1 (row + 2 with a title) and column + 1; then waits for one key (waitkey non-zero:
// any key, an extended key taken whole) or the seconds, and closes the box.
void MELDUNG(std::int16_t tone, std::int16_t row, std::int16_t column, float seconds, std::int16_t waitkey,
             std::int16_t lines, std::string_view title, std::string_view footer, std::string_view text);

// The 33-character text of a DOS error code: 0 write protection, 1 and 300 unknown drive, 2
// drive not ready, 10 write error, any other code from 3 on "an error occurred"; below 0 the
// box's plain title "  Fehler-Hinweis  ".
std::string dos_error_text(std::int16_t code);

// The DOS error box: a menu titled by the code's text with " 1  Neuer Versuch " and
// " 2       Beenden  " at column 7, row 15 (1 and 2 choose at once). answer: "1" retry; "2"
// end (also when the menu was left). `text` is not read.
void DOSERRM(std::string_view text, std::int16_t code, std::string& answer);

// Whether the file exists: code 1 found, 0 not found, 3 a DOS critical error (err its code 0 to
// 12), 4 any other DOS error (err 11). err is 255 without an error.
void FIEXIST(std::string_view path, std::int16_t& code, std::int16_t& err);

// "VORHANDEN", "NICHT VORHANDEN", or "ABBRUCH" when a DOS error was answered with "end" in the
// DOS error box ("retry" tests again).
void FIEXIST1(std::string_view path, std::string& answer);

// Probes the drive (a name that is never created on it; an empty text: the current drive): "OK",
// or "ABBRUCH" when a DOS error was answered with "end".
void CHECKLW(std::string_view drive, std::string& status);

// The current drive's letter; err 255 without an error, else the critical-error code (the
// letter is then unchanged).
void GCDRIVE(std::string& letter, std::int16_t& err);

// The current directory of the drive with a leading and a trailing backslash, "\" for the root;
// 64 blanks when the drive probe ended with "ABBRUCH" (status as CHECKLW's).
void GETCDIR(std::string_view drive, std::string& directory, std::string& status);

}  // namespace rearrange
