// Whole runs of the builder over small archives: what ends up in which index file, and what the
// builder refuses and says.
#include <filesystem>
#include <memory>
#include <set>

#include "fixture.h"
#include "formats/qazx.h"
#include "indexbuilder/mainbib2.h"
#include "platform/cp437.h"
#include "platform/testing/other_process.h"

using namespace buildertest;
using indexbuilder::kQAZM1;
using indexbuilder::kQAZP;
using indexbuilder::kQAZWUM;
using platform::RunOutcome;
using platform::testing::idle;
using platform::testing::press;
using platform::testing::wait_text;
namespace keys = platform::keys;

namespace {

using Recnos = std::vector<std::uint32_t>;

// Data parts "REC01", "REC02", ...; the numbers in `blank` get an all-blank data part.
std::vector<std::string> parts(int n, std::vector<int> blank = {}, std::string_view stem = "rec") {
    // A number in `blank` still takes its place as an empty string, so the records after it keep
    // their numbers: parts(7, {5}) gives seven entries, the fifth empty. The width 02 is only a
    // minimum, so entry 100 reads "rec100".
    std::vector<std::string> out;
    for (int i = 1; i <= n; ++i) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%02d", i);
        const bool empty = std::find(blank.begin(), blank.end(), i) != blank.end();
        out.push_back(empty ? std::string() : std::string(stem) + buf);
    }
    return out;
}

// An archive of n records with one index on the first 10 data bytes (no key for blank records),
// a hand-off file for a full build and the launch token.
void prepare(Archive& a, int n, std::vector<int> blank = {}) {
    // The data part begins at byte 21 of a record, which is why field(10, 21) takes its first ten
    // bytes and "rec01" becomes the key "REC01     ". The tests that build a second time write a
    // new hand-off and a new token before that run.
    a.mask();
    a.data(parts(n, std::move(blank)));
    a.index(1, {field(10, 21)}, false, true);
    a.hand_off(1);
    a.token();
}

// A run counts as normal when the builder ends by starting another program. A message box on the
// way does not change that, so tests that expect an error call this as well and check the box
// themselves.
void ends_normally(const RunOutcome& out) {
    EXPECT_EQ(out.end, RunOutcome::End::Chain) << out.message;
}

// With n records per file, record r belongs to file (r - 1) / n + 1. For n = 3 records 1 to 3 go
// to file 01, 4 to 6 to file 02 and 7 to file 03, whether or not each of them gives a key.
TEST(KeyLimit, FilesHoldRecordsByNumberEmptyRecordsIncludedAndAnExtensionGoesOnInTheLastFile) {
    Archive a;
    prepare(a, 7, {5});
    a.limit("3");
    ends_normally(a.run(kQAZP));
    EXPECT_EQ(a.recnos(1, 1), (Recnos{1, 2, 3}));
    EXPECT_EQ(a.recnos(1, 2), (Recnos{4, 6})) << "record 5 has no key but counts";
    EXPECT_EQ(a.recnos(1, 3), (Recnos{7}));
    EXPECT_FALSE(a.tm.exists(a.index_file(1, 4)));
    EXPECT_EQ(a.keys(1, 3), (std::vector<std::string>{"REC07     "}));

    // Two more records, the first of them empty: file 03 takes both places, record 9 a key.
    a.data(parts(9, {5, 8}));
    // The run starts at record 8, which falls in file (8 - 1) / 3 + 1 = 3. That file began with
    // record 7, so it is extended and must keep the key of 7.
    a.hand_off(8);
    a.token();
    ends_normally(a.run(kQAZP));
    EXPECT_EQ(a.recnos(1, 1), (Recnos{1, 2, 3}));
    EXPECT_EQ(a.recnos(1, 2), (Recnos{4, 6}));
    EXPECT_EQ(a.recnos(1, 3), (Recnos{7, 9}));
    EXPECT_FALSE(a.tm.exists(a.index_file(1, 4)));

    // Three more: 10 starts file 04, 11 and 12 follow.
    a.data(parts(12, {5, 8}));
    a.hand_off(10);
    a.token();
    ends_normally(a.run(kQAZP));
    EXPECT_EQ(a.recnos(1, 3), (Recnos{7, 9}));
    EXPECT_EQ(a.recnos(1, 4), (Recnos{10, 11, 12}));
}

