/*
 * Translates mask files between their fixed 45 by 132 character layout and structs. Reading copies
 * the bytes into a zero-filled buffer, cuts the items out by column and then converts the number
 * texts, so both forms stay available. Writing starts from a separate design struct: it makes
 * blank lines, lays the values over their columns and joins the lines. The record length rule by
 * path ending stands apart from both.
 */
#include "formats/mskline.h"

#include <algorithm>

#include "formats/text.h"

namespace formats {

namespace {

// Columns `from` to `to` (1-based) of a line.
std::string cols(std::string_view line, std::size_t from, std::size_t to) {
    return std::string(line.substr(from - 1, to - from + 1));
}

// Removes exactly as many characters as it inserts, so the line keeps its length and later columns
// never shift. Text shorter than its columns leaves the rest of them as they were, which is blank
// in a fresh line.
void put(std::string& line, std::size_t from, std::size_t to, std::string_view text) {
    const std::size_t width = to - from + 1;
    line.replace(from - 1, std::min(width, text.size()), text.substr(0, width));
}

void put_number(std::string& line, std::size_t from, std::size_t to, long n, char fill) {
    put(line, from, to, right_aligned(std::to_string(n), to - from + 1, fill));
}

}  // namespace

std::string MaskField::stored_label() const {
    // Tested before the cast below, which would turn a negative length into a huge one and keep
    // the whole label.
    if (length <= 0) return {};
    return label.substr(0, std::min<std::size_t>(label.size(), static_cast<std::size_t>(length)));
}

long record_length_of_mask(std::string_view mask_path, long from_mask) {
    if (ends_with_nocase(mask_path, "MT1")) return 156;
    if (ends_with_nocase(mask_path, "MI1")) return 83;
    return from_mask;
}

MaskFile read_mask(std::string_view bytes) {
    // Short files are topped up with zero bytes here, so the column accesses below stay inside the
    // buffer whatever the file's size.
    std::string buffer(kMaskReadBytes, '\0');
    std::copy_n(bytes.begin(), std::min(bytes.size(), kMaskReadBytes), buffer.begin());
    // The views point into the local buffer, so what goes into the result is copied out as strings
    // or characters.
    const auto line = [&](std::size_t n) {
        return std::string_view(buffer).substr((n - 1) * kMaskLineLength, kMaskLineLength);
    };

    MaskFile m;
    const std::string_view head = line(1);
    MaskHeader& h = m.header;
    h.field_count_text = cols(head, 1, 8);
    h.title = cols(head, 9, 29);
    h.data_length_text = cols(head, 30, 33);
    h.number1_text = cols(head, 43, 45);
    h.number2_text = cols(head, 46, 48);
    h.char1 = head[48];
    h.char2 = head[49];
    h.location_text = cols(head, 51, 53);
    h.field_count = read_decimal(h.field_count_text);
    h.data_length = read_decimal(h.data_length_text);
    h.number1 = read_decimal(h.number1_text);
    h.number2 = read_decimal(h.number2_text);
    h.location = read_decimal(h.location_text);

    const long n = std::clamp<long>(h.field_count, 0, static_cast<long>(kMaskMaxFields));
    m.fields.resize(static_cast<std::size_t>(n));
    for (long i = 1; i <= n; ++i) {
        const std::string_view l = line(static_cast<std::size_t>(i) + 1);
        MaskField& f = m.fields[static_cast<std::size_t>(i - 1)];
        f.items = {cols(l, 1, 3), cols(l, 4, 6), cols(l, 7, 9)};
        f.label = cols(l, 54, 93);
        f.print_column_text = cols(l, 99, 101);
        f.name = cols(l, 102, 116);
        f.length_text = cols(l, 117, 119);
        f.first_text = cols(l, 120, 122);
        f.last_text = cols(l, 123, 125);
        f.flags = {l[125], l[126], l[127]};
        f.type = l[128];
        f.print_column = static_cast<std::int16_t>(read_decimal(f.print_column_text));
        f.length = read_decimal(f.length_text);
        f.first = read_decimal(f.first_text);
        f.last = read_decimal(f.last_text);
    }

    const std::string_view p = line(kMaskPrintLine);
    MaskPrint& pr = m.print;
    pr.width_text = cols(p, 1, 3);
    pr.condensed = p[101];
    pr.digit = p[116];
    pr.headers_every_page = p[119];
    pr.double_strike = p[122];
    pr.line_numbers = p[125];
    pr.record_numbers = p[126];
    pr.lines_text = cols(p, 130, 132);
    pr.width = read_decimal(pr.width_text);
    pr.lines = read_decimal(pr.lines_text);
    // Only the cut is clamped, not pr.width: a width of 200 cuts at 132, a negative one at 0.
    const std::size_t cut = static_cast<std::size_t>(std::clamp<long>(pr.width, 0, kMaskLineLength));
    for (std::size_t t = 0; t < 5; ++t) m.texts[t] = std::string(line(kMaskPrintLine + 1 + t).substr(0, cut));
    return m;
}

std::string write_mask(const MaskDesign& design) {
    std::vector<std::string> lines(kMaskLines, std::string(kMaskLineLength, ' '));
    std::string& head = lines[0];
    put_number(head, 1, 8, static_cast<long>(design.fields.size()), ' ');
    put(head, 9, 29, design.title);
    // Right-aligned in columns 30-32 with 33 blank, so that a reader of columns 30-32 alone (the
    // copy program's hand-off count) takes the same number as one of columns 30-33.
    put_number(head, 30, 32, design.data_length, ' ');
    if (design.location > 0) put_number(head, 51, 53, design.location, '0');

    for (std::size_t i = 0; i < design.fields.size() && i + 1 < kMaskPrintLine - 1; ++i) {
        const MaskFieldDesign& f = design.fields[i];
        std::string& l = lines[i + 1];
        put(l, 54, 93, f.label);
        put_number(l, 99, 101, f.print_column, '0');
        put(l, 102, 116, f.name);
        put_number(l, 117, 119, f.length, '0');
        put_number(l, 120, 122, f.first, '0');
        // The last position is inclusive: first 21 with length 10 gives "030".
        put_number(l, 123, 125, f.first + f.length - 1, '0');
        put(l, 126, 128, f.flags);
        l[128] = f.type;
    }

    std::string& p = lines[kMaskPrintLine - 1];
    put_number(p, 1, 3, design.print_width, ' ');
    p[101] = design.condensed;
    p[116] = design.digit;
    p[119] = design.headers_every_page;
    p[122] = design.double_strike;
    p[125] = design.line_numbers;
    p[126] = design.record_numbers;
    put_number(p, 130, 132, design.print_lines, ' ');
    // Written up to the full 132 columns; read_mask applies the print width.
    for (std::size_t t = 0; t < 5; ++t) put(lines[kMaskPrintLine + t], 1, kMaskLineLength, design.texts[t]);

    std::string out;
    out.reserve(kMaskReadBytes);
    for (const std::string& l : lines) out += l;
    return out;
}

}  // namespace formats
