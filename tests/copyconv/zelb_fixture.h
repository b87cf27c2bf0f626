// Whole runs of the copy program on the headless machine: a small archive (mask, data files,
// project file, launch token), records that tell their file and number apart, the keys that fill
// the source table and the target dialogue, and what the screens showed.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "copyconv/zelb.h"
#include "fixture.h"
#include "formats/datrec.h"
#include "formats/endrec.h"
#include "formats/mskline.h"
#include "formats/pname.h"
#include "platform/keys.h"
#include "platform/program.h"
#include "platform/testing/test_machine.h"

namespace zelb_test {

namespace keys = platform::keys;
using platform::RunOutcome;
using platform::testing::Step;

inline constexpr std::uint32_t kL = 100;

// Record i of the file tagged `tag`: a header with the number i, then the tag and the number, then
// dots to L bytes.
inline std::string record(char tag, int i, std::uint32_t L = kL) {
    std::string data = std::string(1, tag) + std::to_string(i);
    data.resize(L - 20, '.');
    return formats::make_header(' ', ' ', formats::format_record_number(static_cast<std::uint32_t>(i)), "", "") + data;
}
inline std::string records(char tag, int first, int last, std::uint32_t L = kL) {
    std::string out;
    for (int i = first; i <= last; ++i) out += record(tag, i, L);
    return out;
}
inline std::string copy_end(std::string_view name12, std::uint32_t L = kL) {
    return formats::end_record(formats::endtext::CopyEnd, name12, L);
}
inline std::string next_disk_end(std::string_view name12, std::uint32_t L = kL) {
    return formats::end_record(formats::endtext::NextDisk, name12, L);
}
// A data file of n records closed by the retrieval program's end record.
inline std::string data_file(char tag, int n, std::string_view name12, std::uint32_t L = kL) {
    return records(tag, 1, n, L) + formats::end_record(formats::endtext::Search, name12, L);
}

// The bytes of a host file.
inline std::string read_host(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// A mask of one field for records of L bytes.
inline std::string mask_bytes(std::uint32_t L = kL) {
    formats::MaskDesign d;
    d.title = "Test";
    d.data_length = static_cast<int>(L) - 20;
    d.fields.push_back({"NAME", "Nom", 20, 1});
    return formats::write_mask(d);
}

class Program : public copyconv_test::Machine {
protected:
    explicit Program(platform::testing::TestMachine::Options o = {}) : copyconv_test::Machine(std::move(o)) {}

    // ARCHIV\DEMO.MSK, ARCHIV\DEMO.<ext> of n records, PNAME.QZ1 naming them, the launch token.
    void install(int n = 10, std::string_view ext = "100", std::uint32_t L = kL) {
        tm.write_file("ARCHIV/DEMO.MSK", mask_bytes(L));
        tm.write_file("ARCHIV/DEMO." + std::string(ext), data_file('D', n, "DEMO    ." + std::string(ext), L));
        project("C:\\ARCHIV\\DEMO    .MSK", "C:\\ARCHIV\\DEMO    ." + std::string(ext));
        token();
    }
    void project(std::string_view mask, std::string_view data) {
        tm.write_file("PNAME.QZ1", formats::write_project_file(mask, data));
    }
    void token() { tm.write_file("QUARN.QZ1", ""); }

    RunOutcome run(int variant = 4) {
        return tm.run([variant](const std::vector<std::string>& a) { copyconv::run(a, variant); });
    }
    // Whether a screen the program showed while it looked for a key held the text.
    bool saw(std::string_view utf8) const {
        for (const copyconv_test::Screen& s : shots.taken)
            if (copyconv_test::has_text(s, utf8)) return true;
        return false;
    }
    // The last screen shown while the program looked for a key that held the text.
    const copyconv_test::Screen& last_with(std::string_view utf8) const {
        for (auto it = shots.taken.rbegin(); it != shots.taken.rend(); ++it)
            if (copyconv_test::has_text(*it, utf8)) return *it;
        static const copyconv_test::Screen none{std::string(4000, '\0')};
        ADD_FAILURE() << "no screen showed " << utf8;
        return none;
    }
    // Ends a run at the main menu: Escape and the launcher in the program's place.
    void expect_back_at_the_menu(const RunOutcome& out) {
        EXPECT_EQ(out.end, RunOutcome::End::Chain) << out.message;
        EXPECT_EQ(out.chain_name, "zobl.exe");
        EXPECT_TRUE(tm.script().done());
    }
};

// Holds the keys after it back until the main menu is on the screen again (a copy reads typed-ahead
// keys between its rows, looking for Escape).
inline Step at_menu() { return platform::testing::wait_text(2, 22, "Sauvegarde/copie/interclas./conversion"); }

// Key scripts put together: parts one after the other, keys, a text typed.
inline std::vector<Step> steps(std::initializer_list<std::vector<Step>> parts) {
    std::vector<Step> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}
inline std::vector<Step> k(std::initializer_list<platform::Key> ks) {
    std::vector<Step> out;
    for (const platform::Key key : ks) out.push_back(platform::testing::press(key));
    return out;
}
inline std::vector<Step> typed(std::string_view t) { return platform::testing::type(t); }

// A source row typed from its drive cell: the drive letter (Enter: the working directory's), the
// name, the first and the last record.
inline std::vector<Step> row(std::string_view name, int from, int to, char drive = 0) {
    using platform::testing::press;
    std::vector<Step> s;
    s.push_back(press(drive ? platform::char_key(static_cast<std::uint8_t>(drive)) : keys::Enter));
    for (const Step& k : platform::testing::type(name)) s.push_back(k);
    if (name.size() < 8) s.push_back(press(keys::Enter));
    for (const Step& k : platform::testing::type(std::to_string(from))) s.push_back(k);
    s.push_back(press(keys::Enter));
    for (const Step& k : platform::testing::type(std::to_string(to))) s.push_back(k);
    s.push_back(press(keys::Enter));
    return s;
}
// The target dialogue: the drive (Enter: the working directory's) and the name.
inline std::vector<Step> target(std::string_view name, char drive = 0) {
    using platform::testing::press;
    std::vector<Step> s;
    s.push_back(press(drive ? platform::char_key(static_cast<std::uint8_t>(drive)) : keys::Enter));
    for (const Step& k : platform::testing::type(name)) s.push_back(k);
    if (name.size() < 8) s.push_back(press(keys::Enter));
    return s;
}

}  // namespace zelb_test
