// The keyword search: terms against a small fixture, the buffer budget, Escape between blocks,
// empty and missing sources, the refusal to write over the source, and the progress bar.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "archive.h"
#include "retrieval/rcf.h"
#include "retrieval/search.h"
#include "retrieval/session.h"

using namespace retrieval;
using namespace retrieval_test;
using platform::testing::TestMachine;

namespace {

// The name is padded with blanks to eight characters, while the machine's files are read back as
// ARCHIV/TEST.135. The extension carries the record length, which DATLADEN compares with the
// session's reclen.
const char* const kData = "C:\\ARCHIV\\TEST    .135";
const char* const kResult = "C:\\ARCHIV\\SUCHD001.SUC";

class Scan : public Archive {
protected:
    // The records are near misses of one another. The names differ in their second letter, Lyon
    // also stands in fields other than the third, and record 5 has MÜLLER in its last field. A
    // search that ignored field borders would therefore return extra hits. Ziel follows 45 blanks,
    // so it starts at character 46 of its field.
    std::vector<std::string> records() const {
        return {
            rec(1, {"MÜLLER", "Hans", "Köln", "ABCDE", "FERTIG"}),
            rec(2, {"MOLLER", "Anna", "Lyon", "XY", std::string(45, ' ') + "Ziel"}),
            rec(3, {"Müller", "Jürgen", "Lyon", "ABCDE", "Lyon"}),
            rec(4, {"Miller", "Lyon", "Paris", "", ""}),
            rec(5, {"Schmidt", "Hans", "Lyon", "ABCDX", "MÜLLER"}),
            rec(6, {"Möller", "Käthe", "Bern", "", ""}),
        };
    }
    // A term as the form makes it (upper-cased) for field i (from 0) of the fixture.
    Term term(std::size_t i, std::string_view utf8) const {
        const FieldSpec& f = fields[i];
        // The added 20 skips the header bytes in front of the fields, and the last number is the
        // window's final position, inclusive. A field with first 1 and length 20 gives the window
        // 21 to 40, counted from 1.
        return Term{upper(platform::cp437::from_utf8(utf8)), static_cast<std::int16_t>(i + 1), f.first + 20, f.length,
                    f.first + f.length - 1 + 20};
    }
    // Session paths as the start-up sets them for the fixture.
    void start_session() {
        Session& s = session();
        s.mask_path = "C:\\ARCHIV\\TEST    .MSK";
        s.data_path = s.start_data_path = s.source_path = kData;
        s.result_path = kResult;
        s.reclen = kTestReclen;
        s.title = "Test";
    }
};

}  // namespace

TEST_F(Scan, TermSetsFindTheRecordsWhoseFieldsHoldEveryTerm) {
    const std::vector<std::string> recs = records();
    install(recs);
    struct Case {
        const char* what;
        std::vector<std::pair<std::size_t, const char*>> terms;
        std::vector<int> hits;
    };
    // The hits are record numbers from 1. A wildcard stands for one CP437 byte, so it covers Ü as
    // well as O, which it could not do in UTF-8. Several terms must all match: M?LLER alone finds
    // 1, 2, 3, 4 and 6, and LYON in the third field leaves 2 and 3.
    const std::vector<Case> cases = {
        {"M?LLER matches MÜLLER, MOLLER, MILLER and MÖLLER", {{0, "M?LLER"}}, {1, 2, 3, 4, 6}},
        {"müller, upper-cased, matches MÜLLER and Müller", {{0, "müller"}}, {1, 3}},
        {"a term in the wrong field", {{0, "LYON"}}, {}},
        {"the same term in its field", {{2, "lyon"}}, {2, 3, 5}},
        {"two terms, each in its own field", {{0, "M?LLER"}, {2, "LYON"}}, {2, 3}},
        {"a term longer than its field", {{3, "ABCDEF"}}, {}},
        {"a term of the full field width", {{3, "ABCDE"}}, {1, 3}},
        {"the full width with a wildcard", {{3, "ABCD?"}}, {1, 3, 5}},
        {"a 60-character field past its 40th character", {{4, "ZIEL"}}, {2}},
        {"no record", {{0, "NIEMAND"}}, {}},
    };
    for (const Case& c : cases) {
        std::vector<Term> terms;
        for (const auto& [field, text] : c.terms) terms.push_back(term(field, text));
        // Each case writes to the same result path, so the comparison below also shows that a scan
        // starts its result afresh instead of appending to the previous one.
        const ScanOutcome o = scan_source(kData, kResult, kTestReclen, terms);
        EXPECT_EQ(o.kind, ScanOutcome::Kind::Done) << c.what;
        EXPECT_EQ(o.records, 6) << c.what;
        EXPECT_EQ(o.read, 6) << c.what;
        std::string expected;
        for (int h : c.hits) expected += upper(recs[static_cast<std::size_t>(h - 1)]);
        EXPECT_EQ(o.hits, static_cast<std::int64_t>(c.hits.size())) << c.what;
        // scan_source leaves the bare hits, in source order and upper-cased. The end record comes
        // from run_search, as the next test shows.
        EXPECT_EQ(result(), expected) << c.what;
    }
    // Upper-casing applies to the copies; the source keeps its mixed case.
    EXPECT_EQ(tm.read_file("ARCHIV/TEST.135").substr(0, 6 * kTestReclen), recs[0] + recs[1] + recs[2] + recs[3] + recs[4] + recs[5]);
}