TEST(KeyLimit, AnExtensionWhoseFileIsMissingCreatesIt) {
    Archive a;
    prepare(a, 7);
    a.limit("3");
    ends_normally(a.run(kQAZP));
    // Record 7 stood in the removed file. The run begins at 8 and does not go back for it, so the
    // new file 03 holds 8 and 9 only.
    std::filesystem::remove(a.tm.path(a.index_file(1, 3)));
    a.data(parts(9));
    a.hand_off(8);
    a.token();
    ends_normally(a.run(kQAZP));
    EXPECT_EQ(a.recnos(1, 3), (Recnos{8, 9}));
}

// Starting at record 4 with three records per file means starting at the first place of file 02.
// Were that file extended instead of created, the old REC04 to REC06 would stay beside NEW04 to
// NEW06. The same holds for file 03, which record 7 opens.
TEST(KeyLimit, FirstRecordOfAContinuationFileCreatesThatFileAnew) {
    Archive a;
    prepare(a, 7);
    a.limit("3");
    ends_normally(a.run(kQAZP));
    const std::string file1 = a.tm.read_file(a.index_file(1, 1));
    a.data(parts(7, {}, "new"));
    a.hand_off(4);
    a.token();
    ends_normally(a.run(kQAZP));
    // The data file now says "new" for records 1 to 3 too, so a rebuild of file 01 would show as
    // changed bytes.
    EXPECT_EQ(a.tm.read_file(a.index_file(1, 1)), file1) << "file 01 is not touched";
    EXPECT_EQ(a.keys(1, 2), (std::vector<std::string>{"NEW04     ", "NEW05     ", "NEW06     "}));
    EXPECT_EQ(a.keys(1, 3), (std::vector<std::string>{"NEW07     "}));
}

TEST(KeyLimit, AFullBuildDeletesContinuationFilesBeyondItsLast) {
    Archive a;
    prepare(a, 7);
    a.limit("3");
    // Seven records fill files 01 to 03, so there is no file 04. File 05 must go all the same: the
    // deletion may not stop at the first number that is missing.
    a.tm.write_file(a.index_file(1, 5), "stale");
    ends_normally(a.run(kQAZP));
    ASSERT_TRUE(a.tm.exists(a.index_file(1, 3)));
    EXPECT_FALSE(a.tm.exists(a.index_file(1, 5)));
    a.data(parts(4));
    a.hand_off(0);  // 0 counts as 1: a full build
    a.token();
    ends_normally(a.run(kQAZP));
    EXPECT_EQ(a.recnos(1, 1), (Recnos{1, 2, 3}));
    EXPECT_EQ(a.recnos(1, 2), (Recnos{4}));
    // Four records need two files. A file 03 left from the first build would still hold a key for
    // record 7, which the data file no longer has.
    EXPECT_FALSE(a.tm.exists(a.index_file(1, 3))) << "no key stands in two files";
}

TEST(KeyLimit, AFileNumberAbove99IsRefusedWith131AndNothingIsRecreated) {
    Archive a;
    prepare(a, 100);
    // One record per file makes the record number the file number, so records 1 to 99 are built
    // and record 100 is the first to be refused.
    a.limit("1");
    a.tm.keys(wait_text(17, 11, "F E H L E R :  131"), keys::Enter);
    ends_normally(a.run(kQAZP));
    // The script is used up only if its wait for the text was met and the Enter after it taken, so
    // this proves the box appeared.
    EXPECT_TRUE(a.tm.script().done()) << "the 131 box was shown";
    EXPECT_EQ(a.recnos(1, 1), (Recnos{1}));
    EXPECT_EQ(a.recnos(1, 99), (Recnos{99}));

    // An extension whose first record would need file 100 touches no file at all.
    a.data(parts(101));
    a.hand_off(101);
    a.token();
    // Taken after the first run and before the second, so that the comparison below covers the
    // refused extension alone.
    const std::string file1 = a.tm.read_file(a.index_file(1, 1));
    a.tm.keys(wait_text(17, 11, "F E H L E R :  131"), keys::Enter);
    ends_normally(a.run(kQAZP));
    EXPECT_TRUE(a.tm.script().done());
    EXPECT_EQ(a.tm.read_file(a.index_file(1, 1)), file1);
}

