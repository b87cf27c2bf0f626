// ZUSATZ: edits mehrmen.QZ1, the menu program's list of extra programs (a label shown to the
// user and the program file the menu starts for it), line by line on one screen; keeps the
// menu's end entry at place 4, writes the list back whole with its check record, and starts the
// menu program. It takes no command line and no launch token.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "formats/mehrmen.h"

namespace companions::zusatz {

// Line n of the editor stands on row n + 7; 13 lines fit (rows 8 to 20), row 21 holds the
// messages. Entries after the 13th are not shown and are written back as they were.
inline constexpr int kLineRowOffset = 7;
inline constexpr int kLines = 13;
inline constexpr int kMessageRow = 21;
inline constexpr int kLabelColumn = 22, kProgramColumn = 49;
// The stem of the file that is written beside the list before it takes the list's place.
inline constexpr std::string_view kTemporaryStem = "ZUS";

// The messages, by number: 1 label or program name too long, 2 no program name a DOS program
// can have, 3 nothing to write, 4 not an ".exe" program, 5 the list is full, 6 the list was not
// written, 7 the list could not be read, 8 the list was not written because another program
// changed the file since it was read (the file's list is then shown to be edited again).
struct Message {
    int column;
    std::string_view text;  // CP437
};
Message message_text(int number);

// A program name as typed (at most 12 characters) made into the one stored: an empty one keeps
// `kept` (the entry's program; empty for a new entry, which is refused); a name without "." gets
// ".exe"; one with "." must end in ".exe" (lower case) or gets message 4; then the name before
// ".exe" must have 1 to 8 characters (message 1 for more) and no ":", "\" or "/" (message 2).
struct ProgramName {
    int message = 0;  // 0: `name` is the program name
    std::string name;
};
ProgramName complete_program(std::string_view typed, std::string_view kept);

// The list with the menu's end entry (program "ende") at place 4: when place 4 holds a program
// beginning with "ende" nothing moves; otherwise an end entry standing elsewhere is taken out
// and put at place 4 (the standard one when there is none), the entries from place 4 on moving
// one place down. A list of fewer than 4 entries gets empty places up to 3 and an empty fifth.
std::vector<formats::MehrmenEntry> place_end_entry(std::vector<formats::MehrmenEntry> list);

void main(const std::vector<std::string>& args);

}  // namespace companions::zusatz
