/*
 * Runs text-screen routines against the video memory of a simulated machine and checks both the
 * cells they should write and those they should leave alone. A test starts from a screen of dots,
 * calls a routine, reads cells back through char_at, attr_at or row, and uses changed_cells to
 * catch stray writes. Where a write could run past the visible page, a copy of the segment taken
 * beforehand is compared from byte 4000 on, since 25 rows of 80 cells take 2 bytes each. Rows and
 * columns count from 1, but set_cursor and cursor count from 0. Several table-driven tests call
 * fill again for each case, so that their counts start from zero.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "lowlevel/video.h"
#include "platform/cp437.h"
#include "platform/testing/test_machine.h"

using namespace lowlevel;
using namespace platform::literals;
using platform::Video;
using platform::testing::TestMachine;

namespace {

// A screen filled with "." in attribute 07h, and the whole video segment kept to see that
// nothing else changed.
class VideoTest : public ::testing::Test {
protected:
    void SetUp() override { fill(); }
    // Even bytes hold the character and odd bytes the attribute. The loop covers the whole segment
    // and not just the 25 visible rows, so a write beyond the screen also meets known content.
    void fill() {
        std::uint8_t* s = v().segment();
        for (std::size_t i = 0; i < v().segment_size(); i += 2) {
            s[i] = '.';
            s[i + 1] = 0x07;
        }
    }
    Video& v() { return tm.video(); }
    // Returns a copy, so a result kept before a call stays as it was while the routine writes to
    // the live memory.
    std::vector<std::uint8_t> segment() { return {v().segment(), v().segment() + v().segment_size()}; }
    // Cells that differ from the filled screen, as "row,col" strings.
    int changed_cells() {
        // A cell counts once even when both its character and its attribute differ. Writing "." in
        // attribute 07h over the filled screen is not counted, which matters when choosing test
        // data.
        int n = 0;
        for (int r = 1; r <= 25; ++r)
            for (int c = 1; c <= 80; ++c) n += v().char_at(r, c) != '.' || v().attr_at(r, c) != 0x07;
        return n;
    }
    std::string row(int r, int c, int n) { return v().text(r, c, n); }

    TestMachine tm;
};

}  // namespace

// The four coordinates name the inside of the box, and the frame lies one cell further out on
// every side. That is why top 1 or right 80 draws nothing: the frame would need row 0 or column
// 81. An inside of one cell is allowed, but right one less than left is not.
TEST_F(VideoTest, BoxdrawDrawsOnlyWhenTheFrameStaysOnTheScreen) {
    struct Case {
        int top, left, bottom, right;
        bool draws;
    } cases[] = {
        {1, 2, 24, 79, false}, {2, 1, 24, 79, false}, {2, 2, 25, 79, false}, {2, 2, 24, 80, false},
        {2, 2, 24, 79, true},  {5, 10, 5, 10, true},  {5, 10, 8, 9, false},  {6, 10, 5, 20, false},
    };
    for (const Case& c : cases) {
        fill();
        BOXDRAW(c.top, c.left, c.bottom, c.right, 218, 0x30, 'x', 0x1E);
        SCOPED_TRACE(testing::Message() << c.top << "," << c.left << "," << c.bottom << "," << c.right);
        if (!c.draws) {
            EXPECT_EQ(changed_cells(), 0);
            continue;
        }
        // The inside has bottom - top + 1 rows and the frame adds two, and likewise for columns.
        // For 2,2,24,79 this gives 25 * 80 = 2000 cells, the full screen; for 5,10,5,10 it gives 3
        // * 3 = 9.
        EXPECT_EQ(changed_cells(), (c.bottom - c.top + 3) * (c.right - c.left + 3));
        EXPECT_EQ(v().char_at(c.top - 1, c.left - 1), 218);
        EXPECT_EQ(v().char_at(c.top - 1, c.right + 1), 191);
        EXPECT_EQ(v().char_at(c.bottom + 1, c.left - 1), 192);
        EXPECT_EQ(v().char_at(c.bottom + 1, c.right + 1), 217);
        EXPECT_EQ(v().char_at(c.top - 1, c.left), 196);
        EXPECT_EQ(v().char_at(c.top, c.left - 1), 179);
        EXPECT_EQ(v().attr_at(c.top, c.right + 1), 0x30);
        EXPECT_EQ(v().char_at(c.top, c.left), 'x');
        EXPECT_EQ(v().attr_at(c.bottom, c.right), 0x1E);
    }
}

TEST_F(VideoTest, BoxdrawStylesChooseTheFrameCharacters) {
    // Styles 32 and 177 are used as the character for the whole frame. 218 selects the single-line
    // set, and both 205 and 201 select the same double-line set.
    struct Case {
        int style;
        std::uint8_t tl, tr, bl, br, h, vert;
    } cases[] = {
        {32, ' ', ' ', ' ', ' ', ' ', ' '},
        {177, 177, 177, 177, 177, 177, 177},
        {218, 218, 191, 192, 217, 196, 179},
        {205, 201, 187, 200, 188, 205, 186},
        {201, 201, 187, 200, 188, 205, 186},
    };
    for (const Case& c : cases) {
        fill();
        // The inside is rows 5-7 and columns 5-9, so the frame is read back on rows 4 and 8 and
        // columns 4 and 10.
        BOXDRAW(5, 5, 7, 9, c.style, 0x70, ' ', 0x70);
        SCOPED_TRACE(c.style);
        EXPECT_EQ(v().char_at(4, 4), c.tl);
        EXPECT_EQ(v().char_at(4, 10), c.tr);
        EXPECT_EQ(v().char_at(8, 4), c.bl);
        EXPECT_EQ(v().char_at(8, 10), c.br);
        EXPECT_EQ(v().char_at(4, 7), c.h);
        EXPECT_EQ(v().char_at(8, 7), c.h);
        EXPECT_EQ(v().char_at(6, 4), c.vert);
        EXPECT_EQ(v().char_at(6, 10), c.vert);
    }
}

// Unlike BOXDRAW, the rectangle given here is the outline itself, so columns 1 and 80 are valid
// edges. Styles 1 to 4 select line sets, the last two mixing single and double lines, while '*' is
// drawn as it stands.
TEST_F(VideoTest, FramedrawStylesPutTheOutlineOnTheRectangle) {
    struct Case {
        int style;
        std::uint8_t tl, tr, bl, br, h, vert;
    } cases[] = {
        {1, 218, 191, 192, 217, 196, 179}, {2, 201, 187, 200, 188, 205, 186},
        {3, 213, 184, 212, 190, 205, 179}, {4, 214, 183, 211, 189, 196, 186},
        {'*', '*', '*', '*', '*', '*', '*'},
    };
    for (const Case& c : cases) {
        fill();
        FRAMEDRAW(5, 1, 20, 80, c.style, 0x4E);
        SCOPED_TRACE(c.style);
        EXPECT_EQ(v().char_at(5, 1), c.tl);
        EXPECT_EQ(v().char_at(5, 80), c.tr);
        EXPECT_EQ(v().char_at(20, 1), c.bl);
        EXPECT_EQ(v().char_at(20, 80), c.br);
        EXPECT_EQ(v().char_at(5, 40), c.h);
        EXPECT_EQ(v().char_at(20, 2), c.h);
        EXPECT_EQ(v().char_at(6, 1), c.vert);
        EXPECT_EQ(v().char_at(19, 80), c.vert);
        EXPECT_EQ(v().attr_at(12, 80), 0x4E);
        // Rows 5 and 20 are written over all 80 columns, and rows 6 to 19 give 14 more rows with
        // one cell at each side: 160 + 28 = 188.
        EXPECT_EQ(changed_cells(), 2 * 80 + 2 * 14);  // the inside is untouched
    }
}

TEST_F(VideoTest, FramedrawWithoutWidthOrHeightDrawsNothingAndClipsAtTheEdges) {
    const auto before = segment();
    FRAMEDRAW(5, 10, 9, 10, 1, 0x70);   // right = left
    FRAMEDRAW(5, 10, 9, 9, 1, 0x70);    // right < left
    FRAMEDRAW(5, 10, 5, 20, 1, 0x70);   // bottom = top
    FRAMEDRAW(9, 10, 5, 20, 1, 0x70);   // bottom < top
    EXPECT_EQ(segment(), before);
    FRAMEDRAW(-3, -5, 30, 100, 2, 0x70);  // every cell of it lies off the screen
    EXPECT_EQ(segment(), before);
    FRAMEDRAW(20, 70, 30, 100, 2, 0x70);
    EXPECT_EQ(v().char_at(20, 70), 201);
    // Column 80 shows the horizontal line and not a corner, because the corner belongs to column
    // 100 and is clipped away rather than moved to the edge.
    EXPECT_EQ(v().char_at(20, 80), 205);
    EXPECT_EQ(v().char_at(25, 70), 186);
    // The top line keeps columns 70 to 80, which is 11 cells, and the left line keeps rows 21 to
    // 25, which is 5. The bottom line on row 30 and the right line on column 100 are lost.
    EXPECT_EQ(changed_cells(), 11 + 5);
    EXPECT_TRUE(std::equal(before.begin() + 4000, before.end(), segment().begin() + 4000));
}

TEST_F(VideoTest, Attribute255WritesCharactersAndKeepsTheAttributes) {
    // The attributes run from 4 to 155 and differ between neighbouring cells, so an attribute that
    // was replaced or shifted shows up, and 255 itself is never there beforehand.
    for (int r = 1; r <= 25; ++r)
        for (int c = 1; c <= 80; ++c) v().put(r, c, '.', static_cast<std::uint8_t>(r * 3 + c));
    FRAMEDRAW(2, 2, 10, 40, 1, 255);
    // Row 11 and column 5 counted from 0 are row 12 and column 6, where the text is read back
    // below.
    v().set_cursor(0, 11, 5);
    const std::vector<std::string> lines{"abcdef", "ghijkl"};
    ARRWRITE(lines, 2, 1, 10, 255);
    for (int r = 1; r <= 25; ++r)
        for (int c = 1; c <= 80; ++c) ASSERT_EQ(v().attr_at(r, c), static_cast<std::uint8_t>(r * 3 + c));
    EXPECT_EQ(v().char_at(2, 2), 218);
    EXPECT_EQ(row(12, 6, 10), "abcdef    ");
}

TEST_F(VideoTest, ColprintClampsTheStartAndCutsAtTheScreenEnd) {
    // Column comes before row in the call, unlike in the expected position. The attribute is bg *
    // 16 + fg, so 14 on 1 gives 1Eh. From column 75 of row 25 only 6 cells are left, so
    // "0123456789" is cut to "012345". A start beyond the last cell goes to row 1, column 1.
    struct Case {
        int col, row;
        int fg, bg;
        std::string text;
        int at_row, at_col, written;
        std::uint8_t attr;
    } cases[] = {
        {75, 25, 7, 0, "0123456789", 25, 75, 6, 0x07},
        {1, 26, 7, 0, "abc", 1, 1, 3, 0x07},
        {10, 0, 7, 0, "abc", 1, 1, 3, 0x07},      // a row above 1 wraps to a large offset
        {5, 3, 14, 1, "yellow", 3, 5, 6, 0x1E},
        {5, 3, 16, 0, "x", 3, 5, 1, 0x10},         // no blink treatment of foreground 16
        {5, 3, 1, 17, "x", 3, 5, 1, 0x11},         // 17 * 16 + 1 modulo 256
        {120, 1, 7, 0, "wrapped", 2, 40, 7, 0x07},  // column 120 of row 1 is column 40 of row 2
        {5, 3, 7, 0, "", 3, 5, 0, 0x07},
    };
    for (const Case& c : cases) {
        fill();
        const auto before = segment();
        COLPRINT(c.col, c.row, c.fg, c.bg, c.text);
        SCOPED_TRACE(c.text + " at " + std::to_string(c.row) + "," + std::to_string(c.col));
        EXPECT_EQ(row(c.at_row, c.at_col, c.written), c.text.substr(0, c.written));
        // With nothing written there is no last cell, and the index would point one column left of
        // the start.
        if (c.written > 0) {
            EXPECT_EQ(v().attr_at(c.at_row, c.at_col + c.written - 1), c.attr);
        }
        EXPECT_EQ(changed_cells(), c.written);
        EXPECT_TRUE(std::equal(before.begin() + 4000, before.end(), segment().begin() + 4000));
    }
}

TEST_F(VideoTest, VidvertWritesDownwardsAndWrapsFromRow25ToRow1) {
    v().set_cursor(0, 22, 9);  // row 23, column 10
    VIDVERT(2, "\xB3", 5, 0x30);
    for (int r : {23, 24, 25, 1, 2}) {
        EXPECT_EQ(v().char_at(r, 10), 0xB3) << r;
        EXPECT_EQ(v().attr_at(r, 10), 0x30) << r;
    }
    EXPECT_EQ(changed_cells(), 5);
    // Counted from 0, row 1 is screen row 2, where the wrapped line ended, and column 10 is screen
    // column 11.
    EXPECT_EQ(v().cursor(0).row0, 1);
    EXPECT_EQ(v().cursor(0).col0, 10);  // just right of the last cell
}

TEST_F(VideoTest, VidvertModesChooseStartCharacterAndWhatFollowsTheCursor) {
    platform::Console& con = tm.machine().console();
    // Mode 0 starts at the console position and the others at the BIOS cursor. Modes 0 to 2 repeat
    // the first character of the text and mode 3 the fourth. Only modes 0 and 1 carry the console
    // position along.
    struct Case {
        int mode;
        std::string text;
        std::uint8_t ch;
        int row, col;       // first cell
        bool console_moves;
    } cases[] = {
        {0, "|x", '|', 4, 7, true},   // the console position
        {1, "|x", '|', 10, 20, true}, // the BIOS cursor
        {2, "|x", '|', 10, 20, false},
        {3, "abcd", 'd', 10, 20, false},
    };
    for (const Case& c : cases) {
        fill();
        // The console position and the BIOS cursor are set to different places, so the first cell
        // shows which of them the mode used.
        con.set_position(4, 7);
        v().set_cursor(0, 9, 19);
        VIDVERT(c.mode, c.text, 3, 0x07);
        SCOPED_TRACE(c.mode);
        EXPECT_EQ(v().char_at(c.row, c.col), c.ch);
        EXPECT_EQ(v().char_at(c.row + 2, c.col), c.ch);
        EXPECT_EQ(changed_cells(), c.ch == '.' ? 0 : 3);
        // The last of the 3 cells is on row c.row + 2, which is c.row + 1 counted from 0. For mode
        // 0, starting at 4,7, the cursor ends at row0 5 and col0 7, which is screen row 6, column
        // 8.
        EXPECT_EQ(v().cursor(0).row0, c.row + 1);
        EXPECT_EQ(v().cursor(0).col0, c.col);
        EXPECT_EQ(con.row(), c.console_moves ? c.row + 2 : 4);
        EXPECT_EQ(con.col(), c.console_moves ? c.col + 1 : 7);
    }
}

TEST_F(VideoTest, VidvertWithoutItsCharacterOrCountWritesNothing) {
    v().set_cursor(0, 9, 19);
    const auto before = segment();
    VIDVERT(3, "abc", 4, 0x07);  // mode 3 on a text without a fourth character
    VIDVERT(1, "", 4, 0x07);
    VIDVERT(1, "|", 0, 0x07);
    // Comparing the full segment also covers memory beyond the visible rows. The cursor must stay
    // put as well, because nothing was written for it to follow.
    EXPECT_EQ(segment(), before);
    EXPECT_EQ(v().cursor(0).row0, 9);
    EXPECT_EQ(v().cursor(0).col0, 19);
}

TEST_F(VideoTest, ArrwritePadsElementsWithBlanksFromTheCursorDown) {
    v().set_cursor(0, 2, 4);  // row 3, column 5
    const std::vector<std::string> lines{"12345678", "AB", "", "abcdefghijklmnopq"};
    // The arguments after the array are the number of lines, the first character to take from
    // each, the width and the attribute. From character 5, "12345678" gives "5678" and six blanks,
    // "AB" is too short and gives ten blanks, and the last element is cut to ten characters.
    ARRWRITE(lines, 4, 5, 10, 0x1E);
    EXPECT_EQ(row(3, 5, 10), "5678      ");
    EXPECT_EQ(row(4, 5, 10), "          ");
    EXPECT_EQ(row(5, 5, 10), "          ");
    EXPECT_EQ(row(6, 5, 10), "efghijklmn");
    EXPECT_EQ(v().attr_at(4, 14), 0x1E);
    // Blanks count as changes too, so 4 lines of 10 cells give 40.
    EXPECT_EQ(changed_cells(), 40);
    // The cursor is read as the starting point only and is not moved.
    EXPECT_EQ(v().cursor(0).row0, 2);
    EXPECT_EQ(v().cursor(0).col0, 4);
}

TEST_F(VideoTest, ArrwriteClipsAtTheScreenEdgeAndTheArrayEnd) {
    v().set_cursor(0, 23, 74);  // row 24, column 75
    const std::vector<std::string> lines{"abcdefghij", "klmnopqrst", "uvwxyz"};
    const auto before = segment();
    ARRWRITE(lines, 10, 1, 10, 0x07);  // more lines than the array holds
    EXPECT_EQ(row(24, 75, 6), "abcdef");
    EXPECT_EQ(row(25, 75, 6), "klmnop");
    EXPECT_EQ(row(25, 1, 4), "....");  // nothing wrapped into the next row
    // Columns 75 to 80 leave 6 cells per line, and only rows 24 and 25 are left, so two of the
    // three elements show.
    EXPECT_EQ(changed_cells(), 12);
    EXPECT_TRUE(std::equal(before.begin() + 4000, before.end(), segment().begin() + 4000));
}

// Height and width are each reduced to a byte before they are multiplied, but the product is not,
// as the 2000 of the full screen shows. A height of 256 becomes 0 and makes the result 0 whatever
// the width.
TEST_F(VideoTest, AreasizeTakesEachFactorModulo256) {
    EXPECT_EQ(AREASIZE(1, 1, 25, 80), 2000);
    EXPECT_EQ(AREASIZE(5, 10, 5, 10), 1);
    EXPECT_EQ(AREASIZE(5, 1, 3, 80), 255 * 80);  // bottom above top: -1 is 255
    EXPECT_EQ(AREASIZE(1, 1, 1, 300), 300 - 256);
    EXPECT_EQ(AREASIZE(1, 1, 256, 1), 0);
}

TEST_F(VideoTest, ScrsaveAndScrrestRoundTripCharactersAndAttributes) {
    // Characters and attributes follow different formulas, so a restore that mixes up rows,
    // columns or the two bytes of a cell fails the comparison.
    for (int r = 1; r <= 25; ++r)
        for (int c = 1; c <= 80; ++c)
            v().put(r, c, static_cast<std::uint8_t>(r * 80 + c), static_cast<std::uint8_t>(r ^ c));
    const auto original = segment();
    struct Case {
        int top, left, bottom, right;
    } cases[] = {{1, 1, 25, 80}, {3, 7, 9, 60}, {12, 40, 12, 40}};
    for (const Case& c : cases) {
        std::vector<std::uint8_t> buf(2 * AREASIZE(c.top, c.left, c.bottom, c.right));
        SCRSAVE(c.top, c.left, c.bottom, c.right, buf);
        EXPECT_EQ(buf[0], v().char_at(c.top, c.left));
        EXPECT_EQ(buf[1], v().attr_at(c.top, c.left));
        // The buffer holds the rectangle row by row with the character first, so the character of
        // its last cell is the byte before the last.
        EXPECT_EQ(buf[buf.size() - 2], v().char_at(c.bottom, c.right));
        // The inside together with its frame covers all 2000 cells, so whatever matches afterwards
        // must have come from the buffer.
        BOXDRAW(2, 2, 24, 79, 218, 0x30, ' ', 0x30);
        SCRREST(c.top, c.left, c.bottom, c.right, buf);
        for (int r = c.top; r <= c.bottom; ++r)
            for (int col = c.left; col <= c.right; ++col) {
                ASSERT_EQ(v().char_at(r, col), static_cast<std::uint8_t>(r * 80 + col));
                ASSERT_EQ(v().attr_at(r, col), static_cast<std::uint8_t>(r ^ col));
            }
        // Puts the whole pattern back, since the next case saves its rectangle from the screen as
        // it stands.
        SCRREST(1, 1, 25, 80, std::span<const std::uint8_t>(original.data(), 4000));
    }
}

TEST_F(VideoTest, RectangleRoutinesClipToTheScreenAndTheBuffer) {
    const auto before = segment();
    ATTRRECT(-5, -5, 0, 100, 0x4E);
    ATTRRECT(26, 1, 40, 80, 0x4E);
    ATTRRECT(10, 10, 5, 20, 0x4E);  // empty
    std::vector<std::uint8_t> small(6, 0xEE);
    SCRSAVE(1, 1, 25, 80, small);  // a buffer of 3 cells takes 3 cells
    EXPECT_EQ(small, std::vector<std::uint8_t>({'.', 7, '.', 7, '.', 7}));
    // The buffer is large enough for all 7 rows and 12 columns, so here the screen edge alone sets
    // the limit.
    SCRREST(24, 79, 30, 90, std::vector<std::uint8_t>(2 * 7 * 12, 'z'));
    EXPECT_EQ(changed_cells(), 4);  // rows 24-25, columns 79-80
    EXPECT_TRUE(std::equal(before.begin() + 4000, before.end(), segment().begin() + 4000));
    ATTRRECT(24, 1, 30, 2, 0x4E);
    EXPECT_EQ(v().attr_at(25, 2), 0x4E);
    EXPECT_EQ(v().attr_at(25, 3), 0x07);
}

TEST_F(VideoTest, ScrollupMovesRowsUpAndBlanksTheFreedRowsKeepingAttributes) {
    for (int r = 1; r <= 25; ++r)
        for (int c = 1; c <= 80; ++c) v().put(r, c, static_cast<std::uint8_t>('A' + r), static_cast<std::uint8_t>(r));
    struct Case {
        int lines;
    } cases[] = {{1}, {3}};
    for (const Case& c : cases) {
        // Character and attribute both encode the row, so each check below can tell which row a
        // cell came from. The pattern is laid again because the case before has scrolled it.
        for (int r = 1; r <= 25; ++r)
            for (int col = 1; col <= 80; ++col)
                v().put(r, col, static_cast<std::uint8_t>('A' + r), static_cast<std::uint8_t>(r));
        SCROLLUP(5, 10, 20, 70, c.lines, 0);
        SCOPED_TRACE(c.lines);
        // With 3 lines, rows 5 to 17 take over rows 8 to 20, attributes included.
        for (int r = 5; r <= 20 - c.lines; ++r) {
            EXPECT_EQ(v().char_at(r, 10), 'A' + r + c.lines);
            EXPECT_EQ(v().attr_at(r, 70), r + c.lines);
        }
        // The freed rows get blanks but keep the attribute they had before. With 3 lines these are
        // rows 18 to 20, still carrying attributes 18 to 20.
        for (int r = 21 - c.lines; r <= 20; ++r) {
            EXPECT_EQ(v().char_at(r, 40), ' ');
            EXPECT_EQ(v().attr_at(r, 40), r);
        }
        EXPECT_EQ(v().char_at(6, 9), 'A' + 6);   // outside the rectangle
        EXPECT_EQ(v().char_at(6, 71), 'A' + 6);
        EXPECT_EQ(v().char_at(4, 40), 'A' + 4);
        EXPECT_EQ(v().char_at(21, 40), 'A' + 21);
    }
}

TEST_F(VideoTest, ScrollupWorksOnTheChosenPage) {
    std::uint8_t* page1 = v().segment() + Video::kPageBytes;
    page1[(5 * 80 + 0) * 2] = 'N';  // row 6, column 1 of page 1
    const auto page0 = std::vector<std::uint8_t>(v().segment(), v().segment() + 4000);
    SCROLLUP(5, 1, 6, 80, 1, 1);
    EXPECT_EQ(page1[(4 * 80) * 2], 'N');
    EXPECT_EQ(page1[(5 * 80) * 2], ' ');
    EXPECT_TRUE(std::equal(page0.begin(), page0.end(), v().segment()));
    // Page 255 selects the active page. With page 1 active, the 'N' left on row 5 by the first
    // scroll moves on to row 4.
    v().set_active_page(1);
    SCROLLUP(4, 1, 5, 80, 1, 255);
    EXPECT_EQ(page1[(3 * 80) * 2], 'N');
    const auto before = segment();
    SCROLLUP(1, 1, 25, 80, 1, 8);  // no page 8 in video memory
    EXPECT_EQ(segment(), before);
}

TEST_F(VideoTest, VidprintWrapsIntoTheNextRowAndStopsAtTheEndOfVideoMemory) {
    VIDPRINT(78, 3, "abcde", 0x1E);
    EXPECT_EQ(row(3, 78, 3), "abc");
    EXPECT_EQ(row(4, 1, 2), "de");
    EXPECT_EQ(v().attr_at(4, 2), 0x1E);
    const auto before = segment();
    VIDPRINT(1, 1, "", 0x1E);
    EXPECT_EQ(segment(), before);

    // A text longer than the colour segment fills it to its last cell and no further: the
    // monochrome segment beside it stays blank.
    VIDPRINT(1, 1, std::string(20000, 'w'), 0x70);
    EXPECT_EQ(v().segment()[v().segment_size() - 2], 'w');
    // From here segment() gives the monochrome memory, so the loop checks that the long text did
    // not spill into it.
    v().set_adapter(platform::Adapter::Monochrome);
    for (std::size_t i = 0; i < v().segment_size(); i += 2) ASSERT_EQ(v().segment()[i], ' ');
    // Row 25 starts at cell 1920, so the segment ends after cell 2048. Of the 200 characters 128
    // fit, 80 on the visible row and 48 behind it.
    VIDPRINT(1, 25, std::string(200, 'm'), 0x07);  // 128 cells to the end of the segment
    EXPECT_EQ(v().segment()[v().segment_size() - 2], 'm');
    EXPECT_EQ(v().text(25, 1, 80), std::string(80, 'm'));
}

TEST_F(VideoTest, ScrbufCopiesARectangleOutAndBack) {
    for (int c = 1; c <= 80; ++c) v().put(10, c, static_cast<std::uint8_t>('0' + c % 10), 0x1E);
    std::vector<std::uint8_t> seg(1000, 0);
    // Column, row, width and height come first, then the buffer, the byte offset in it and the
    // direction: 0 copies out of the screen, 1 back into it. A row of 4 cells takes 8 bytes, so
    // row 11 starts at 108.
    SCRBUF(5, 10, 4, 2, seg, 100, 0);
    EXPECT_EQ(seg[100], '5');
    EXPECT_EQ(seg[101], 0x1E);
    EXPECT_EQ(seg[106], '8');
    EXPECT_EQ(seg[108], '.');  // row 11
    fill();
    SCRBUF(20, 3, 4, 2, seg, 100, 1);
    EXPECT_EQ(row(3, 20, 4), "5678");
    EXPECT_EQ(v().attr_at(3, 23), 0x1E);
    // All 8 cells are written, but the second row holds "." in 07h as the filled screen does, so
    // only the first row counts.
    EXPECT_EQ(changed_cells(), 4);
    SCRBUF(1, 1, 80, 25, std::span<std::uint8_t>(seg.data(), 10), 0, 0);  // takes 5 cells
}

TEST_F(VideoTest, ScrshiftMovesRowsOneUpOrDownAndKeepsTheVacatedRow) {
    for (int r = 1; r <= 25; ++r) v().put(r, 5, static_cast<std::uint8_t>('a' + r), 0x07);
    // The shift stays within the rectangle. Rows 3 to 6 hold d, e, f, g; d is dropped, the rest
    // move up to give e, f, g, g, and row 2 keeps its c.
    SCRSHIFT(5, 3, 1, 4, 0);  // rows 3-6 up
    EXPECT_EQ(row(2, 5, 1), "c");
    EXPECT_EQ(row(3, 5, 1), "e");
    EXPECT_EQ(row(5, 5, 1), "g");
    EXPECT_EQ(row(6, 5, 1), "g");  // vacated, old content
    EXPECT_EQ(row(7, 5, 1), "h");
    // Now e, f, g, g becomes e, e, f, g: row 3 is the vacated one and keeps its e.
    SCRSHIFT(5, 3, 1, 4, 1);  // down again
    EXPECT_EQ(row(3, 5, 1), "e");
    EXPECT_EQ(row(4, 5, 1), "e");
    EXPECT_EQ(row(6, 5, 1), "g");
    EXPECT_EQ(row(7, 5, 1), "h");
}
