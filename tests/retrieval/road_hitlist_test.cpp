// The hit list: its paging rules as a table of positions and keys, the scroll bars, the page
// loading, and the follow-up menu's numbering of result files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive.h"
#include "formats/endrec.h"
#include "lowlevel/files.h"
#include "retrieval/hitlist.h"

using namespace retrieval;
using platform::testing::TestMachine;

namespace {

const char* key_name(ListKey k) {
    static const char* const names[] = {"Esc", "F1",  "F2",       "F3",      "F7",   "F8",   "F9",   "F10",  "Up",   "Down",
                                        "Left", "Right", "CtrlHome", "CtrlEnd", "PgUp", "PgDn", "Home", "End", "Other"};
    return names[static_cast<int>(k)];
}

}  // namespace

TEST(ListSteps, PagingRulesOfRecordsFirstRowAndCursorRow) {
    struct Case {
        std::int64_t R, T;
        int r;
        ListKey key;
        std::int64_t T2;
        int r2;
        bool reload;
        ListAction action = ListAction::None;
    };
    using K = ListKey;
    using A = ListAction;
    const std::vector<Case> cases = {
        // 5 hits: Down stops on the fifth line; PgDn, PgUp, Home and End keep T = 1.
        {5, 1, 8, K::Down, 1, 9, false},
        {5, 1, 9, K::Down, 1, 9, false},
        {5, 1, 5, K::PgDn, 1, 5, false},
        {5, 1, 7, K::PgUp, 1, 5, true},
        {5, 1, 7, K::Home, 1, 5, true},
        {5, 1, 6, K::End, 1, 6, false},
        // 40 hits from row 5: PgDn shows 17 to 32, again 25 to 40 with the cursor on row 20.
        {40, 1, 5, K::PgDn, 17, 5, true},
        {40, 17, 5, K::PgDn, 25, 20, true},
        // 30 hits: from row 20 of the first page PgDn does nothing (20 + 16 is not below 30);
        // from row 5 it shows 15 to 30 with the cursor on row 20.
        {30, 1, 20, K::PgDn, 1, 20, false},
        {30, 1, 5, K::PgDn, 15, 20, true},
        // The screen row, not the record, is compared: 20 + 16 is not below 35 although record 16
        // has 19 after it; and from record 85 of 100 the page moves on to the last one.
        {35, 1, 20, K::PgDn, 1, 20, false},
        {100, 70, 20, K::PgDn, 85, 20, true},
        // Up and Down move the cursor, then the page.
        {40, 1, 8, K::Up, 1, 7, false},
        {40, 3, 5, K::Up, 2, 5, true},
        {40, 1, 5, K::Up, 1, 5, false},
        {40, 1, 20, K::Down, 2, 20, true},
        {40, 25, 20, K::Down, 25, 20, false},
        // PgUp by a page, or to the top; End to the last page.
        {40, 20, 12, K::PgUp, 4, 12, true},
        {40, 10, 12, K::PgUp, 1, 5, true},
        {40, 3, 9, K::End, 25, 20, true},
        {40, 25, 20, K::Home, 1, 5, true},
        // F9 marks and moves as Down; the other keys leave the position.
        {40, 1, 5, K::F9, 1, 6, false, A::Mark},
        {3, 1, 7, K::F9, 1, 7, false, A::Mark},
        {40, 2, 6, K::Esc, 2, 6, false, A::Leave},
        {40, 2, 6, K::F3, 2, 6, false, A::FollowUp},
        {40, 2, 6, K::F7, 2, 6, false, A::Annex},
        {40, 2, 6, K::F1, 2, 6, false, A::Help},
        {40, 2, 6, K::F2, 2, 6, false, A::FilmSend},
        {40, 2, 6, K::F10, 2, 6, false, A::FilmQuery},
        {40, 2, 6, K::F8, 2, 6, false},
        {40, 2, 6, K::Other, 2, 6, false},
    };
    for (const Case& c : cases) {
        ListPos p;
        p.R = c.R;
        p.T = c.T;
        p.r = c.r;
        const ListStep s = list_step(p, c.key, 100);
        const std::string what = std::to_string(c.R) + " records, T " + std::to_string(c.T) + ", row " + std::to_string(c.r) +
                                 ", " + key_name(c.key);
        EXPECT_EQ(s.pos.T, c.T2) << what;
        EXPECT_EQ(s.pos.r, c.r2) << what;
        EXPECT_EQ(s.reload, c.reload) << what;
        EXPECT_EQ(s.action, c.action) << what;
        EXPECT_EQ(s.pos.R, c.R) << what;
        EXPECT_LE(s.pos.current(), c.R) << what;
    }
}

TEST(ListSteps, SidewaysWindowOverTheDataPart) {
    struct Case {
        std::int32_t reclen;
        int h, H;
        ListKey key;
        int h2, H2;
    };
    using K = ListKey;
    const std::vector<Case> cases = {
        // A data part of 50 characters: H goes up to 50, the window never scrolls.
        {70, 21, 49, K::Right, 21, 50},
        {70, 21, 50, K::Right, 21, 50},
        {70, 21, 30, K::CtrlEnd, 21, 1},
        // A 220-byte record: Ctrl-End shows positions 145 to 220, H = 200.
        {220, 21, 1, K::CtrlEnd, 145, 200},
        {220, 144, 124, K::Right, 145, 125},
        {220, 145, 199, K::Right, 145, 200},
        {220, 145, 200, K::Right, 145, 200},
        {220, 22, 2, K::Left, 21, 1},
        {220, 21, 1, K::Left, 21, 1},
        {220, 100, 80, K::CtrlHome, 21, 1},
    };
    for (const Case& c : cases) {
        ListPos p;
        p.R = 10;
        p.h = c.h;
        p.H = c.H;
        const ListStep s = list_step(p, c.key, c.reclen);
        const std::string what = std::to_string(c.reclen) + "-byte records, h " + std::to_string(c.h) + ", H " +
                                 std::to_string(c.H) + ", " + key_name(c.key);
        EXPECT_EQ(s.pos.h, c.h2) << what;
        EXPECT_EQ(s.pos.H, c.H2) << what;
        EXPECT_FALSE(s.reload) << what;
    }
}

