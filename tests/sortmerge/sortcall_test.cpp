/*
 * Runs the program that writes sort.inf and hands over to the sort, with shell arguments or, as
 * from the launcher, with none. Each test sets up files on a fresh machine, runs it, and checks
 * the outcome together with the sort.inf left behind. A refusal must leave no new or partial
 * request, since the sort program would act on it.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "formats/mskline.h"
#include "formats/pname.h"
#include "formats/sortinf.h"
#include "outside/sortcall.h"
#include "outside/zobl.h"
#include "platform/testing/test_machine.h"

using platform::testing::TestMachine;
using RunEnd = platform::RunOutcome::End;

TEST(SortCall, FromTheShellWritesSortInfAfreshAndStartsTheSortProgram) {
    TestMachine tm;
    tm.write_file("sort.inf", "an older request\r\n 3\r\n 1\r\n");
    const platform::RunOutcome out = tm.run(outside::sortcall::main, {"C:\\ARCHIV\\DATA.100", "21,3,AUF", "24,4,ab"});
    ASSERT_EQ(out.end, RunEnd::Chain);
    EXPECT_EQ(out.chain_name, "sortfile");
    // Comparing the whole text shows that the older request is gone, not appended to. Each key
    // takes four lines, and the direction stays as typed, "ab" included.
    EXPECT_EQ(tm.read_file("sort.inf"), "C:\\ARCHIV\\DATA.100\r\n100\r\n2\r\n21\r\n3\r\nAUF\r\nN\r\n24\r\n4\r\nab\r\nN\r\n");
    // The record length comes from the extension, DT1 too.
    tm.run(outside::sortcall::main, {"C:\\ARCHIV\\A.DT1", "25,6,AB"});
    EXPECT_EQ(formats::read_sort_inf(tm.read_file("sort.inf")).record_length, 156);
}

TEST(SortCall, FromTheShellRefusesWhatItCannotWrite) {
    // In turn: no key at all, a key without a direction, a column that is no number, and an
    // extension that gives no record length.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"C:\\ARCHIV\\DATA.100"}, {"C:\\ARCHIV\\DATA.100", "21,3"}, {"C:\\ARCHIV\\DATA.100", "x,3,AUF"},
             {"C:\\ARCHIV\\DATA.TXT", "21,3,AUF"}}) {
        SCOPED_TRACE(args.back());
        TestMachine tm;
        const platform::RunOutcome out = tm.run(outside::sortcall::main, args);
        EXPECT_EQ(out.end, RunEnd::ToDos);
        EXPECT_EQ(out.exit_code, 2);
        EXPECT_FALSE(out.message.empty());
        EXPECT_FALSE(tm.exists("SORT.INF"));
    }
}

TEST(SortCall, ARequestThatCannotBeWrittenWholeLeavesTheOlderOne) {
    TestMachine::Options o;
    // The path line alone takes these 20 bytes (18 characters and CR LF), while the whole request
    // needs 57.
    o.settings["DOS_DRIVE_FREE"] = "C=20";
    TestMachine tm(o);
    const std::string older = "C:\\ARCHIV\\DATA.100\r\n100\r\n1\r\n21\r\n3\r\nAUF\r\nN\r\n";
    tm.write_file("sort.inf", older);
    const platform::RunOutcome out = tm.run(outside::sortcall::main, {"C:\\ARCHIV\\DATA.100", "21,3,AUF", "24,4,AB"});
    EXPECT_EQ(out.end, RunEnd::ToDos);
    EXPECT_EQ(out.exit_code, 2);
    EXPECT_NE(out.message.find("sort.inf"), std::string::npos);
    EXPECT_EQ(tm.read_file("sort.inf"), older);
    // A name starting with '~' would be a temporary file left from the failed write.
    for (const auto& e : std::filesystem::directory_iterator(tm.folder()))
        EXPECT_NE(e.path().filename().string().front(), '~') << "left beside: " << e.path();
}

TEST(SortCall, FromTheLauncherSortsTheProjectsDataFileByItsMasksFirstField) {
    TestMachine tm;
    formats::MaskDesign d;
    d.title = "Test";
    d.data_length = 80;
    // ORT is listed first but starts at 36, behind NAME at 1, so the test tells the first field
    // listed from the first one in the record.
    d.fields = {{"ORT", "Lieu", 15, 36}, {"NAME", "Nom", 20, 1}};
    tm.write_file("ARCHIV/DEMO.MSK", formats::write_mask(d));
    tm.write_file("PNAME.QZ1", formats::write_project_file("C:\\ARCHIV\\DEMO    .MSK", "C:\\ARCHIV\\DEMO    .100"));
    const platform::RunOutcome out = tm.run(outside::sortcall::main);
    ASSERT_EQ(out.end, RunEnd::Chain);
    EXPECT_EQ(out.chain_name, "sortfile");
    // Column 56 is the field's 36 plus the 20 header bytes, which also bring 80 data bytes to a
    // length of 100. The blanks padding the name are kept.
    EXPECT_EQ(tm.read_file("SORT.INF"), "C:\\ARCHIV\\DEMO    .100\r\n100\r\n1\r\n56\r\n15\r\nAUF\r\nN\r\n");

    // Without a project file: a line, a key, back to the launcher.
    std::filesystem::remove(tm.path("PNAME.QZ1"));
    // Removed so that the last check speaks of the second run alone.
    std::filesystem::remove(tm.path("SORT.INF"));
    tm.keys(platform::keys::Enter);
    const platform::RunOutcome refused = tm.run(outside::sortcall::main);
    EXPECT_EQ(refused.chain_name, "Zobl.EXE");
    EXPECT_NE(tm.row_text(12).find("PNAME.QZ1"), std::string::npos);
    EXPECT_FALSE(tm.exists("SORT.INF"));
}

TEST(SortCall, TheLaunchersEntryFiveStartsIt) {
    TestMachine tm;
    tm.keys(platform::char_key('5'));
    const platform::RunOutcome out = tm.run(outside::zobl::main);
    ASSERT_EQ(out.end, RunEnd::Chain);
    EXPECT_EQ(out.chain_name, "sortcall");
    EXPECT_FALSE(tm.exists("QUARN.QZ1"));  // neither sortcall nor the sort program takes one
}
