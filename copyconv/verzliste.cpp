// BASIS7's directory list for the file picker, and text padding.
#include <algorithm>

#include "copyconv/basis7.h"
#include "copyconv/fehler.h"
#include "copyconv/zeichen.h"
#include "formats/text.h"

namespace copyconv {

namespace {

constexpr std::string_view kParentLine = "          ..  UP-DIR ";
constexpr std::size_t kNameWidth = 12;

char fill_char(std::string_view fill) { return fill.empty() ? ' ' : fill[0]; }

std::string two_digits(int v) { return formats::right_aligned(std::to_string(v), 2, '0'); }

// Whether the trimmed name ends in a number written with exactly three digits ("ADR.100").
bool numbered(std::string_view name) {
    const std::string t = STRTRIM(name);
    if (t.size() < 3) return false;
    const std::string_view tail = std::string_view(t).substr(t.size() - 3);
    return RECHTSBUND(std::to_string(formats::read_decimal(tail)), 3, "0") == tail;
}

// The names a listing wrote, in sorted order; receiving elements it never reached stay blank
// and are dropped (the directory may shrink between the count and the listing).
std::vector<std::string> sorted_names(NameList& work) {
    STRSORT(std::span<std::string>(work).subspan(1), static_cast<std::int16_t>(work.size() - 1), 0);
    std::vector<std::string> out;
    for (std::size_t i = 1; i < work.size(); ++i)
        if (!STRTRIM(work[i]).empty()) out.push_back(std::move(work[i]));
    return out;
}

// The columns of one line, in the order the options name them.
std::string columns(std::string_view options, const FileFacts& f, bool file) {
    std::string out;
    for (const char o : options) {
        if (o == 'Z') {
            out += " " + two_digits(f[3]) + ":" + two_digits(f[4]) + ":" + two_digits(f[5]);
        } else if (o == 'A') {
            const int a = f[8];
            out += std::string(" ") + (a & 0x20 ? 'A' : '-') + (a & 0x04 ? 'S' : '-') + (a & 0x02 ? 'H' : '-') +
                   (a & 0x01 ? 'R' : '-');
        } else if (o == 'G' && file) {
            const std::uint32_t size = static_cast<std::uint16_t>(f[6]) | static_cast<std::uint32_t>(static_cast<std::uint16_t>(f[7])) << 16;
            out += " " + RECHTSBUND(std::to_string(size), 8, " ");
        } else if (o == 'D' && file) {
            out += " " + two_digits(f[2]) + "." + two_digits(f[1]) + "." + two_digits(f[0] % 100);
        }
    }
    return out;
}

}  // namespace

std::string ZENTRIER(std::string_view text, std::int16_t width, std::string_view fill) {
    const int w = std::max<int>(width, 0);
    if (static_cast<int>(text.size()) > w) return std::string(text.substr(0, static_cast<std::size_t>(w)));
    const int d = w - static_cast<int>(text.size());
    const int k = d / 2 + (d % 2 == 1 && (d / 2) % 2 == 1 ? 1 : 0);  // a half goes to the even neighbour
    const std::string side(static_cast<std::size_t>(k), fill_char(fill));
    return (side + std::string(text) + side).substr(0, static_cast<std::size_t>(w));
}

std::string RECHTSBUND(std::string_view text, std::int16_t width, std::string_view fill) {
    return formats::right_aligned(STRTRIM(text), static_cast<std::size_t>(std::max<int>(width, 0)), fill_char(fill));
}

std::string LINKSBUND(std::string_view text, std::int16_t width, std::string_view fill) {
    const std::size_t w = static_cast<std::size_t>(std::max<int>(width, 0));
    return (STRTRIM(text) + std::string(w, fill_char(fill))).substr(0, w);
}

void VERZLISTE(NameList& list, std::string_view options) {
    auto has = [&](char c) { return options.find(c) != std::string_view::npos; };
    const std::string pattern = list.empty() ? std::string() : list[0];
    const std::int16_t bs = SUCHRUECK(-1, pattern, "\\");
    const std::string dir = pattern.substr(0, static_cast<std::size_t>(bs));
    const std::string sub_pattern = dir + "*.*";

    std::vector<std::string> files, dirs;
    if (has('F')) {
        const std::int16_t f = DATZAHL(pattern);
        if (DOSFEHLER()) return;
        if (f > 0) {
            NameList work(static_cast<std::size_t>(f) + 1, std::string(kNameWidth, ' '));
            work[0] = pattern;
            DATLESEN(work);
            files = sorted_names(work);
        }
    }
    if (has('U')) {
        int d = DIRZAHL(sub_pattern);
        if (DOSFEHLER()) return;
        const bool parent = sub_pattern.size() >= 7;  // not a root such as C:\ .
        if (parent) ++d;
        if (d > 0) {
            NameList work(static_cast<std::size_t>(d) + 1, std::string(kNameWidth, ' '));
            work[0] = sub_pattern;
            DIRLESEN(work);
            if (parent) work.back() = kParentLine;
            dirs = sorted_names(work);
        }
    }
    if (has('N'))
        std::erase_if(files, [](const std::string& name) { return !numbered(name); });

    NameList out(1, pattern);
    for (const std::string& d : dirs)
        out.push_back(d == kParentLine ? d : RECHTSBUND(d, kNameWidth, " ") + " SUB-DIR ");
    const std::string pad = has('U') && !has('G') ? std::string(9, ' ') : std::string();
    for (const std::string& f : files) out.push_back(RECHTSBUND(f, kNameWidth, " ") + pad);
    if (has('G') || has('D') || has('Z')) {
        for (std::size_t i = 1; i < out.size(); ++i) {
            FileFacts facts{};
            DATINFO(dir + STRTRIM(std::string_view(out[i]).substr(0, kNameWidth)), facts);
            out[i] += columns(options, facts, i > dirs.size());
        }
    }
    list = std::move(out);
    // The caller's test of the error state tells whether the counting failed; names or facts
    // that could not be read are not errors of the listing.
    FEHLERSETZ(0);
}

}  // namespace copyconv
