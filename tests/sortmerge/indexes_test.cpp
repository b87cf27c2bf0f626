// Sorting a data file that has an index: every run that moved its records (the sort in one
// segment, the merge of several, and each of them stopped by Escape) ends through the index
// builder with a rebuild from record 1, after which the index names each record under its own
// key; a file whose index cannot be handed on is refused before anything is written.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "fixture.h"
#include "formats/mskline.h"
#include "formats/pname.h"
#include "indexbuilder/qazm1.h"
#include "indexengine/idxcheck.h"
#include "indexengine/idxfile.h"
#include "sortmerge/qmp.h"

using namespace sorttest;
using platform::keys::Esc;
using platform::testing::idle;

namespace {

// Both keys lie inside the seven bytes the index covers, the letters running upward and the digits
// downward. Sorting therefore gives the records other numbers, and an index built before it goes
// out of date.
const std::vector<Key> kKeys{{21, 3, "AUF"}, {24, 4, "AB"}};
constexpr std::string_view kIndex = "ARCHIV/DATA.I01/DATA.I01";
// A line apiece for the mask, the data file and the record to start from. Names are padded with
// blanks to eight characters before the dot and the number has a leading blank; the tests compare
// the whole text, so the spacing counts.
const std::string kHandOff = "C:\\ARCHIV\\DATA    .MSK\r\nC:\\ARCHIV\\DATA    .100\r\n 1\r\n";

TestMachine::Options segments_of(int n) {
    TestMachine::Options o;
    // One record's worth of memory is added because the sort takes one off again. For n = 100, 101
    // * 100 = 10100 bytes remain after the reserve, giving 100 records a segment, so 250 records
    // fall into segments of 100, 100 and 50.
    o.settings["DOS_MEM_FREE"] = std::to_string(sortmerge::qmp::kReserve + (n + 1) * kL);
    return o;
}

// The mask DATA.MSK of `data_length` (80 for records of 100), the project file naming it and
// `data`, and index 1 of DATA.100 over its bytes 21 to 27, built for the records as they are.
void index_the_archive(Archive& a, int data_length = 80, std::string_view data = "C:\\ARCHIV\\DATA    .100") {
    formats::MaskDesign d;
    d.title = "Test";
    d.data_length = data_length;
    formats::MaskFieldDesign f;
    f.name = "NAME";
    f.label = "Name";
    f.length = data_length;
    d.fields.push_back(f);
    a.tm.write_file("ARCHIV/DATA.MSK", formats::write_mask(d));
    a.tm.write_file("PNAME.QZ1", formats::write_project_file("C:\\ARCHIV\\DATA    .MSK", data));
    // The index is written empty, with one key part of 7 bytes from column 21. A test that needs
    // it filled must run build() afterwards; where the sort only has to find an index, its
    // presence is enough.
    a.tm.write_file(kIndex, indexengine::new_index_bytes(7, false, indexengine::make_keydesc({{7, 21, false}}, false)));
}

// What a sound index of DATA.100 holds: each record's bytes 21 to 27 in upper case, with its
// number; in key order.
std::vector<std::pair<std::string, std::uint32_t>> keys_for(std::string_view file) {
    std::vector<std::pair<std::string, std::uint32_t>> out;
    const std::vector<std::string> records = records_of(file);
    for (std::size_t i = 0; i < records.size(); ++i) {
        std::string k = records[i].substr(20, 7);
        // Only the ASCII letters a to z are raised, without the locale, so the expected keys are
        // the same on every host.
        for (char& c : k) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
        out.emplace_back(k, static_cast<std::uint32_t>(i + 1));
    }
    // Pairs compare by key and then by record number. index_keys() sorts the same way, so records
    // with equal keys cannot make two matching lists differ by their order.
    std::sort(out.begin(), out.end());
    return out;
}

// Files of a stopped or failed run left in the data file's folder.
bool temporaries_left(const Archive& a) {
    // The folder also holds the mask and the index here, so the test looks for names with a
    // leading tilde instead of asking for an empty list.
    for (const std::string& name : a.leftovers())
        if (name.starts_with("~")) return true;
    return false;
}

// The index builder QAZP on the hand-off file and the launch token there, with the memory of an
// ordinary machine.
platform::RunOutcome build(Archive& a) {
    // This replaces the small memory a case may have set to force several segments. A caller that
    // sorts after a build has to set its own value again.
    a.tm.machine().memory().set_array_free(327680);
    return a.tm.run(indexbuilder::program(indexbuilder::kQAZP));
}

// Reads the index back as pairs of key and record number, comparable with keys_for(). A report
// that is not ok yet lists no problem is shown as "unfinished"; the failure does not stop the
// caller, which still gets the keys found.
std::vector<std::pair<std::string, std::uint32_t>> index_keys(const Archive& a) {
    const indexengine::CheckReport r = indexengine::check_index_bytes(a.tm.read_file(kIndex));
    EXPECT_TRUE(r.ok()) << (r.problems.empty() ? "unfinished" : r.problems.front());
    std::vector<std::pair<std::string, std::uint32_t>> keys = r.keys;
    std::sort(keys.begin(), keys.end());
    return keys;
}

}  // namespace