// A line counts as a limit if it starts with a whole number of at least 1: "3 keys" gives 3 and
// "2.0" gives 2. With a missing or bad limit the build goes on with 250000, so all four records
// land in file 01.
TEST(KeyLimit, IdxMaxCreatedWhenMissingAndABadLimitReportedAndReplaced) {
    const std::string kTooManyDigits(400, '9');  // beyond any floating-point number
    struct Case {
        const char* line;  // nullptr: no idx.max
        bool reported;
        Recnos file1;
    };
    const Case cases[] = {
        {nullptr, false, {1, 2, 3, 4}}, {"2", false, {1, 2}},       {"0", true, {1, 2, 3, 4}},
        {"-5", true, {1, 2, 3, 4}},     {"abc", true, {1, 2, 3, 4}}, {"3 keys", false, {1, 2, 3}},
        // Not a whole number of keys: the count would start in file 02, or in a file 00.
        {"0.5", true, {1, 2, 3, 4}},    {"2.5", true, {1, 2, 3, 4}}, {"2.0", false, {1, 2}},
        {kTooManyDigits.c_str(), true, {1, 2, 3, 4}},
    };
    for (const auto& c : cases) {
        Archive a;
        prepare(a, 4);
        if (c.line) a.limit(c.line);
        ScreenGrab grab(a.tm, 17, 11, "Fehlerhafte Angabe in idx.max");
        // The Enter is queued only where a box is expected to wait for it. In the other cases the
        // run must come to its end without a key.
        if (c.reported) a.tm.keys(keys::Enter);
        ends_normally(a.run(kQAZP));
        EXPECT_EQ(grab.taken(), c.reported) << (c.line ? c.line : "missing");
        if (c.reported) {
            EXPECT_EQ(grab.text(18, 11, 32), "Schlüssel je Indexdatei : 250000");
        }
        EXPECT_EQ(a.recnos(1, 1), c.file1) << (c.line ? c.line : "missing");
        // A missing file is not an error: the builder writes the default into it without showing a
        // box.
        if (!c.line) {
            EXPECT_EQ(a.tm.read_file("IDX.MAX"), "250000\r\n");
        }
    }
}

TEST(IndexBuild, ThreeIndexDirectoriesBesideAFileGiveThreeIndexesAndAGapSkipsOne) {
    Archive a;
    prepare(a, 3);
    // "rec01" fills bytes 21 to 25. Five bytes from 23 are therefore "c01" and two blanks, folded
    // to "C01  ", and the two bytes from 24 are "01".
    a.index(2, {field(5, 23)});
    a.index(3, {field(2, 24, true)}, true);
    // The name is close to those of the index directories, but it belongs to a file. If the
    // builder counted it, it would look for a fourth index.
    a.tm.write_file("ARCHIV/DEMO.IDX", "a file, not an index directory");
    ends_normally(a.run(kQAZP));
    EXPECT_EQ(a.keys(1, 1), (std::vector<std::string>{"REC01     ", "REC02     ", "REC03     "}));
    EXPECT_EQ(a.keys(2, 1), (std::vector<std::string>{"C01  ", "C02  ", "C03  "}));
    EXPECT_EQ(a.keys(3, 1), (std::vector<std::string>{"01", "02", "03"}));

    // Directories 01 and 03: two are counted, index 2 has no directory, index 3 is not built.
    std::filesystem::remove_all(a.tm.path("ARCHIV/DEMO.I02"));
    a.data(parts(3, {}, "new"));
    a.hand_off(1);
    a.token();
    // Index 3 was built from the old data, so unchanged bytes prove that the second run left it
    // alone.
    const std::string third = a.tm.read_file(a.index_file(3, 1));
    ends_normally(a.run(kQAZP));
    EXPECT_EQ(a.keys(1, 1).front(), "NEW01     ");
    EXPECT_EQ(a.tm.read_file(a.index_file(3, 1)), third);
}

TEST(IndexBuild, TheTwoFieldKeyOfTheExampleRecordAndFolding) {
    Archive a;
    a.mask();
    // Bytes 21-25 " ab c", 26-29 "xyzw", 30-33 " 7  ".
    a.data({" ab cxyzw 7  ", std::string(platform::cp437::from_utf8("äöü é")) + "....   Z"});
    a.index(1, {field(5, 21), field(4, 30, true)});
    a.hand_off(1);
    a.token();
    ends_normally(a.run(kQAZP));
    const auto r = a.check(1, 1);
    ASSERT_EQ(r.keys.size(), 2u);
    // The first field loses its leading blank and is filled on the right, " ab c" to "AB C ". The
    // second, marked true, is set to the right, " 7  " to "   7". Joined they give nine
    // characters.
    EXPECT_EQ(r.keys[0].first, "AB C    7");
    EXPECT_EQ(r.keys[0].second, 1u);
    // The umlauts are folded to capitals while é stays as it is. The key sorts behind the first
    // because Ä has a higher code than A in code page 437.
    EXPECT_EQ(r.keys[1].first, platform::cp437::from_utf8("ÄÖÜ é   Z"));
}

