/*
 * Turns characters into BIOS key pairs of ASCII byte and scan code. One table of letter scan codes
 * serves typed letters as well as the Alt and Ctrl combinations, so a key has the same scan code
 * in each of them. Alt keys carry ASCII 0, which marks them as extended.
 */
#include "platform/keys.h"

namespace platform {

namespace {
// Scan codes of the US keyboard, indexed by the unshifted or shifted character.
constexpr std::uint8_t kLetterScan[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                          0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                          0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
// Indexed by the digit's value, although the 0 key comes after 9 in the row: '0' gives 0x0B and
// '1' gives 0x02.
constexpr std::uint8_t kDigitScan[10] = {0x0B, 0x02, 0x03, 0x04, 0x05,
                                         0x06, 0x07, 0x08, 0x09, 0x0A};
}  // namespace

std::uint8_t scan_of_ascii(std::uint8_t a) {
    if (a >= 'a' && a <= 'z') return kLetterScan[a - 'a'];
    if (a >= 'A' && a <= 'Z') return kLetterScan[a - 'A'];
    if (a >= '0' && a <= '9') return kDigitScan[a - '0'];
    if (a >= 1 && a <= 26) return kLetterScan[a - 1];  // Ctrl + letter
    switch (a) {
        case 27: return 0x01;
        case 13: return 0x1C;
        case 8: return 0x0E;
        case 9: return 0x0F;
        case ' ': return 0x39;
        // Shifted symbols give the scan code of the key they sit on: '!' has 0x02, as '1' does.
        case '!': return 0x02;
        case '@': return 0x03;
        case '#': return 0x04;
        case '$': return 0x05;
        case '%': return 0x06;
        case '^': return 0x07;
        case '&': return 0x08;
        case '*': return 0x09;
        case '(': return 0x0A;
        case ')': return 0x0B;
        case '-': case '_': return 0x0C;
        case '=': case '+': return 0x0D;
        case '[': case '{': return 0x1A;
        case ']': case '}': return 0x1B;
        case ';': case ':': return 0x27;
        case '\'': case '"': return 0x28;
        case '`': case '~': return 0x29;
        case '\\': case '|': return 0x2B;
        case ',': case '<': return 0x33;
        case '.': case '>': return 0x34;
        case '/': case '?': return 0x35;
        default: return 0;
    }
}

Key char_key(std::uint8_t ascii) { return Key{ascii, scan_of_ascii(ascii)}; }

namespace keys {
// The codes follow the top row: '1' is 0x78, '9' is 0x80, then come '0', '-' and '='.
Key alt(char c) {
    if (c >= 'a' && c <= 'z') return Key{0, kLetterScan[c - 'a']};
    if (c >= 'A' && c <= 'Z') return Key{0, kLetterScan[c - 'A']};
    if (c >= '1' && c <= '9') return Key{0, static_cast<std::uint8_t>(0x78 + (c - '1'))};
    if (c == '0') return Key{0, 0x81};
    if (c == '-') return Key{0, 0x82};
    if (c == '=') return Key{0, 0x83};
    return Key{};
}
// Lower case is folded first, so 'c' and 'C' both give ASCII 3 with scan code 0x2E. Anything but a
// letter gives an empty key.
Key ctrl(char c) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    if (c < 'A' || c > 'Z') return Key{};
    return Key{static_cast<std::uint8_t>(c - 'A' + 1), kLetterScan[c - 'A']};
}
}  // namespace keys

}  // namespace platform
