/*
 * Checks the text windows of FENSTER by comparing copies of the video memory. A second argument of
 * 1 opens a window and 0 closes the latest one, so the windows form a stack whose depth
 * fenster_depth() reports. The fixture fills the screen with a pattern first; tests copy the
 * segment before an opening and expect the same bytes after the matching close, in reverse order
 * of opening.
 */
#include <gtest/gtest.h>

#include <vector>

#include "lowlevel/fenster.h"
#include "platform/testing/test_machine.h"

using namespace lowlevel;
using platform::Video;
using platform::testing::TestMachine;

namespace {

class FensterTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A screen whose every cell differs, so that any misplaced byte shows.
        for (int r = 1; r <= 25; ++r)
            for (int c = 1; c <= 80; ++c)
                v().put(r, c, static_cast<std::uint8_t>(r * 7 + c), static_cast<std::uint8_t>(r * 13 + c * 3));
    }
    Video& v() { return tm.video(); }
    // Returns a copy, so it stays a snapshot while later windows change the video memory.
    std::vector<std::uint8_t> segment() { return {v().segment(), v().segment() + v().segment_size()}; }
    // Opens a window with attribute 70h inside and on the frame and a single-line frame chosen by
    // its corner, 218. A fillchar of 0 leaves the interior blank.
    static void open(int style, int top, int left, int bottom, int right, int fillchar = 0) {
        FENSTER(0, 1, style, top, left, bottom, right, 0x70, 0x70, 218, fillchar);
    }
    static void close() { FENSTER(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0); }

    TestMachine tm;
};

}  // namespace

TEST_F(FensterTest, ThreeWindowsOpenedAndClosedRestoreTheScreenByteForByte) {
    std::vector<std::vector<std::uint8_t>> before;
    before.push_back(segment());
    open(1, 3, 5, 12, 40);
    before.push_back(segment());
    open(2, 8, 20, 18, 70);
    before.push_back(segment());
    open(0, 1, 1, 25, 80);
    EXPECT_EQ(segment(), before.back());  // style 0 only saves
    // Draws a diagonal inside the third window, so that its close has to undo text that FENSTER
    // did not write itself.
    for (int r = 1; r <= 25; ++r) v().put(r, 1 + r, 'X', 0x4F);  // the caller draws
    EXPECT_EQ(fenster_depth(), 3);
    // before[k] shows the screen as it was before window k + 1 opened, so the closes have to meet
    // the copies from the last to the first.
    for (int k = 2; k >= 0; --k) {
        close();
        EXPECT_EQ(segment(), before[static_cast<std::size_t>(k)]) << "after closing level " << k + 1;
    }
    EXPECT_EQ(fenster_depth(), 0);
}

TEST_F(FensterTest, Style1DrawsTheFrameOnTheOuterRectangle) {
    FENSTER(0, 1, 1, 3, 5, 8, 20, 0x1E, 0x4F, 218, '+');
    EXPECT_EQ(v().char_at(3, 5), 218);
    // Only the top left corner 218 was passed; the matching 217 for the opposite corner is derived
    // from it.
    EXPECT_EQ(v().char_at(8, 20), 217);
    EXPECT_EQ(v().attr_at(3, 5), 0x4F);
    EXPECT_EQ(v().char_at(4, 6), '+');
    EXPECT_EQ(v().attr_at(7, 19), 0x1E);
    EXPECT_EQ(v().char_at(9, 5), 9 * 7 + 5);  // outside stays
    EXPECT_EQ(v().char_at(3, 21), 3 * 7 + 21);
}

