/*
 * Runs the merge on small archives made of presorted runs and checks what it leaves behind. A test
 * calls prepare to write the data file, sort.inf with its segment list and the return token, then
 * may spoil something, queue keys or install a fault hook before it calls merge on the archive.
 * Afterwards it compares the data file, the screen and the way the program ended. Except where the
 * token is missing, the merge must hand control back to zobl.exe, whether it succeeded, was
 * refused or was broken off. The last test checks the page and buffer arithmetic alone.
 */
#include <gtest/gtest.h>

#include <functional>
#include <filesystem>
#include <map>
#include <memory>

#include "fixture.h"
#include "formats/sortinf.h"
#include "platform/testing/other_process.h"
#include "sortmerge/velkorpa.h"

using namespace sorttest;

namespace {

// Runs of records (each given by its data part, from column 21) one after another in the data
// file, the request with the keys and the segment list behind it, and the return token.
struct Runs {
    // Each run must already be in the order of the keys; prepare writes the parts as they are
    // given and sorts nothing.
    std::vector<std::vector<std::string>> parts;
    std::vector<Key> keys{{21, 3, "AUF"}};
};

// Returns the bytes of the data file, so that a test can later prove the file unchanged. The order
// matters for sort.inf: the request is written first, then read back and written again with the
// list behind it.
std::string prepare(Archive& a, const Runs& r) {
    std::string data;
    std::vector<std::int32_t> starts;
    int n = 0;
    for (const auto& run : r.parts) {
        // Taken before the run's records are added, so it is the number of the run's first record,
        // counted from 1. Runs of 3, 2 and 4 records give the starts 1, 4 and 6.
        starts.push_back(n + 1);
        for (const std::string& part : run) data += Archive::record(++n, part);
    }
    data += Archive::end_record();
    a.write_data(data);
    a.request(r.keys);
    a.tm.write_file("sort.inf", a.sort_inf() + formats::write_segment_list(static_cast<int>(starts.size()), starts));
    a.tm.write_file("PELLUM.QZ1", "");
    return data;
}

// The data parts of a file's records, cut to n characters.
std::vector<std::string> parts_of(std::string_view file, std::size_t n = 3) {
    // Offset 20 is column 21, where the data part begins.
    std::vector<std::string> out;
    for (const std::string& r : records_of(file)) out.push_back(r.substr(20, n));
    return out;
}

// Captures row 17 from column 49 at every write into the merge's new file.
class ProgressAtWrites final : public platform::FaultHook {
public:
    // The hook keeps a reference to the machine, so it must not outlive it.
    explicit ProgressAtWrites(TestMachine& tm) : tm_(tm) {}
    platform::DosErr before(platform::FsOp op, const std::string& host, std::uint32_t& count) override {
        // It runs before the write is carried out, so the row still shows the progress of the
        // records handled up to then. Writes of zero bytes are left out, which keeps the count of
        // entries equal to the count of real writes.
        if (op == platform::FsOp::Write && count > 0 && host.find("~VEL") != std::string::npos) shown.push_back(at(tm_, 17, 49, 22));
        return platform::DosErr::None;
    }
    std::vector<std::string> shown;

private:
    TestMachine& tm_;
};

TestMachine::Options with(std::map<std::string, std::string> settings) {
    TestMachine::Options o;
    o.settings = std::move(settings);
    return o;
}

// What must hold after success and failure alike: control goes back to the launcher, the token is
// still there, all expanded memory pages are free again and no temporary file remains.
void expect_end(Archive& a, const platform::RunOutcome& out) {
    EXPECT_EQ(out.end, RunEnd::Chain);
    EXPECT_EQ(out.chain_name, "zobl.exe");
    EXPECT_TRUE(a.tm.exists("PELLUM.QZ1"));
    EXPECT_EQ(a.tm.machine().ems().free_pages(), a.tm.machine().ems().total_pages());
    EXPECT_TRUE(a.leftovers().empty());
}

}  // namespace

