/*
 * Exercises the routines that test a date, read a drive's current directory, open a text file and
 * free a channel, and the program's shared state. The routines answer through output arguments, so
 * several tests put odd or leftover values there first and then look at what the call made of
 * them. The drive and file tests use a headless machine whose drives are host folders, which a
 * test can inspect, remove or make fail. The last test runs a program twice on one machine to show
 * that each run gets fresh state.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fixture.h"
#include "platform/machine.h"
#include "retrieval/checks.h"
#include "retrieval/state.h"

using namespace retrieval;
using platform::DosErr;
using platform::testing::TestMachine;
using retrieval_test::Headless;
using retrieval_test::NoCreate;

namespace {

class Checks : public Headless {};

}  // namespace

TEST(Date, DatumtestAcceptsRealCalendarDatesFrom1900To9999) {
    struct Case {
        std::string date;
        bool valid;
    };
    // The century rule decides three of these: 1900 and 2100 divide by 100 but not by 400, so they
    // have no 29 February, while 2000 divides by 400 and has one.
    for (const Case& c : std::vector<Case>{
             {"29-02-1900", false},  // 1900 is no leap year
             {"29-02-2000", true},   {"29-02-1996", true},  {"29-02-1995", false}, {"28-02-1995", true},
             {"31-04-1990", false},  {"30-04-1990", true},  {"31-06-1990", false}, {"31-09-1990", false},
             {"31-11-1990", false},  {"31-12-1990", true},  {"31-01-1990", true},
             {"31-12-2000", true},   {"01-01-2001", true},  {"02-03-2026", true},  // today's dates are dates
             {"29-02-2024", true},   {"29-02-2100", false}, {"31-12-9999", true},  {"01-01-1900", true},
             {"31-12-1899", false},
             {"00-05-1990", false},  {"15-13-1990", false}, {"15-00-1990", false}, {"32-01-1990", false},
             {"  -  -    ", false},  // day 0
             {"01/05/1990", true},   {"01.05.1990", true},  // the characters between play no part
             {" 1- 5-1990", true},   // blanks are skipped
             {"01-05-199 ", false},  // year 199
         }) {
        // 7 is neither answer, so a call that left the argument alone would fail on every row.
        std::int16_t valid = 7;
        DATUMTEST(c.date, valid);
        EXPECT_EQ(valid, c.valid ? -1 : 0) << c.date;
    }
}

TEST_F(Checks, VerzholenGivesTheDirectoryWithABackslashAtBothEnds) {
    platform::DosFs& fs = tm.machine().fs();
    std::string dir = "old", status;
    VERZHOLEN("C", dir, status);
    EXPECT_EQ(dir, "\\");  // the root: one backslash
    EXPECT_EQ(status, "OK");
    ASSERT_EQ(fs.mkdir("ARCHIV"), DosErr::None);
    ASSERT_EQ(fs.mkdir("ARCHIV\\DATEN"), DosErr::None);
    ASSERT_EQ(fs.chdir("C:\\ARCHIV\\DATEN"), DosErr::None);
    VERZHOLEN("C", dir, status);
    EXPECT_EQ(dir, "\\ARCHIV\\DATEN\\");
    EXPECT_EQ(status, "OK");
    // The expected directory is the one already in dir; without this reset a call that wrote
    // nothing would pass.
    dir = "x";
    VERZHOLEN("", dir, status);  // the current drive
    EXPECT_EQ(dir, "\\ARCHIV\\DATEN\\");
    EXPECT_TRUE(std::filesystem::is_empty(tm.folder('C') / "ARCHIV" / "DATEN")) << "the probe left nothing";
}

TEST_F(Checks, VerzholenOnADriveThatIsNotReadyOrNotWritableAnswersAbbruchWithoutAWord) {
    TestMachine::Options o;
    o.extra_drives = {'A'};
    TestMachine two(o);
    std::filesystem::remove_all(two.folder('A'));
    const std::string before = two.screen_utf8();
    std::string dir = "kept", status;
    VERZHOLEN("A", dir, status);
    EXPECT_EQ(status, "ABBRUCH");
    EXPECT_EQ(dir, "kept");
    EXPECT_EQ(two.screen_utf8(), before);

    NoCreate hook;
    two.machine().fs().set_fault_hook(&hook);
    VERZHOLEN("C", dir, status);  // a write-protected disk
    EXPECT_EQ(status, "ABBRUCH");
    EXPECT_EQ(dir, "kept");
    // hook is declared after two and is destroyed before it, so the file layer must let go of the
    // pointer first.
    two.machine().fs().set_fault_hook(nullptr);
}

TEST_F(Checks, TextopenOpensAnExistingFileForReadingAndLeavesAMissingOneClosed) {
    tm.write_file("DRUCKER.TRB", "Epson\r\nLF: 010\r\n");
    std::string status;
    // The name is padded with a blank to eight characters, yet it has to find DRUCKER.TRB as
    // written above.
    TEXTOPEN(7, "C:\\DRUCKER .TRB", status);
    EXPECT_EQ(status, "VORHANDEN");
    platform::Runtime& rt = tm.machine().rt();
    ASSERT_TRUE(rt.is_open(7));
    EXPECT_EQ(rt.line_input(7), "Epson");
    EXPECT_EQ(rt.line_input(7), "LF: 010");
    DATEIFREI(7);
    EXPECT_FALSE(rt.is_open(7));

    TEXTOPEN(8, "C:\\MISSING .TRB", status);
    EXPECT_EQ(status, "NICHT VORHANDEN");
    EXPECT_FALSE(rt.is_open(8));
    DATEIFREI(8);  // a channel that is not open is no error
    DATEIFREI(8);
    EXPECT_FALSE(rt.is_open(8));
    EXPECT_FALSE(tm.exists("MISSING.TRB"));
}

TEST(StateTest, EveryRunStartsWithTheStartUpValues) {
    TestMachine tm;
    for (int run = 0; run < 2; ++run) {
        tm.run([&](const std::vector<std::string>&) {
            State& s = state();
            EXPECT_EQ(s.status, "OK");
            EXPECT_EQ(s.message_tone, 1);
            EXPECT_EQ(s.message_row, 17);
            EXPECT_EQ(s.message_column, 10);
            EXPECT_FLOAT_EQ(s.message_pause, 2.0f);
            EXPECT_EQ(s.colours.title.attr, 0x4E);
            EXPECT_FALSE(s.exit_path);
            // The first run spoils three values; the second pass of the loop, on the same machine,
            // fails if they outlive the run.
            s.status = "ABBRUCH";
            s.message_pause = 9;
            s.exit_path = [] {};
        });
    }
}
