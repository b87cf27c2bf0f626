// The support library's string, error-text, video and sound routines, and where they differ
// from their twins in the low-level library.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "copyconv/bild.h"
#include "copyconv/fehler.h"
#include "copyconv/zeichen.h"
#include "fixture.h"
#include "lowlevel/strings.h"
#include "lowlevel/video.h"

using namespace copyconv;
using copyconv_test::cp;

namespace {

// Checks the support routines against a simulated machine, whose screen, speaker and clock the
// tests read back after each call. GoogleTest builds a new fixture object for each test, so the
// class needs no members of its own and only lends the tests the helpers of its base. The string
// tests compare return values or strings changed in place. The screen tests take a snapshot with
// now() before drawing, then compare cells with it to prove what was left alone. The last test
// runs the lowlevel routines on the same input, to pin results that must not be merged.
class Support : public copyconv_test::Machine {};

}  // namespace

// Positions count from 1, and 0 means not found. The start itself is a candidate: from 2 in
// "ABCABC", "A?C" skips the match at 1 and gives 4. A start of 0 finds nothing, and an empty
// pattern matches at the start as long as that lies inside the text, so 6 gives 6 but 7 gives 0.
TEST_F(Support, ForwardSearchComparesBytesExactlyWithAQuestionMarkForAnyOne) {
    struct Case {
        std::int16_t start;
        std::string text, pattern;
        std::int16_t found;
    } cases[] = {
        {1, "ABCABC", "BC", 2}, {3, "ABCABC", "BC", 5}, {0, "ABCABC", "BC", 0}, {2, "ABCABC", "A?C", 4},
        {1, "ABCABC", "abc", 0}, {6, "ABCABC", "", 6},  {7, "ABCABC", "", 0},   {1, "", "A", 0},
        {5, "ABCABC", "BCD", 0}, {1, "ABC", "ABCD", 0}, {2, "A?C", "?", 2},     {1, "xx\x81y", "\x81", 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SUCHVOR(c.start, c.text, c.pattern), c.found) << c.start << " " << c.text << " " << c.pattern;
}

// A start of -1 means the end of the text, and one past the end, such as 99, works the same; 0 and
// -2 find nothing. Only the first character of the match must lie at or before the start: "BC"
// from 5 in "ABCABC" is found at 5 although it ends at 6. An empty pattern gives 0 here, unlike in
// the forward search.
TEST_F(Support, BackwardSearchFindsTheLastStartAtOrBeforeTheGivenOne) {
    struct Case {
        std::int16_t start;
        std::string text, pattern;
        std::int16_t found;
    } cases[] = {
        {-1, "C:\\DATA\\X.DAT", "\\", 8}, {7, "C:\\DATA\\X.DAT", "\\", 3}, {8, "C:\\DATA\\X.DAT", "\\", 8},
        {2, "C:\\DATA\\X.DAT", "\\", 0},  {-1, "ABCABC", "B?", 5},         {4, "ABCABC", "BC", 2},
        {5, "ABCABC", "BC", 5},           {99, "ABCABC", "BC", 5},         {0, "ABCABC", "A", 0},
        {-2, "ABCABC", "A", 0},           {-1, "AB", "ABC", 0},            {-1, "ABC", "", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SUCHRUECK(c.start, c.text, c.pattern), c.found) << c.start << " " << c.text << " " << c.pattern;
}

TEST_F(Support, TrimRemovesBlanksAndZeroBytesOnly) {
    EXPECT_EQ(STRTRIM("  ABC  "), "ABC");
    EXPECT_EQ(STRTRIM(std::string(5, '\0')), "");
    // The explicit length of 7 keeps the zero bytes in the string, since a plain literal would end
    // at the first one. Blanks and zero bytes are stripped in any mixture, while the tab between
    // the letters stays.
    EXPECT_EQ(STRTRIM(std::string("\0 A\tB \0", 7)), "A\tB");
    EXPECT_EQ(STRTRIM(""), "");
    EXPECT_EQ(STRLAENGE("ABC  "), 5);
}

// The table is read as pairs of a character and its replacement. Letters without a pair still get
// ordinary upper-casing: with "aXaY", "ab" becomes "XB". A pair may also map to something other
// than a capital, as "N " blanks the N out of "UFGDN".
TEST_F(Support, PairTableUpperCasesWithTheFirstPairWinning) {
    struct Case {
        std::string text, pairs, upper;
    } cases[] = {
        {cp("ä-z"), std::string(kUmlautPairs), cp("Ä-Z")},
        {cp("Ä"), std::string(kUmlautPairs), cp("Ä")},
        {cp("müller straße"), std::string(kUmlautPairs), cp("MÜLLER STRAßE")},
        {"UFGDN", "N ", "UFGD "},
        {"ab", "aXaY", "XB"},              // a character heading two pairs takes the first
        {cp("öb"), cp("äÄö"), cp("öB")},  // the odd last character pairs with nothing
        {"n", "", "N"},
    };
    // Each case is copied, not bound by reference, because GROSSTAB changes its first argument in
    // place.
    for (Case c : cases) {
        GROSSTAB(c.text, c.pairs);
        EXPECT_EQ(c.text, c.upper) << c.pairs;
    }
}

TEST_F(Support, SortFoldsLettersComparesBytesUnsignedAndPutsAPrefixFirst) {
    std::vector<std::string> v{"b", "A", "a1", "B"};
    // The last argument sets the direction: 0 sorts upwards, -1 downwards.
    STRSORT(v, 4, 0);
    EXPECT_EQ(v[0], "A");
    EXPECT_EQ(v[1], "a1");
    // "b" and "B" are equal once folded, so either order is accepted; the sort promises nothing
    // about the order of equal entries.
    EXPECT_EQ((std::vector<std::string>{v[2], v[3]} == std::vector<std::string>{"b", "B"} ||
               std::vector<std::string>{v[2], v[3]} == std::vector<std::string>{"B", "b"}),
              true);
    STRSORT(v, 4, -1);
    EXPECT_EQ(v[0] == "b" || v[0] == "B", true);
    EXPECT_EQ(v[1] == "b" || v[1] == "B", true);
    EXPECT_EQ(v[2], "a1");
    EXPECT_EQ(v[3], "A");

    // The parent line of a directory list stays on top because a blank is below digits and
    // letters. The umlaut is a byte above 7Fh, so it comes after "Z" only when bytes are compared
    // unsigned.
    std::vector<std::string> names{"ZETA", cp("ÜBER"), "          ..  UP-DIR ", "1X", "ZET"};
    STRSORT(names, 5, 0);
    EXPECT_EQ(names, (std::vector<std::string>{"          ..  UP-DIR ", "1X", "ZET", "ZETA", cp("ÜBER")}));
    // Only the count given is sorted; a count of 0 or less changes nothing.
    std::vector<std::string> part{"c", "b", "a"};
    STRSORT(part, 2, 0);
    EXPECT_EQ(part, (std::vector<std::string>{"b", "c", "a"}));
    STRSORT(part, -3, 0);
    EXPECT_EQ(part, (std::vector<std::string>{"b", "c", "a"}));
}

// Numbers without a text of their own, negative ones included, get the general text. The case -198
// guards against cutting the number to a byte: its low byte is 58, which would wrongly give "Datei
// existiert bereits".
TEST_F(Support, ErrorTextsAndTheNumberState) {
    struct Case {
        std::int16_t number;
        const char* text;
    } cases[] = {
        {58, "Datei existiert bereits"}, {61, "Disk/Platte voll"},        {70, "Schreibschutz vorhanden"},
        {71, "Laufwerk nicht bereit"},   {86, "Share-Konflikt"},          {87, "Nur-Lesen-Konflikt"},
        {100, "Zuwenige Elemente"},      {7, "Zuwenig Speicher"},         {0, "Nicht definierter Fehler"},
        {1, "Nicht definierter Fehler"}, {127, "Nicht definierter Fehler"}, {128, "Nicht definierter Fehler"},
        {200, "Nicht definierter Fehler"}, {-5, "Nicht definierter Fehler"}, {-198, "Nicht definierter Fehler"},
    };
    FEHLERSETZ(53);
    for (const Case& c : cases) EXPECT_EQ(FEHLERTEXT(c.number), c.text) << c.number;
    EXPECT_EQ(FEHLERNR(), 53);  // the text lookup changes nothing
    // DOSFEHLER reports only whether an error number is set: -1 for 53, and 0 once the number is
    // back to 0.
    EXPECT_EQ(DOSFEHLER(), -1);
    // String and screen routines leave the number alone.
    std::string t = "abc";
    GROSSTAB(t, "");
    VIDFUELL(1, 1, 1, 1, 7, 'x');
    EXPECT_EQ(FEHLERNR(), 53);
    FEHLERSETZ(0);
    EXPECT_EQ(DOSFEHLER(), 0);
    // Codes beyond the DOS code table count as its last entry.
    EXPECT_EQ(DOSCODE(40), 127);
    EXPECT_EQ(KRITCODE(20), 127);
}

TEST_F(Support, FillWithKeepAndFramesInEveryStyle) {
    pattern();
    const auto before = now();
    // The corners are given as row, column, row, column, both ends included. Attribute 255 means
    // that the cells keep their colours and only the characters change.
    VIDFUELL(3, 4, 5, 9, 255, '#');
    for (int r = 3; r <= 5; ++r)
        for (int c = 4; c <= 9; ++c) {
            EXPECT_EQ(video().char_at(r, c), '#');
            EXPECT_EQ(attr(r, c), before.attr(r, c));
        }
    EXPECT_EQ(video().char_at(6, 4), before.ch(6, 4));
    VIDFUELL(24, 78, 30, 90, 0x1E, '*');  // cut to the screen
    EXPECT_EQ(video().char_at(25, 80), '*');
    EXPECT_EQ(attr(25, 80), 0x1E);

    // Style 2 draws double lines. Style 3 has double horizontal and single vertical lines, and
    // style 4 the reverse. A number such as 177 is itself the character code used for the whole
    // frame.
    VIDRAHMEN(5, 10, 7, 20, 2, 0x4F);
    EXPECT_EQ(text(5, 10, 11), "╔═════════╗");
    EXPECT_EQ(text(6, 10, 1), "║");
    EXPECT_EQ(text(6, 20, 1), "║");
    EXPECT_EQ(text(7, 10, 11), "╚═════════╝");
    EXPECT_EQ(video().char_at(6, 15), before.ch(6, 15));  // the inside is not touched
    EXPECT_EQ(attr(5, 10), 0x4F);
    VIDRAHMEN(10, 10, 12, 14, 177, 255);
    EXPECT_EQ(text(10, 10, 5), "▒▒▒▒▒");
    EXPECT_EQ(text(11, 14, 1), "▒");
    EXPECT_EQ(attr(10, 10), before.attr(10, 10));
    VIDRAHMEN(14, 10, 16, 13, 3, 7);
    EXPECT_EQ(text(14, 10, 4), "╒══╕");
    VIDRAHMEN(14, 20, 16, 23, 4, 7);
    EXPECT_EQ(text(16, 20, 4), "╙──╜");
}

TEST_F(Support, SavedRectangleComesBackCellForCell) {
    pattern();
    const auto before = now();
    // Rows 4 to 9 and columns 10 to 20 are 6 by 11 cells, with two bytes each for character and
    // attribute: 132 bytes. The caller supplies the buffer and must pass the same corners to both
    // calls.
    std::vector<std::uint8_t> buffer(6 * 11 * 2);
    VIDSICHER(4, 10, 9, 20, buffer);
    VIDFUELL(1, 1, 25, 80, 0x11, ' ');
    VIDZURUECK(4, 10, 9, 20, buffer);
    for (int r = 4; r <= 9; ++r)
        for (int c = 10; c <= 20; ++c) {
            EXPECT_EQ(video().char_at(r, c), before.ch(r, c));
            EXPECT_EQ(attr(r, c), before.attr(r, c));
        }
    // The row just above the rectangle still shows the blank fill, so the restore did not reach
    // beyond its corners.
    EXPECT_EQ(video().char_at(3, 10), ' ');
}

TEST_F(Support, PrintAtTheCursorWrapsAndKeepsTheAttributesWith255) {
    pattern();
    const auto before = now();
    // Three characters fit in columns 78 to 80, and the other two go on at column 1 of row 4.
    cursor_at(3, 78);
    VIDDRUCK("abcde", 255);
    EXPECT_EQ(text(3, 78, 3), "abc");
    EXPECT_EQ(text(4, 1, 2), "de");
    EXPECT_EQ(attr(3, 79), before.attr(3, 79));
    EXPECT_EQ(attr(4, 2), before.attr(4, 2));
    // Printing does not move the cursor: it still stands at row 3, column 78, counted here from 0.
    // The next print therefore overwrites the "a".
    EXPECT_EQ(video().cursor(0).row0, 2);
    EXPECT_EQ(video().cursor(0).col0, 77);
    VIDDRUCK("X", 0x2F);
    EXPECT_EQ(text(3, 78, 1), "X");
    EXPECT_EQ(attr(3, 78), 0x2F);
    VIDDRUCK("", 0x2F);
    EXPECT_EQ(attr(3, 79), before.attr(3, 79));
    // The low-level twin writes 255 as an attribute.
    lowlevel::VIDPRINT(1, 10, "y", 255);
    // VIDPRINT takes the column before the row, so the call above wrote to row 10, column 1.
    EXPECT_EQ(attr(10, 1), 255);
}

// The time check after the first three calls shows that the refused frequencies 0 and 30 return at
// once instead of pausing for their 5 ticks. They also leave no entry, so the speaker holds just
// two tones at the end.
TEST_F(Support, TonesSoundAboveThirtySixHertzForTheirTicks) {
    const double t0 = tm.clock().monotonic();
    TONAUS(0, 5);
    TONAUS(30, 5);
    TONAUS(-1, 0);  // 65535 Hz as unsigned: sounded, for no time
    EXPECT_EQ(tm.clock().monotonic(), t0);
    TONAUS(440, 3);
    ASSERT_EQ(tm.speaker().tones.size(), 2u);
    EXPECT_EQ(tm.speaker().tones[0].first, 65535);
    EXPECT_EQ(tm.speaker().tones[1].first, 440);
    EXPECT_NEAR(tm.speaker().tones[1].second, 3 / platform::kTicksPerSecond, 1e-9);
    EXPECT_NEAR(tm.clock().monotonic() - t0, 3 / platform::kTicksPerSecond, 1e-9);
}

// A tick wait ends on a tick boundary, and the first tick is already partly over when it starts. 3
// ticks therefore last between 2 and 3 tick lengths. Microsecond waits are exact, but 30000 and
// the unsigned 65535 are beyond the accepted range and do not wait at all.
TEST_F(Support, TickAndMicrosecondWaits) {
    struct Case {
        void (*wait)(std::int16_t);
        std::int16_t value;
        double least, most;  // seconds
    } cases[] = {
        {TICKWART, 3, 2 / platform::kTicksPerSecond, 3 / platform::kTicksPerSecond + 0.002},
        {TICKWART, 1, 0.0, 1 / platform::kTicksPerSecond + 0.002},
        {TICKWART, 0, 0, 0},
        {TICKWART, -4, 0, 0},
        {MIKROWART, 10000, 0.01, 0.01},
        {MIKROWART, 27500, 0.0275, 0.0275},
        {MIKROWART, 30000, 0, 0},
        {MIKROWART, -1, 0, 0},  // 65535 as unsigned
    };
    tm.clock().advance(0.02);  // not on a tick boundary
    for (const Case& c : cases) {
        const double t0 = tm.clock().monotonic();
        c.wait(c.value);
        const double waited = tm.clock().monotonic() - t0;
        EXPECT_GE(waited, c.least - 1e-9) << c.value;
        EXPECT_LE(waited, c.most + 1e-9) << c.value;
    }
}

TEST_F(Support, TheMouseIsAbsentAndTheAdapterCodeFollowsTheSetting) {
    // The variables start at 5 so that a routine which left its output arguments unset would fail
    // the zero checks.
    std::int16_t x = 5, y = 5, b = 5, present = 5;
    MAUSSTAT(x, y, b);
    EXPECT_EQ(x + y + b, 0);
    MAUSINIT(present);
    EXPECT_EQ(present, 0);
    EXPECT_EQ(VIDTYP(), 7);
    // The routines take no machine argument; while the inner machine exists, they act on it
    // instead of the fixture's. Each pass builds its own, as the adapter is set at construction.
    for (const auto& [setting, code] : std::vector<std::pair<std::string, int>>{{"cga", 3}, {"mono", 1}}) {
        platform::testing::TestMachine other({.settings = {{"DOS_ADAPTER", setting}}});
        EXPECT_EQ(VIDTYP(), code) << setting;
        // Text reaches the adapter's own segment (B000h on the monochrome adapter).
        other.video().set_cursor(0, 0, 0);
        VIDDRUCK("M", 0x07);
        EXPECT_EQ(other.video().text(1, 1, 1), "M");
    }
}

// ---- where the twins of the low-level library differ ----------------------------------------

TEST_F(Support, TwinsDifferFromTheLowLevelRoutines) {
    // The search compares letters exactly; WILDFIND folds them.
    EXPECT_EQ(SUCHVOR(1, "xABC", "abc"), 0);
    EXPECT_EQ(lowlevel::WILDFIND(1, "xABC", "abc"), 2);
    // The backward search takes the last start and "?"; RINSTR the last end, exactly.
    std::int16_t end = 5;
    // RINSTR reads its limit from the first argument and returns the position in it. The match at
    // 5 ends at 6, past the limit of 5, so the one at 2 is given.
    lowlevel::RINSTR(end, "ABCABC", "BC");
    EXPECT_EQ(end, 2);
    EXPECT_EQ(SUCHRUECK(5, "ABCABC", "BC"), 5);
    // RINSTR takes "?" as a plain character, which the text does not hold, hence 0.
    end = 6;
    lowlevel::RINSTR(end, "ABCABC", "B?");
    EXPECT_EQ(end, 0);
    EXPECT_EQ(SUCHRUECK(-1, "ABCABC", "B?"), 5);
    // Trimming keeps control bytes other than 0; TRIMFLAGS removes every code up to 32.
    std::string t = "\tA\t";
    std::int16_t len = 0;
    lowlevel::TRIMFLAGS(t, 3, len);
    EXPECT_EQ(len, 1);
    EXPECT_EQ(STRTRIM("\tA\t"), "\tA\t");
    // The first pair wins here, the last one in UPCASEX.
    std::string a = "a", b = "a";
    GROSSTAB(a, "aXaY");
    lowlevel::UPCASEX(b, "aXaY");
    EXPECT_EQ(a, "X");
    EXPECT_EQ(b, "Y");
    // Bytes sort unsigned and letters folded here; ARRSORT sorts signed and exact.
    std::vector<std::string> mine{cp("ü"), "b", "A"}, twin = mine;
    STRSORT(mine, 3, 0);
    lowlevel::ARRSORT(twin, 3, 0);
    EXPECT_EQ(mine, (std::vector<std::string>{"A", "b", cp("ü")}));
    EXPECT_EQ(twin, (std::vector<std::string>{cp("ü"), "A", "b"}));
}