TEST(Velkorpa, MergesRunsIntoOneFileOfTheSameSizeClosedByTheEndRecord) {
    Archive a;
    const std::string data = prepare(a, {{{"ACE", "BAD", "CAB"}, {"ABA", "BEE"}, {"AAA", "DAD", "EGG", "FAN"}}});
    const platform::RunOutcome out = a.merge();
    expect_end(a, out);
    const std::string merged = a.data();
    EXPECT_EQ(parts_of(merged), (std::vector<std::string>{"AAA", "ABA", "ACE", "BAD", "BEE", "CAB", "DAD", "EGG", "FAN"}));
    // Checked against the original bytes too, with the same key the request named.
    EXPECT_TRUE(sorted_by(merged, data, {{21, 3, "AUF"}}));
    EXPECT_EQ(at(a.tm, 19, 49, 25), "Utiliser EMS version 4.00");
    EXPECT_EQ(at(a.tm, 20, 48, 19), " 4096 KBytes libres");
    EXPECT_EQ(at(a.tm, 17, 49, 17), " 89.0 %, Segs: 0 ");
}

// Two rules decide between equal keys. The lower run wins at first, but the run that gave the last
// record goes on as long as no other run is strictly better. The keys are shorter than the parts,
// so the characters behind the key show which run a record came from.
TEST(Velkorpa, TiesGoToTheLowerRunAndTheProducingRunKeepsThemAfterTheShortcut) {
    const struct {
        const char* what;
        Runs runs;
        std::vector<std::string> order;
    } cases[] = {
        {"equal keys throughout: run 1 first", {{{"XX1", "XX2", "XX3"}, {"XX4", "XX5", "XX6"}}, {{21, 2, "AUF"}}},
         {"XX1", "XX2", "XX3", "XX4", "XX5", "XX6"}},
        // Run 3 gives "A1" and goes on with the "B2" that ties with run 1's "B1" (not strictly
        // better); run 1 holds one record and leaves, its slot taken by run 2.
        {"a run of one record and the shortcut", {{{"B1"}, {"C1", "C2"}, {"A1", "B2"}}, {{21, 1, "AUF"}}},
         {"A1", "B2", "B1", "C1", "C2"}},
        {"descending", {{{"9", "5", "1"}, {"8", "6", "2"}}, {{21, 1, "AB"}}}, {"9", "8", "6", "5", "2", "1"}},
        {"descending in lower case", {{{"9", "5", "1"}, {"8", "6", "2"}}, {{21, 1, "ab"}}}, {"9", "8", "6", "5", "2", "1"}},
        {"one run", {{{"A", "B", "C"}}, {{21, 1, "AUF"}}}, {"A", "B", "C"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Archive a;
        prepare(a, c.runs);
        expect_end(a, a.merge());
        // The expected parts set the width of the cut, so cases with one, two and three characters
        // share this line.
        EXPECT_EQ(parts_of(a.data(), c.order[0].size()), c.order);
    }
}

TEST(Velkorpa, ProgressIsShownAfterEveryTwentyFifthRecord) {
    Archive a(with({{"DOS_MEM_FREE", "10300"}}));  // buffers of one record: a write per record
    std::vector<std::string> odd, even;
    // The two lists interleave, 100, 102 to 160 and 101, 103 to 161, so the merge has to change
    // runs at each record and both runs last almost to the end.
    for (int i = 0; i < 31; ++i) {
        odd.push_back(std::to_string(100 + 2 * i));
        even.push_back(std::to_string(101 + 2 * i));
    }
    prepare(a, {{odd, even}});
    ProgressAtWrites hook(a.tm);
    a.tm.machine().fs().set_fault_hook(&hook);
    expect_end(a, a.merge());
    // The hook is destroyed before the archive, so the machine must let go of its pointer first.
    a.tm.machine().fs().set_fault_hook(nullptr);
    ASSERT_EQ(hook.shown.size(), 63u);  // 62 records and the end record
    // Entry 25 is taken before the 26th write, when 25 records are done: 25 of 62 is 40.3 %. It
    // stays until entry 50, where 50 of 62 gives 80.7 %.
    for (int w = 0; w < 25; ++w) EXPECT_EQ(hook.shown[static_cast<std::size_t>(w)].find('%'), std::string::npos) << w;
    EXPECT_EQ(hook.shown[25], " 40.3%, Seg.: 2       ");
    EXPECT_EQ(hook.shown[49], hook.shown[25]);
    EXPECT_EQ(hook.shown[50], " 80.7%, Seg.: 2       ");
    EXPECT_EQ(parts_of(a.data()).front(), "100");
}

TEST(Velkorpa, EscapeLeavesTheDataFileAndSortInfAsTheyWere) {
    Archive a(with({{"DOS_MEM_FREE", "10300"}}));
    const std::string data = prepare(a, {{{"B", "D", "F"}, {"A", "C", "E"}}});
    const std::string inf = a.sort_inf();
    // The key is queued before the merge starts, so it is waiting when the program first looks at
    // the keyboard.
    a.tm.keys(platform::keys::Esc);
    expect_end(a, a.merge());
    EXPECT_EQ(a.data(), data);
    EXPECT_EQ(a.sort_inf(), inf);
}

// Without the token there is no launcher to return to, so expect_end does not apply: the program
// ends to DOS with code 1 and a message that names the token.
TEST(Velkorpa, WithoutTheReturnTokenItEndsAtOnceWithTheScreenUntouched) {
    Archive a;
    const std::string data = prepare(a, {{{"B"}, {"A"}}});
    std::filesystem::remove(a.tm.path("PELLUM.QZ1"));
    const std::string screen = a.tm.screen_utf8();
    const platform::RunOutcome out = a.merge();
    EXPECT_EQ(out.end, RunEnd::ToDos);
    EXPECT_EQ(out.exit_code, 1);
    EXPECT_NE(out.message.find("Pellum.QZ1"), std::string::npos);
    EXPECT_EQ(a.tm.screen_utf8(), screen);
    EXPECT_EQ(a.data(), data);
}

// prepare sets up a valid job of six records in two runs, and each case then breaks one thing, by
// a machine setting or by spoil. Two numbers are exact: 699 free bytes are one short of the 700
// for six records and the end record, and the 12 bytes cut from sort.inf are the list of three
// lines with four bytes each.
TEST(Velkorpa, EachRefusalOrFailureShowsItsMessageAndLeavesEverythingAsItWas) {
    const struct {
        const char* what;
        std::map<std::string, std::string> settings;
        std::function<void(Archive&)> spoil;
        int column;
        const char* message;
    } cases[] = {
        {"no expanded memory", {{"DOS_EMS_PAGES", "0"}}, {}, 3,
         "       No EMS memory manager  (EMM386, QEMM386  or  386MAX) installation   "},
        {"sort.inf with an unknown direction", {},
         [](Archive& a) { a.tm.write_file("sort.inf", "C:\\ARCHIV\\DATA.100\r\n100\r\n1\r\n21\r\n3\r\nASC\r\nN\r\n 2\r\n 1\r\n 4\r\n"); }, 3,
         "sort.inf incorrect - fusion impossible"},
        {"no segment list", {}, [](Archive& a) { a.request({{21, 3, "AUF"}}); }, 3, "Liste des segments incorrecte - fusion impossible"},
        {"a list not starting at 1", {},
         [](Archive& a) { a.tm.write_file("sort.inf", a.sort_inf().substr(0, a.sort_inf().size() - 12) + " 2\r\n 2\r\n 4\r\n"); }, 3,
         "Liste des segments incorrecte - fusion impossible"},
        {"a start beyond the records", {},
         [](Archive& a) {
             // Writes sort.inf afresh without a list, so the one added next is the only one. Its
             // start 7 would be the end record behind the six data records.
             a.request({{21, 3, "AUF"}});
             a.tm.write_file("sort.inf", a.sort_inf() + " 2\r\n 1\r\n 7\r\n");
         },
         3, "Liste des segments incorrecte - fusion impossible"},
        {"no data file", {}, [](Archive& a) { std::filesystem::remove(a.tm.path(kData)); }, 3, "Fichier données incorrect - fusion impossible"},
        {"no end record", {}, [](Archive& a) { a.write_data(a.data().substr(0, 6 * kL)); }, 3, "Fichier données incorrect - fusion impossible"},
        {"disk too small", {{"DOS_DRIVE_FREE", "C=699"}}, {}, 3, "Place disque insuffisante - fusion impossible"},
        {"too few pages", {{"DOS_EMS_PAGES", "1"}},
         [](Archive& a) {
             // 1261 runs of one record each need two pages.
             std::string data, list = " 1261\r\n";
             // With a key of 7 bytes, 13 bytes for each run make 16393, just over the 16384 of a
             // single page; 1260 runs would still fit.
             for (int i = 1; i <= 1261; ++i) {
                 data += Archive::record(i, "R" + std::to_string(i));
                 list += " " + std::to_string(i) + "\r\n";
             }
             a.write_data(data + Archive::end_record());
             a.request({{21, 7, "AUF"}});
             a.tm.write_file("sort.inf", a.sort_inf() + list);
         },
         20, "             EMS   16 KBytes trop petit!!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Archive a(with(c.settings));
        prepare(a, {{{"B", "D", "F"}, {"A", "C", "E"}}});
        if (c.spoil) c.spoil(a);
        // Taken after spoil, so the comparison is with the spoiled state. A missing data file
        // counts as empty and must still be missing or empty afterwards.
        const std::string data = a.tm.exists(kData) ? a.data() : "", inf = a.sort_inf();
        a.tm.keys(platform::keys::Enter);
        expect_end(a, a.merge());
        // Shows that the Enter was really used up, so the program did wait at its message.
        EXPECT_TRUE(a.tm.script().done());
        EXPECT_EQ(at(a.tm, 24, c.column, c.message), c.message);
        EXPECT_EQ(a.tm.exists(kData) ? a.data() : "", data);
        EXPECT_EQ(a.sort_inf(), inf);
    }
}

// Here the merge has passed its first checks and fails at the files. Small buffers make it read
// and write in several steps, so a fault can strike in the middle. DOS reports a full disk by a
// short write and not by an error code, hence DosErr::None in that case.
TEST(Velkorpa, AFileInUseOrADiskErrorAbandonsTheMergeAndRemovesTheNewFile) {
    const struct {
        const char* what;
        std::function<std::unique_ptr<platform::FaultHook>()> fault;
        int access;  // another program holding the data file open: -1 none
        const char* message;
    } cases[] = {
        {"a writer since before", [] { return nullptr; }, 2, "Fichier utilisé par un autre programme - fusion abandonnée"},
        {"a reader that keeps it open", [] { return nullptr; }, 0, "Fichier utilisé par un autre programme - fusion abandonnée"},
        {"the disk full", [] { return std::make_unique<Fault>(platform::FsOp::Write, "~VEL", platform::DosErr::None, 2, true); }, -1,
         "Erreur disque - fusion abandonnée, fichier inchangé"},
        {"a read error", [] { return std::make_unique<Fault>(platform::FsOp::Read, "DATA.100", platform::DosErr::ReadFault, 3); }, -1,
         "Erreur disque - fusion abandonnée, fichier inchangé"},
        {"the replace refused", [] { return std::make_unique<Fault>(platform::FsOp::Rename, "~VEL", platform::DosErr::AccessDenied); }, -1,
         "Erreur disque - fusion abandonnée, fichier inchangé"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Archive a(with({{"DOS_MEM_FREE", "10300"}}));
        const std::string data = prepare(a, {{{"B", "D", "F"}, {"A", "C", "E"}}});
        const std::string inf = a.sort_inf();
        std::unique_ptr<platform::testing::FileHolder> other;
        if (c.access >= 0) {
            // The holder lives to the end of the loop body, so the data file stays open during the
            // whole merge.
            other = std::make_unique<platform::testing::FileHolder>(a.tm, "C:\\ARCHIV\\DATA.100", c.access, 4);
            ASSERT_TRUE(other->held());
        }
        // Null in the first two cases, which means that no hook is installed.
        const std::unique_ptr<platform::FaultHook> hook = c.fault();
        a.tm.machine().fs().set_fault_hook(hook.get());
        // Enter is held back until the message stands on row 24, so it answers the message and not
        // an earlier look at the keyboard.
        a.tm.keys(platform::testing::wait_text(24, 3, c.message), platform::keys::Enter);
        const platform::RunOutcome out = a.merge();
        a.tm.machine().fs().set_fault_hook(nullptr);
        expect_end(a, out);
        EXPECT_EQ(at(a.tm, 24, 3, c.message), c.message);
        EXPECT_EQ(a.data(), data);
        EXPECT_EQ(a.sort_inf(), inf);
    }
}

// The open handle makes the difference: both names look alike, but only the file that nobody holds
// may be deleted. expect_end cannot be used, because one temporary file has to remain.
TEST(Velkorpa, ANewFileLeftBehindGoesAndOneThatAnotherProgramWritesStays) {
    Archive a;
    prepare(a, {{{"B", "D"}, {"A", "C"}}});
    a.tm.write_file("ARCHIV/~VEL0001.TMP", "left by a killed merge");
    a.tm.write_file("ARCHIV/~VEL0002.TMP", "being written by another workstation");
    platform::testing::FileHolder other(a.tm, "C:\\ARCHIV\\~VEL0002.TMP", 2, 0);
    ASSERT_TRUE(other.held());
    const platform::RunOutcome out = a.merge();
    EXPECT_EQ(out.chain_name, "zobl.exe");
    EXPECT_EQ(parts_of(a.data(), 1), (std::vector<std::string>{"A", "B", "C", "D"}));
    EXPECT_EQ(a.leftovers(), std::vector<std::string>{"~VEL0002.TMP"});
}

// The extra file must not change the ending. Attribute 0x07 is the DOS default, light grey on
// black.
TEST(Velkorpa, WithTheExitModeFileItStillReturnsToTheLauncherInWhiteOnBlack) {
    Archive a;
    prepare(a, {{{"B"}, {"A"}}});
    a.tm.write_file("EXE-EXEP.QZ1", "");
    expect_end(a, a.merge());
    EXPECT_EQ(a.tm.machine().console().attribute(), 0x07);
}

TEST(Velkorpa, PagesAndBuffersFollowTheirRules) {
    // The values fit the key length plus 6 bytes for each run in pages of 16384 bytes: 630 runs of
    // 26 bytes take 16380, and run 631 needs a second page.
    EXPECT_EQ(sortmerge::velkorpa::pages_needed(20, 6), 1);
    EXPECT_EQ(sortmerge::velkorpa::pages_needed(20, 630), 1);
    EXPECT_EQ(sortmerge::velkorpa::pages_needed(20, 631), 2);
    EXPECT_EQ(sortmerge::velkorpa::pages_needed(240, 1000), 16);
    // The memory is shared by one buffer for each run and one for the output: 16767216 / (7 * 100)
    // gives 23953 records. The result never falls below 1, even when the memory figure is
    // negative.
    EXPECT_EQ(sortmerge::velkorpa::buffer_records(16777216 - 10000, 6, 100), 23953);
    EXPECT_EQ(sortmerge::velkorpa::buffer_records(300, 2, 100), 1);
    EXPECT_EQ(sortmerge::velkorpa::buffer_records(-5000, 2, 100), 1);
}