TEST_F(Scan, ASearchRunLeavesTheUpperCasedHitsAndOneEndRecord) {
    const std::vector<std::string> recs = records();
    std::vector<std::string> marked = recs;
    marked[2][0] = '\xFB';  // header bytes are copied as they are
    install(marked);
    start_session();
    Session& s = session();
    // The first term matches records 1, 2, 3, 4 and 6, the second 2, 3 and 5, which leaves records
    // 2 and 3 as the hits.
    s.term_table = {term(0, "m?ller"), term(2, "lyon")};
    EXPECT_EQ(run_search(), SearchEnd::Hits);
    EXPECT_EQ(s.last_hits, 2);
    EXPECT_EQ(result(), upper(marked[1]) + upper(marked[2]) +
                            formats::end_record(formats::endtext::Search, "SUCHD001.SUC", kTestReclen));
}

TEST_F(Scan, RecordsAreCountedWithTheRoundingRuleAndAReadOnlySourceIsRead) {
    const std::vector<std::string> recs = records();
    struct Case {
        double records_and_end;  // the file's size in records
        std::int64_t N;
    };
    // The size in records is rounded to the nearest whole number, and one is taken off for the end
    // record: 2.4 gives 2 - 1 = 1, 2.6 gives 3 - 1 = 2, and 1.4 gives 0.
    for (const Case& c : {Case{2.4, 1}, Case{2.6, 2}, Case{1.4, 0}, Case{7.0, 6}}) {
        install({});
        std::string bytes;
        for (const std::string& r : recs) bytes += r;
        // Doubling gives twelve records, so the cut to 7.0 shortens the string instead of padding
        // it with zero bytes. The seventh record is then a copy of the first, and it is still left
        // out, because the end record is known by its position and not by its content.
        bytes += bytes;
        bytes.resize(static_cast<std::size_t>(c.records_and_end * kTestReclen));
        tm.write_file("ARCHIV/TEST.135", bytes);
        tm.machine().fs().set_attributes(kData, platform::attr::ReadOnly);
        const ScanOutcome o = scan_source(kData, kResult, kTestReclen, std::vector<Term>{term(0, "M?LLER")});
        EXPECT_EQ(o.kind, ScanOutcome::Kind::Done) << c.records_and_end;
        EXPECT_EQ(o.records, c.N) << c.records_and_end;
        EXPECT_EQ(o.read, c.N) << c.records_and_end;
        // The attribute is cleared so that the next turn can replace the file.
        tm.machine().fs().set_attributes(kData, 0);
    }
}

TEST_F(Scan, DatladenPutsTheResultFilesBesideTheMaskAndKeepsAnUnsoundDataFileFromWrites) {
    install(records());
    // One byte beyond whole records is enough to make the data file unsound for writing.
    tm.write_file("ARCHIV/TEST.135", tm.read_file("ARCHIV/TEST.135") + "x");
    Session& s = session();
    // The mask lies in a different folder from the data, so the expected result path shows which
    // of the two folders is used.
    s.mask_path = "C:\\MASKEN\\TEST    .MSK";
    s.data_path = kData;
    s.reclen = kTestReclen;
    s.device_word = "LOCHER";
    s.location = 33;
    DATLADEN();
    EXPECT_EQ(s.result_path, "C:\\MASKEN\\SUCHD001.SUC");
    EXPECT_EQ(s.source_path, kData);
    EXPECT_EQ(s.start_data_path, kData);
    EXPECT_EQ(s.data_extension, "135");
    EXPECT_EQ(s.location, 0);
    EXPECT_FALSE(s.data_writable);
    // Two records of blanks have no proper end record, yet the file counts as writable: the size
    // is a multiple of the record length and the extension agrees with it.
    tm.write_file("ARCHIV/TEST.135", std::string(2 * kTestReclen, ' '));
    DATLADEN();
    EXPECT_TRUE(s.data_writable);
    s.reclen = 100;  // the mask disagrees with the extension
    DATLADEN();
    EXPECT_FALSE(s.data_writable);
}

