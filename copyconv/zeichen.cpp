/*
 * Searches, trims, upper-cases, sorts and measures strings, turning the callers' positions from 1
 * into offsets from 0, while the forward search, the case table and the sorting are handed to
 * lowlevel.
 */
#include "copyconv/zeichen.h"

#include <algorithm>

#include "lowlevel/strings.h"

namespace copyconv {

namespace {
// Positions are 16-bit: longer texts are looked at up to this length.
constexpr std::size_t kMaxText = 32767;
// The cut keeps positions and lengths within std::int16_t; a match reaching beyond it is not seen.
std::string_view capped(std::string_view s) { return s.substr(0, std::min(s.size(), kMaxText)); }
}  // namespace

std::int16_t SUCHVOR(std::int16_t start, std::string_view text, std::string_view pattern) {
    text = capped(text);
    if (start < 1 || text.empty() || static_cast<std::size_t>(start) > text.size()) return 0;
    if (pattern.empty()) return start;
    // The search answers the text's length for no match. Start 3 begins at offset 2; a hit at
    // offset 4 is returned as 5.
    const std::size_t i = lowlevel::find_wild_exact(text, static_cast<std::size_t>(start - 1), pattern);
    return i == text.size() ? 0 : static_cast<std::int16_t>(i + 1);
}

std::int16_t SUCHRUECK(std::int16_t start, std::string_view text, std::string_view pattern) {
    text = capped(text);
    const std::size_t m = pattern.size();
    if (m == 0 || m > text.size()) return 0;
    // The window ends where a match beginning at `start` would end.
    std::size_t window = text.size();
    if (start != -1) {
        // Start 4 with a 3-character pattern gives 6, so the first try is at offset 3, position 4.
        // Start 0 gives 2, less than the pattern, and so no match.
        const long end = static_cast<long>(start) + static_cast<long>(m) - 1;
        if (end < static_cast<long>(m)) return 0;
        window = std::min(window, static_cast<std::size_t>(end));
    }
    // `m` is at least 1 here, so `e` cannot wrap below zero.
    for (std::size_t e = window; e >= m; --e) {
        const std::size_t b = e - m;
        std::size_t k = m;
        while (k > 0 && (pattern[k - 1] == '?' || pattern[k - 1] == text[b + k - 1])) --k;
        if (k == 0) return static_cast<std::int16_t>(b + 1);
    }
    return 0;
}

std::string STRTRIM(std::string_view text) {
    auto gone = [](char c) { return c == ' ' || c == '\0'; };
    std::size_t b = 0, e = text.size();
    while (b < e && gone(text[b])) ++b;
    while (e > b && gone(text[e - 1])) --e;
    return std::string(text.substr(b, e - b));
}

void GROSSTAB(std::string& text, std::string_view pairs) { lowlevel::upcase_pairs(text, pairs, true); }

void STRSORT(std::span<std::string> first, std::int16_t count, std::int16_t descending) {
    lowlevel::sort_strings(first, count, descending, [](const std::string& a, const std::string& b) {
        // The unsigned casts put bytes from 128 up after the letters, even where char is signed.
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
            return lowlevel::fold_az(static_cast<std::uint8_t>(x)) < lowlevel::fold_az(static_cast<std::uint8_t>(y));
        });
    });
}

std::int16_t STRLAENGE(std::string_view text) { return static_cast<std::int16_t>(std::min(text.size(), kMaxText)); }

}  // namespace copyconv