TEST(IndexBuild, AKeyLengthThatDiffersFromTheHeaderIsReportedWithBothLengths) {
    Archive a;
    a.mask();
    a.data(parts(3));
    // The fields add up to 5 + 7 = 12 bytes, while the last argument puts a key length of 10 into
    // the index header. The box must name both, and no key may be entered.
    a.index(1, {field(5, 21), field(7, 26)}, false, false, 10);
    a.hand_off(1);
    a.token();
    ScreenGrab grab(a.tm, 17, 11, "Längenfehler");
    a.tm.keys(keys::Enter);
    ends_normally(a.run(kQAZP));
    ASSERT_TRUE(grab.taken());
    EXPECT_EQ(grab.text(18, 11, 32), "Index kann nicht erstellt werden");
    EXPECT_EQ(grab.text(19, 11, 17), "Länge       :  12");
    EXPECT_EQ(grab.text(20, 11, 20), "lt. Indexkopf  :  10");
    EXPECT_EQ(a.check(1, 1).entries, 0);
}

TEST(IndexBuild, ADuplicateInAUniqueIndexEndsItWhileEqualKeysAreKeptElsewhere) {
    Archive a;
    a.mask();
    a.data({"same", "other", "same", "last"});
    a.index(1, {field(10, 21)}, true);
    // The same records go into an index that allows equal keys, to show that the end of index 1
    // does not stop the run. Index 2 gets all four, the two SAME keys in record order.
    a.index(2, {field(10, 21)}, false);
    a.hand_off(1);
    a.token();
    ScreenGrab grab(a.tm, 4, 11, "Doppelte Einträge vorhanden!");
    a.tm.keys(wait_text(4, 11, "Doppelte Einträge vorhanden!"), keys::Enter);  // keys typed earlier are dropped
    ends_normally(a.run(kQAZM1));
    ASSERT_TRUE(grab.taken());
    // The key is ten characters, "SAME" and six blanks. Seven of them are shown, which with the
    // eleven of "Schlüssel: " makes the 18 columns read.
    EXPECT_EQ(grab.text(5, 11, 18), "Schlüssel: SAME   ") << "the key without its last three characters";
    EXPECT_EQ(grab.text(6, 11, 7), "-Taste-");
    EXPECT_EQ(a.recnos(1, 1), (Recnos{2, 1})) << "OTHER, SAME: the build stopped at record 3";
    EXPECT_EQ(a.recnos(2, 1), (Recnos{4, 2, 1, 3}));
}

TEST(IndexBuild, EscInTheBuildsThatLookAtItEndsTheCurrentIndexOnly) {
    for (const auto* b : {&kQAZM1, &kQAZWUM, &kQAZP}) {
        Archive a;
        prepare(a, 7);
        a.index(2, {field(5, 21)});
        // The three idle steps let records 1 to 3 into index 1 before Esc comes. Esc is then used
        // up, so index 2 is built from all seven records.
        a.tm.keys(idle(3), keys::Esc);
        ends_normally(a.run(*b));
        if (b->escape_ends_index) {
            EXPECT_EQ(a.recnos(1, 1), (Recnos{1, 2, 3})) << b->name;
        } else {
            EXPECT_EQ(a.recnos(1, 1).size(), 7u) << b->name << " does not look at Esc";
        }
        EXPECT_EQ(a.recnos(2, 1).size(), 7u) << b->name << ": the next index starts normally";
    }
}

