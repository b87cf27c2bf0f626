/*
 * Cuts, scans and pads short byte strings for other code. Both number readers first call
 * skip_sign, which moves their index past blanks and one sign, then gather digits from there.
 * Functions that return a string_view hand back slices of the caller's bytes, which must outlive
 * the result; those that return std::string make copies.
 */
#include "formats/text.h"

namespace formats {

namespace {
bool is_digit(char c) { return c >= '0' && c <= '9'; }
char upper_ascii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Skips the leading blanks and the sign of a number; tells whether it is negative.
bool skip_sign(std::string_view s, std::size_t& i) {
    while (i < s.size() && s[i] == ' ') ++i;
    // Only one sign is taken: "+-5" stops at the "-" and reads as 0.
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) return s[i++] == '-';
    return false;
}

}  // namespace

long read_decimal(std::string_view item) {
    std::size_t i = 0;
    const bool negative = skip_sign(item, i);
    long value = 0;
    for (; i < item.size() && is_digit(item[i]); ++i) {
        // Below 10^17 one more digit gives at most 999999999999999999. Later digits are passed
        // over without scaling, so the value cannot overflow a 64-bit long.
        if (value < 100000000000000000L) value = value * 10 + (item[i] - '0');
    }
    return negative ? -value : value;
}

double leading_value(std::string_view text) {
    std::size_t i = 0;
    const bool negative = skip_sign(text, i);
    double value = 0;
    for (; i < text.size() && is_digit(text[i]); ++i) value = value * 10 + (text[i] - '0');
    if (i < text.size() && text[i] == '.') {
        double scale = 0.1;
        // "1.25" adds 2 * 0.1, then 5 * 0.01, to 1.
        for (++i; i < text.size() && is_digit(text[i]); ++i, scale /= 10) value += (text[i] - '0') * scale;
    }
    return negative ? -value : value;
}

std::vector<std::string_view> split_lines(std::string_view bytes) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != '\r' && bytes[i] != '\n') continue;
        lines.push_back(bytes.substr(start, i - start));
        // Takes CR LF as one ending; otherwise "A\r\nB" would give an empty line between A and B.
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
        start = i + 1;
    }
    if (start < bytes.size()) lines.push_back(bytes.substr(start));
    return lines;
}

std::string_view directory_of(std::string_view path) {
    const std::size_t sep = path.find_last_of("\\:");
    return sep == std::string_view::npos ? std::string_view() : path.substr(0, sep + 1);
}

std::string_view last_chars(std::string_view text, std::size_t n) {
    return text.size() <= n ? text : text.substr(text.size() - n);
}

std::string_view trim_blanks(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

std::string remove_blanks(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (c != ' ') out.push_back(c);
    return out;
}

bool ends_with_nocase(std::string_view text, std::string_view tail) {
    // Must come first, as the unsigned subtraction below would wrap for a longer tail.
    if (tail.size() > text.size()) return false;
    const std::string_view end = text.substr(text.size() - tail.size());
    for (std::size_t i = 0; i < tail.size(); ++i)
        if (upper_ascii(end[i]) != upper_ascii(tail[i])) return false;
    return true;
}

std::optional<std::string> pad_83(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    // The last dot splits: "A.B.C" gives "A.B" and "C". Without a dot, npos makes substr take the
    // whole name.
    const std::string_view base = trim_blanks(name.substr(0, dot));
    const std::string_view ext = dot == std::string_view::npos ? std::string_view{} : trim_blanks(name.substr(dot + 1));
    if (base.empty() || base.size() > 8 || ext.size() > 3) return std::nullopt;
    std::string out(base);
    out.resize(8, ' ');
    out += '.';
    out += ext;
    // Eight, the dot and three make 12: "AB.C" becomes "AB", six blanks, ".C" and two blanks.
    out.resize(12, ' ');
    return out;
}

std::string right_aligned(std::string_view text, std::size_t width, char fill) {
    if (text.size() >= width) return std::string(text.substr(text.size() - width));
    return std::string(width - text.size(), fill) + std::string(text);
}

}  // namespace formats
