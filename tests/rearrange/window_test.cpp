// The rearrangement program's window stack and titled window: levels, the saved rectangle with
// its shadow, restore-only mode, closing onto a given rectangle, the 11th window and windows
// reaching past the screen.
#include <gtest/gtest.h>

#include "fixture.h"
#include "rearrange/fenster.h"

using rearrange::FENSTER;
using rearrange::SHEET;
using rearrange::window_depth;

namespace {

class Window : public rearrange_test::Screen {
protected:
    Window() { fill_screen(); }
    static void open(std::int16_t level, std::int16_t style, int t, int l, int b, int r, std::int16_t framechar = 218,
                     std::int16_t fillchar = 32) {
        FENSTER(level, 1, style, static_cast<std::int16_t>(t), static_cast<std::int16_t>(l),
                static_cast<std::int16_t>(b), static_cast<std::int16_t>(r), 0x70, 0x70, framechar, fillchar);
    }
    static void close(std::int16_t level = 0) { FENSTER(level, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0); }
};

TEST_F(Window, AShadowedWindowSavesItsShadowAndRestoresExactlyThoseCells) {
    const std::string before = cells();
    open(0, 2, 10, 20, 14, 40);
    EXPECT_EQ(box(10, 20, 11, 40), "┌───────────────────┐\n│                   │");
    EXPECT_EQ(box(14, 20, 14, 40), "└───────────────────┘");
    // The shadow: columns 41-42 of rows 11 to 15 and row 15 from column 22, attribute 8 over the
    // characters that were there.
    EXPECT_EQ(attrs(11, 41, 15, 42), "08 08\n08 08\n08 08\n08 08\n08 08");
    EXPECT_TRUE(run_has(15, 22, 21, 0x08));
    EXPECT_EQ(attr(15, 21), 0x1F);
    EXPECT_EQ(attr(10, 41), 0x1F);
    EXPECT_EQ(tm.video().char_at(15, 30), before[((15 - 1) * 80 + 29) * 2]);
    close();
    EXPECT_TRUE(cells() == before);
    EXPECT_EQ(window_depth(), 0);
}

TEST_F(Window, LevelZeroTakesTheNextLevelAndClosesTheTopMostFirst) {
    const std::string before = cells();
    open(0, 1, 3, 3, 8, 30);
    const std::string first = cells();
    open(0, 1, 5, 10, 12, 50);
    EXPECT_EQ(window_depth(), 2);
    close();
    EXPECT_TRUE(cells() == first);
    close();
    EXPECT_TRUE(cells() == before);
    close();  // no window open: nothing happens
    EXPECT_TRUE(cells() == before);
    EXPECT_EQ(window_depth(), 0);
}

TEST_F(Window, ExplicitLevels) {
    // Level 3 opened first: the counter stands at 3, and a close with level 0 takes level 3.
    const std::string before = cells();
    open(3, 1, 4, 4, 9, 40);
    EXPECT_EQ(window_depth(), 3);
    close();
    EXPECT_TRUE(cells() == before);
    EXPECT_EQ(window_depth(), 2);
}

TEST_F(Window, StyleZeroSavesAndRestoresWithoutDrawing) {
    const std::string before = cells();
    open(0, 0, 5, 5, 10, 30);
    EXPECT_TRUE(cells() == before);
    for (int c = 5; c <= 30; ++c) tm.video().put(7, c, 'X', 0x07);
    close();
    EXPECT_TRUE(cells() == before);
}

TEST_F(Window, NoFrameOrFillDefaultsButTheAttributes) {
    // Attributes 0 become 30h; frame character 0 is BOXDRAW's double line, fill character 0 the
    // byte 0 itself (the retrieval program's stack fills with blanks instead).
    FENSTER(0, 1, 1, 4, 4, 7, 12, 0, 0, 0, 0);
    EXPECT_EQ(box(4, 4, 7, 12), "╔═══════╗\n║       ║\n║       ║\n╚═══════╝");
    EXPECT_EQ(tm.video().char_at(5, 5), 0);
    EXPECT_TRUE(run_has(4, 4, 9, 0x30));
    EXPECT_TRUE(run_has(5, 5, 7, 0x30));
}

TEST_F(Window, RestoreOnlyModeKeepsTheLevelOpen) {
    const std::string before = cells();
    open(0, 1, 5, 5, 10, 30);
    FENSTER(0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    EXPECT_TRUE(cells() == before);
    EXPECT_EQ(window_depth(), 1);
    for (int c = 5; c <= 30; ++c) tm.video().put(6, c, 'Z', 0x07);
    close();
    EXPECT_TRUE(cells() == before);
    EXPECT_EQ(window_depth(), 0);
}

TEST_F(Window, CloseOntoAGivenRectangle) {
    // The save area is written onto the rectangle the close names: here the first two of the four
    // saved rows, so rows 7 and 8 keep the window's frame.
    const std::string before = box(5, 10, 6, 20);
    open(0, 1, 5, 10, 8, 20);
    FENSTER(0, 0, 0, 5, 10, 6, 20, 0, 0, 0, 0);
    EXPECT_EQ(window_depth(), 0);
    EXPECT_EQ(box(5, 10, 6, 20), before);
    EXPECT_EQ(box(7, 10, 8, 20), "│         │\n└─────────┘");
}

TEST_F(Window, TheEleventhWindowCountsButSavesAndDrawsNothing) {
    std::string screens[11];
    screens[0] = cells();
    for (int k = 1; k <= 10; ++k) {
        open(0, 1, 2 + k, 2 * k, 6 + k, 30 + 2 * k);
        screens[k] = cells();
    }
    open(0, 2, 2, 2, 24, 79);
    EXPECT_TRUE(cells() == screens[10]);
    EXPECT_EQ(window_depth(), 11);
    close();  // the 11th: only counts down
    EXPECT_TRUE(cells() == screens[10]);
    EXPECT_EQ(window_depth(), 10);
    for (int k = 9; k >= 0; --k) {
        close();
        EXPECT_TRUE(cells() == screens[k]) << k;
    }
}

TEST_F(Window, AWindowReachingPastTheScreenIsCutToIt) {
    // A box that grew with a long text: the frame is cut to column 80 and row 25, the shadow
    // falls off the screen, and the close restores every cell.
    const std::string before = cells();
    open(0, 2, 20, 60, 27, 95);
    EXPECT_EQ(tm.video().char_at(20, 60), 0xDA);  // ┌
    EXPECT_EQ(tm.video().char_at(20, 80), 0xBF);  // ┐
    EXPECT_EQ(tm.video().char_at(25, 60), 0xC0);  // └
    EXPECT_EQ(tm.video().char_at(25, 80), 0xD9);  // ┘
    close();
    EXPECT_TRUE(cells() == before);
    open(0, 2, -3, -5, 4, 10);
    EXPECT_EQ(tm.video().char_at(1, 1), 0xDA);
    EXPECT_EQ(attr(2, 11), 0x08);
    close();
    EXPECT_TRUE(cells() == before);
}

TEST_F(Window, TheSaveAreasLieInTheDataSegment) {
    lowlevel::Segment seg, first;
    std::uint16_t offset1 = 0, offset2 = 0;
    rearrange::BUFADDR(1, first, offset1);
    rearrange::BUFADDR(2, seg, offset2);
    EXPECT_EQ(first.data(), seg.data());
    EXPECT_EQ(seg.size(), 65536u);
    EXPECT_GE(offset2 - offset1, 2001 * 2);  // a whole screen's save area fits between them
    open(2, 0, 1, 1, 1, 3);
    EXPECT_EQ(seg[offset2], tm.video().char_at(1, 1));
    EXPECT_EQ(seg[offset2 + 1], attr(1, 1));
    close();
}

TEST_F(Window, ASheetFromItsLayout) {
    // Inner area from row 5, column 10, 6 wide and 3 high: the frame on rows 4 and 8 and columns 9
    // and 16; a longer title widens it; a pair that is no number counts 0.
    struct Case {
        const char* layout;
        const char* title;
        const char* footer;
        int right;
        const char* text;  // rows 4 to 8 from column 9
    };
    for (const Case& c : {
             Case{"05100603", "Avis", "", 16, "╔══════╗\n║ Avis ║\n╟──────╢\n║      ║\n╚══════╝"},
             Case{"05100603", "", "Fin", 16, "╔══════╗\n║      ║\n╟──────╢\n║ Fin  ║\n╚══════╝"},
             Case{"05100603", "Avis urgent", "", 21,
                  "╔═══════════╗\n║Avis urgent║\n╟───────────╢\n║           ║\n╚═══════════╝"},
             Case{"05100x03", "Avis", "", 14, "╔════╗\n║Avis║\n╟────╢\n║    ║\n╚════╝"},
         }) {
        fill_screen();
        const std::string before = cells();
        SHEET(c.layout, c.title, c.footer);
        EXPECT_EQ(box(4, 9, 8, c.right), c.text) << c.layout << " " << c.title << c.footer;
        EXPECT_EQ(attr(c.title[0] ? 5 : 7, 11), 0x4E) << c.title << c.footer;  // CTITLE, CFOOT
        EXPECT_EQ(attr(c.title[0] ? 7 : 5, 11), 0x70) << c.title << c.footer;  // the fill, CFRAME
        EXPECT_EQ(attr(6, 9), 0x70);                                           // the rule, CFRAME
        EXPECT_EQ(attr(9, c.right + 1), 0x08);                                 // the shadow
        close();
        EXPECT_TRUE(cells() == before);
    }
}

}  // namespace