// The record length has three witnesses: the mask, the data file's extension and its size. The
// size counts three records and the end record, so 4 x 120 = 480 and 4 x 100 = 400. With 7 more
// bytes it is 407, no multiple of 100.
TEST(IndexBuild, ARecordLengthThatTheDataFileContradictsTouchesNoIndex) {
    struct Case {
        const char* what;
        int data_length;  // the mask's
        std::string ext;
        int extra_bytes;
        const char* lines[3];  // rows 18-20
    };
    const Case cases[] = {
        {"extension", 80, "120", 0, {"Satzlänge lt. Maske : 100", "Dateiendung          : 120", "Dateigröße           : 480"}},
        {"size", 80, "100", 7, {"Satzlänge lt. Maske : 100", "Dateiendung          : 100", "Dateigröße           : 407"}},
        {"not a number", 80, "ABC", 0, {"Satzlänge lt. Maske : 100", "Dateiendung          : ABC", "Dateigröße           : 400"}},
    };
    for (const auto& c : cases) {
        Archive a;
        a.data_length = c.data_length;
        // The mask is written while data_length holds its own value. The length is changed only
        // afterwards, so mask and data file can disagree.
        a.mask();
        a.ext = c.ext;
        a.data_length = c.ext == "120" ? 100 : c.data_length;  // the data file's own records
        a.data(parts(3));
        if (c.extra_bytes) a.tm.write_file("ARCHIV/DEMO." + c.ext, a.tm.read_file("ARCHIV/DEMO." + c.ext) + std::string(static_cast<std::size_t>(c.extra_bytes), 'x'));
        a.index(1, {field(10, 21)});
        a.hand_off(1);
        a.token();
        const std::string before = a.tm.read_file(a.index_file(1, 1));
        ScreenGrab grab(a.tm, 17, 11, "Satzlänge fehlerhaft");
        a.tm.keys(keys::Enter);
        ends_normally(a.run(kQAZP));
        ASSERT_TRUE(grab.taken()) << c.what;
        for (int i = 0; i < 3; ++i) {
            const std::string want = c.lines[i];
            // The width is counted in screen cells, not in bytes of the source text. "Satzlänge
            // lt. Maske : 100" takes 25 cells but 26 bytes, as ä is two bytes in UTF-8.
            EXPECT_EQ(grab.text(18 + i, 11, static_cast<int>(platform::cp437::from_utf8(want).size())), want) << c.what;
        }
        EXPECT_EQ(a.tm.read_file(a.index_file(1, 1)), before) << c.what;
    }
}

TEST(IndexBuild, MasksEndingMT1InAnyCaseMean156ByteRecordsAndLetterJ) {
    Archive a;
    // The length in the mask must be passed over: the records are 20 + 136 = 156 bytes long. Read
    // in steps of 100, record 2 would start inside record 1 and not give REC02. The extension DT1
    // is no number and must not be refused for it.
    a.data_length = 80;  // the mask says 100-byte records
    a.mask_name = "mt1";
    a.mask();
    a.ext = "DT1";
    a.data_length = 136;
    a.data(parts(2));
    a.index(1, {field(10, 21)}, false, false, 0, 'J');
    a.hand_off(1);
    a.token();
    ends_normally(a.run(kQAZP));
    EXPECT_EQ(a.keys(1, 1, 'J'), (std::vector<std::string>{"REC01     ", "REC02     "}));
}

// Every row the builder showed before it slept (a message box shown for its time).
std::set<std::string> timed_rows(Archive& a) {
    // The callback stays with the test machine after this function returns, so it shares ownership
    // of the set. A reference to a local set would be left dangling.
    auto rows = std::make_shared<std::set<std::string>>();
    a.tm.on_present([rows](const platform::Video& v) {
        for (int r = 1; r <= 25; ++r) rows->insert(platform::cp437::to_utf8(v.text(r, 1, 80)));
    });
    const auto out = a.run(kQAZP);
    EXPECT_EQ(out.chain_name, "zobl.exe") << out.message;
    return *rows;
}

bool holds(const std::set<std::string>& rows, std::string_view text) {
    // An empty text is found in any row, so callers with nothing to look for must test for that
    // first.
    for (const std::string& r : rows)
        if (r.find(text) != std::string::npos) return true;
    return false;
}

