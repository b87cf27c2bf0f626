/*
 * Puts a small archive's files on the test machine, runs a build over them and reads the resulting
 * index files back as raw bytes. The writers take lengths and names from the same Archive fields,
 * so a test that changes those must do so before writing any file. Files and token have to be in
 * place before run(), and the checks come after it. ScreenGrab and Fault step in during a run, one
 * at the keyboard and the other at the file system.
 */
#include "fixture.h"

#include "formats/datrec.h"
#include "formats/endrec.h"
#include "formats/mskline.h"
#include "formats/qazx.h"
#include "platform/cp437.h"

namespace buildertest {

// The text is converted to the screen's code page, one byte per character, so its size is also the
// number of columns to compare.
ScreenGrab::ScreenGrab(TestMachine& tm, int row, int col, std::string_view utf8_text)
    : tm_(tm), row_(row), col_(col), text_(platform::cp437::from_utf8(utf8_text)) {
    tm_.machine().keyboard().set_source(this);
}

// The keyboard holds a pointer to this object, so the script is put back before the object goes.
ScreenGrab::~ScreenGrab() { tm_.machine().keyboard().set_source(&tm_.script()); }

void ScreenGrab::pump(platform::Keyboard& kb, bool block) {
    const platform::Video& v = tm_.video();
    // Looks before the script can deliver a key, since that key could make the program remove the
    // text. Only the first match is kept.
    if (!shot_ && v.text(row_, col_, static_cast<int>(text_.size())) == text_) shot_ = v;
    tm_.script().pump(kb, block);
}

std::string ScreenGrab::text(int row, int col, int len) const {
    return shot_ ? platform::cp437::to_utf8(shot_->text(row, col, len)) : std::string();
}

int ScreenGrab::attr(int row, int col) const { return shot_ ? shot_->attr_at(row, col) : -1; }

platform::DosErr Fault::before(platform::FsOp op, const std::string& host_path, std::uint32_t& count) {
    // The length test comes first because the subtraction below would wrap for a path shorter than
    // the tail.
    if (op != op_ || host_path.size() < tail_.size() ||
        host_path.compare(host_path.size() - tail_.size(), tail_.size(), tail_) != 0)
        return platform::DosErr::None;
    // Only matching calls are counted. With after 2 and times 1, calls one and two pass, the third
    // is hit and the fourth passes again.
    if (seen_++ < after_ || (times_ >= 0 && hits_ >= times_)) return platform::DosErr::None;
    ++hits_;
    if (short_) {
        // A transfer of 10 bytes becomes 5 and still counts as a success.
        count /= 2;
        return platform::DosErr::None;
    }
    return err_;
}

indexbuilder::ColourTable delivered_set(bool colour) {
    indexbuilder::ColourTable t{};
    const auto& values = colour ? kDeliveredColour : kDeliveredMono;
    // Shifted by one: the first value, 112, goes to element 1, and element 0 keeps its zero.
    for (std::size_t i = 0; i < values.size(); ++i) t[i + 1] = static_cast<std::int16_t>(values[i]);
    return t;
}

std::string delivered_colour_file(std::string_view sw, bool colour) {
    std::string out = std::string(sw) + "\r\n";
    // Each number has a blank before it and a line of its own, so 112 becomes " 112" with CR and
    // LF.
    for (const int v : colour ? kDeliveredColour : kDeliveredMono) out += " " + std::to_string(v) + "\r\n";
    return out;
}

void Archive::mask() {
    formats::MaskDesign d;
    d.title = "Test";
    d.data_length = data_length;
    formats::MaskFieldDesign f;
    f.name = "NAME";
    f.label = "Name";
    f.length = data_length;
    d.fields.push_back(f);
    tm.write_file("ARCHIV/DEMO." + mask_name, formats::write_mask(d));
}

std::string Archive::record(int n, std::string_view part) const {
    std::string r = formats::make_header(' ', ' ', formats::format_record_number(static_cast<std::uint32_t>(n)), "", "");
    // A part that is too long is cut to the data length; a short one is filled with blanks below,
    // so "one" still gives a record of 100 bytes.
    r += std::string(part.substr(0, static_cast<std::size_t>(data_length)));
    r.resize(static_cast<std::size_t>(L()), ' ');
    return r;
}

void Archive::data(const std::vector<std::string>& parts) {
    std::string bytes;
    for (std::size_t i = 0; i < parts.size(); ++i) bytes += record(static_cast<int>(i + 1), parts[i]);
    bytes += formats::end_record(formats::endtext::Search, "DEMO    ." + ext, static_cast<std::size_t>(L()));
    tm.write_file("ARCHIV/DEMO." + ext, bytes);
}

std::string Archive::index_file(int d, int f, char letter) const {
    char buf[64];
    // Index 1, file 3 gives ARCHIV/DEMO.I01/DEMO.I03: the directory carries the index number, the
    // name in it the file number.
    std::snprintf(buf, sizeof buf, "ARCHIV/DEMO.%c%02d/DEMO.%c%02d", letter, d, letter, f);
    return buf;
}

void Archive::index(int d, const std::vector<indexengine::KeyField>& fields, bool unique, bool skip_blank, int keylen,
                    char letter) {
    int K = keylen;
    if (K == 0)
        for (const auto& f : fields) K += f.length;
    tm.write_file(index_file(d, 1, letter),
                  indexengine::new_index_bytes(K, unique, indexengine::make_keydesc(fields, skip_blank)));
}

void Archive::hand_off(long first) {
    tm.write_file("QAZX.QZ1", formats::write_hand_off(mask_dos(), data_dos(), first, formats::CountForm::LeadingBlank));
}

void Archive::token() { tm.write_file("QUARN.QZ1", ""); }

void Archive::limit(std::string_view line) { tm.write_file("IDX.MAX", std::string(line) + "\r\n"); }

platform::RunOutcome Archive::run(const indexbuilder::Build& b, const std::vector<std::string>& args) {
    return tm.run(indexbuilder::program(b), args);
}

indexengine::CheckReport Archive::check(int d, int f, char letter) const {
    return indexengine::check_index_bytes(tm.read_file(index_file(d, f, letter)));
}

std::vector<std::uint32_t> Archive::recnos(int d, int f, char letter) const {
    std::vector<std::uint32_t> out;
    const auto r = check(d, f, letter);
    // Does not stop the test: an unsound file is reported with its first problem, and the numbers
    // found are still returned.
    EXPECT_TRUE(r.ok()) << index_file(d, f, letter) << (r.problems.empty() ? "" : ": " + r.problems.front());
    for (const auto& k : r.keys) out.push_back(k.second);
    return out;
}

std::vector<std::string> Archive::keys(int d, int f, char letter) const {
    std::vector<std::string> out;
    // Unlike recnos(), this does not test that the file is sound.
    for (const auto& k : check(d, f, letter).keys) out.push_back(k.first);
    return out;
}

}  // namespace buildertest
