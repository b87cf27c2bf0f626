// START: types the first line of the start file START.QZ1 and Enter into the keyboard buffer,
// so that the menu program, which it then starts in its place, reads them as the user's command.
// It takes no command line and no launch token and leaves the start file as it is.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/keys.h"

namespace companions::start {

// The message row and column, and how long a message stays.
inline constexpr int kMessageRow = 12, kMessageColumn = 15;
inline constexpr double kMessageSeconds = 2.0;

// The keys KBDSTUFF makes of a text: each character with scan code 0; a byte 0 and the byte
// after it one extended key (character 0, that byte as scan code); a byte 0 at the very end is
// dropped.
std::vector<platform::Key> stuffed_keys(std::string_view text);

// What START types for a start-file line: the line and CR (13). A byte 0 at the end of the line,
// with no byte of the line after it to make an extended key with, is dropped, so that the Enter
// stays a key of its own.
std::string typed_text(std::string_view line);

// Puts the text's keys into the keyboard buffer in place of whatever it held (keys the terminal
// has delivered are taken and dropped first); an empty text changes nothing. The caller keeps
// the text within the buffer's 15 keys.
void KBDSTUFF(std::string_view text);

void main(const std::vector<std::string>& args);

}  // namespace companions::start