TEST(IndexBuild, NoHandOffOrAMissingFileSkipsAllIndexWorkAndEndsAsUsual) {
    struct Case {
        const char* missing;
        const char* shown;  // "" for nothing
    };
    for (const Case& c : {Case{"QAZX.QZ1", ""}, Case{"ARCHIV/DEMO.MSK", "Maske fehlt :"},
                          Case{"ARCHIV/DEMO.100", "Datendatei fehlt :"}}) {
        Archive a;
        prepare(a, 3);
        std::filesystem::remove(a.tm.path(c.missing));
        const std::string before = a.tm.read_file(a.index_file(1, 1));
        const std::set<std::string> rows = timed_rows(a);
        EXPECT_EQ(a.tm.read_file(a.index_file(1, 1)), before) << c.missing;
        // A normal run writes this file when it is missing, so its absence shows that the builder
        // gave up before it came to the key limit.
        EXPECT_FALSE(a.tm.exists("IDX.MAX")) << c.missing;
        if (*c.shown) {
            EXPECT_TRUE(holds(rows, c.shown)) << c.missing;
            EXPECT_TRUE(holds(rows, "C:\\ARCHIV\\DEMO    .")) << c.missing << ": the path named";
        } else {
            EXPECT_FALSE(holds(rows, "Indizes werden nicht erstellt")) << c.missing;
        }
    }
}

// Hand-off paths not padded to 8.3 are padded again and build; paths that cannot be brought into
// path form are named in the message box and nothing is built.
TEST(IndexBuild, HandOffPathsArePaddedAgainOrRefusedByName) {
    struct Case {
        const char* mask;
        const char* data;
        const char* shown;  // "" when the index is built
    };
    // Lower case and missing padding can be put right. Refused are a path without a drive, an
    // empty one, a name of ten characters where eight fit, and a name without an extension. The
    // box tells which line of the hand-off is at fault.
    const Case cases[] = {
        {"C:\\ARCHIV\\DEMO.MSK", "C:\\ARCHIV\\DEMO.100", ""},
        {"C:\\ARCHIV\\DEMO    .MSK", "c:\\archiv\\demo.100", ""},
        {"C:\\ARCHIV\\DEMO.MSK", "ARCHIV\\DEMO.100", "Fehlerhafter Pfad in QAZX.QZ1, Zeile 2 :"},
        {"C:\\ARCHIV\\DEMO.MSK", "", "Fehlerhafter Pfad in QAZX.QZ1, Zeile 2 :"},
        {"C:\\ARCHIV\\LANGERNAME.MSK", "C:\\ARCHIV\\DEMO.100", "Fehlerhafter Pfad in QAZX.QZ1, Zeile 1 :"},
        {"C:\\ARCHIV\\DEMO", "C:\\ARCHIV\\DEMO.100", "Fehlerhafter Pfad in QAZX.QZ1, Zeile 1 :"},
    };
    for (const Case& c : cases) {
        Archive a;
        prepare(a, 3);
        // Replaces the hand-off written by prepare, again with record 1 as the start.
        a.tm.write_file("QAZX.QZ1", formats::write_hand_off(c.mask, c.data, 1, formats::CountForm::LeadingBlank));
        const std::string before = a.tm.read_file(a.index_file(1, 1));
        const std::set<std::string> rows = timed_rows(a);
        const std::string what = std::string(c.mask) + " / " + c.data;
        if (*c.shown) {
            EXPECT_TRUE(holds(rows, c.shown)) << what;
            EXPECT_EQ(a.tm.read_file(a.index_file(1, 1)), before) << what;
        } else {
            EXPECT_FALSE(holds(rows, "Indizes werden nicht erstellt")) << what;
            EXPECT_EQ(a.recnos(1, 1), (Recnos{1, 2, 3})) << what;
        }
    }
}

TEST(IndexBuild, AFirstRecordThatIsNotAWholeNumberTouchesNoIndex) {
    for (const char* line : {" 1.5", " 3.7"}) {
        Archive a;
        prepare(a, 7);
        a.limit("3");
        ends_normally(a.run(kQAZP));
        a.tm.write_file("QAZX.QZ1", a.mask_dos() + "\r\n" + a.data_dos() + "\r\n" + line + "\r\n");
        a.token();
        // Both files are compared because a fraction could end up in either: 3.7 cut to 3 lies in
        // file 01, rounded to 4 it would create file 02 anew.
        const std::string before = a.tm.read_file(a.index_file(1, 1)) + a.tm.read_file(a.index_file(1, 2));
        ScreenGrab grab(a.tm, 17, 11, "Fehlerhafte Angabe in QAZX.QZ1");
        a.tm.keys(keys::Enter);
        const auto out = a.run(kQAZP);
        EXPECT_EQ(out.chain_name, "zobl.exe") << line << ": the build ends as usual";
        ASSERT_TRUE(grab.taken()) << line;
        EXPECT_EQ(grab.text(18, 11, 17), std::string("Erster Satz :") + line) << line;
        EXPECT_EQ(grab.text(19, 11, 29), "Indizes werden nicht erstellt");
        EXPECT_EQ(a.tm.read_file(a.index_file(1, 1)) + a.tm.read_file(a.index_file(1, 2)), before) << line;
    }
}

