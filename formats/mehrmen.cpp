/*
 * Reads and writes a list of fixed-width label and program pairs followed by one check record.
 * Writing puts the value from mehrmen_check_value into that record's label and repeats the last
 * entry's program; reading recomputes both and reports the comparison in check_ok, still returning
 * the entries when it fails.
 */
#include "formats/mehrmen.h"

#include <cmath>

#include "formats/text.h"

namespace formats {

namespace {
std::string fit(std::string_view s, std::size_t width) {
    std::string out(s.substr(0, width));
    out.resize(width, ' ');
    return out;
}

std::string check_label(float value) {
    return fit(" " + std::to_string(static_cast<long>(std::lround(value))), kMehrmenLabel);
}
}  // namespace

// Undoes pad_mehrmen_label: the dots go first, then the one blank before them, so further blanks
// at the end of the label stay.
std::string MehrmenEntry::label_text() const {
    std::string s = label;
    while (!s.empty() && s.back() == kMehrmenDot) s.pop_back();
    if (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

std::string MehrmenEntry::program_text() const {
    std::string s = program;
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

std::string pad_mehrmen_label(std::string_view label) {
    if (label.size() >= kMehrmenLabel) return std::string(label.substr(0, kMehrmenLabel));
    std::string out(label);
    // The blank always parts text from dots; a label one short of the width gets the blank and no
    // dot.
    out += ' ';
    out.resize(kMehrmenLabel, kMehrmenDot);
    return out;
}

std::string pad_mehrmen_program(std::string_view program) { return fit(program, kMehrmenProgram); }

MehrmenEntry make_mehrmen_entry(std::string_view label, std::string_view program) {
    return MehrmenEntry{pad_mehrmen_label(label), pad_mehrmen_program(program)};
}

float mehrmen_check_value(const std::vector<MehrmenEntry>& entries) {
    float sum = 0;
    for (const MehrmenEntry& e : entries) {
        const std::string label = fit(e.label, kMehrmenLabel);
        // The cast keeps characters from 80h up positive where char is signed.
        for (std::size_t i = 0; i < kMehrmenLabel; ++i) sum += static_cast<unsigned char>(label[i]);
        for (std::size_t i = 0; i < kMehrmenProgram; ++i) sum += static_cast<unsigned char>(label[i]);
    }
    return sum;
}

MehrmenList read_mehrmen(std::string_view bytes) {
    MehrmenList list;
    // A partial record at the end is dropped by the integer division.
    const std::size_t records = bytes.size() / kMehrmenRecord;
    if (records == 0) return list;
    const auto record = [&](std::size_t n) {  // n from 1
        const std::string_view r = bytes.substr((n - 1) * kMehrmenRecord, kMehrmenRecord);
        return MehrmenEntry{std::string(r.substr(0, kMehrmenLabel)), std::string(r.substr(kMehrmenLabel))};
    };
    // The last whole record is the check record, so a single record leaves the list empty.
    for (std::size_t n = 1; n < records; ++n) list.entries.push_back(record(n));
    list.has_check_record = true;
    list.check = record(records);
    const std::string last_program =
        list.entries.empty() ? std::string(kMehrmenProgram, ' ') : list.entries.back().program;
    list.check_ok = read_decimal(list.check.label) == std::lround(mehrmen_check_value(list.entries)) &&
                    list.check.label.find_first_not_of(" 0123456789") == std::string::npos &&
                    list.check.program == last_program;
    return list;
}

std::string write_mehrmen(const std::vector<MehrmenEntry>& entries) {
    std::vector<MehrmenEntry> stored;
    stored.reserve(entries.size());
    // Check value and repeated program are taken from the fitted copies, since a reader sees only
    // the cut or padded fields.
    for (const MehrmenEntry& e : entries) stored.push_back({fit(e.label, kMehrmenLabel), fit(e.program, kMehrmenProgram)});
    std::string out;
    out.reserve((stored.size() + 1) * kMehrmenRecord);
    for (const MehrmenEntry& e : stored) out.append(e.label).append(e.program);
    out.append(check_label(mehrmen_check_value(stored)));
    out.append(stored.empty() ? std::string(kMehrmenProgram, ' ') : stored.back().program);
    return out;
}

}  // namespace formats
