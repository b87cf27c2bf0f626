// What a program hands to the program it chain-starts, as the old machine kept it across a
// program start: video memory with the cursor, the keys in the keyboard buffer, and the current
// drive with each drive's current directory. It travels in a descriptor that the next program
// inherits (a memory file, or an unlinked temporary file), named by DOS_HANDOVER_FD.
//
// Layout (integers little-endian):
// | bytes     | field                                                          |
// |-----------|----------------------------------------------------------------|
// | 8         | "DOSHAND1"                                                     |
// | 4         | V, the length of the video state                               |
// | V         | video memory and cursor (Video::serialize)                     |
// | 1         | K, keys in the keyboard buffer (0-15)                          |
// | 2 K       | the keys' BIOS words (scan code in the high byte)              |
// | 1         | current drive letter ('A'-'Z')                                 |
// | 1         | D, drives with a current directory                             |
// | D records | drive letter (1), length n (2), directory (n, CP437, as DOS    |
// |           | function 47h gives it: no drive, no leading "\", "" the root)  |
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/keys.h"

namespace platform {
class Machine;
}

namespace platform::terminal {

struct Handover {
    std::string video;
    std::vector<Key> keys;
    char drive = 'C';
    std::vector<std::pair<char, std::string>> dirs;
    friend bool operator==(const Handover&, const Handover&) = default;
};

std::string encode_handover(const Handover& h);
// Nothing for bytes that are not a whole hand-over.
std::optional<Handover> decode_handover(std::string_view bytes);

// The state of a machine at the end of a program, and the same state set into the machine of
// the next program (the console goes on at the cursor, as the run-time did at start).
Handover capture_handover(Machine& m);
void restore_handover(Machine& m, const Handover& h);

inline constexpr const char* kHandoverVariable = "DOS_HANDOVER_FD";
// A descriptor holding the bytes, open across exec, or -1 when none could be made.
int handover_descriptor(std::string_view bytes);
// The hand-over this process inherited: read, its descriptor closed and the variable removed.
// Nothing when there is none.
std::optional<std::string> take_inherited_handover();

}  // namespace platform::terminal
