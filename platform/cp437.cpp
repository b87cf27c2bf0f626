/*
 * Converts text between UTF-8 and CP437 at run time. from_utf8 looks each decoded code point up in
 * a reverse table, built once from kToUnicode, while to_utf8 reads kToUnicode directly.
 */
#include "platform/cp437.h"

namespace platform::cp437 {

namespace {
// Indexed by code point; -1 marks a character that the code page lacks.
struct ReverseTable {
    // Dense map for the Basic Multilingual Plane; built once.
    std::array<std::int16_t, 0x10000> map{};
    ReverseTable() {
        map.fill(-1);
        for (int c = 0; c < 0x80; ++c) map[c] = static_cast<std::int16_t>(c);
        for (int b = 0x80; b < 256; ++b) map[kToUnicode[b]] = static_cast<std::int16_t>(b);
        // The low glyphs come last and fill free places only, so an ASCII or upper-half byte keeps
        // its claim.
        for (int b = 1; b < 0x20; ++b)
            if (map[kToUnicode[b]] < 0) map[kToUnicode[b]] = static_cast<std::int16_t>(b);
        // These two extra characters match the special cases of from_unicode, so run-time text and
        // _cp literals agree.
        map[0x2302] = 0x7F;
        map[0x03B2] = 0xE1;
    }
};
const ReverseTable& reverse() {
    static const ReverseTable t;
    return t;
}
}  // namespace

std::string utf8_of(char32_t c) {
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        // U+00E9 gives 0xC0 | 3 and 0x80 | 0x29, the bytes C3 A9.
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

std::string from_utf8(std::string_view utf8, char replacement) {
    std::string out;
    out.reserve(utf8.size());
    const auto& t = reverse();
    for (std::size_t i = 0; i < utf8.size();) {
        // The decoder moves i on even for a malformed sequence, so the loop ends; each such
        // sequence yields one replacement.
        const long cp = decode_utf8(utf8, i);
        // The range must be tested before the table is indexed.
        if (cp >= 0 && cp < 0x10000 && t.map[static_cast<std::size_t>(cp)] >= 0)
            out += static_cast<char>(t.map[static_cast<std::size_t>(cp)]);
        else
            out += replacement;
    }
    return out;
}

std::string to_utf8(std::string_view cp437) {
    std::string out;
    out.reserve(cp437.size() * 2);
    for (unsigned char b : cp437) out += utf8_of(kToUnicode[b]);
    return out;
}

}  // namespace platform::cp437
