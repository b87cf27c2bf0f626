/*
 * Lists a directory through DOS searches and turns each match into a line of fixed columns.
 * READDIR names a transfer area and a pattern, issues one find first and then find next calls, and
 * after each success takes the entry's data out of the area before the next call overwrites it.
 * filter_lists decides by extension which names stay, and directory_line lays them out. Element 0
 * of the list is an empty string, so the files start at 1 and `count` is also the index of the
 * last one.
 */
#include "rearrange/readdir.h"

#include "dialog/screen.h"
#include "rearrange/intcall.h"

namespace rearrange {

namespace {

constexpr std::int16_t kNoError = 255;
constexpr std::int16_t kMostEntries = 32767;  // what the 16-bit count can say

// Pads on the left: 7 in width 2 gives " 7". A number wider than the column is not cut and pushes
// the rest of the line right.
std::string right(long n, std::size_t width) {
    std::string s = std::to_string(n);
    return s.size() < width ? std::string(width - s.size(), ' ') + s : s;
}

// Low byte first, so the loop starts at the last byte: 34h 12h gives 1234h. The cast to unsigned
// keeps bytes from 80h up from being sign-extended.
std::uint32_t le(const std::string& area, std::size_t at, int bytes) {
    std::uint32_t v = 0;
    for (int k = bytes - 1; k >= 0; --k) v = v << 8 | static_cast<std::uint8_t>(area[at + static_cast<std::size_t>(k)]);
    return v;
}

// The extension: the text after the first dot.
std::string_view extension_of(std::string_view name) {
    const std::size_t dot = name.find('.');
    return dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
}

}  // namespace

std::string directory_line(std::string_view name, std::uint32_t size, std::uint16_t date, std::uint16_t time,
                           std::uint8_t attribute, std::int16_t detail) {
    std::string line;
    const std::size_t dot = name.find('.');
    // "." and ".." contain a dot but are names in themselves; split at it, they would lose their
    // form.
    if (dot == std::string_view::npos || name == "." || name == "..") {
        line = std::string(name.substr(0, 12));
        line.resize(12, ' ');
    } else {
        // "README.TXT" becomes "README  .TXT": 8 + 1 + 3 columns, the same 12 as a name without a
        // dot.
        std::string base(name.substr(0, std::min<std::size_t>(dot, 8)));
        base.resize(8, ' ');
        std::string ext(name.substr(dot + 1, 3));
        ext.resize(3, ' ');
        line = base + "." + ext;
    }
    line += ' ';
    if (detail >= 1) line += right(static_cast<long>(size), 9) + ' ';
    // Day in bits 0-4, month in 5-8, years since 1980 above: 1C6Fh is day 15, month 3, year 80 +
    // 14 = 94. The remainder keeps years from 2000 on to two digits.
    if (detail >= 2)
        line += right(date & 0x1F, 2) + "." + right((date >> 5) & 0x0F, 2) + "." + dialog::two_digits((80 + (date >> 9)) % 100) + ' ';
    // Five bits hold the seconds in steps of two, hence the doubling: 63CAh is 12:30:20.
    if (detail >= 3)
        line += right(time >> 11, 2) + ":" + right((time >> 5) & 0x3F, 2) + ":" + right((time & 0x1F) * 2, 2) + ' ';
    if (detail >= 4) {
        static constexpr char kLetters[] = "RHSVDA";
        // Only set bits add a letter, without gaps: attribute 21h gives "RA".
        for (int bit = 0; bit < 6; ++bit)
            if (attribute & (1u << bit)) line += kLetters[bit];
    }
    return line;
}

bool filter_lists(std::string_view name, std::string_view filter) {
    if (filter.empty()) return true;
    const std::string_view ext = extension_of(name);
    if (name.find('.') == std::string_view::npos) return false;
    // Compared as text, which agrees with numeric order for three digits: "100" passes, "039" and
    // "513" do not.
    if (filter == "999") return ext >= "040" && ext <= "512";
    // "DAT" files pass beside the wanted extension, but not under "999", which has already
    // returned.
    return ext == filter || ext == "DAT";
}

void READDIR(std::vector<std::string>& list, std::string_view drive, std::string_view directory,
             std::string_view mask, std::string_view filter, std::int16_t attrmask, std::int16_t& status,
             std::int16_t& err, std::int16_t& count, std::int16_t detail) {
    count = 0;
    err = kNoError;
    status = 2;
    list.assign(1, std::string());
    std::string area(kTransferArea, '\0');
    std::string pattern = std::string(drive.substr(0, 1)) + ":" + std::string(directory) + std::string(mask) + '\0';
    const NamedBuffer dta(area), named(pattern);
    set_transfer_area(dta);
    for (bool first = true;; first = false) {
        IntArgs a = service(0x21, first ? 0x4E : 0x4F);
        // Only find first takes the path and mask. Find next continues the search kept with the
        // transfer area, so that area must stay in place for the whole loop.
        if (first) {
            a.ch = static_cast<std::int16_t>((attrmask >> 8) & 0xFF);
            a.cl = static_cast<std::int16_t>(attrmask & 0xFF);
            named.into_dx(a);
        }
        INTCALL(a);
        const int al = a.al & 0xFF;
        // Comes before the AL tests because a critical error leaves AL at its preset 0, which
        // would pass for a match and list stale data.
        if (a.err != kNoError) {
            status = 3;
            err = a.err;
            return;
        }
        if (al == 3) {
            status = 4;
            err = 11;
            return;
        }
        // The regular end of the search; an empty directory also ends here, with status 1 and
        // count 0.
        if (al == 18) {
            status = 1;
            return;
        }
        if (al != 0) continue;  // another DOS answer: search on
        status = 1;
        // The zero is searched from offset 30 and its position is absolute: found at 35, it gives
        // a name of 5 characters.
        const std::string name = area.substr(30, area.find('\0', 30) - 30);
        if (name.find("IN11.DAT") != std::string::npos || !filter_lists(name, filter)) continue;
        // Once full, further matches are dropped while the search runs on to its end, so the
        // 16-bit count cannot overflow.
        if (count == kMostEntries) continue;
        list.push_back(directory_line(name, le(area, 26, 4), static_cast<std::uint16_t>(le(area, 24, 2)),
                                      static_cast<std::uint16_t>(le(area, 22, 2)),
                                      static_cast<std::uint8_t>(area[21]), detail));
        ++count;
    }
}

}  // namespace rearrange
