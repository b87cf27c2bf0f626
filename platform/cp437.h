// Code page 437: the character set of every record, mask, screen cell and text of the system.
// One table both ways, and the `_cp` literal that turns a readable UTF-8 source literal into its
// CP437 bytes at compile time:   std::string_view t = "Fin du fichier : "_cp;
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform::cp437 {

// Unicode code point of each CP437 byte. Bytes 0x00-0x1F and 0x7F are given their glyphs
// (☺ ☻ ♥ ... ⌂) as the text screen shows them; byte 0x00 is shown as a blank.
inline constexpr std::array<char32_t, 256> kToUnicode = {
    U' ',    U'\u263A', U'\u263B', U'\u2665', U'\u2666', U'\u2663', U'\u2660', U'\u2022',
    U'\u25D8', U'\u25CB', U'\u25D9', U'\u2642', U'\u2640', U'\u266A', U'\u266B', U'\u263C',
    U'\u25BA', U'\u25C4', U'\u2195', U'\u203C', U'\u00B6', U'\u00A7', U'\u25AC', U'\u21A8',
    U'\u2191', U'\u2193', U'\u2192', U'\u2190', U'\u221F', U'\u2194', U'\u25B2', U'\u25BC',
    U' ', U'!', U'"', U'#', U'$', U'%', U'&', U'\'', U'(', U')', U'*', U'+', U',', U'-', U'.', U'/',
    U'0', U'1', U'2', U'3', U'4', U'5', U'6', U'7', U'8', U'9', U':', U';', U'<', U'=', U'>', U'?',
    U'@', U'A', U'B', U'C', U'D', U'E', U'F', U'G', U'H', U'I', U'J', U'K', U'L', U'M', U'N', U'O',
    U'P', U'Q', U'R', U'S', U'T', U'U', U'V', U'W', U'X', U'Y', U'Z', U'[', U'\\', U']', U'^', U'_',
    U'`', U'a', U'b', U'c', U'd', U'e', U'f', U'g', U'h', U'i', U'j', U'k', U'l', U'm', U'n', U'o',
    U'p', U'q', U'r', U's', U't', U'u', U'v', U'w', U'x', U'y', U'z', U'{', U'|', U'}', U'~', U'\u2302',
    U'\u00C7', U'\u00FC', U'\u00E9', U'\u00E2', U'\u00E4', U'\u00E0', U'\u00E5', U'\u00E7',
    U'\u00EA', U'\u00EB', U'\u00E8', U'\u00EF', U'\u00EE', U'\u00EC', U'\u00C4', U'\u00C5',
    U'\u00C9', U'\u00E6', U'\u00C6', U'\u00F4', U'\u00F6', U'\u00F2', U'\u00FB', U'\u00F9',
    U'\u00FF', U'\u00D6', U'\u00DC', U'\u00A2', U'\u00A3', U'\u00A5', U'\u20A7', U'\u0192',
    U'\u00E1', U'\u00ED', U'\u00F3', U'\u00FA', U'\u00F1', U'\u00D1', U'\u00AA', U'\u00BA',
    U'\u00BF', U'\u2310', U'\u00AC', U'\u00BD', U'\u00BC', U'\u00A1', U'\u00AB', U'\u00BB',
    U'\u2591', U'\u2592', U'\u2593', U'\u2502', U'\u2524', U'\u2561', U'\u2562', U'\u2556',
    U'\u2555', U'\u2563', U'\u2551', U'\u2557', U'\u255D', U'\u255C', U'\u255B', U'\u2510',
    U'\u2514', U'\u2534', U'\u252C', U'\u251C', U'\u2500', U'\u253C', U'\u255E', U'\u255F',
    U'\u255A', U'\u2554', U'\u2569', U'\u2566', U'\u2560', U'\u2550', U'\u256C', U'\u2567',
    U'\u2568', U'\u2564', U'\u2565', U'\u2559', U'\u2558', U'\u2552', U'\u2553', U'\u256B',
    U'\u256A', U'\u2518', U'\u250C', U'\u2588', U'\u2584', U'\u258C', U'\u2590', U'\u2580',
    U'\u03B1', U'\u00DF', U'\u0393', U'\u03C0', U'\u03A3', U'\u03C3', U'\u00B5', U'\u03C4',
    U'\u03A6', U'\u0398', U'\u03A9', U'\u03B4', U'\u221E', U'\u03C6', U'\u03B5', U'\u2229',
    U'\u2261', U'\u00B1', U'\u2265', U'\u2264', U'\u2320', U'\u2321', U'\u00F7', U'\u2248',
    U'\u00B0', U'\u2219', U'\u00B7', U'\u221A', U'\u207F', U'\u00B2', U'\u25A0', U'\u00A0',
};

// CP437 byte of a code point, or -1 when the code page has none. Control characters U+0000 to
// U+001F map to their own byte (source literals may hold "\x1A" and the like directly), as does
// U+007F. Besides the table's glyphs a few look-alikes are accepted: U+00A7 (§) is byte 0x15.
constexpr int from_unicode(char32_t c) {
    if (c < 0x20 || c == 0x7F) return static_cast<int>(c);
    if (c < 0x7F) return static_cast<int>(c);
    for (int b = 0x80; b < 256; ++b)
        if (kToUnicode[b] == c) return b;
    for (int b = 1; b < 0x20; ++b)
        if (kToUnicode[b] == c) return b;
    if (c == U'\u2302') return 0x7F;
    if (c == U'\u03B2') return 0xE1;  // Greek beta is drawn as the sharp s
    return -1;
}

// Decodes one UTF-8 sequence at s[i], advancing i. Returns -1 for a malformed sequence.
constexpr long decode_utf8(std::string_view s, std::size_t& i) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) { ++i; return b0; }
    const int extra = b0 >= 0xF8 ? -1 : b0 >= 0xF0 ? 3 : b0 >= 0xE0 ? 2 : b0 >= 0xC0 ? 1 : -1;
    if (extra < 0) { ++i; return -1; }
    long cp = b0 & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        if (i + static_cast<std::size_t>(k) >= s.size()) { i = s.size(); return -1; }
        const auto b = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
        if ((b & 0xC0) != 0x80) { i += static_cast<std::size_t>(k); return -1; }
        cp = (cp << 6) | (b & 0x3F);
    }
    i += static_cast<std::size_t>(extra) + 1;
    return cp;
}

