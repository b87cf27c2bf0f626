// The copy program's file picker, drive list and DOS error box on the headless screen: walking up
// and down the tree, a chosen file in the 12-character form, a new name with F2, the filters, a
// long pattern, a failed listing, and the texts of the error box.
#include <gtest/gtest.h>

#include "copyconv/dateien.h"
#include "copyconv/fehler.h"
#include "copyconv/zdialog.h"
#include "copyconv/zelb.h"
#include "fixture.h"

using namespace copyconv;
using copyconv_test::cp;
namespace keys = platform::keys;
using platform::char_key;

namespace {

class Picker : public copyconv_test::Machine {
protected:
    Picker() : copyconv_test::Machine({.extra_drives = {'A', 'D'}}) {
        tm.write_file("ARCHIV/DEMO.100", "d");
        tm.write_file("ARCHIV/OLD.100", "o");
        tm.write_file("ARCHIV/TEXT.CR1", "t");
        tm.write_file("ARCHIV/NOTE.TXT", "n");
        tm.write_file("ARCHIV/SUB/IN.100", "i");
        data("C:\\ARCHIV\\DEMO    .100");
    }
    void data(std::string_view path) {
        Zelb& z = zelb();
        z.data_path = std::string(path);
        z.working_dir = "C:\\ARCHIV\\";
        z.settings = variant_settings(4);
    }
    std::string pick(std::string& pattern, std::string_view options, int mode) {
        std::string result;
        DATWAHL(result, pattern, options, static_cast<std::int16_t>(mode));
        return result;
    }
    // The picker's list lines as shown (row 7 on, from column 15).
    std::vector<std::string> listed(const copyconv_test::Screen& s, int n) {
        std::vector<std::string> out;
        for (int r = 7; r < 7 + n; ++r) out.push_back(s.text(r, 15, 12));
        return out;
    }
};

}  // namespace

TEST_F(Picker, WalksUpAndDownTheTreeAndChoosesAFileInTheTwelveCharacterForm) {
    const std::vector<std::uint8_t> before(video().segment(), video().segment() + 4000);
    std::string pattern = "C:\\ARCHIV\\*.100";
    tm.keys(keys::Enter);
    EXPECT_EQ(pick(pattern, "UFGDN", 0), "neustart");
    EXPECT_EQ(pattern, "C:\\*.100");
    const copyconv_test::Screen& s = shots.taken.front();
    EXPECT_EQ(s.text(5, 14, 32), "        Sélecter fichier        ");
    EXPECT_EQ(s.attr(5, 20), copyconv::kOnBlue);
    EXPECT_EQ(s.text(6, 13, 34), "├" + copyconv_test::repeat("─", 8) + "C:\\ARCHIV\\*.100" + copyconv_test::repeat("─", 9) + "┤");
    EXPECT_EQ(s.text(20, 14, 32), "       ESC= Interruption        ");
    // The parent first, then the sub-directories, then the files with a number for an extension.
    EXPECT_EQ(listed(s, 5), (std::vector<std::string>{"          ..", "         SUB", "    DEMO.100", "     OLD.100",
                                                       "            "}));
    EXPECT_EQ(s.text(8, 27, 9), " SUB-DIR ");
    EXPECT_EQ(std::vector<std::uint8_t>(video().segment(), video().segment() + 4000), before);

    pattern = "C:\\ARCHIV\\*.100";
    tm.keys(keys::Down, keys::Enter);
    EXPECT_EQ(pick(pattern, "UFGDN", 0), "neustart");
    EXPECT_EQ(pattern, "C:\\ARCHIV\\SUB\\*.100");

    pattern = "C:\\ARCHIV\\*.100";
    tm.keys(keys::Down, keys::Down, keys::Enter);
    EXPECT_EQ(pick(pattern, "UFGDN", 0), "C:\\ARCHIV\\DEMO    .100");
    // A root has no parent line; F2 does nothing in mode 0; Escape leaves.
    pattern = "C:\\ARCHIV\\SUB\\*.100";
    tm.keys(keys::Enter);
    EXPECT_EQ(pick(pattern, "UFGDN", 0), "neustart");
    EXPECT_EQ(pattern, "C:\\ARCHIV\\*.100");
    pattern = "C:\\*.*  ";
    shots.taken.clear();
    tm.keys(keys::F2, keys::Esc);
    EXPECT_EQ(pick(pattern, "UFGD", 0), "esc");
    EXPECT_EQ(listed(shots.taken.front(), 1), (std::vector<std::string>{"      ARCHIV"}));
}

