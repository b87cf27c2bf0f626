/*
 * Runs the sort on generated files, and the merge where several segments remain, then compares the
 * data file, sort.inf, the screen, the next program and the leftover files with what the case
 * calls for. Free memory sets the segment size; the sort appends the segment list to sort.inf, and
 * the merge works from that list. Data, request, faults and scripted keys must be in place before
 * a run starts, because the call returns only when the program has ended. Refusals and failures
 * are judged against copies taken just before the run. The last test calls the segment calculation
 * directly.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "fixture.h"
#include "formats/sortinf.h"
#include "platform/testing/other_process.h"
#include "platform/testing/sparse_file.h"
#include "sortmerge/qmp.h"

using namespace sorttest;
using platform::keys::Esc;
using platform::testing::idle;

namespace {

// One key each way shows that the direction is kept per key: "ABC0002" comes before "ABC0001",
// while "ABC" still comes before "ABD".
const std::vector<Key> kTwoWays{{21, 3, "AUF"}, {24, 4, "AB"}};

// DOS_MEM_FREE for segments of n records of 100 bytes: free / 100 - 1 = n.
TestMachine::Options segments_of(int n) {
    TestMachine::Options o;
    // For n = 50 the sort finds 51 * 100 = 5100 bytes beyond its reserve, 51 records' worth, and
    // takes one off, which leaves 50 to a segment.
    o.settings["DOS_MEM_FREE"] = std::to_string(sortmerge::qmp::kReserve + (n + 1) * kL);
    return o;
}

// The segment list as the sort appends it: the number of segments, then the first record of each
// sorted one. {3, 1, 101, 201} becomes four lines, each with a leading blank and closed by CR LF.
// The list {1, 1} is 8 bytes long, the figure the disk space tests add to the file size.
std::string list_of(const std::vector<int>& numbers) {
    std::string s;
    for (const int n : numbers) s += " " + std::to_string(n) + "\r\n";
    return s;
}

// Records a to b (from 1) of a file.
std::string_view slice(std::string_view file, int a, int b) {
    // Both ends count from 1 and are included: records 101 to 200 start at byte 10000 and take
    // 10000 bytes. The result is a view, so the string behind `file` must outlive it.
    return file.substr(static_cast<std::size_t>(a - 1) * kL, static_cast<std::size_t>(b - a + 1) * kL);
}

const char* kMessage = "the message on row 21";

}  // namespace

// The same 250 records go through both routes and must end in the same key order. The segmented
// route is also checked halfway, where only the parts are in order.
TEST(SortFile, SortsByTwoKeysOneEachWayInOneSegmentOrInThreeMergedAfterwards) {
    const struct {
        const char* what;
        TestMachine::Options options;
        std::vector<int> list;
    } cases[] = {
        {"one segment", {}, {1, 1}},
        {"three segments", segments_of(100), {3, 1, 101, 201}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Archive a(c.options);
        const std::string input = Archive::generate(250);
        a.write_data(input);
        a.request(kTwoWays);
        // The request is kept as it was written, so that the later comparison shows the list was
        // appended and no byte before it changed.
        const std::string request = a.sort_inf();

        const platform::RunOutcome sorted = a.sort();
        ASSERT_EQ(sorted.end, RunEnd::Chain);
        EXPECT_EQ(a.sort_inf(), request + list_of(c.list));
        // Two numbers are a count of one and its first record, so nothing is left to merge and the
        // sort returns to the menu by itself.
        if (c.list.size() == 2) {
            EXPECT_EQ(sorted.chain_name, "mirk.exe");
            EXPECT_TRUE(sorted_by(a.data(), input, kTwoWays));
        } else {
            EXPECT_EQ(sorted.chain_name, "VELKORPA.EXE");
            EXPECT_EQ(at(a.tm, 13, 50, 19), "Fusion des Segments");
            EXPECT_EQ(a.tm.video().attr_at(15, 50), 0xCE);
            // Each segment sorted on its own, in its place.
            const std::string data = a.data();
            // The last segment has only the 50 records that remain. sorted_by() expects a closing
            // end record, which a slice lacks, so one is added to both sides. Comparing with the
            // same slice of the input also shows that no record crossed a segment border.
            for (const auto& [from, to] : {std::pair{1, 100}, {101, 200}, {201, 250}})
                EXPECT_TRUE(sorted_by(std::string(slice(data, from, to)) + Archive::end_record(),
                                      std::string(slice(input, from, to)) + Archive::end_record(), kTwoWays));
            ASSERT_TRUE(a.tm.exists("PELLUM.QZ1"));
            const platform::RunOutcome merged = a.merge();
            ASSERT_EQ(merged.end, RunEnd::Chain);
            EXPECT_EQ(merged.chain_name, "zobl.exe");
            EXPECT_TRUE(sorted_by(a.data(), input, kTwoWays));
            // The merge must give back all the expanded memory it took, since the pages would
            // otherwise stay taken after the program has gone.
            EXPECT_EQ(a.tm.machine().ems().free_pages(), a.tm.machine().ems().total_pages());
        }
        EXPECT_TRUE(a.tm.exists("PELLUM.QZ1"));
        EXPECT_TRUE(a.leftovers().empty());
    }
}

// A second sort must not overwrite the list while the merge is still due. The list behind the keys
// counts as unexpected text, so the repeated run stops before it touches either file and the merge
// can still finish from the first list.
TEST(SortFile, ASortWithoutAFreshSortInfIsRefusedAndTheFirstListStaysForTheMerge) {
    Archive a(segments_of(100));
    const std::string input = Archive::generate(250);
    a.write_data(input);
    a.request(kTwoWays);
    const std::string request = a.sort_inf();
    EXPECT_EQ(a.sort().chain_name, "VELKORPA.EXE");
    const std::string sorted_in_segments = a.data();
    // Five segments of 50 would give a list other than the first one's three of 100, so a second
    // sort that was wrongly let through would show in sort.inf.
    a.tm.machine().memory().set_array_free(sortmerge::qmp::kReserve + 51 * kL);  // segments of 50
    a.tm.keys(platform::keys::Enter);
    EXPECT_EQ(a.sort().chain_name, "mirk.exe");
    const std::string refused = "sort.inf: texte après la dernière clé - tri impossible";
    EXPECT_EQ(at(a.tm, 21, 5, refused), refused);
    EXPECT_EQ(a.sort_inf(), request + list_of({3, 1, 101, 201}));
    EXPECT_EQ(a.data(), sorted_in_segments);
    // The merge runs with the changed memory and still succeeds, because the segment borders come
    // from the list.
    EXPECT_EQ(a.merge().chain_name, "zobl.exe");
    EXPECT_TRUE(sorted_by(a.data(), input, kTwoWays));
}

// Blank text behind the keys is accepted and kept. The list must begin on a line of its own, so
// the sort adds CR LF when the text does not end with a line end; otherwise the first number would
// join the request's last word.
TEST(SortFile, BlanksAndLineEndsBehindTheKeysOrNoLineEndAtAllStillGiveAListTheMergeReads) {
    const struct {
        const char* what;
        std::string behind;  // in place of the request's last CR LF
        std::string lead;    // written before the list
    } cases[] = {
        {"an empty line", "\r\n\r\n", ""},
        {"empty lines and blanks", "\r\n  \r\n\r\n   ", "\r\n"},
        {"no line end", "", "\r\n"},
        {"blanks, no line end", "   ", "\r\n"},
        {"a line feed", "\n", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Archive a(segments_of(100));
        const std::string input = Archive::generate(250);
        a.write_data(input);
        a.request(kTwoWays);
        std::string request = a.sort_inf();
        // The last two bytes of the request are its CR LF; they are cut off and the case's own
        // ending takes their place.
        request = request.substr(0, request.size() - 2) + c.behind;
        a.tm.write_file("sort.inf", request);
        const std::vector<platform::RunOutcome> runs = a.sort_and_merge();
        // Two outcomes mean that the sort did chain to the merge; a refused request would give
        // one.
        ASSERT_EQ(runs.size(), 2u);
        EXPECT_EQ(runs[1].chain_name, "zobl.exe");
        EXPECT_EQ(a.sort_inf(), request + c.lead + list_of({3, 1, 101, 201}));
        EXPECT_TRUE(sorted_by(a.data(), input, kTwoWays));
        // The merge's progress line has counted its open segments down to zero.
        EXPECT_EQ(at(a.tm, 17, 54, 12), " %, Segs: 0 ");
    }
}

TEST(SortFile, DirectionWordsAreReadInUpperCase) {
    for (const char* word : {"AUF", "AB", "auf", "ab", " Ab "}) {
        SCOPED_TRACE(word);
        Archive a;
        const std::string input = Archive::generate(120, 3);
        a.write_data(input);
        const std::vector<Key> keys{{21, 7, word}};
        a.request(keys);
        EXPECT_EQ(a.sort().chain_name, "mirk.exe");
        EXPECT_TRUE(sorted_by(a.data(), input, keys));
        // Among these words only those for descending order contain a B, so " Ab " expects "Des"
        // and "auf" expects "Asc".
        EXPECT_EQ(at(a.tm, 10, 32, 3), std::string(word).find_first_of("bB") == std::string::npos ? "Asc" : "Des");
    }
}

// Ten keys are given and nine fit in the table. The deciding one is the tenth, so the test shows
// that a key left out of the display still takes part in the sort.
TEST(SortFile, TheKeyTableShowsNineKeysAndTheHeaderAsIntern) {
    Archive a;
    // Records that tie on keys 1 to 9 and differ on key 10 only.
    std::string input;
    // Eight equal letters fill columns 21 to 28, and column 29 gets a letter that depends on the
    // record number: record 1 gets H, record 11 gets Z because 77 % 26 = 25.
    for (int i = 1; i <= 30; ++i) input += Archive::record(i, "AAAAAAAA" + std::string(1, static_cast<char>('A' + (i * 7) % 26)));
    input += Archive::end_record();
    a.write_data(input);
    std::vector<Key> keys{{3, 1, "AUF"}};  // the record number's first digit
    // The table counts columns from the end of the 20-byte header: column 21 is shown as 1 and
    // column 25 as 5. Column 3 lies inside the header and is shown as "Intern".
    for (int c = 21; c <= 28; ++c) keys.push_back({c, 1, "AUF"});
    keys.push_back({29, 1, "AB"});
    a.request(keys);
    ASSERT_EQ(a.sort().chain_name, "mirk.exe");
    EXPECT_TRUE(sorted_by(a.data(), input, keys));
    // The header holds the number as six hexadecimal digits, so record 11 reads 00000B. It comes
    // first because the tenth key sorts downward.
    EXPECT_EQ(records_of(a.data())[0].substr(2, 6), "00000B");  // record 11, the only "Z"

    // Spot checks of the screen, by row and column from 1. The size shown, 3100, is 30 records and
    // the end record of 100 bytes each.
    const struct {
        int row, column;
        const char* text;
    } shown[] = {
        // The key table.
        {5, 3, "┌───────────────────────────────────────┐"},
        {8, 3, "│ N°  │ de colonne│longueur│crois./décr.│"},
        {10, 3, "│  1  │   Intern  │    1   │ Asc        │"},
        {11, 3, "│  2  │    1      │    1   │ Asc        │"},
        {15, 3, "│  6  │    5      │    1   │ Asc        │"},
        {18, 3, "│  9  │    8      │    1   │ Asc        │"},
        {19, 3, "└─────┴───────────┴────────┴────────────┘"},
        // The frame, its joints, the title and the placeholders.
        {1, 1, "┌──┬"},
        {2, 1, "│-:│"},
        {3, 1, "├──┴"},
        {2, 17, "║"},
        {2, 65, "-:│"},
        {2, 29, "Tri fichier: DATA.100"},
        {23, 1, "├─"},
        // The plan.
        {5, 50, "Taille fichier: 3100"},
        {6, 50, "Tri données  1 Segments"},
        {24, 5, "ESC= Fin - tri seulement partiel fichier."},
    };
    for (const auto& s : shown) EXPECT_EQ(at(a.tm, s.row, s.column, s.text), s.text) << "row " << s.row << ", column " << s.column;
    EXPECT_EQ(a.tm.video().attr_at(10, 3), 0x70);
    EXPECT_EQ(a.tm.video().attr_at(2, 29), 0x4E);
    EXPECT_EQ(a.tm.video().attr_at(12, 60), 0x30);
    EXPECT_TRUE(a.tm.machine().video().cursor_hidden());
}

// Segments finished before Escape are kept and the others are not touched, so the file stays
// complete and whole. No merge follows, since it would need every segment in order.
TEST(SortFile, EscapeInTheSecondOfFourSegmentsLeavesTwoSortedAndTheRestAsItWas) {
    Archive a(segments_of(50));
    const std::string input = Archive::generate(200, 9);
    a.write_data(input);
    a.request(kTwoWays);
    const std::string request = a.sort_inf();
    a.tm.keys(idle(1), Esc);
    const platform::RunOutcome out = a.sort();
    ASSERT_EQ(out.end, RunEnd::Chain);
    EXPECT_EQ(out.chain_name, "mirk.exe");
    // The count remains 4, as planned, while only the two finished segments are listed.
    EXPECT_EQ(a.sort_inf(), request + list_of({4, 1, 51}));
    const std::string data = a.data();
    EXPECT_TRUE(sorted_by(std::string(slice(data, 1, 50)) + Archive::end_record(), std::string(slice(input, 1, 50)) + Archive::end_record(), kTwoWays));
    EXPECT_TRUE(sorted_by(std::string(slice(data, 51, 100)) + Archive::end_record(), std::string(slice(input, 51, 100)) + Archive::end_record(), kTwoWays));
    // From byte 10000 on, the third and fourth segments and the end record must match the input
    // byte for byte.
    EXPECT_EQ(data.substr(100 * kL), input.substr(100 * kL));
    EXPECT_EQ(at(a.tm, 8, 50, 15), "Tri segment:  2");
    EXPECT_TRUE(a.leftovers().empty());
}

// With no record to sort there is no segment, so no list is appended and the data file stays as it
// is. The exit-mode file decides where the program goes: to DOS with code 0, a cleared screen and
// no PELLUM.QZ1, or else to the menu.
TEST(SortFile, AFileOfOnlyItsEndRecordEndsAtOnceToTheMenuOrToDos) {
    for (const bool exit_mode : {false, true}) {
        SCOPED_TRACE(exit_mode ? "EXE-EXEP.QZ1" : "no exit-mode file");
        Archive a;
        a.write_data(Archive::end_record());
        a.request(kTwoWays);
        const std::string request = a.sort_inf();
        if (exit_mode) a.tm.write_file("EXE-EXEP.QZ1", "");
        const platform::RunOutcome out = a.sort();
        if (exit_mode) {
            EXPECT_EQ(out.end, RunEnd::ToDos);
            EXPECT_EQ(out.exit_code, 0);
            EXPECT_EQ(a.tm.row_text(1), std::string(80, ' '));
            EXPECT_FALSE(a.tm.exists("PELLUM.QZ1"));
        } else {
            EXPECT_EQ(out.end, RunEnd::Chain);
            EXPECT_EQ(out.chain_name, "mirk.exe");
            EXPECT_TRUE(a.tm.exists("PELLUM.QZ1"));
        }
        EXPECT_EQ(a.data(), Archive::end_record());
        EXPECT_EQ(a.sort_inf(), request);
    }
}

// 100 records in segments of 60 make two, so the file is not in order yet when the sort ends. The
// exit-mode file must not cut off the merge.
TEST(SortFile, TwoSegmentsEndToDosWithTheExitModeFileOnlyWhenNothingIsMerged) {
    Archive a(segments_of(60));
    a.write_data(Archive::generate(100));
    a.request(kTwoWays);
    a.tm.write_file("EXE-EXEP.QZ1", "");
    EXPECT_EQ(a.sort().chain_name, "VELKORPA.EXE");  // the hand-off is made all the same
}

// ---- refusals ------------------------------------------------------------------------------

TEST(SortFile, EachRefusalLeavesTheDataFileAndSortInfAsTheyWere) {
    // The hand-written requests follow the layout of sort.inf: path, record length and number of
    // keys, then column, length, direction and flag word for each key.
    const std::string path = "C:\\ARCHIV\\DATA.100\r\n";
    const std::string input = Archive::generate(40);
    // Limits are tried just past the edge where there is one: three keys of 100 + 100 + 41 = 241
    // bytes against 240 allowed, and a disk with one byte less than the copy and the list need. A
    // key of 10 bytes at column 95 would end at 104 in a record of 100. Cases without options run
    // with ordinary memory and disk space.
    const struct {
        const char* what;
        std::function<void(Archive&)> prepare;
        const char* message;
        TestMachine::Options options;
    } cases[] = {
        {"no sort.inf", [](Archive& a) { std::filesystem::remove(a.tm.path("sort.inf")); }, "sort.inf absent ou incorrect - tri impossible"},
        {"empty sort.inf", [](Archive& a) { a.tm.write_file("sort.inf", ""); }, "sort.inf absent ou incorrect - tri impossible"},
        {"comma in the path", [](Archive& a) { a.request(kTwoWays, "C:\\ARCHIV\\DATA.100,X"); }, "sort.inf absent ou incorrect - tri impossible"},
        {"no key", [&](Archive& a) { a.tm.write_file("sort.inf", path + "100\r\n0\r\n"); }, "sort.inf absent ou incorrect - tri impossible"},
        {"second key missing", [&](Archive& a) { a.tm.write_file("sort.inf", path + "100\r\n2\r\n21\r\n3\r\nAUF\r\nN\r\n"); },
         "Clé 2 incorrecte dans sort.inf - tri impossible"},
        {"key past the record", [](Archive& a) { a.request({{95, 10, "AUF"}}); }, "Clé 1 incorrecte dans sort.inf - tri impossible"},
        {"direction ASC", [](Archive& a) { a.request({{21, 3, "AUF"}, {24, 4, "ASC"}}); }, "Clé 2: sens inconnu (AUF ou AB) - tri impossible"},
        {"direction empty", [](Archive& a) { a.request({{21, 3, ""}}); }, "Clé 1: sens inconnu (AUF ou AB) - tri impossible"},
        {"keys of 241 bytes", [](Archive& a) { a.request({{1, 100, "AUF"}, {1, 100, "AB"}, {1, 41, "AUF"}}); },
         "Clés trop longues (240 octets au plus) - tri impossible"},
        {"a list of an earlier sort behind the keys", [](Archive& a) { a.tm.write_file("sort.inf", a.sort_inf() + " 1\r\n 1\r\n"); },
         "sort.inf: texte après la dernière clé - tri impossible"},
        {"more keys than their number", [&](Archive& a) { a.tm.write_file("sort.inf", path + "100\r\n1\r\n21\r\n3\r\nAUF\r\nN\r\n24\r\n4\r\nAB\r\nN\r\n"); },
         "sort.inf: texte après la dernière clé - tri impossible"},
        {"text on the flag word's line", [&](Archive& a) { a.tm.write_file("sort.inf", path + "100\r\n1\r\n21\r\n3\r\nAUF\r\nN,10"); },
         "sort.inf: texte après la dernière clé - tri impossible"},
        {"no data file", [](Archive& a) { std::filesystem::remove(a.tm.path(kData)); }, "Fichier données incorrect: DATA.100 - tri impossible"},
        {"not whole records", [&](Archive& a) { a.write_data(input + "12345"); }, "Fichier données incorrect: DATA.100 - tri impossible"},
        {"no end record", [&](Archive& a) { a.write_data(input.substr(0, input.size() - kL)); },
         "Fichier données incorrect: DATA.100 - tri impossible"},
        {"empty data file", [](Archive& a) { a.write_data(""); }, "Fichier données incorrect: DATA.100 - tri impossible"},
        {"record length not the extension's", [](Archive& a) { a.request({{21, 3, "AUF"}}, kDataDos, 50); },
         "Fichier données incorrect: DATA.100 - tri impossible"},
        {"memory for one record", [](Archive&) {}, "Mémoire insuffisante - tri impossible", segments_of(1)},
        {"disk one byte short",
         [](Archive&) {},
         "Place disque insuffisante - tri impossible",
         TestMachine::Options{{}, {{"DOS_DRIVE_FREE", "C=" + std::to_string(input.size() + 8 - 1)}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Archive a(c.options);
        a.write_data(input);
        a.request(kTwoWays);
        c.prepare(a);
        // Taken after prepare(), so a case's own damage counts as the state to preserve. Some
        // cases delete a file; an empty string stands for it before and after.
        const std::string data = a.tm.exists(kData) ? a.data() : "", inf = a.tm.exists("sort.inf") ? a.sort_inf() : "";
        a.tm.keys(platform::keys::Enter);
        const platform::RunOutcome out = a.sort();
        EXPECT_EQ(out.end, RunEnd::Chain);
        EXPECT_EQ(out.chain_name, "mirk.exe");
        EXPECT_EQ(at(a.tm, 21, 5, c.message), c.message) << kMessage;
        EXPECT_EQ(a.tm.video().attr_at(21, 5), 0x4E);
        // Enter must have been taken, which shows that the refusal waits for a key before the menu
        // returns.
        EXPECT_TRUE(a.tm.script().done());
        EXPECT_EQ(a.tm.exists(kData) ? a.data() : "", data);
        EXPECT_EQ(a.tm.exists("sort.inf") ? a.sort_inf() : "", inf);
        EXPECT_TRUE(a.leftovers().empty());
    }
}

// The counterpart of the refusal for one byte less: 41 records of 100 bytes make a copy of 4100,
// and the list of one segment adds 8, so 4108 free bytes must do.
TEST(SortFile, ExactlyTheSpaceForTheCopyAndTheListIsEnough) {
    const std::string input = Archive::generate(40);
    Archive a(TestMachine::Options{{}, {{"DOS_DRIVE_FREE", "C=" + std::to_string(input.size() + 8)}}});
    a.write_data(input);
    a.request(kTwoWays);
    EXPECT_EQ(a.sort().chain_name, "mirk.exe");
    EXPECT_TRUE(sorted_by(a.data(), input, kTwoWays));
}

TEST(SortFile, AFileInUseOrTooLargeIsRefusedUntouched) {
    {
        Archive a;
        const std::string input = Archive::generate(40);
        a.write_data(input);
        a.request(kTwoWays);
        const std::string inf = a.sort_inf();
        // The holder keeps the file open from another process until the end of this block, so it
        // is still open during the run and while the results are compared.
        platform::testing::FileHolder writer(a.tm, "C:\\ARCHIV\\DATA.100", 2, 4);
        ASSERT_TRUE(writer.held());
        a.tm.keys(platform::keys::Enter);
        EXPECT_EQ(a.sort().chain_name, "mirk.exe");
        // The length counts screen cells, not bytes; the accented letter takes two bytes in UTF-8
        // but one cell.
        EXPECT_EQ(at(a.tm, 21, 5, 55), "Fichier utilisé par un autre programme - tri impossible");
        EXPECT_EQ(a.data(), input);
        EXPECT_EQ(a.sort_inf(), inf);
        EXPECT_TRUE(a.leftovers().empty());
    }
    {
        Archive a;
        a.write_data("");
        // The size lies above 2147483647, the largest value of a signed 32-bit number. A sparse
        // file gives that size without filling the disk, and a host that has none skips this part.
        if (!platform::testing::make_sparse(a.tm.path(kData), Archive::generate(10), (std::uint64_t{1} << 31) + 100))
            GTEST_SKIP() << "no sparse files here";
        // The file is compared by its look before and after, because reading more than two
        // gigabytes into strings would be too costly.
        const platform::testing::FileLook before = platform::testing::look_at(a.tm.path(kData));
        a.request(kTwoWays);
        a.tm.keys(platform::keys::Enter);
        EXPECT_EQ(a.sort().chain_name, "mirk.exe");
        EXPECT_EQ(at(a.tm, 21, 5, 52), "Fichier données incorrect: DATA.100 - tri impossible");
        EXPECT_EQ(platform::testing::look_at(a.tm.path(kData)), before);
        EXPECT_TRUE(a.leftovers().empty());
    }
}

// ---- failures while sorting ----------------------------------------------------------------

TEST(SortFile, ADiskErrorWhileSortingOrAtTheReplaceLeavesEverythingAsItWas) {
    const struct {
        const char* what;
        Fault fault;
        const char* message;
    } cases[] = {
        {"the disk full in the second segment", Fault(platform::FsOp::Write, "~QMP", platform::DosErr::None, 1, true),
         "Erreur disque - tri abandonné, fichier inchangé"},
        {"a read error", Fault(platform::FsOp::Read, "DATA.100", platform::DosErr::ReadFault, 2), "Erreur disque - tri abandonné, fichier inchangé"},
        {"the replace refused", Fault(platform::FsOp::Rename, "~QMP", platform::DosErr::AccessDenied),
         "Erreur disque - tri abandonné, fichier inchangé"},
        {"sort.inf cannot grow", Fault(platform::FsOp::Write, "sort.inf", platform::DosErr::WriteFault),
         "Erreur disque - tri abandonné, fichier inchangé"},
    };
    // Copied on purpose: a Fault counts its calls and hits while it runs, and the elements of the
    // table are const.
    for (auto c : cases) {
        SCOPED_TRACE(c.what);
        // 60 records in segments of 20 make three, so the fault that lets the first write to the
        // temporary file pass strikes with sorting under way.
        Archive a(segments_of(20));
        const std::string input = Archive::generate(60);
        a.write_data(input);
        a.request(kTwoWays);
        const std::string inf = a.sort_inf();
        // The machine is given the address of the loop's own copy, so the hook is taken out again
        // before that copy goes out of scope.
        a.tm.machine().fs().set_fault_hook(&c.fault);
        a.tm.keys(platform::testing::wait_text(21, 5, c.message), platform::keys::Enter);
        const platform::RunOutcome out = a.sort();
        a.tm.machine().fs().set_fault_hook(nullptr);
        // A fault that was not reached would leave both files unchanged as well and the case would
        // prove nothing.
        EXPECT_GT(c.fault.hits, 0);
        EXPECT_EQ(out.chain_name, "mirk.exe") << out.message;
        EXPECT_EQ(at(a.tm, 21, 5, 47), c.message);
        EXPECT_EQ(a.data(), input);
        EXPECT_EQ(a.sort_inf(), inf);
        EXPECT_TRUE(a.leftovers().empty());
    }
}

TEST(SortFile, AReaderThatKeepsTheFileOpenStopsOnlyTheReplace) {
    Archive a;
    const std::string input = Archive::generate(40);
    a.write_data(input);
    a.request(kTwoWays);
    const std::string inf = a.sort_inf();
    platform::testing::FileHolder reader(a.tm, "C:\\ARCHIV\\DATA.100", 0, 4);
    ASSERT_TRUE(reader.held());
    // The beginning of the message is enough to wait for; Enter follows once it is on the screen,
    // and the full text is compared after the run.
    a.tm.keys(platform::testing::wait_text(21, 5, "Fichier utilisé"), platform::keys::Enter);
    EXPECT_EQ(a.sort().chain_name, "mirk.exe");
    EXPECT_EQ(at(a.tm, 21, 5, 55), "Fichier utilisé par un autre programme - tri impossible");
    EXPECT_EQ(a.data(), input);
    EXPECT_EQ(a.sort_inf(), inf);
    EXPECT_TRUE(a.leftovers().empty());
}

// The arguments are the file size in bytes, the record length and the memory left after the
// reserve. The result is the memory divided by the record length, less one, rounded to the nearest
// whole number with halves going to the even one, and no more than the file's records.
TEST(SortFile, SegmentSizesFollowTheFreeMemory) {
    // 317680 / 100 - 1 = 3175.8, which rounds up to 3176; the file is larger, so memory sets the
    // limit.
    EXPECT_EQ(sortmerge::qmp::segment_records(1000000, 100, 327680 - 10000), 3176);
    // The memory would hold 3176 records, but 30000 bytes are 300 records, of which the last is
    // the end record and is not sorted.
    EXPECT_EQ(sortmerge::qmp::segment_records(30000, 100, 317680), 299);  // the whole file
    EXPECT_EQ(sortmerge::qmp::segment_records(100000, 100, 1050), 10);    // 9.5 to the even 10
    EXPECT_EQ(sortmerge::qmp::segment_records(100000, 100, 1150), 10);    // 10.5 to the even 10
    // 150 / 100 - 1 = 0.5 goes to the even 0, so not even one record fits.
    EXPECT_EQ(sortmerge::qmp::segment_records(100000, 100, 150), 0);
}