TEST(ListKeys, BiosKeysNameTheListsKeys) {
    using namespace platform::keys;
    EXPECT_EQ(list_key(Esc), ListKey::Esc);
    EXPECT_EQ(list_key(F9), ListKey::F9);
    EXPECT_EQ(list_key(F10), ListKey::F10);
    EXPECT_EQ(list_key(CtrlHome), ListKey::CtrlHome);
    EXPECT_EQ(list_key(CtrlEnd), ListKey::CtrlEnd);
    EXPECT_EQ(list_key(PgDn), ListKey::PgDn);
    EXPECT_EQ(list_key(platform::char_key('a')), ListKey::Other);
}

TEST(ScrollBars, SixteenLinesOverAThousandRecordsHaveFourteenTrackCellsAndAOneCellThumb) {
    TestMachine tm;
    const auto column = [&](int top, int n) {
        std::string s;
        for (int r = top; r < top + n; ++r) s += static_cast<char>(tm.video().char_at(r, 80));
        return s;
    };
    BALKENV(5, 80, 16, 1000, 0x70, 0x71, 0x30, '\xB0', '\xB1', '\xB3', 1);
    EXPECT_EQ(column(5, 16), "\x18" "\xB0" + std::string(13, '\xB1') + "\x19");
    EXPECT_EQ(tm.video().attr_at(5, 80), 0x70);
    EXPECT_EQ(tm.video().attr_at(6, 80), 0x71);
    BALKENV(5, 80, 16, 1000, 0x70, 0x71, 0x30, '\xB0', '\xB1', '\xB3', 1000);
    EXPECT_EQ(column(5, 16), "\x18" + std::string(13, '\xB1') + "\xB0" "\x19");
    // 40 records: 14 / (40 / 14) rounds to a thumb of 5, which starts at 20 / 3 rounded, cell 7.
    BALKENV(5, 80, 16, 40, 0x70, 0x70, 0x30, '\xB0', '\xB1', '\xB3', 20);
    EXPECT_EQ(column(5, 16), "\x18" + std::string(6, '\xB1') + std::string(5, '\xB0') + std::string(3, '\xB1') + "\x19");
    BALKENV(5, 80, 16, 16, 0x70, 0x70, 0x30, '\xB0', '\xB1', '\xB3', 3);  // not more than the length: a line
    EXPECT_EQ(column(5, 16), std::string(16, '\xB3'));
    EXPECT_EQ(tm.video().attr_at(20, 80), 0x30);

    BALKENH(21, 4, 76, 80, 0x70, 0x70, 0x30, '\xB0', '\xB1', '\xC4', 7);  // thumb of 68 at its last place
    EXPECT_EQ(tm.video().text(21, 4, 76), "\x1B" + std::string(6, '\xB1') + std::string(68, '\xB0') + "\x1A");
    BALKENH(21, 4, 76, 50, 0x70, 0x70, 0x30, '\xB0', '\xB1', '\xC4', 7);
    EXPECT_EQ(tm.video().text(21, 4, 76), std::string(76, '\xC4'));
}

TEST(Pages, SeiteladenFillsTheLinesAndDotsThoseBeyondTheFile) {
    TestMachine tm;
    std::string file;
    for (char c : {'a', 'b', 'c'}) file += std::string(30, c);
    file += formats::end_record(formats::endtext::Search, "SUCHD001.SUC", 30);
    tm.write_file("P.SUC", file);
    std::uint16_t h = 0;
    std::int16_t err = 0;
    lowlevel::HOPEN("C:\\P.SUC", 0, 0, h, err);
    std::array<std::string, kPageLines + 1> lines;
    for (std::size_t i = 1; i <= kPageLines; ++i) lines[i] = ' ' + std::string(95, '\xFA');
    SEITELADEN(3, 2, h, 2, 30, kWindowWidth, lines, kPageLines);
    lowlevel::HCLOSE(h);
    EXPECT_EQ(lines[1], std::string(30, 'b') + std::string(66, '\xFA'));  // from character 1, the rest kept
    EXPECT_EQ(lines[2], std::string(30, 'c') + std::string(66, '\xFA'));
    for (std::size_t i = 3; i <= kPageLines; ++i) EXPECT_EQ(lines[i], ' ' + std::string(29, '\xFA')) << i;
}

TEST(ResultFiles, TheNextResultFileHasTheNumberOneMore) {
    EXPECT_EQ(next_result_path("C:\\ARCHIV\\SUCHD001.SUC"), "C:\\ARCHIV\\SUCHD002.SUC");
    EXPECT_EQ(next_result_path("C:\\ARCHIV\\SUCHD099.SUC"), "C:\\ARCHIV\\SUCHD100.SUC");
    EXPECT_EQ(next_result_path("C:\\ARCHIV\\SUCHD999.SUC"), "C:\\ARCHIV\\SUCHD000.SUC");
}
