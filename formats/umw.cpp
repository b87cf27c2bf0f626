/*
 * Turns table rows into text and back, one column per line. read_umw cuts the bytes at the end
 * mark, splits them into lines and checks them in groups of eight, stopping at the first bad
 * group. write_umw checks nothing, so a row with an unsound column is written yet refused on
 * reading.
 */
#include "formats/umw.h"

#include <algorithm>

#include "formats/text.h"

namespace formats {

namespace {

constexpr char kTextEnd = 0x1A;

bool flag_sound(std::string_view flag) { return flag == "N" || flag == "O"; }

}  // namespace

bool umw_number_column(std::string_view column) {
    if (column.size() != 3) return false;
    return column == "   " || std::all_of(column.begin(), column.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string write_umw(std::span<const UmwRow> rows) {
    std::string out;
    for (const UmwRow& r : rows)
        for (const std::string* column :
             {&r.number, &r.source_from, &r.source_to, &r.length, &r.flag, &r.text, &r.target_from, &r.target_to})
            out.append(*column).append("\r\n");
    return out;
}

UmwFile read_umw(std::string_view bytes) {
    if (const std::size_t end = bytes.find(kTextEnd); end != std::string_view::npos) bytes = bytes.substr(0, end);
    const std::vector<std::string_view> lines = split_lines(bytes);
    UmwFile file;
    // Rounds up so that a short last group still counts: 9 lines give (9 + 7) / 8 = 2 rows, and
    // row 2 is reported as bad.
    const std::size_t rows = std::min((lines.size() + kUmwLinesPerRow - 1) / kUmwLinesPerRow, kUmwMaxRows);
    for (std::size_t n = 0; n < rows; ++n) {
        const std::size_t first = n * kUmwLinesPerRow;
        if (first + kUmwLinesPerRow > lines.size()) {
            file.bad_row = n + 1;
            return file;
        }
        const auto line = [&](std::size_t k) { return std::string(lines[first + k]); };
        UmwRow r{line(0), line(1), line(2), line(3), line(4), line(5), line(6), line(7)};
        // The constant text is the one column not checked.
        const bool sound = umw_number_column(r.number) && umw_number_column(r.source_from) &&
                           umw_number_column(r.source_to) && umw_number_column(r.length) && flag_sound(r.flag) &&
                           umw_number_column(r.target_from) && umw_number_column(r.target_to);
        if (!sound) {
            file.bad_row = n + 1;
            return file;
        }
        file.rows.push_back(std::move(r));
    }
    return file;
}

}  // namespace formats
