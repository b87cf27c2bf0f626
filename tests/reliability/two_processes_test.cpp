// Two programs on one archive at once, each in its own process: the one that comes second finds
// the other's files in use and says so, and neither loses, doubles or mixes a record.
#include <gtest/gtest.h>

#include <filesystem>

#include "campaign.h"
#include "formats/pname.h"
#include "indexengine/idxcheck.h"
#include "other_run.h"
#include "platform/testing/kill_harness.h"
#include "roads.h"
#include "sortmerge/qmp.h"

namespace reliability {
namespace {

using namespace roads;
using platform::FsOp;
using platform::testing::wait_text;
namespace keys = platform::keys;

// A search of every record that stays in its hit list until let go, then leaves the program.
bool search_and_leave(TestMachine& m, int hits) {
    to_list(m);
    m.keys(wait_text(2, 22, " Nombre: " + std::to_string(hits) + " "));
    leave_list(m);
    return retrieval(m, 4);
}

// OLD.100 of 30 records, which another program searches: it stands in the middle of its reading
// (its mask elsewhere, so that its result file is its own). Nothing when it did not get there.
std::unique_ptr<OtherRun> reading_old(TestMachine& tm) {
    tm.write_file("ARCHIV/OLD.100", other_records(tm, 30, "OLD     .100"));
    const std::string project = tm.read_file("PNAME.QZ1");
    tm.write_file("OTHER/DEMO.MSK", tm.read_file("ARCHIV/DEMO.MSK"));
    tm.write_file("PNAME.QZ1", formats::write_project_file("C:\\OTHER\\DEMO    .MSK", "C:\\ARCHIV\\OLD     .100"));
    auto reader = std::make_unique<OtherRun>(tm, [](TestMachine& m) { return search_and_leave(m, 30); },
                                             before_op(FsOp::Read, "ARCHIV/OLD.100", 3));
    if (!reader->stopped()) return nullptr;
    tm.write_file("PNAME.QZ1", project);
    return reader;
}

bool same_file(const Tree& a, const Tree& b, const std::string& path) {
    const std::string *x = a.file(path), *y = b.file(path);
    return (!x && !y) || (x && y && *x == *y);
}

TEST(TwoProcesses, ASecondSearchWaitsForTheFirstToLeaveItsHitList) {
    TestMachine tm;
    archive(tm, 24);
    const Tree before = tree_of(tm);
    OtherRun first(tm, [](TestMachine& m) { return search_and_leave(m, 24); }, on_screen(2, 22, " Nombre: 24 "));
    ASSERT_TRUE(first.stopped());
    const std::string hits = tm.read_file("ARCHIV/SUCHD001.SUC");
    ASSERT_EQ(hits.size(), 25 * kL);

    // The result file is the first one's: the second search is refused and changes nothing.
    tm.keys(wait_text(7, 3, " NAME        :"), "?", keys::F3, wait_text(17, 11, "Traitement interrompu."), keys::Enter,
            wait_text(7, 3, " NAME        :"), keys::Esc);
    EXPECT_TRUE(retrieval(tm, 4));
    EXPECT_EQ(tm.read_file("ARCHIV/SUCHD001.SUC"), hits);

    // Once the first has left its list, the search goes through.
    EXPECT_TRUE(first.finish());
    EXPECT_TRUE(search_and_leave(tm, 24));
    EXPECT_EQ(changed(before, tree_of(tm), "ARCHIV/"), std::vector<std::string>{});  // no result file or other left
}

TEST(TwoProcesses, AnExportIntoAFileAnotherProgramReadsWaitsUntilItIsRead) {
    for (const platform::Key choice : {keys::Up, keys::Down}) {  // " Réécrire", " Rajouter"
        SCOPED_TRACE(choice == keys::Up ? "written anew" : "appended");
        TestMachine tm({{}, {{"DOS_MEM_FREE", "30300"}}});  // buffers of a few records
        archive(tm, 24);
        const std::unique_ptr<OtherRun> reader = reading_old(tm);
        ASSERT_TRUE(reader);
        const std::string old = tm.read_file("ARCHIV/OLD.100");
        const auto export_all = [&] {
            to_list(tm);
            annex(tm, '1');
            file_name(tm, "old");
            tm.keys(wait_text(13, 31, " Réécrire"), choice, keys::Enter);
            Answers a(tm, {{kAbandoned}});
            back_in_list(tm);
            leave_list(tm);
            EXPECT_TRUE(retrieval(tm, 4));
            return a.shown(0) == 1;
        };
        EXPECT_TRUE(export_all()) << "abandoned";
        EXPECT_TRUE(tm.read_file("ARCHIV/OLD.100") == old);
        // The reader reads every old record, once; then the export goes through.
        EXPECT_TRUE(reader->finish());
        EXPECT_FALSE(export_all()) << "abandoned";
        EXPECT_EQ(tm.read_file("ARCHIV/OLD.100").size(), ((choice == keys::Up ? 0 : 30) + 24 + 1) * kL);
        EXPECT_EQ(leftovers(tree_of(tm)), std::vector<std::string>{});
    }
}

// A search of OLD.100 in the middle of its reading, and a copy into OLD.100, appended to or
// written anew: the DOS error box, given up, leaves every file as it was; once the search is
// done the copy goes through.
TEST(TwoProcesses, ACopyIntoAFileAnotherProgramReadsShowsTheDosErrorBoxAndWritesNothing) {
    for (const char answer : {'A', 'E'}) {
        SCOPED_TRACE(answer);
        TestMachine tm({{}, {{"DOS_MEM_FREE", "30300"}}});  // the search reads a few records at a time
        archive(tm, 24);
        const std::unique_ptr<OtherRun> reader = reading_old(tm);
        ASSERT_TRUE(reader);
        const Tree before = tree_of(tm);

        const auto copy = [&](std::vector<Answers::Answer> answers) {
            copy_keys(tm, {{"DEMO", 1, 24}}, "OLD", 0, answer);
            Answers a(tm, std::move(answers));
            leave_zelb(tm);
            EXPECT_TRUE(zelb(tm, 4, "zobl.exe")) << tm.runs.back().message << tm.screen_utf8();
            return a.shown(0);
        };
        EXPECT_GE(copy({copy_stopped()[1]}), 1);
        const Tree after = tree_of(tm);
        for (const char* f : {"ARCHIV/OLD.100", "ARCHIV/DEMO.100", "QAZX.QZ1"}) {
            SCOPED_TRACE(f);
            EXPECT_TRUE(same_file(after, before, f));
        }
        EXPECT_EQ(leftovers(after), std::vector<std::string>{});

        // The reader reads every old record, once; then the copy goes through.
        EXPECT_TRUE(reader->finish());
        EXPECT_EQ(copy({copy_stopped()[1]}), 0);
        EXPECT_EQ(tm.read_file("ARCHIV/OLD.100").size(), ((answer == 'A' ? 30 : 0) + 24 + 1) * kL);
        EXPECT_EQ(leftovers(tree_of(tm)), std::vector<std::string>{});
    }
}

// The builder of NEU.100's index, its data file open, and a table run over NEU.100.
TEST(TwoProcesses, ARunIntoAFileTheBuilderHoldsIsRefusedAtTheRetryBoxAndWritesNothing) {
    TestMachine tm({{}, {{"DOS_MEM_POOL", "-24576"}, {"DOS_DISK_CACHE", "0"}}});
    archive(tm, 60);
    tm.write_file("ARCHIV/NEU.100", other_records(tm, 400, "NEU     .100"));
    name_index(tm, "NEU");
    tm.write_file("ARCHIV/T1.UMW", formats::write_umw(kSwap));
    hand_off(tm, "NEU     .100", 1);
    const Tree before = tree_of(tm);
    OtherRun builder(tm, qazp, before_op(FsOp::Write, "NEU.I01/", 2));
    ASSERT_TRUE(builder.stopped());

    select(tm, "neu", 1);
    road(tm, "t1");
    tm.keys(keys::Enter, wait_text(18, 12, " Accès interdit"), "r", wait_text(18, 12, " Accès interdit"), "i");
    tm.keys(wait_text(17, 16, "Réagencement interrompu"), keys::Enter);
    leave_menu(tm);
    EXPECT_TRUE(rearrangement(tm, "Zobl.EXE")) << tm.runs.back().message << tm.screen_utf8();
    const Tree after = tree_of(tm);
    for (const char* f : {"ARCHIV/NEU.100", "ARCHIV/DEMO.100", "ARCHIV/T1.UMW", "QAZX.QZ1"}) {
        SCOPED_TRACE(f);
        EXPECT_TRUE(*after.file(f) == *before.file(f));
    }
    EXPECT_EQ(leftovers(after), std::vector<std::string>{});

    // The builder goes on and leaves the index whole.
    EXPECT_TRUE(builder.finish());
    const indexengine::CheckReport r = indexengine::check_index_bytes(tm.read_file("ARCHIV/NEU.I01/NEU.I01"));
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(r.keys.size(), 400u);
}

TEST(TwoProcesses, ASortWhileTheRetrievalProgramReadsTheDataFileIsRefused) {
    TestMachine tm({{}, {{"DOS_MEM_FREE", "30300"}}});  // the search reads a few records at a time; one segment
    archive(tm, 24);
    std::filesystem::remove_all(tm.path("ARCHIV/DEMO.I01"));  // an indexed file goes on to the index builder
    const Tree before = tree_of(tm);
    OtherRun search(tm, [](TestMachine& m) { return search_and_leave(m, 24); }, before_op(FsOp::Read, "ARCHIV/DEMO.100", 3));
    ASSERT_TRUE(search.stopped());
    request(tm);
    const std::string inf = tm.read_file("sort.inf");
    tm.keys(wait_text(21, 5, "Fichier utilisé par un autre programme - tri impossible"), keys::Enter);
    EXPECT_TRUE(ran(tm, sortmerge::qmp::main, "mirk.exe")) << tm.runs.back().message << tm.screen_utf8();
    EXPECT_TRUE(*tree_of(tm).file("ARCHIV/DEMO.100") == *before.file("ARCHIV/DEMO.100"));
    EXPECT_EQ(tm.read_file("sort.inf"), inf);
    EXPECT_EQ(leftovers(tree_of(tm)), std::vector<std::string>{});

    // The search reads every record once; then the sort goes through.
    EXPECT_TRUE(search.finish());
    request(tm);
    EXPECT_TRUE(ran(tm, sortmerge::qmp::main, "mirk.exe"));
    EXPECT_FALSE(*tree_of(tm).file("ARCHIV/DEMO.100") == *before.file("ARCHIV/DEMO.100"));
}

// Two builders of one index at once: the second meets the files the first holds (an index file
// open goes by silently, as a missing first index file does; the data file or a continuation
// file shows its error box), and the index comes out whole wherever the first stood.
TEST(TwoProcesses, TwoBuildersOfOneIndexLeaveItWhole) {
    const Job& j = job("index builder from record 1");
    std::unique_ptr<TestMachine> reference = machine_for(j, nullptr);
    j.set_up(*reference);
    const Tree set_up = tree_of(*reference);
    platform::testing::KillBeforeWrite count(0, 1, j.counts);
    const platform::testing::ChildEnd clean = platform::testing::run_killed(reference->machine().fs(), [&] { qazp(*reference); }, count);
    ASSERT_EQ(clean.status, 0);
    const Tree built = tree_of(*reference);
    const long writes = clean.writes;
    ASSERT_GE(writes, 3);
    for (const long k : {1L, writes / 2, writes}) {
        SCOPED_TRACE("the first builder stands before its write " + std::to_string(k) + " of " + std::to_string(writes));
        std::unique_ptr<TestMachine> tm = machine_for(j, &set_up);
        OtherRun first(*tm, qazp, before_op(FsOp::Write, "DEMO.I01/", static_cast<int>(k)));
        ASSERT_TRUE(first.stopped());
        {
            Answers boxes(*tm, {{"<Taste>"}});
            EXPECT_TRUE(qazp(*tm)) << tm->runs.back().message << tm->screen_utf8();
        }
        EXPECT_TRUE(first.finish());
        const Tree now = tree_of(*tm);
        EXPECT_EQ(changed(built, now, "ARCHIV/"), std::vector<std::string>{});
        EXPECT_EQ(leftovers(now), std::vector<std::string>{});
    }
}

}  // namespace
}  // namespace reliability
