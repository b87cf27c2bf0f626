// Small helpers that BASIS7's routines share: text on the screen cut to it, keys read without
// waiting, colour strings.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/cp437.h"
#include "platform/keys.h"

namespace copyconv::basis7 {

using namespace platform::literals;

inline constexpr std::uint8_t kHorizontal = 0xC4;  // ─
inline constexpr std::uint8_t kLocked = 0xFE;      // ■
inline constexpr std::uint8_t kEsc = 27, kEnter = 13;
// The letters that a hot key or the letter class takes.
inline constexpr auto kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyzÖÄÜöäüß"_cp;

// Writes the text at (row, column) in the attribute, cut at the screen's right edge; nothing on
// rows outside 1 to 25.
void put(int row, int column, std::string_view text, std::uint8_t attribute);
// The BIOS cursor of page 0, 1-based.
int cursor_row();
int cursor_column();
// Reads keys without waiting until one comes.
platform::Key next_key();
// A key as the routines compare it: its character, or byte 0 and the scan code.
std::string key_text(platform::Key k);
// Attribute `index` (from 0) of a colour string of three-digit attributes; 0 when missing.
std::uint8_t colour_at(std::string_view colours, int index);

}  // namespace copyconv::basis7
