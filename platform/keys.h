// Keys as the BIOS keyboard service gives them: an ASCII byte and a scan code. Ordinary keys
// carry their character (CP437) and the scan code of the key; extended keys (function, cursor
// and Alt keys) carry ASCII 0 and the scan code that the programs test.
#pragma once

#include <cstdint>

namespace platform {

struct Key {
    std::uint8_t ascii = 0;
    std::uint8_t scan = 0;

    constexpr bool extended() const { return ascii == 0; }
    // The BIOS key word: scan code in the high byte, character in the low byte.
    constexpr std::uint16_t word() const {
        return static_cast<std::uint16_t>((scan << 8) | ascii);
    }
    static constexpr Key from_word(std::uint16_t w) {
        return Key{static_cast<std::uint8_t>(w & 0xFF), static_cast<std::uint8_t>(w >> 8)};
    }
    friend constexpr bool operator==(Key a, Key b) { return a.ascii == b.ascii && a.scan == b.scan; }
};

// Scan code of the key that types an ASCII character on a US keyboard (0 when none), so that a
// typed character carries the scan code the BIOS would give it.
std::uint8_t scan_of_ascii(std::uint8_t ascii);
// The key for a typed character: the character with its scan code.
Key char_key(std::uint8_t ascii);

namespace keys {
inline constexpr Key Esc{27, 0x01};
inline constexpr Key Enter{13, 0x1C};
inline constexpr Key Backspace{8, 0x0E};
inline constexpr Key Tab{9, 0x0F};
inline constexpr Key ShiftTab{0, 0x0F};
inline constexpr Key Space{' ', 0x39};

inline constexpr Key Up{0, 0x48};
inline constexpr Key Down{0, 0x50};
inline constexpr Key Left{0, 0x4B};
inline constexpr Key Right{0, 0x4D};
inline constexpr Key Home{0, 0x47};
inline constexpr Key End{0, 0x4F};
inline constexpr Key PgUp{0, 0x49};
inline constexpr Key PgDn{0, 0x51};
inline constexpr Key Ins{0, 0x52};
inline constexpr Key Del{0, 0x53};

inline constexpr Key CtrlLeft{0, 0x73};
inline constexpr Key CtrlRight{0, 0x74};
inline constexpr Key CtrlEnd{0, 0x75};
inline constexpr Key CtrlPgDn{0, 0x76};
inline constexpr Key CtrlHome{0, 0x77};
inline constexpr Key CtrlPgUp{0, 0x84};
inline constexpr Key CtrlUp{0, 0x8D};
inline constexpr Key CtrlDown{0, 0x91};

// F1..F12 with no modifier, Shift, Ctrl and Alt. n counts from 1.
constexpr Key F(int n) {
    return Key{0, static_cast<std::uint8_t>(n <= 10 ? 0x3A + n : 0x85 + (n - 11))};
}
constexpr Key ShiftF(int n) {
    return Key{0, static_cast<std::uint8_t>(n <= 10 ? 0x53 + n : 0x87 + (n - 11))};
}
constexpr Key CtrlF(int n) {
    return Key{0, static_cast<std::uint8_t>(n <= 10 ? 0x5D + n : 0x89 + (n - 11))};
}
constexpr Key AltF(int n) {
    return Key{0, static_cast<std::uint8_t>(n <= 10 ? 0x67 + n : 0x8B + (n - 11))};
}
inline constexpr Key F1 = F(1), F2 = F(2), F3 = F(3), F4 = F(4), F5 = F(5), F6 = F(6),
                     F7 = F(7), F8 = F(8), F9 = F(9), F10 = F(10), F11 = F(11), F12 = F(12);

// Alt + a letter (a-z, either case) or a digit; Key{} for anything else.
Key alt(char c);
// Ctrl + a letter: ASCII 1..26 with the letter's scan code.
Key ctrl(char c);
}  // namespace keys

}  // namespace platform