TEST(IndexBuild, KeyDescriptorsThatCannotMakeAKeyAreRefusedWithAMessage) {
    Archive a;
    prepare(a, 3);
    // Takes the place of the index from prepare. The first field is valid, so the refusal must
    // come from the second, whose length is 0.
    a.index(1, {field(5, 21), field(0, 30)});
    ScreenGrab grab(a.tm, 18, 11, "Feldlänge = 0");
    a.tm.keys(keys::Enter);
    const std::string before = a.tm.read_file(a.index_file(1, 1));
    ends_normally(a.run(kQAZP));
    EXPECT_TRUE(grab.taken());
    EXPECT_EQ(grab.text(17, 11, 20), "Indexkopf fehlerhaft");
    EXPECT_EQ(a.tm.read_file(a.index_file(1, 1)), before);
}

TEST(IndexBuild, AReadOnlyMaskIsReadAndTheIndexBuilt) {
    Archive a;
    prepare(a, 3);
    namespace fs = std::filesystem;
    fs::permissions(a.tm.path("ARCHIV/DEMO.MSK"), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    ends_normally(a.run(kQAZP));
    EXPECT_EQ(a.recnos(1, 1), (Recnos{1, 2, 3}));
    EXPECT_EQ(a.keys(1, 1), (std::vector<std::string>{"REC01     ", "REC02     ", "REC03     "}));
}

TEST(IndexBuild, AFirstIndexFileAnotherBuilderHoldsIsNamedWithTheSharingErrorAndTheOtherIndexesAreBuilt) {
    Archive a;
    prepare(a, 3);
    a.index(2, {field(5, 21)});
    const std::string before = a.tm.read_file(a.index_file(1, 1));
    // Holds file 01 of index 1 until the test ends, so the builder meets it in use throughout the
    // run.
    const platform::testing::FileHolder other(a.tm, "C:\\ARCHIV\\DEMO.I01\\DEMO.I01", 2, 0);
    ASSERT_TRUE(other.held());
    ScreenGrab grab(a.tm, 17, 11, "Indexdatei wird von einem anderen Programm benutzt");
    a.tm.keys(keys::Enter);
    ends_normally(a.run(kQAZP));
    ASSERT_TRUE(grab.taken());
    EXPECT_EQ(grab.text(18, 11, 28), "C:\\ARCHIV\\DEMO.I01\\DEMO.I01 ");
    // The blank read after the number makes sure that no further digit follows the 32.
    EXPECT_EQ(grab.text(19, 11, 16), "DOS-Fehler : 32 ");
    EXPECT_EQ(grab.text(20, 11, 25), "Index wird nicht erstellt");
    EXPECT_EQ(grab.text(22, 11, 7), "<Taste>");
    EXPECT_TRUE(a.tm.script().done()) << "one key for the box, then on";
    EXPECT_EQ(a.tm.read_file(a.index_file(1, 1)), before);
    EXPECT_EQ(a.recnos(2, 1), (Recnos{1, 2, 3}));
}

TEST(IndexBuild, TooLittleMemoryForTenRecordsIsSaidTwiceAndTouchesNoIndex) {
    TestMachine::Options o;
    o.settings["DOS_MEM_FREE"] = std::to_string(40960 + 10240 + 999);  // 999 bytes left: 10 x 100 do not fit
    Archive a(o);
    prepare(a, 3);
    const std::string before = a.tm.read_file(a.index_file(1, 1));
    // The two boxes stand at the same place and differ only in the spelling of one word. Each wait
    // therefore matches its own box, and the second Enter cannot go to the first.
    a.tm.keys(wait_text(17, 11, "Zuwenig Haupspeicher"), keys::Enter, wait_text(17, 11, "Zuwenig Hauptspeicher"),
              keys::Enter);
    ends_normally(a.run(kQAZP));
    EXPECT_TRUE(a.tm.script().done());
    EXPECT_EQ(a.tm.read_file(a.index_file(1, 1)), before);

    // 1000 bytes are enough.
    Archive b([] {
        TestMachine::Options p;
        p.settings["DOS_MEM_FREE"] = std::to_string(40960 + 10240 + 1000);
        return p;
    }());
    prepare(b, 3);
    ends_normally(b.run(kQAZP));
    EXPECT_EQ(b.recnos(1, 1).size(), 3u);
}

TEST(IndexBuild, TheEngineTakesWhatTheBuilderGaveBackCacheOrNoCache) {
    struct Case {
        long pool;
        int buffers;  // what a created file's header records
    };
    // The number of buffers follows the memory, from 32 with the largest pool down to none at
    // -32768. Even without buffers all 30 records must be in the index.
    for (const Case c : {Case{0, 8}, Case{-32768, 0}, Case{-20480, 3}, Case{100000, 32}}) {
        TestMachine::Options o;
        o.settings["DOS_MEM_POOL"] = std::to_string(c.pool);
        Archive a(o);
        prepare(a, 30);
        ends_normally(a.run(kQAZP));
        const std::string f = a.tm.read_file(a.index_file(1, 1));
        ASSERT_GE(f.size(), 162u);
        // The count is stored low byte first. The casts keep a byte of 80h or more from being
        // extended with its sign where char is signed.
        EXPECT_EQ(static_cast<std::uint8_t>(f[146]) | (static_cast<std::uint8_t>(f[147]) << 8), c.buffers) << c.pool;
        EXPECT_EQ(a.recnos(1, 1).size(), 30u) << c.pool;
        EXPECT_EQ(a.tm.machine().memory().dos_free(), c.pool < 0 ? 0 : c.pool) << "all given back at the end";
    }
}

TEST(IndexBuild, NoMemoryForTheEngineIsShownWithTheLayersNumber) {
    for (const auto* b : {&kQAZP, &kQAZM1}) {
        TestMachine::Options o;
        o.settings["DOS_MEM_POOL"] = "-40960";
        Archive a(o);
        prepare(a, 3);
        const std::string before = a.tm.read_file(a.index_file(1, 1));
        // The same shortage appears as 126 in one builder and as 2 in the other. The blank after
        // the 2 keeps a longer number that starts with 2 from matching.
        a.tm.keys(wait_text(17, 11, b == &kQAZP ? "F E H L E R :  126" : "F E H L E R :  2 "), keys::Enter);
        ends_normally(a.run(*b));
        EXPECT_TRUE(a.tm.script().done()) << b->name;
        EXPECT_EQ(a.tm.read_file(a.index_file(1, 1)), before) << b->name;
    }
}

TEST(IndexBuild, AnInsertErrorIsShownWithItsNumber) {
    TestMachine::Options o;
    o.settings["DOS_MEM_POOL"] = "-32768";  // no block buffers: every node is written at once
    Archive a(o);
    prepare(a, 3);
    // The creation writes two blocks; the first key's leaf is the third write.
    Fault fault(platform::FsOp::Write, "DEMO.I01/DEMO.I01", platform::DosErr::WriteFault, 2, 1);
    a.tm.machine().fs().set_fault_hook(&fault);
    a.tm.keys(wait_text(17, 11, "F E H L E R :  130"), keys::Enter);
    ends_normally(a.run(kQAZP));
    // The hook points to a local object that is destroyed before the archive, so it is taken out
    // while both still exist.
    a.tm.machine().fs().set_fault_hook(nullptr);
    EXPECT_TRUE(a.tm.script().done());
    EXPECT_EQ(fault.hits(), 1);
}

TEST(IndexBuild, ADataFileThatCannotBeReadIsShownInTheFileErrorBox) {
    Archive a;
    prepare(a, 3);
    // Only reads of the data file fail. The mask and the index can be read as usual, so the box
    // must come from the records.
    Fault fault(platform::FsOp::Read, "DEMO.100", platform::DosErr::AccessDenied);
    a.tm.machine().fs().set_fault_hook(&fault);
    ScreenGrab grab(a.tm, 17, 11, "Zugriff verweigert");
    a.tm.keys(keys::Enter);
    ends_normally(a.run(kQAZP));
    a.tm.machine().fs().set_fault_hook(nullptr);
    EXPECT_TRUE(grab.taken());
    EXPECT_EQ(grab.text(19, 11, 8), " <Taste>");
    // Checked after the hook is removed, so the injected error cannot touch the check itself. The
    // index file is there but holds no key.
    EXPECT_EQ(a.check(1, 1).entries, 0);
}

}  // namespace