TEST(Buffers, PuffertestSizesFromTheFreeMemoryLessTheReserve) {
    struct Case {
        const char* free;
        std::int32_t reclen, records;
    };
    // The reserve is 30,000 bytes: 80,000 leaves 50,000, or 50 records of 1,000. With more memory
    // the buffer stays under 64 KB: 655 x 100 = 65,500 and 485 x 135 = 65,475, and one more record
    // would pass it. In the last case 2 x 4,999 = 9,998 is just below the 10,000 left.
    for (const Case& c : {Case{"80000", 1000, 50}, Case{"327680", 100, 655}, Case{"327680", 135, 485},
                          Case{"40000", 4999, 2}}) {
        TestMachine::Options o;
        o.settings["DOS_MEM_FREE"] = c.free;
        TestMachine tm(o);
        std::int32_t bytes = -1, records = -1;
        PUFFERTEST(bytes, c.reclen, records);
        EXPECT_EQ(records, c.records) << c.free << " " << c.reclen;
        EXPECT_EQ(bytes, c.records * c.reclen);
    }
    TestMachine::Options o;
    o.settings["DOS_MEM_FREE"] = "40000";
    TestMachine tm(o);
    tm.keys(platform::testing::wait_text(17, 11, "Pas assex de mémoire"), platform::char_key('x'));
    std::int32_t bytes = -1, records = -1;
    PUFFERTEST(bytes, 5000, records);  // 2 x 5000 is not below the 10000 left
    EXPECT_EQ(records, 0);
    EXPECT_TRUE(tm.script().done());
}

TEST(Buffers, EscapeAfterTheFirstBlockKeepsEveryHitSoFar) {
    TestMachine::Options o;
    o.settings["DOS_MEM_FREE"] = "80000";  // 50 records of 1000 bytes per buffer
    TestMachine tm(o);
    const std::vector<FieldSpec> f = {{"NAME", 20, 1}};
    std::string file, expected;
    for (std::uint32_t n = 1; n <= 120; ++n) {
        // Every third record matches, beginning with the first: 1, 4, up to 49 are 17 hits within
        // the first 50 records, and 1 up to 118 are 40 within all 120.
        const std::string r = make_record(n, f, 980, {n % 3 == 1 ? "Müller" : "Weber"});
        file += r;
        if (n <= 50 && n % 3 == 1) expected += upper(r);
    }
    file += formats::end_record(formats::endtext::Search, "BIG.SUC", 1000);
    tm.write_file("BIG.SUC", file);
    // The key is waiting before the scan begins, and the first block is still searched in full,
    // since Escape is looked at between blocks.
    tm.keys(platform::keys::Esc);
    const std::vector<Term> terms = {Term{"M?LLER", 1, 21, 20, 40}};
    const ScanOutcome out = scan_source("C:\\BIG.SUC", "C:\\HITS.SUC", 1000, terms);
    EXPECT_EQ(out.kind, ScanOutcome::Kind::Done);
    EXPECT_TRUE(out.escaped);
    EXPECT_EQ(out.read, 50);
    EXPECT_EQ(out.hits, 17);  // held in the hit buffer when Escape came
    EXPECT_EQ(tm.read_file("HITS.SUC"), expected);
    // Without Escape the whole file is read in three blocks.
    const ScanOutcome all = scan_source("C:\\BIG.SUC", "C:\\HITS.SUC", 1000, terms);
    EXPECT_EQ(all.read, 120);
    EXPECT_EQ(all.hits, 40);
}