TEST_F(FensterTest, Style2DrawsTheBoxAndAShadowOfAttribute8AndRestoresItOnClose) {
    const auto original = segment();
    // The box covers rows 5 to 10 and columns 10 to 30. Its shadow is the same rectangle moved one
    // row down and two columns right, so saving only the box would leave the shadow on the screen
    // after the close.
    FENSTER(0, 1, 2, 5, 10, 10, 30, 0x70, 0x70, 201, 0);
    // The box covers the given rectangle.
    EXPECT_EQ(v().char_at(5, 10), 201);
    EXPECT_EQ(v().char_at(10, 30), 188);
    EXPECT_EQ(v().char_at(7, 20), ' ');
    EXPECT_EQ(v().attr_at(7, 20), 0x70);
    // Shadow: columns 31-32 from row 6 to 11, row 11 from column 12 to 32; characters stay.
    struct Cell {
        int row, col;
        bool shadow;
    } cells[] = {{6, 31, true},   {6, 32, true},   {11, 31, true},  {11, 32, true}, {11, 12, true},
                 {11, 20, true},  {5, 31, false},  {5, 32, false},  {11, 11, false}, {11, 10, false},
                 {12, 20, false}, {8, 33, false}};
    for (const Cell& c : cells) {
        SCOPED_TRACE(testing::Message() << c.row << "," << c.col);
        EXPECT_EQ(v().char_at(c.row, c.col), static_cast<std::uint8_t>(c.row * 7 + c.col));
        const auto want = c.shadow ? 8 : static_cast<std::uint8_t>(c.row * 13 + c.col * 3);
        EXPECT_EQ(v().attr_at(c.row, c.col), want);
    }
    close();
    EXPECT_EQ(segment(), original);  // the shadow's rows and columns came back too
}

TEST_F(FensterTest, ZeroArgumentsTakeTheDefaults) {
    // The zeros stand for both attributes, the frame character and the fill character. They become
    // 48 (30h), the double-line frame that starts with 201, and a blank.
    FENSTER(0, 1, 1, 3, 5, 8, 20, 0, 0, 0, 0);
    EXPECT_EQ(v().attr_at(3, 5), 48);  // frame
    EXPECT_EQ(v().attr_at(5, 10), 48); // inside
    EXPECT_EQ(v().char_at(3, 5), 201);
    EXPECT_EQ(v().char_at(3, 6), 205);
    EXPECT_EQ(v().char_at(5, 10), ' ');
}

TEST_F(FensterTest, AnEleventhWindowChangesNothingAndTheClosesStillRestore) {
    std::vector<std::vector<std::uint8_t>> before;
    for (int k = 0; k < 10; ++k) {
        before.push_back(segment());
        open(k % 2 + 1, 2 + k, 2 + 3 * k, 10 + k, 30 + 4 * k, 'a' + k);
    }
    const auto ten = segment();
    // Ten windows are the limit. The eleventh is not drawn but still counts, so its own close only
    // takes the depth back to 10. Without that count this close would remove the tenth window, and
    // the caller's later closes would be one off.
    open(1, 1, 1, 24, 78, '#');
    EXPECT_EQ(segment(), ten);
    EXPECT_EQ(fenster_depth(), 11);
    close();
    EXPECT_EQ(segment(), ten);
    EXPECT_EQ(fenster_depth(), 10);
    for (int k = 9; k >= 0; --k) {
        close();
        EXPECT_EQ(segment(), before[static_cast<std::size_t>(k)]) << "level " << k + 1;
    }
    const auto empty = segment();
    close();  // nothing open: nothing happens, the depth stays 0
    EXPECT_EQ(fenster_depth(), 0);
    EXPECT_EQ(segment(), empty);
    // The surplus close must not push the depth below 0, or this window would not be number 1.
    open(1, 5, 5, 10, 10);
    EXPECT_EQ(fenster_depth(), 1);
    close();
    EXPECT_EQ(segment(), empty);
}

TEST_F(FensterTest, EveryRunStartsWithAnEmptyStack) {
    tm.run([](const std::vector<std::string>&) {
        FENSTER(0, 1, 1, 3, 3, 10, 10, 0, 0, 0, 0);
        FENSTER(0, 1, 1, 4, 4, 11, 11, 0, 0, 0, 0);
    });  // ends with two windows open
    const auto after = segment();
    // Preset to -1, so that a run which did not call the lambda would fail the check for 0.
    int depth = -1;
    tm.run([&](const std::vector<std::string>&) {
        depth = fenster_depth();
        // A close in the new run must find nothing to restore, although the run before ended with
        // two windows open.
        FENSTER(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    });
    EXPECT_EQ(depth, 0);
    EXPECT_EQ(segment(), after);
}
