// Keyboard routines of the library: emptying the BIOS keyboard buffer, waiting for one of a set
// of keys, and polling keyboard and mouse. There is no mouse driver: press counts are always 0.
// Results are written into the arguments marked "out".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace lowlevel {

// Empties the keyboard buffer.
void KBFLUSH();

// Waits until a key is pressed whose character, "a" to "z" folded to upper case, is one of
// `allowed` (folded the same way; an empty list allows every key). Extended keys (function and
// cursor keys) are ignored. The folded character goes into key[0] and a zero byte into key[1],
// within the string's length.
void KEYWAIT(std::string_view allowed, std::string& key);

// One look without waiting: a waiting key is read into ascii and scan, else both are 0. The
// press counts are 0 (no mouse driver).
void KEYPOLL(std::int16_t mouse, std::int16_t& ascii, std::int16_t& scan, std::int16_t& left,
             std::int16_t& right);

// Waits for a key (or, with the mouse flag, a mouse press, which never comes without a driver):
// ascii and scan of the key, press counts 0.
void KEYMOUSE(std::int16_t mouse, std::int16_t& ascii, std::int16_t& scan, std::int16_t& left,
              std::int16_t& right);

}  // namespace lowlevel
