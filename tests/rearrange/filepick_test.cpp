// The file picker: its box by the number of files, the name order, the scroll arrows and rules
// as the list moves, the ways out, an empty and a missing directory.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "program.h"
#include "rearrange/fenster.h"
#include "rearrange/filepick.h"

using namespace rearrange_test;

namespace {

class Picker : public Archive {
protected:
    std::string path, result;
    void pick(std::string_view dir = "\\LIST\\", std::int16_t kind = 2) {
        rearrange::FILEPICK("C", dir, "*.*", "999", path, result, "0705", kind, 32);
    }
    // Files of one byte dated 2 March 1995, written in an order that is not the names' order.
    void files(int n) {
        std::filesystem::create_directories(tm.path("LIST"));
        platform::DosFs& fs = tm.machine().fs();
        for (int k = n; k >= 1; --k) {
            const auto o = fs.create("C:\\LIST\\F" + std::to_string(100 + k) + ".100");
            fs.write(o.handle, "x", 1);
            fs.set_stamp(o.handle, {0, 0x1E62});
            fs.close(o.handle);
        }
    }
};

}  // namespace

TEST_F(Picker, OneFileInABoxOfFiveRowsEnterChoosesIt) {
    files(1);
    tm.keys(keys::Enter);
    pick();
    EXPECT_EQ(result, "ALT");
    EXPECT_EQ(path, "C:\\LIST\\F101    .100");
    const Shot& s = shown();
    EXPECT_EQ(box(s, 6, 4, 11, 39),
              "┌──────────────────────────────────┐\n"
              "│          C:\\LIST\\*.999           │\n"
              "├──────────────────────────────────┤\n"
              "│ F101    .100         1  2. 3.95  │\n"
              "├──────────────────────────────────┤\n"
              "│            Esc= Fin              │");
    EXPECT_TRUE(s.run_has(9, 5, 34, 0x0F));
    EXPECT_TRUE(s.run_has(7, 5, 34, 0x4E));
    EXPECT_EQ(rearrange::window_depth(), 0);
}

TEST_F(Picker, ALongListScrollsWithArrowsAndRulesAroundIt) {
    files(25);
    const auto rule_above = [](const Shot& s) { return s.at(8, 5, 3); };
    const auto rule_below = [](const Shot& s) { return s.at(19, 5, 3); };
    tm.keys(idle(1));
    for (int k = 0; k < 10; ++k) tm.keys(keys::Down);
    for (int k = 0; k < 10; ++k) tm.keys(keys::Up);
    tm.keys(keys::Esc);
    pick();
    EXPECT_EQ(result, "f5");
    EXPECT_EQ(path, "");
    const std::vector<Shot>& shots = recorder.shots;
    ASSERT_GE(shots.size(), 21u);
    // At the start: entries 1 to 10 in name order, the arrows below.
    EXPECT_EQ(shots[0].at(9, 6, 12), "F101    .100");
    EXPECT_EQ(shots[0].at(18, 6, 12), "F110    .100");
    EXPECT_EQ(rule_below(shots[0]), "↓↓↓");
    // Nine steps down stay on the page; the tenth scrolls it and shows the arrows above.
    EXPECT_EQ(shots[9].at(18, 6, 12), "F110    .100");
    EXPECT_TRUE(shots[9].run_has(18, 5, 34, 0x0F));
    EXPECT_EQ(shots[10].at(18, 6, 12), "F111    .100");
    EXPECT_EQ(shots[10].at(9, 6, 12), "F102    .100");
    EXPECT_EQ(rule_above(shots[10]), "↑↑↑");
    // Back up to the first file: a double rule above, the arrows below again.
    const Shot& top = shots.back();
    EXPECT_EQ(top.at(9, 6, 12), "F101    .100");
    EXPECT_TRUE(top.run_has(9, 5, 34, 0x0F));
    EXPECT_EQ(rule_above(top), "═══");
    EXPECT_EQ(rule_below(top), "↓↓↓");
}

TEST_F(Picker, AnEmptyDirectoryTellsSoForASecondAndAMissingOneShowsTheDosBox) {
    std::filesystem::create_directories(tm.path("LEER"));
    tm.write_file("LEER/NOTE.TXT", "not a data file");
    bool told = false;
    tm.on_present([&](const platform::Video& v) {
        told = told || platform::cp437::to_utf8(v.text(9, 5, 34)).find("AUCUN FICHIER TROUVE") != std::string::npos;
    });
    const double t0 = tm.clock().seconds_since_midnight();
    pick("\\LEER\\");
    tm.on_present(nullptr);
    EXPECT_EQ(result, "VERZ LEER");
    EXPECT_EQ(path, "");
    EXPECT_TRUE(told);
    EXPECT_GE(tm.clock().seconds_since_midnight() - t0, 1.0);

    // A missing directory: the DOS error box, "1" reads again, "2" gives up.
    tm.keys(wait_text(16, 9, "      Fehler ist aufgetreten"), "1", wait_text(16, 9, "      Fehler ist aufgetreten"), "2");
    pick("\\NIRGENDS\\");
    EXPECT_EQ(result, "ABBRUCH");
    EXPECT_TRUE(tm.script().done());
}
