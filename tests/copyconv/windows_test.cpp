// BASIS7's window stack and boxes on the headless screen: the rectangle a window saves, the box
// and shadow it draws, growing and shrinking, the 11th window.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "copyconv/basis7.h"
#include "fixture.h"
#include "lowlevel/fenster.h"

using namespace copyconv;
using copyconv_test::repeat;
using copyconv_test::Screen;

namespace {

class Windows : public copyconv_test::Machine {
protected:
    Windows() { pattern(); }
    std::vector<std::uint8_t> segment() { return {video().segment(), video().segment() + video().segment_size()}; }
    static void open(int n, int mode, int x, int y, int w, int h, int shadow = 1) {
        FENSTSTAPEL(static_cast<std::int16_t>(n), static_cast<std::int16_t>(mode), static_cast<std::int16_t>(x),
                    static_cast<std::int16_t>(y), static_cast<std::int16_t>(w), static_cast<std::int16_t>(h), 112, 1,
                    ' ', static_cast<std::int16_t>(shadow));
    }
    // Where the window's frame stands in a screen: top-left and top-right corner columns on
    // `row`, 0 when there is none.
    static std::pair<int, int> frame_on(const Screen& s, int row) {
        int l = 0, r = 0;
        for (int c = 1; c <= 80; ++c) {
            if (s.ch(row, c) == 0xDA) l = c;
            if (s.ch(row, c) == 0xBF) r = c;
        }
        return {l, r};
    }
};

}  // namespace

TEST_F(Windows, AWindowSavesItsRectangleAndDrawsBoxAndShadow) {
    const Screen before = now();
    open(0, 1, 19, 8, 41, 6);
    const Screen drawn = now();
    // The frame from column 20 to 60, rows 8 to 13; fill columns 19 and 61.
    EXPECT_EQ(drawn.text(8, 20, 41), "┌" + repeat("─", 39) + "┐");
    EXPECT_EQ(drawn.text(13, 20, 1), "└");
    EXPECT_EQ(drawn.text(13, 60, 1), "┘");
    for (int r = 8; r <= 13; ++r) {
        EXPECT_EQ(drawn.ch(r, 19), ' ');
        EXPECT_EQ(drawn.attr(r, 19), 112);
        EXPECT_EQ(drawn.ch(r, 61), ' ');
        EXPECT_EQ(drawn.attr(r, 61), 112);
    }
    EXPECT_EQ(drawn.text(10, 21, 39), std::string(39, ' '));
    // Shadow: attribute 7, characters kept, on row 14 from column 21 to 63 and on columns 62
    // and 63 of rows 9 to 13.
    struct Cell {
        int row, col;
        bool shadow;
    } cells[] = {{14, 21, true},  {14, 63, true},  {9, 62, true},   {13, 63, true},  {14, 20, false},
                 {14, 64, false}, {8, 62, false},  {8, 63, false},  {15, 30, false}, {9, 64, false}};
    for (const Cell& c : cells) {
        SCOPED_TRACE(testing::Message() << c.row << "," << c.col);
        EXPECT_EQ(drawn.ch(c.row, c.col), before.ch(c.row, c.col));
        if (c.shadow) EXPECT_EQ(drawn.attr(c.row, c.col), 7);
        else EXPECT_EQ(drawn.attr(c.row, c.col), before.attr(c.row, c.col));
    }
    // The close writes back rows 8 to 15 and columns 19 to 66 (384 cells), nothing else.
    for (int r = 1; r <= 25; ++r)
        for (int c = 1; c <= 80; ++c) video().put(r, c, '#', 0x4E);
    FENSTZU();
    int restored = 0;
    for (int r = 1; r <= 25; ++r)
        for (int c = 1; c <= 80; ++c) {
            const bool inside = r >= 8 && r <= 15 && c >= 19 && c <= 66;
            if (inside) {
                EXPECT_EQ(video().char_at(r, c), before.ch(r, c)) << r << "," << c;
                EXPECT_EQ(attr(r, c), before.attr(r, c)) << r << "," << c;
                ++restored;
            } else {
                EXPECT_EQ(video().char_at(r, c), '#') << r << "," << c;
            }
        }
    EXPECT_EQ(restored, 384);
    EXPECT_EQ(fenster_tiefe(), 0);
}

TEST_F(Windows, ThreeWindowsClosedInTurnGiveEachScreenBackByteForByte) {
    std::vector<std::vector<std::uint8_t>> screens{segment()};
    open(0, 1, 5, 3, 30, 10);
    screens.push_back(segment());
    open(0, 1, 20, 6, 41, 8, 0);
    screens.push_back(segment());
    open(0, 2, 40, 15, 20, 5);
    EXPECT_EQ(fenster_tiefe(), 3);
    for (int k = 2; k >= 0; --k) {
        FENSTZU();
        EXPECT_EQ(segment(), screens[static_cast<std::size_t>(k)]) << "after closing window " << k + 1;
    }
    FENSTZU();  // none open: nothing changes
    EXPECT_EQ(segment(), screens[0]);
    EXPECT_EQ(fenster_tiefe(), 0);
}