// A file's line shows its size and its whole date, and the bar spans the whole line.
TEST_F(Picker, AFileLineShowsItsSizeAndItsWholeDate) {
    platform::DosFs& fs = tm.machine().fs();
    const platform::DosFs::Opened o = fs.open("C:\\ARCHIV\\DEMO.100", 0, 0);
    platform::DosStamp st;
    st.date = static_cast<std::uint16_t>((2024 - 1980) << 9 | 1 << 5 | 4);
    fs.set_stamp(o.handle, st);
    fs.close(o.handle);
    std::string pattern = "C:\\ARCHIV\\*.100";
    tm.keys(keys::Esc);
    EXPECT_EQ(pick(pattern, "UFGDN", 0), "esc");
    const copyconv_test::Screen& s = shots.taken.front();
    EXPECT_EQ(s.text(9, 14, 32), "     DEMO.100        1 04.01.24 ");
    for (const int column : {15, 44}) EXPECT_EQ(s.attr(7, column), 23) << column;
    EXPECT_EQ(s.attr(7, 45), copyconv::kOnGrey);
}

TEST_F(Picker, FiltersFollowTheTextFilesOrEveryFile) {
    struct Case {
        std::string data_path, pattern, options, after_up;
    } cases[] = {
        {"C:\\ARCHIV\\DEMO    .100", "C:\\ARCHIV\\*.CR1", "UFGD", "C:\\*.CR1"},
        {"C:\\ARCHIV\\DEMO    .100", "C:\\ARCHIV\\*.DAT", "UFGD", "C:\\*.DAT"},
        {"C:\\ARCHIV\\DEMO    .100", "C:\\ARCHIV\\*.*  ", "UFGD", "C:\\*.*  "},
        // "N" is dropped for the files of 156 and 83 bytes, whose extensions are no numbers.
        {"C:\\ARCHIV\\DEMO    .DT1", "C:\\ARCHIV\\*.DT1", "UFGDN", "C:\\*.*  "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        data(c.data_path);
        std::string pattern = c.pattern;
        tm.keys(keys::Enter);
        EXPECT_EQ(pick(pattern, c.options, 0), "neustart");
        EXPECT_EQ(pattern, c.after_up);
    }
}

TEST_F(Picker, F2TypesANewNameInModeOne) {
    std::string pattern = "C:\\ARCHIV\\*.CR1";
    // An emptied name is refused; a new one is typed, and its extension after it (the first key
    // clears the whole field, and "." is no file-name character).
    tm.keys(keys::F2, keys::F4, keys::Enter, char_key(' '), "NEU");
    for (int i = 0; i < 5; ++i) tm.keys(keys::Right);
    tm.keys("CR1");  // typing past the last position ends the field
    EXPECT_EQ(pick(pattern, "UFGD", 1), "C:\\ARCHIV\\NEU     .CR1");
    bool default_shown = false, refused = false;
    for (const auto& s : shots.taken) {
        default_shown = default_shown || s.text(14, 33, 29) == "Nouveau fichier: DEMO    .CR1";
        refused = refused || copyconv_test::has_text(s, "données incomplètes ou erronées");
    }
    EXPECT_TRUE(default_shown);
    EXPECT_TRUE(refused);
    EXPECT_EQ(shots.taken.front().text(20, 14, 32), " ESC= Interruption  F2= Nouveau ");

    // With "N" the name starts as the data file's; Escape in the window goes back to the list.
    shots.taken.clear();
    pattern = "C:\\ARCHIV\\*.100";
    tm.keys(keys::F2, keys::Esc, keys::F2, "OLD", keys::Enter);
    EXPECT_EQ(pick(pattern, "UFGDN", 1), "C:\\ARCHIV\\OLD     .100");
}

TEST_F(Picker, ALongPatternShowsItsEnd) {
    tm.write_file("ARCHIV/VERYLONG/DEEPER/FOLDERS/X.100", "x");
    std::string pattern = "C:\\ARCHIV\\VERYLONG\\DEEPER\\FOLDERS\\*.100";
    tm.keys(keys::Esc);
    EXPECT_EQ(pick(pattern, "UFGDN", 0), "esc");
    EXPECT_EQ(shots.taken.front().text(6, 14, 32), "..." + pattern.substr(pattern.size() - 29));
}

// A listing that fails is told and never shown in part; "N" tries again, "I" leaves.
TEST_F(Picker, AFailedListingShowsTheDosErrorBox) {
    const std::vector<std::uint8_t> before(video().segment(), video().segment() + 4000);
    std::string pattern = "C:\\NONE\\*.100";
    tm.keys(char_key('n'), char_key('i'));
    EXPECT_EQ(pick(pattern, "UFGDN", 0), "esc");
    int boxes = 0;
    for (const auto& s : shots.taken)
        if (copyconv_test::has_text(s, "Pfad nicht gefunden")) ++boxes;
    EXPECT_GE(boxes, 1);
    EXPECT_EQ(pattern, "C:\\NONE\\*.100");
    EXPECT_EQ(std::vector<std::uint8_t>(video().segment(), video().segment() + 4000), before);
    EXPECT_TRUE(tm.script().done());
}

TEST_F(Picker, TheDosErrorBoxTextsAndAnswers) {
    struct Case {
        std::int16_t number;
        const char* text;
        std::vector<platform::Key> keys;
        const char* answer;
    } cases[] = {
        {86, "Accès refusé", {char_key('i')}, "I"},
        {52, "Accès refusé", {char_key('N')}, "N"},
        {61, "Disk/Platte voll", {keys::Esc}, "\x1b"},
        {71, "Laufwerk nicht bereit", {char_key('x'), char_key('n')}, "N"},  // other keys are not answers
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        shots.taken.clear();
        FEHLERSETZ(c.number);
        for (const platform::Key k : c.keys) tm.keys(k);
        EXPECT_EQ(DOSFEHLBOX(), c.answer);
        EXPECT_TRUE(copyconv_test::has_text(shots.taken.front(), std::string("DOS signale défaut ci-après")));
        EXPECT_TRUE(copyconv_test::has_text(shots.taken.front(), c.text));
        EXPECT_TRUE(copyconv_test::has_text(shots.taken.front(), "<I>nterruption  <N>ouvel essai"));
        EXPECT_TRUE(tm.script().done());
    }
}

TEST_F(Picker, TheDriveListAndTheNameRules) {
    EXPECT_EQ(LWLISTE(), "ACD");
    struct Case {
        const char* typed;
        std::optional<std::string> name12;
    } cases[] = {
        {"DEMO.", "DEMO    .   "}, {"  DEMO  .100", "DEMO    .100"}, {"DEMO    .100", "DEMO    .100"},
        {"        .100", std::nullopt}, {"DE MO   .100", std::nullopt}, {"TOOLONGNAME.100", std::nullopt},
        {"A.1", "A       .1  "},
    };
    for (const Case& c : cases) EXPECT_EQ(name12_of(c.typed), c.name12) << c.typed;
    EXPECT_TRUE(inner_blank("DE MO   .100"));
    EXPECT_FALSE(inner_blank("  DEMO  .100"));
}