// The four cases cover both programs that can move records and an Escape in each. After the
// builder has run, the index is compared with the data file as it now stands, so the check holds
// for a partly sorted file too.
TEST(SortIndexed, EveryRunThatMovedTheRecordsEndsThroughTheBuilderAndTheIndexNamesEachRecordAgain) {
    const struct {
        const char* what;
        TestMachine::Options options;
        bool escape_in_sort, merge, escape_in_merge, sorted_whole;
    } cases[] = {
        {"one segment", {}, false, false, false, true},
        {"three segments merged", segments_of(100), false, true, false, true},
        {"Escape in the second of five segments", segments_of(50), true, false, false, false},
        {"Escape in the merge", segments_of(100), false, true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Archive a(c.options);
        const std::string input = Archive::generate(250);
        a.write_data(input);
        index_the_archive(a);
        a.tm.write_file("QAZX.QZ1", kHandOff);
        // The builder needs this token beside the hand-off file, so the test writes both itself
        // for the first build, before any sort has run.
        a.tm.write_file("QUARN.QZ1", "");
        ASSERT_EQ(build(a).chain_name, "zobl.exe");
        ASSERT_EQ(index_keys(a), keys_for(input));
        // With these leftovers of the first build gone, a hand-off file found later must come from
        // the sort or the merge, and the absence of PELLUM.QZ1 says something about those runs.
        for (const char* f : {"QAZX.QZ1", "PELLUM.QZ1"}) std::filesystem::remove(a.tm.path(f));
        // build() raised the free memory to 327680, which would turn every case into one segment.
        // The case's own value is put back, or the ordinary one where it sets none.
        a.tm.machine().memory().set_array_free(std::stol(c.options.settings.contains("DOS_MEM_FREE") ? c.options.settings.at("DOS_MEM_FREE") : "327680"));
        a.request(kKeys);
        // The key is held back for one idle step so that the first segment is finished before
        // Escape is seen.
        if (c.escape_in_sort) a.tm.keys(idle(1), Esc);
        const platform::RunOutcome sorted = a.sort();
        ASSERT_EQ(sorted.end, RunEnd::Chain);
        ASSERT_EQ(sorted.chain_name, c.merge ? "VELKORPA.EXE" : "QAZP.exe");
        // The rebuild is asked for before the records move.
        EXPECT_EQ(a.tm.read_file("QAZX.QZ1"), kHandOff);
        // The records have moved while the index still has the old numbers. Without this check a
        // sort that changed nothing could pass the comparison after the rebuild.
        EXPECT_NE(keys_for(a.data()), index_keys(a));  // the index is stale here
        if (c.merge) {
            if (c.escape_in_merge) a.tm.keys(Esc);
            const platform::RunOutcome merged = a.merge();
            ASSERT_EQ(merged.end, RunEnd::Chain);
            EXPECT_EQ(merged.chain_name, "QAZP.exe");
            EXPECT_EQ(a.tm.read_file("QAZX.QZ1"), kHandOff);
        }
        // At the end the builder's token is there and PELLUM.QZ1 is not, whichever program ran
        // last.
        EXPECT_TRUE(a.tm.exists("QUARN.QZ1"));
        EXPECT_FALSE(a.tm.exists("PELLUM.QZ1"));
        // The result is compared with the case's flag, so a stopped run must also be visibly
        // unsorted; an Escape that came too late would fail here.
        EXPECT_EQ(sorted_by(a.data(), input, kKeys), c.sorted_whole);
        EXPECT_FALSE(temporaries_left(a));

        const platform::RunOutcome built = build(a);
        EXPECT_EQ(built.chain_name, "zobl.exe") << built.message << a.tm.screen_utf8();
        EXPECT_EQ(index_keys(a), keys_for(a.data()));
        // For the stopped runs this count is what shows that no record went missing, since
        // sorted_by() is expected to be false for them.
        EXPECT_EQ(index_keys(a).size(), 250u);
    }
}

// Every case spoils one thing the hand-off depends on, after the archive and its request are
// complete. The sort has to notice it before its first write, because records moved without a
// rebuild would leave the index pointing at wrong ones.
TEST(SortIndexed, AnIndexThatCannotBeHandedOnIsRefusedBeforeAnythingIsWritten) {
    const struct {
        const char* what;
        std::function<void(Archive&)> prepare;
        const char* message;
    } cases[] = {
        {"no project file", [](Archive& a) { std::filesystem::remove(a.tm.path("PNAME.QZ1")); },
         "Fichier indexé sans masque connu (PNAME.QZ1) - tri impossible"},
        {"a project of another data file", [](Archive& a) { index_the_archive(a, 80, "C:\\ARCHIV\\OTHER   .100"); },
         "Fichier indexé sans masque connu (PNAME.QZ1) - tri impossible"},
        {"the project's mask missing", [](Archive& a) { std::filesystem::remove(a.tm.path("ARCHIV/DATA.MSK")); },
         "Fichier indexé sans masque connu (PNAME.QZ1) - tri impossible"},
        {"an index of another mask kind only", [](Archive& a) {
             // With the project file gone, no mask says which index letter counts, so even
             // DATA.J01 stops the sort. With the project file in place the same directory is
             // ignored, as the next test shows.
             std::filesystem::remove(a.tm.path("PNAME.QZ1"));
             std::filesystem::rename(a.tm.path("ARCHIV/DATA.I01"), a.tm.path("ARCHIV/DATA.J01"));
         },
         "Fichier indexé sans masque connu (PNAME.QZ1) - tri impossible"},
        {"a mask of another length", [](Archive& a) { index_the_archive(a, 60); },
         "Fichier indexé: longueur différente du masque - tri impossible"},
        {"QAZX.QZ1 cannot be written", [](Archive& a) { std::filesystem::create_directory(a.tm.path("QAZX.QZ1")); },
         "QAZX.QZ1 non écrit - tri abandonné, fichier inchangé"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Archive a(segments_of(100));
        const std::string input = Archive::generate(250);
        a.write_data(input);
        index_the_archive(a);
        a.request(kKeys);
        c.prepare(a);
        // Read after prepare(), so that the comparison below covers what the sort did and not the
        // case's own changes.
        const std::string inf = a.sort_inf();
        // Enter is held until the message stands at row 21, column 5, so it cannot be used up
        // earlier in the run.
        a.tm.keys(platform::testing::wait_text(21, 5, c.message), platform::keys::Enter);
        const platform::RunOutcome out = a.sort();
        EXPECT_EQ(out.chain_name, "mirk.exe");
        EXPECT_EQ(at(a.tm, 21, 5, c.message), c.message);
        EXPECT_EQ(a.data(), input);
        EXPECT_EQ(a.sort_inf(), inf);
        EXPECT_FALSE(a.tm.exists("QUARN.QZ1"));
        EXPECT_FALSE(temporaries_left(a));
        // temporaries_left() looks beside the data file; this looks for a temporary where sort.inf
        // lies.
        EXPECT_FALSE(a.tm.exists("~QMP0001.TMP"));
    }
}

// The mask and the project file stay in place in both rounds. What decides is whether an index
// directory with the mask's own letter exists; without one the sort returns to the menu and asks
// for no rebuild.
TEST(SortIndexed, AnIndexOfAnotherMaskKindOrNoIndexChangesNothing) {
    for (const bool other_kind : {false, true}) {
        SCOPED_TRACE(other_kind ? "only DATA.J01 beside a mask of the letter I" : "no index directory");
        Archive a;
        const std::string input = Archive::generate(40);
        a.write_data(input);
        index_the_archive(a);
        if (other_kind) std::filesystem::rename(a.tm.path("ARCHIV/DATA.I01"), a.tm.path("ARCHIV/DATA.J01"));
        else std::filesystem::remove_all(a.tm.path("ARCHIV/DATA.I01"));
        a.request(kKeys);
        EXPECT_EQ(a.sort().chain_name, "mirk.exe");
        EXPECT_TRUE(sorted_by(a.data(), input, kKeys));
        EXPECT_FALSE(a.tm.exists("QAZX.QZ1"));
        EXPECT_FALSE(a.tm.exists("QUARN.QZ1"));
    }
}

TEST(SortIndexed, WithoutTheBuilderTheSortSaysTheIndexesAreToBeRebuilt) {
    Archive a;
    const std::string input = Archive::generate(40);
    a.write_data(input);
    index_the_archive(a);
    a.request(kKeys);
    // Removing the program from the host makes the chain to the builder fail after the records
    // have moved. The sort then ends to DOS with code 1, keeps the hand-off file for a later
    // rebuild and leaves no token behind.
    std::erase(a.tm.host().programs, "qazp");
    const platform::RunOutcome out = a.sort();
    EXPECT_EQ(out.end, RunEnd::ToDos);
    EXPECT_EQ(out.exit_code, 1);
    EXPECT_NE(out.message.find("QAZX.QZ1"), std::string::npos) << out.message;
    EXPECT_EQ(a.tm.read_file("QAZX.QZ1"), kHandOff);
    EXPECT_FALSE(a.tm.exists("QUARN.QZ1"));
    EXPECT_TRUE(sorted_by(a.data(), input, kKeys));
}

// The sort succeeds with everything in place, and the damage comes between the two programs. The
// merge has to test the hand-off for itself and cannot rely on what the sort found.
TEST(SortIndexed, AMergeThatCannotHandTheIndexOnSaysSoBeforeItReturnsToTheLauncher) {
    const struct {
        const char* what;
        std::function<void(Archive&)> after_the_sort;
        const char* message;
    } cases[] = {
        {"the project file gone", [](Archive& a) { std::filesystem::remove(a.tm.path("PNAME.QZ1")); },
         "Fichier indexé: index non refaits (masque inconnu)"},
        {"QAZX.QZ1 cannot be written", [](Archive& a) {
             // The sort has already written this file, and a directory cannot be created over an
             // existing file, so it is removed first. A directory of that name then makes writing
             // the hand-off fail.
             std::filesystem::remove(a.tm.path("QAZX.QZ1"));
             std::filesystem::create_directory(a.tm.path("QAZX.QZ1"));
         },
         "QAZX.QZ1 non écrit: index non refaits"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Archive a(segments_of(100));
        const std::string input = Archive::generate(250);
        a.write_data(input);
        index_the_archive(a);
        a.request(kKeys);
        ASSERT_EQ(a.sort().chain_name, "VELKORPA.EXE");
        c.after_the_sort(a);
        a.tm.keys(platform::testing::wait_text(23, 3, c.message), platform::keys::Enter);
        const platform::RunOutcome out = a.merge();
        EXPECT_EQ(out.chain_name, "zobl.exe");
        // The script is used up only if Enter was taken, which shows that the merge waited for a
        // key with its message on the screen.
        EXPECT_TRUE(a.tm.script().done());
        EXPECT_EQ(at(a.tm, 23, 3, c.message), c.message);
        // The missing rebuild does not cost the sorted order: the merge is complete, and only the
        // builder is left out.
        EXPECT_TRUE(sorted_by(a.data(), input, kKeys));
        EXPECT_FALSE(a.tm.exists("QUARN.QZ1"));
    }
}