TEST_F(Windows, GrowingWindowDrawsBoxesCentredOnTheLastAndShrinksBackBeforeTheRestore) {
    const auto original = segment();
    std::vector<Screen> steps;
    tm.on_present([&](const platform::Video& v) { steps.push_back(copyconv_test::screen_of(v)); });
    const double t0 = tm.clock().monotonic();
    open(0, 2, 20, 10, 36, 3);
    tm.on_present(nullptr);
    // Widths 4, 6, .. 34, then 35 and 36, each box at column 20 + hw, one 10 ms pause after each.
    ASSERT_EQ(steps.size(), 18u);
    EXPECT_NEAR(tm.clock().monotonic() - t0, 0.18, 1e-9);
    for (std::size_t k = 0; k < steps.size(); ++k) {
        const int cw = k < 16 ? 4 + 2 * static_cast<int>(k) : 35 + static_cast<int>(k - 16);
        const int hw = 17 - static_cast<int>(k);
        const auto [l, r] = frame_on(steps[k], 10);
        EXPECT_EQ(l, 20 + hw + 1) << "step " << k;
        EXPECT_EQ(r, 20 + hw + cw) << "step " << k;
        EXPECT_EQ(steps[k].ch(12, 20 + hw + 1), 0xC0) << "step " << k;  // three rows high throughout
    }
    // The last box is the full box, the same as a plain opening draws.
    const auto grown = segment();
    FENSTZU();
    open(0, 1, 20, 10, 36, 3);
    EXPECT_EQ(segment(), grown);
    FENSTZU();
    EXPECT_EQ(segment(), original);

    // Shrinking: the visible part narrows by one column on each side per step (the window's
    // saved rectangle is 4 rows by 46 columns with the shadow), then all comes back.
    open(0, 2, 20, 10, 36, 3);
    steps.clear();
    tm.on_present([&](const platform::Video& v) { steps.push_back(copyconv_test::screen_of(v)); });
    FENSTZU();
    tm.on_present(nullptr);
    ASSERT_EQ(steps.size(), 20u);
    const Screen before_shot{std::string(reinterpret_cast<const char*>(original.data()), 4000)};
    for (std::size_t k = 0; k < steps.size(); ++k) {
        int window_cells = 0;
        for (int c = 1; c <= 80; ++c)
            if (steps[k].attr(11, c) != before_shot.attr(11, c) || steps[k].ch(11, c) != before_shot.ch(11, c))
                ++window_cells;
        // Box (columns 20 to 57) and shadow (58, 59) within the step's columns 20 + s to 61 - s.
        const int step = static_cast<int>(k) + 1;
        EXPECT_EQ(window_cells, std::min(61 - step, 59) - (20 + step) + 1)
            << "step " << k;
    }
    EXPECT_EQ(segment(), original);
}

TEST_F(Windows, AnEleventhWindowIsCountedOnlyAndTenClosesGiveTheFirstScreenBack) {
    const auto first = segment();
    for (int k = 0; k < 10; ++k) open(0, 1, 2 + 3 * k, 1 + k, 20, 5);
    const auto tenth = segment();
    open(0, 1, 50, 15, 20, 5);
    EXPECT_EQ(segment(), tenth);
    EXPECT_EQ(fenster_tiefe(), 11);
    FENSTZU();  // the 11th: counted down, nothing written back
    EXPECT_EQ(segment(), tenth);
    EXPECT_EQ(fenster_tiefe(), 10);
    for (int k = 0; k < 10; ++k) FENSTZU();
    EXPECT_EQ(segment(), first);
    EXPECT_EQ(fenster_tiefe(), 0);
}

TEST_F(Windows, NothingIsDrawnOffTheScreen) {
    const auto before = segment();
    open(0, 1, 70, 22, 20, 6);
    // The box is cut at column 80 and row 25: nothing wraps into row 1 or the next page.
    EXPECT_EQ(video().char_at(22, 71), 0xDA);
    for (int r = 1; r <= 21; ++r)
        for (int c = 1; c <= 80; ++c) ASSERT_EQ(video().char_at(r, c), before[static_cast<std::size_t>(((r - 1) * 80 + c - 1) * 2)]);
    const auto drawn = segment();
    EXPECT_TRUE(std::equal(drawn.begin() + 4000, drawn.end(), before.begin() + 4000));
    FENSTZU();
    EXPECT_EQ(segment(), before);
}

TEST_F(Windows, ShadowAndGeometryDifferFromTheLowLevelWindowStack) {
    // The low-level stack's shadow is dark grey (8) and its rectangle the box itself; here the
    // shadow is light grey (7) and the box has fill columns beside its frame.
    lowlevel::FENSTER(0, 1, 2, 5, 10, 9, 30, 0x70, 0x70, 218, 0);
    EXPECT_EQ(attr(10, 12), 8);
    EXPECT_EQ(video().char_at(5, 10), 0xDA);
    lowlevel::FENSTER(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    KASTEN(10, 5, 21, 5, 0x70, 1, ' ', 1);
    EXPECT_EQ(attr(10, 12), 7);
    EXPECT_EQ(video().char_at(5, 10), ' ');
    EXPECT_EQ(video().char_at(5, 11), 0xDA);
}