// UTF-8 text to CP437 bytes; characters the code page lacks become `replacement`.
std::string from_utf8(std::string_view utf8, char replacement = '?');
// CP437 bytes to UTF-8, every byte by the table (so control bytes come out as their glyphs).
std::string to_utf8(std::string_view cp437);
// UTF-8 encoding of one code point.
std::string utf8_of(char32_t c);

// ---- compile-time literals -------------------------------------------------------------

template <std::size_t N>
struct Utf8Literal {
    char chars[N]{};
    constexpr Utf8Literal(const char (&s)[N]) {
        for (std::size_t k = 0; k < N; ++k) chars[k] = s[k];
    }
    constexpr std::string_view view() const { return {chars, N - 1}; }
};

template <Utf8Literal S>
consteval std::size_t cp_length() {
    std::size_t n = 0;
    const std::string_view v = S.view();
    for (std::size_t i = 0; i < v.size();) {
        const long cp = decode_utf8(v, i);
        if (cp < 0 || from_unicode(static_cast<char32_t>(cp)) < 0)
            throw "character outside code page 437 in a _cp literal";
        ++n;
    }
    return n;
}

// The CP437 bytes of a literal; usable as std::string_view and std::string.
template <std::size_t N>
struct CpText {
    char bytes[N + 1]{};
    constexpr std::string_view view() const { return {bytes, N}; }
    constexpr operator std::string_view() const { return view(); }
    operator std::string() const { return std::string(bytes, N); }
    constexpr std::size_t size() const { return N; }
    constexpr const char* data() const { return bytes; }
};

template <Utf8Literal S>
consteval auto make_cp() {
    CpText<cp_length<S>()> out{};
    const std::string_view v = S.view();
    std::size_t n = 0;
    for (std::size_t i = 0; i < v.size();) {
        const long cp = decode_utf8(v, i);
        out.bytes[n++] = static_cast<char>(from_unicode(static_cast<char32_t>(cp)));
    }
    return out;
}

}  // namespace platform::cp437

namespace platform::literals {
template <platform::cp437::Utf8Literal S>
consteval auto operator""_cp() {
    return platform::cp437::make_cp<S>();
}
}  // namespace platform::literals

// A CP437 text is compared like a string view.
template <std::size_t N>
constexpr bool operator==(const platform::cp437::CpText<N>& a, std::string_view b) {
    return a.view() == b;
}