TEST_F(Scan, AnEmptySourceLeavesAResultOfExactlyOneEndRecord) {
    install({});
    start_session();
    // The old result is longer than the new one, so any bytes left over from it would show in the
    // comparison below.
    tm.write_file("ARCHIV/SUCHD001.SUC", std::string(3 * kTestReclen, 'x'));  // of an earlier search
    session().term_table = {term(0, "M?LLER")};
    // Two messages come up in this order, each waiting for a key: first the empty source, then the
    // search without a hit.
    tm.keys(platform::testing::wait_text(17, 11, " aucun fichier existant"), platform::keys::Enter,
            platform::testing::wait_text(17, 11, "Aucun mot cléf trouvé"), platform::keys::Enter);
    EXPECT_EQ(run_search(), SearchEnd::NoHits);
    EXPECT_EQ(result(), formats::end_record(formats::endtext::Search, "SUCHD001.SUC", kTestReclen));
    EXPECT_TRUE(tm.script().done());
}

TEST_F(Scan, AMissingSourceIsNotCreatedAndBehavesAsEmpty) {
    install({});
    tm.machine().fs().remove(kData);
    start_session();
    session().term_table = {term(0, "M?LLER")};
    tm.keys(platform::keys::Enter, platform::keys::Enter);
    EXPECT_EQ(run_search(), SearchEnd::NoHits);
    EXPECT_FALSE(tm.exists("ARCHIV/TEST.135"));
    EXPECT_EQ(result(), formats::end_record(formats::endtext::Search, "SUCHD001.SUC", kTestReclen));
}

TEST_F(Scan, AResultPathThatIsTheSourceIsRefusedBeforeAnythingIsEmptied) {
    install(records());
    start_session();
    Session& s = session();
    // This is the result path in lower case. The comparison of the two paths has to ignore case,
    // or the search would empty its own source.
    s.source_path = "C:\\ARCHIV\\suchd001.suc";
    const std::string before = std::string(2 * kTestReclen, 'h');
    tm.write_file("ARCHIV/SUCHD001.SUC", before);
    s.term_table = {term(0, "M?LLER")};
    tm.keys(platform::keys::Enter);
    EXPECT_EQ(run_search(), SearchEnd::Refused);
    EXPECT_EQ(result(), before);
}

TEST(Matching, AFieldWindowPastTheRecordIsClippedNeverReadPast) {
    const std::string record = std::string(20, ' ') + "ABCDEFGHIJ";  // 30 bytes
    // The letters take positions 21 to 30. The window 28 to 47 is cut to 28 to 30, which holds HIJ
    // but has no room for a fourth character.
    EXPECT_TRUE(record_matches(record, std::vector<Term>{Term{"HIJ", 1, 28, 20, 47}}));
    EXPECT_FALSE(record_matches(record, std::vector<Term>{Term{"HIJK", 1, 28, 20, 47}}));
    // A window starting at 31 lies wholly past the record, and the one below it has length 0.
    // Neither can hold a term, while an empty list of terms matches any record.
    EXPECT_FALSE(record_matches(record, std::vector<Term>{Term{"A", 1, 31, 5, 35}}));
    EXPECT_FALSE(record_matches(record, std::vector<Term>{Term{"A", 1, 21, 0, 20}}));
    EXPECT_TRUE(record_matches(record, std::vector<Term>{}));
}

TEST(Progress, FortschrittFillsThePartDoneWithThePercentMarks) {
    TestMachine tm;
    progress_track();
    EXPECT_EQ(platform::cp437::to_utf8(tm.video().text(24, 2, 21)), "▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒25%");
    FORTSCHRITT(24, 2, 78, 50, 200, 0x70);
    EXPECT_EQ(tm.video().text(24, 2, 21), std::string(18, '>') + "25%");
    FORTSCHRITT(24, 2, 78, 1, 1000, 0x70);  // 0 percent: at least one character
    EXPECT_EQ(tm.video().char_at(24, 2), '>');
    FORTSCHRITT(24, 2, 78, 1000, 1000, 0x70);
    // The pieces add up to the full width: 18 + 3 + 17 + 3 + 17 + 3 + 17 = 78. The bar starts at
    // column 2, so its last cell is column 79.
    EXPECT_EQ(tm.video().text(24, 2, 78), std::string(18, '>') + "25%" + std::string(17, '>') + "50%" +
                                              std::string(17, '>') + "75%" + std::string(17, '>'));
    EXPECT_EQ(tm.video().attr_at(24, 79), 0x70);
}
