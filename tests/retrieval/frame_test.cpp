/*
 * Checks the routines that draw the main screen, boxes, rules and pop-up windows, together with
 * the small text, sound, wait and key-line helpers they sit beside. The drawing tests call a
 * routine on a headless machine, then read the page back as UTF-8 text and as attribute bytes, so
 * glyphs, positions and colours are checked apart. Tests on the fixture share its machine within
 * one test. Those that need a printer setting or a start time build their own machine, because
 * such options go in through the constructor. A window test must close its window before it can
 * compare the restored screen.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "fixture.h"
#include "lowlevel/fenster.h"
#include "platform/machine.h"
#include "retrieval/feldein.h"
#include "retrieval/frame.h"
#include "retrieval/state.h"

using namespace retrieval;
using namespace platform::literals;
using platform::testing::TestMachine;
using retrieval_test::Headless;

namespace {

class Frame : public Headless {};

// Expected runs such as 78 times '\xC4' are built in CP437, where a line glyph is one byte, and
// converted here to match what at() returns.
std::string u8(std::string_view cp) { return platform::cp437::to_utf8(cp); }

}  // namespace

// The attribute holds the foreground's low four bits, the background from bit 4 up and the
// foreground's bit 4 as bit 7. So 17 on 1 gives 0x80 + 0x10 + 0x01 = 0x91.
TEST(Colours, FarbattrMovesBit4OfTheForegroundIntoTheBlinkBit) {
    struct Case {
        std::int16_t fg, bg, attr;
    };
    for (const Case c : std::array<Case, 7>{{{0, 3, 0x30}, {0, 7, 0x70}, {7, 0, 0x07}, {14, 4, 0x4E}, {15, 7, 0x7F},
                                             {17, 1, 0x91}, {31, 7, 0xFF}}}) {
        // No case expects -1, so a call that left the result unset would fail.
        std::int16_t a = -1;
        FARBATTR(c.fg, c.bg, a);
        EXPECT_EQ(a, c.attr) << c.fg << " on " << c.bg;
    }
}

TEST_F(Frame, FarbtabFillsTheColourTableOfTheState) {
    // Emptied first, so that the values checked below can only come from FARBTAB.
    state().colours = ColourTable{};
    FARBTAB();
    const ColourTable& t = state().colours;
    struct Case {
        const Colour* c;
        std::int16_t fg, bg;
        std::uint8_t attr;
    };
    for (const Case& c : std::vector<Case>{{&t.main, 0, 3, 0x30}, {&t.window_frame, 0, 7, 0x70}, {&t.bar, 7, 0, 0x07},
                                           {&t.line, 0, 7, 0x70}, {&t.title, 14, 4, 0x4E}, {&t.footer, 14, 4, 0x4E},
                                           {&t.arrows, 15, 7, 0x7F}}) {
        EXPECT_EQ(c.c->fg, c.fg);
        EXPECT_EQ(c.c->bg, c.bg);
        EXPECT_EQ(c.c->attr, c.attr);
    }
}

TEST_F(Frame, BildrahmenDrawsFrameSeparatorsHeaderAndStatusRow) {
    std::string printer = "?";
    // The title goes in as CP437 because centring counts bytes: "é" must take one, as it fills one
    // cell.
    BILDRAHMEN("C:\\ARCHIV\\DEMO    .MSK", "D:\\DATEN\\DEMO    .100", " Recherche selon champs données "_cp, printer, 80);

    // Frame round the screen, rules across rows 3 and 23 whose ends lie on it.
    EXPECT_EQ(at(1, 1, 1), "┌");
    EXPECT_EQ(at(1, 80, 1), "┐");
    EXPECT_EQ(at(25, 1, 1), "└");
    EXPECT_EQ(at(25, 80, 1), "┘");
    EXPECT_EQ(at(23, 1, 80), "├" + std::string(u8(std::string(78, '\xC4'))) + "┤");
    EXPECT_EQ(at(3, 1, 1), "├");
    EXPECT_EQ(at(3, 80, 1), "┤");
    // Separators of the header row with their joints.
    EXPECT_EQ(at(1, 4, 1) + at(2, 4, 1) + at(3, 4, 1), "┬│┴");
    EXPECT_EQ(at(1, 17, 1) + at(2, 17, 1) + at(3, 17, 1), "╥║╨");
    EXPECT_EQ(at(1, 64, 1) + at(2, 64, 1) + at(3, 64, 1), "╥║╨");
    EXPECT_EQ(at(1, 67, 1) + at(2, 67, 1) + at(3, 67, 1), "┬│┴");
    EXPECT_TRUE(run_has(1, 1, 80, 0x30));
    EXPECT_TRUE(run_has(12, 2, 78, 0x30));

    // Header: drive and 12-character name of each path, the "│" meeting the separators.
    EXPECT_EQ(at(2, 2, 15), "C:│DEMO    .MSK");
    // The drive takes columns 65 and 66, the separator 67 and the name 68 to 79, which ends just
    // inside the frame on column 80.
    EXPECT_EQ(at(2, 65, 15), "D:│DEMO    .100");
    EXPECT_EQ(attr(2, 2), 0x30);
    // In UTF-8 this string has 33 bytes for 32 cells, so the cell count below is written out and
    // not taken from its size.
    const std::string title = " Recherche selon champs données ";  // 32 characters: column 24
    EXPECT_EQ(at(2, 24, 32), title);
    EXPECT_TRUE(run_has(2, 24, 32, 0x4E));

    // Status row.
    EXPECT_EQ(at(24, 2, 8), "Imprim.:");
    EXPECT_EQ(at(24, 11, 4), "Oui ");
    EXPECT_TRUE(run_has(24, 11, 4, 0x4E));
    // The caller's string went in as "?" and comes back as the same four characters the status row
    // shows.
    EXPECT_EQ(printer, "Oui ");
    EXPECT_EQ(at(24, 17, 14), "Long. données:");
    EXPECT_EQ(at(24, 31, 4), "  80");
    EXPECT_TRUE(run_has(24, 31, 4, 0x4E));
    EXPECT_EQ(attr(24, 17), 0x30);
}

TEST(Status, StatuszeileShowsNonForAPrinterNotReadyAndQuestionMarksForNoLength) {
    TestMachine::Options o;
    o.settings["DOS_LPT1"] = "";
    TestMachine tm(o);
    std::string printer;
    STATUSZEILE(printer, 0);
    EXPECT_EQ(printer, "Non ");
    EXPECT_EQ(tm.machine().video().text(24, 11, 4), "Non ");
    EXPECT_EQ(tm.machine().video().text(24, 31, 4), " ???");
    // An unknown length stays in the main colour 0x30, whereas a known one is highlighted in 0x4E.
    EXPECT_EQ(tm.machine().video().attr_at(24, 31), 0x30);
    // Starts at 1 so that the 0 expected below must have been set by the call.
    std::int16_t ready = 1;
    DRUCKBEREIT(printer, ready);
    EXPECT_EQ(ready, 0);
}

TEST_F(Frame, RahmenboxDrawsTheFrameOutsideTheInnerRectangleAndEachRuleOnIt) {
    fill_screen();
    // The descriptor gives the corner style, the inner top row, left column, bottom row and right
    // column, the fill character, then one entry for each rule. Inner rows 5 to 8 and columns 10
    // to 30 put the frame on rows 4 and 9 and columns 9 and 31, hence 23 cells across with 21
    // inside.
    RAHMENBOX("╔:05:10:08:30:.:├06:├07"_cp);
    EXPECT_EQ(at(4, 9, 23), "╔" + u8(std::string(21, '\xCD')) + "╗");
    EXPECT_EQ(at(5, 9, 23), "║" + std::string(21, '.') + "║");
    EXPECT_EQ(at(6, 9, 23), "├" + u8(std::string(21, '\xC4')) + "┤");
    EXPECT_EQ(at(7, 9, 23), "├" + u8(std::string(21, '\xC4')) + "┤");
    EXPECT_EQ(at(9, 9, 23), "╚" + u8(std::string(21, '\xCD')) + "╝");
    // The pattern at row 3, column 9 is 'a' + 12 = "m".
    EXPECT_EQ(at(3, 9, 1), "m");  // outside is untouched
    // A descriptor of 16 characters has no rules.
    RAHMENBOX("┌:12:40:13:50: :"_cp);
    EXPECT_EQ(at(12, 39, 13), "│" + std::string(11, ' ') + "│");
}

TEST_F(Frame, TrennlinieChoosesItsJointsByStyle) {
    fill_screen();
    TRENNLINIE(5, 9, 20, "┬"_cp, 14, 4);
    TRENNLINIE(5, 9, 30, "╥"_cp, 0, 3);
    TRENNLINIE(5, 9, 40, "x", 0, 3);
    std::string a, b, c;
    for (int r = 5; r <= 9; ++r) {
        a += at(r, 20, 1);
        b += at(r, 30, 1);
        c += at(r, 40, 1);
    }
    EXPECT_EQ(a, "┬│││┴");
    EXPECT_EQ(b, "╥║║║╨");
    // These are the pattern's own letters: row 5, column 40 gives 45 % 26 = 19, which is "t".
    EXPECT_EQ(c, "tuvwx");  // another style draws nothing
    EXPECT_EQ(attr(7, 20), 0x4E);
    EXPECT_EQ(attr(7, 30), 0x30);
}

TEST_F(Frame, ZentrdruckCentresOnTheRowAndKeepsAnOverlongTextOnIt) {
    std::int16_t column = 0;
    ZENTRDRUCK(10, 14, 4, std::string(31, 'x'), column);
    // (80 - 31) / 2 is 24.5, cut to 24.
    EXPECT_EQ(column, 24);
    EXPECT_EQ(at(10, 24, 31), std::string(31, 'x'));
    EXPECT_EQ(at(10, 23, 1), " ");
    EXPECT_EQ(attr(10, 24), 0x4E);
    ZENTRDRUCK(12, 0, 7, std::string(90, 'y'), column);
    // The column reported is the computed one, (80 - 90) / 2, even though it lies off the screen.
    EXPECT_EQ(column, -5);
    EXPECT_EQ(at(12, 1, 80), std::string(80, 'y'));
    EXPECT_EQ(at(13, 1, 1), " ");  // nothing ran on into the next row
}

// An odd blank goes to the right, as with "ab" in 5. A text that exactly fills the field is kept,
// but a longer one is not cut: the field comes back all blank.
TEST(Text, ZentrfeldCentresInAFieldOfBlanks) {
    struct Case {
        std::string text;
        std::int16_t width;
        std::string out;
    };
    for (const Case& c : std::vector<Case>{{"ab", 5, " ab  "}, {"abc", 4, "abc "}, {"abcd", 4, "abcd"},
                                           {"abcdef", 4, "    "}, {"Avis", 10, "   Avis   "}, {"Avis", 5, "Avis "},
                                           {"", 3, "   "}}) {
        std::string out = "old";
        ZENTRFELD(c.text, c.width, out);
        EXPECT_EQ(out, c.out) << c.text << " in " << c.width;
    }
}

TEST(Text, LeertestMaxlaengeAndRtrimall) {
    // -1 means empty or blanks only, and 0 means that some other character is present.
    EXPECT_EQ(LEERTEST(""), -1);
    EXPECT_EQ(LEERTEST("    "), -1);
    EXPECT_EQ(LEERTEST("  a "), 0);
    std::int16_t n = -1;
    const std::vector<std::string> texts{"title", "", "a longer one", "x"};
    MAXLAENGE(texts, n);
    EXPECT_EQ(n, 12);
    // n still holds 12 here, so the 0 shows that an earlier result does not count towards the
    // maximum.
    MAXLAENGE(std::vector<std::string>{"", ""}, n);
    EXPECT_EQ(n, 0);
    for (auto [in, out] : std::vector<std::pair<std::string, std::string>>{
             {"abc   ", "abc"}, {"  a b  ", "  a b"}, {"    ", ""}, {"", ""}, {"x", "x"}}) {
        // Works in place on the loop's own copy. Leading blanks must survive.
        RTRIMALL(in);
        EXPECT_EQ(in, out);
    }
}

TEST_F(Frame, FensterblattOpensAShadowedWindowWithTitleAndFooterAndFensterzuRestores) {
    fill_screen();
    const std::string before = screen();
    // The eight digits are the inner top row, left column, width and height: row 5, column 10, 6
    // wide, 3 high. The frame lies outside that, on rows 4 and 8 and columns 9 and 16.
    FENSTERBLATT("05100603", "Avis", "");
    EXPECT_EQ(at(4, 9, 8), "╔══════╗");
    EXPECT_EQ(at(5, 9, 8), "║ Avis ║");
    EXPECT_EQ(at(6, 9, 8), "╟──────╢");
    EXPECT_EQ(at(7, 9, 8), "║      ║");
    EXPECT_EQ(at(8, 9, 8), "╚══════╝");
    EXPECT_TRUE(run_has(5, 10, 6, 0x4E));
    EXPECT_EQ(attr(6, 9), 0x70);
    EXPECT_EQ(attr(7, 12), 0x70);
    // Shadow: two columns right of the window and the row below it, shifted by one row and two
    // columns; characters stay.
    EXPECT_EQ(attr(5, 17), 8);
    EXPECT_EQ(attr(9, 18), 8);
    EXPECT_EQ(attr(9, 11), 8);
    EXPECT_EQ(attr(9, 10), 0x1F);
    EXPECT_EQ(attr(4, 17), 0x1F);
    // The pattern's letter for row 9, column 11 is 'a' + 20, so the shadow changed the attribute
    // alone.
    EXPECT_EQ(at(9, 11, 1), "u");
    FENSTERZU();
    EXPECT_EQ(screen(), before);
    // Closing must also take the window off the stack, not just repaint the screen.
    EXPECT_EQ(lowlevel::fenster_depth(), 0);

    // A longer title widens the window; a footer stands on the last inner row below a rule.
    FENSTERBLATT("05100604", "Avis important", " fin ");
    // The title's 14 characters replace the requested width of 6.
    EXPECT_EQ(at(5, 9, 16), "║Avis important║");
    EXPECT_EQ(at(7, 9, 16), "╟──────────────╢");
    EXPECT_EQ(at(8, 9, 16), "║     fin      ║");
    EXPECT_TRUE(run_has(8, 10, 14, 0x4E));
    FENSTERZU();
    EXPECT_EQ(screen(), before);
}

TEST_F(Frame, FensterblattKeepsAWindowReachingPastTheScreenOnIt) {
    // Width 30 from column 74 would run to column 103 and height 10 from row 20 to row 29. Both
    // are cut to fit, and the title keeps only its first six characters.
    FENSTERBLATT("20743010", "a title longer than the screen allows", "");
    // Inner columns 74 to 79, frame on column 80; inner rows 20 to 24, frame on row 25.
    EXPECT_EQ(at(19, 73, 8), "╔══════╗");
    EXPECT_EQ(at(20, 73, 8), "║a titl║");
    EXPECT_EQ(at(25, 73, 8), "╚══════╝");
    FENSTERZU();
}

TEST_F(Frame, PiepsSoundsTheToneOfItsCode) {
    const double tick = 1 / platform::kTicksPerSecond;
    PIEPS(1);
    ASSERT_EQ(tm.speaker().tones.size(), 1u);
    EXPECT_EQ(tm.speaker().tones[0].first, 200);
    EXPECT_NEAR(tm.speaker().tones[0].second, 0.99 * tick, 1e-9);
    // The speaker keeps adding to its list, so it is emptied to count the tones of the next call
    // alone.
    tm.speaker().tones.clear();
    PIEPS(3);
    ASSERT_EQ(tm.speaker().tones.size(), 2u);
    EXPECT_EQ(tm.speaker().tones[0].first, 1000);
    EXPECT_EQ(tm.speaker().tones[1].first, 1500);
    EXPECT_NEAR(tm.speaker().tones[1].second, 1.99 * tick, 1e-9);
    tm.speaker().tones.clear();
    // Neither code sounds a tone, so one check after both calls is enough.
    PIEPS(2);
    PIEPS(0);
    EXPECT_TRUE(tm.speaker().tones.empty());
}

// Seconds counted from midnight fall back to 0 there: 23:59:59 is 86399, and two seconds later the
// count is 1, not 86401. The date must roll over too, up to the year. A zero or negative wait
// returns with the clock unmoved.
TEST(Wait, WartezeitAcrossMidnightEndsOnTime) {
    struct Case {
        platform::DateTime start;
        float seconds;
        platform::DateTime end;
    };
    for (const Case& c : std::vector<Case>{
             {{1995, 3, 2, 23, 59, 59, 0}, 2.0f, {1995, 3, 3, 0, 0, 1, 0}},
             {{1995, 3, 2, 23, 59, 59, 50}, 2.0f, {1995, 3, 3, 0, 0, 1, 50}},
             {{1995, 12, 31, 23, 59, 0, 0}, 90.0f, {1996, 1, 1, 0, 0, 30, 0}},
             {{1995, 3, 2, 10, 0, 0, 0}, 0.0f, {1995, 3, 2, 10, 0, 0, 0}},
             {{1995, 3, 2, 10, 0, 0, 0}, -3.0f, {1995, 3, 2, 10, 0, 0, 0}},
         }) {
        TestMachine::Options o;
        o.start = c.start;
        TestMachine tm(o);
        WARTEZEIT(c.seconds);
        const platform::DateTime t = tm.clock().now();
        const std::array<int, 7> got{t.year, t.month, t.day, t.hour, t.minute, t.second, t.hundredths};
        const std::array<int, 7> want{c.end.year,   c.end.month,  c.end.day,       c.end.hour,
                                      c.end.minute, c.end.second, c.end.hundredths};
        EXPECT_EQ(got, want)
            << c.seconds << " s from " << c.start.hour << ":" << c.start.minute << ":" << c.start.second;
    }
}

TEST_F(Frame, TastenausSwitchesTheFunctionKeyLineOff) {
    // Switched on first, so that the check proves TASTENAUS turned it off.
    tm.machine().console().set_key_line(true);
    TASTENAUS();
    EXPECT_FALSE(tm.machine().console().key_line());
}
