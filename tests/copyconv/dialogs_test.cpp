// BASIS7's message box and menu on the headless screen with scripted keys: layout, alignment,
// kinds and their tones, answer keys, timed boxes, boxes kept on the screen; the menu's result
// words, movement, scrolling and remembered view, hot keys, unselectable items, no items.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "copyconv/basis7.h"
#include "fixture.h"
#include "platform/keys.h"

using namespace copyconv;
using copyconv_test::cp;
using copyconv_test::repeat;
using copyconv_test::Screen;
namespace keys = platform::keys;
using platform::char_key;

namespace {

class Message : public copyconv_test::Machine {
protected:
    Message() { pattern(); }
    // Shows the message at (row, col) and gives the answer.
    std::string show(int row, int col, std::string_view utf8_text, std::string_view mode, int seconds, std::string kind,
                     int shadow = 1, std::string_view colours = "112078") {
        cursor_at(row, col);
        MELDFENSTER(colours, cp(utf8_text), mode, static_cast<std::int16_t>(seconds), static_cast<std::int16_t>(shadow),
                    kind);
        return kind;
    }
    std::vector<std::uint8_t> segment() { return {video().segment(), video().segment() + video().segment_size()}; }
};

}  // namespace

TEST_F(Message, TimedBoxWithAnEmptyTitleAndPromptStaysItsSecondsThenRestores) {
    const auto before = segment();
    std::vector<Screen> seen;
    tm.on_present([&](const platform::Video& v) { seen.push_back(copyconv_test::screen_of(v)); });
    const double t0 = tm.clock().monotonic();
    const std::string answer = show(15, 15, "▒ Pas dispo dans présent logiciel ▒▒", "Z", 3, "", 1, "071079");
    tm.on_present(nullptr);
    EXPECT_EQ(answer, "");
    EXPECT_GE(tm.clock().monotonic() - t0, 3.0);
    EXPECT_LT(tm.clock().monotonic() - t0, 3.1);
    EXPECT_EQ(segment(), before);
    ASSERT_FALSE(seen.empty());
    const Screen& s = seen.front();
    // Width 33 + 2, height 5: the title row is the plain frame line.
    EXPECT_EQ(s.text(15, 16, 35), "┌" + repeat("─", 33) + "┐");
    EXPECT_EQ(s.text(16, 16, 35), "│" + std::string(33, ' ') + "│");
    EXPECT_EQ(s.text(17, 16, 35), "│ Pas dispo dans présent logiciel │");
    EXPECT_EQ(s.text(18, 16, 35), "│" + std::string(33, ' ') + "│");
    EXPECT_EQ(s.text(19, 16, 35), "└" + repeat("─", 33) + "┘");
    EXPECT_EQ(s.attr(17, 20), 71);
    EXPECT_EQ(s.attr(20, 17), 7);  // shadow

    // A key ends the wait early and is the answer.
    tm.keys(char_key('q'));
    const double t1 = tm.clock().monotonic();
    EXPECT_EQ(show(15, 15, "▒ Pas dispo dans présent logiciel ▒▒", "Z", 3, ""), "q");
    EXPECT_LT(tm.clock().monotonic() - t1, 1.0);
    // Zero seconds waits for a key.
    tm.keys(keys::F1);
    EXPECT_EQ(show(15, 15, "▒x▒▒", "Z", 0, ""), std::string("\0;", 2));
}

TEST_F(Message, LinesAreAlignedByTheModesFirstCharacter) {
    const std::string text = "T▒ ab▒cd  ▒  ef  ▒P▒";
    struct Case {
        std::string mode;
        std::vector<std::string> rows;  // title row (inside the frame), then the text lines
    } cases[] = {
        {"L", {"T─────", "ab    ", "cd    ", "ef    "}},
        {"l", {"T─────", "ab    ", "cd    ", "ef    "}},
        {"R", {"─────T", "    ab", "    cd", "    ef"}},
        {"Z", {"──T───", "   ab ", " cd   ", "  ef  "}},
        {"X", {"T─────", " ab   ", "cd    ", "  ef  "}},
        {"", {"T─────", " ab   ", "cd    ", "  ef  "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        tm.keys(char_key(' '));
        show(5, 10, text, c.mode, 0, "");
        const Screen& s = shown();
        EXPECT_EQ(s.text(5, 12, 6), c.rows[0]);
        EXPECT_EQ(s.text(6, 12, 6), std::string(6, ' '));  // without a kind the first row stays empty
        for (int i = 1; i <= 3; ++i) EXPECT_EQ(s.text(6 + i, 12, 6), c.rows[static_cast<std::size_t>(i)]);
        EXPECT_EQ(s.text(10, 12, 6), "  P   ");  // the prompt is always centred
        EXPECT_EQ(s.text(11, 11, 8), "└──────┘");
    }
}

TEST_F(Message, KindsPutTheirTitleIntoTheFrameAndSoundTheirTones) {
    struct Case {
        std::string kind, title;
        std::vector<std::pair<int, double>> tones;
    } cases[] = {
        {"1", "───────┤ Hinweis ├───────", {{1000, 1}}},
        {"2", "───────┤ Warnung ├───────", {{1500, 2}}},
        {"3", "────────┤ FEHLER ├───────", {{1300, 2}, {1300, 2}}},
        {"4", "Zeile eins ist lang genug", {}},
        {"13", "Zeile eins ist lang genug", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        tm.speaker().tones.clear();
        tm.keys(char_key(' '));
        show(3, 3, "Zeile eins ist lang genug▒▒", "Z", 0, c.kind, 0);
        const Screen& s = shown();
        EXPECT_EQ(s.text(3, 4, 27), "┌" + c.title + "┐");
        if (c.tones.empty()) EXPECT_EQ(s.text(4, 5, 25), std::string(25, ' '));
        else EXPECT_EQ(s.text(4, 5, 25), "Zeile eins ist lang genug");
        ASSERT_EQ(tm.speaker().tones.size(), c.tones.size());
        for (std::size_t k = 0; k < c.tones.size(); ++k) {
            EXPECT_EQ(tm.speaker().tones[k].first, c.tones[k].first);
            EXPECT_NEAR(tm.speaker().tones[k].second, c.tones[k].second / platform::kTicksPerSecond, 1e-9);
        }
    }
}

TEST_F(Message, AnswerLettersAreLitAndOnlyThoseKeysOrEscapeAnswer) {
    const std::string text = "Titel▒ Souhaitez-vous bien interrompre ▒@▒ <O>ui    <N>on, sorry ▒";
    tm.keys(char_key('x'), char_key('1'), char_key('o'));
    EXPECT_EQ(show(6, 15, text, "ZON", 3, ""), "O");
    const Screen& s = shown();
    // Lines: "Titel" (title), the question, the divider, the prompt; width 33.
    EXPECT_EQ(s.text(9, 16, 35), "├" + repeat("─", 33) + "┤");
    EXPECT_EQ(s.text(10, 17, 33), "      <O>ui    <N>on, sorry      ");
    for (int c = 17; c < 17 + 33; ++c) {
        const bool lit = c == 17 + 7 || c == 17 + 16;  // the first O and the first N
        EXPECT_EQ(s.attr(10, c), lit ? 78 : 112) << c;
    }
    for (const auto& [key, answer] : std::vector<std::pair<platform::Key, std::string>>{
             {char_key('N'), "N"}, {char_key('n'), "N"}, {keys::Esc, "\x1B"}, {char_key('O'), "O"}}) {
        tm.keys(char_key('q'), key);
        EXPECT_EQ(show(6, 15, text, "ZON", 3, ""), answer);
    }
}

TEST_F(Message, ABoxIsMovedAndCutSoThatItsSavedRectangleStaysOnTheScreen) {
    const auto before = segment();
    std::string path = "C:\\";
    while (path.size() < 70) path += "ARCHIV\\";
    path.resize(70);
    const std::string text =
        "▒ DOS signale défaut ci-après ▒▒ " + path + " ▒▒@▒  <I>nterruption  <N>ouvel essai  ▒";
    tm.keys(char_key('i'));
    EXPECT_EQ(show(6, 5, text, "ZIN", 3, ""), "I");
    const Screen& s = shown();
    // The 72-character line is cut to 71; the box moved to column 1: frame from 2 to 74, fill
    // column 75, shadow columns 76 and 77, saved rectangle to column 80.
    EXPECT_EQ(s.text(6, 2, 1), "┌");
    EXPECT_EQ(s.text(6, 74, 1), "┐");
    EXPECT_EQ(s.text(10, 3, 71), (" " + path).substr(0, 71));
    EXPECT_EQ(s.attr(8, 75), 112);
    EXPECT_EQ(s.attr(8, 77), 7);
    EXPECT_EQ(segment(), before);

    // A message taller than the screen moves up and keeps its prompt below the lines that fit.
    std::string tall = "Titel▒";
    for (int i = 1; i <= 30; ++i) tall += "Zeile " + std::to_string(i) + "▒";
    tall += "<Return>▒";
    tm.keys(keys::Enter);
    show(20, 30, tall, "Z", 0, "");
    const Screen& t = shown();
    EXPECT_EQ(t.text(1, 31, 1), "┌");
    EXPECT_EQ(t.text(21, 32, 8), "Zeile 19");  // the title and 19 lines of 30 are kept
    EXPECT_EQ(t.text(22, 32, 8), "<Return>");
    EXPECT_EQ(t.text(23, 31, 1), "└");
    EXPECT_EQ(t.attr(24, 33), 7);
    EXPECT_EQ(segment(), before);
}

TEST_F(Message, ATextWithoutALineEndShowsNothing) {
    const auto before = segment();
    std::string kind = "3";
    cursor_at(5, 5);
    MELDFENSTER("112078", "no line end", "Z", 3, 1, kind);
    EXPECT_EQ(kind, "3");
    EXPECT_EQ(segment(), before);
    EXPECT_TRUE(tm.speaker().tones.empty());
}

// ---- the menu --------------------------------------------------------------------------------

namespace {

class Menu : public copyconv_test::Machine {
protected:
    // Items "Item 01" .. as elements 1 to n.
    static std::vector<std::string> numbered(int n) {
        std::vector<std::string> v{""};
        for (int i = 1; i <= n; ++i) v.push_back("Item " + std::string(i < 10 ? "0" : "") + std::to_string(i));
        return v;
    }
    template <class... K>
    std::string run(int columns, int rows, std::vector<std::string>& items, std::int16_t& sel, K... ks) {
        flags.resize(items.size(), 0);
        (tm.keys(ks), ...);
        cursor_at(9, 22);
        std::string options = opts;
        MENUWAHL(static_cast<std::int16_t>(columns), static_cast<std::int16_t>(rows), items, flags, sel, "023112119",
                 marks, options);
        return options;
    }
    // The item text and attribute at grid cell (row, column) of the last screen shown.
    std::string cell(int row, int column, int width = 7) const {
        return shown().text(9 + row, 22 + column * (width + 1), width);
    }
    std::uint8_t cell_attr(int row, int column, int width = 7) const {
        return shown().attr(9 + row, 22 + column * (width + 1));
    }
    std::vector<std::int16_t> flags;
    std::string opts, marks;
};

}  // namespace

TEST_F(Menu, ResultWordsCarryTheSelectionInFourDigits) {
    auto items = numbered(4);
    std::int16_t sel = 1;
    EXPECT_EQ(run(1, 6, items, sel, keys::Down, keys::Down, keys::Down, keys::Down, keys::Enter), "ret0004");
    EXPECT_EQ(sel, 4);
    EXPECT_EQ(cell(3, 0), "Item 04");
    EXPECT_EQ(cell_attr(3, 0), 23);
    EXPECT_EQ(cell_attr(0, 0), 112);
    sel = 1;
    EXPECT_EQ(run(1, 6, items, sel, keys::F2), "f20001");
    EXPECT_EQ(run(1, 6, items, sel, keys::Esc), "esc0001");
    EXPECT_EQ(run(1, 6, items, sel, keys::ShiftF(10)), "sf100001");
    EXPECT_EQ(run(1, 6, items, sel, keys::AltF(12)), "af120001");
    // Keys that mean nothing to the menu are passed over.
    EXPECT_EQ(run(1, 6, items, sel, keys::Tab, keys::Ins, char_key('%'), keys::Enter), "ret0001");
}

TEST_F(Menu, ScrollingByOneItemAndTheViewRememberedForTheSameSelection) {
    auto items = numbered(20);
    std::int16_t sel = 1;
    std::vector<platform::Key> twelve(12, keys::Down);
    for (auto k : twelve) tm.keys(k);
    EXPECT_EQ(run(1, 12, items, sel, keys::Enter), "ret0013");
    EXPECT_EQ(cell(0, 0), "Item 02");
    EXPECT_EQ(cell(11, 0), "Item 13");
    EXPECT_EQ(cell_attr(11, 0), 23);
    // Called again with 13: the same view.
    EXPECT_EQ(run(1, 12, items, sel, keys::Esc), "esc0013");
    EXPECT_EQ(cell(0, 0), "Item 02");
    EXPECT_EQ(cell_attr(11, 0), 23);
    // Up to the top of the view, then one more scrolls back by one.
    for (int k = 0; k < 12; ++k) tm.keys(keys::Up);
    EXPECT_EQ(run(1, 12, items, sel, keys::Enter), "ret0001");
    EXPECT_EQ(cell(0, 0), "Item 01");
    EXPECT_EQ(cell_attr(0, 0), 23);
    // Another selection than the remembered one starts with the bar in the first cell.
    sel = 5;
    EXPECT_EQ(run(1, 12, items, sel, keys::Enter), "ret0005");
    EXPECT_EQ(cell(0, 0), "Item 05");
    EXPECT_EQ(cell_attr(0, 0), 23);
    // End: the last item in the last cell; Home: back to item 1.
    EXPECT_EQ(run(1, 12, items, sel, keys::End, keys::Enter), "ret0020");
    EXPECT_EQ(cell(0, 0), "Item 09");
    EXPECT_EQ(cell(11, 0), "Item 20");
    EXPECT_EQ(run(1, 12, items, sel, keys::Home, keys::Enter), "ret0001");
    EXPECT_EQ(cell(0, 0), "Item 01");
}

TEST_F(Menu, ColumnsFillTopToBottomAndRightAndLeftMoveAColumn) {
    auto items = numbered(6);
    std::int16_t sel = 1;
    EXPECT_EQ(run(2, 3, items, sel, keys::Right, keys::Enter), "ret0004");
    EXPECT_EQ(cell(0, 1), "Item 04");
    EXPECT_EQ(cell(2, 0), "Item 03");
    EXPECT_EQ(cell_attr(0, 1), 23);
    EXPECT_EQ(run(2, 3, items, sel, keys::Left, keys::Enter), "ret0001");
    EXPECT_EQ(run(2, 3, items, sel, keys::Down, keys::Down, keys::Down, keys::Enter), "ret0004");
    // A grid not full: End puts the bar on the last item's cell.
    auto five = numbered(5);
    sel = 1;
    EXPECT_EQ(run(2, 3, five, sel, keys::End, keys::Enter), "ret0005");
    EXPECT_EQ(cell_attr(1, 1), 23);
    // More items than cells: End scrolls so that the last fills the last cell.
    auto ten = numbered(10);
    sel = 1;
    EXPECT_EQ(run(2, 3, ten, sel, keys::End, keys::Enter), "ret0010");
    EXPECT_EQ(cell(0, 0), "Item 05");
    EXPECT_EQ(cell(2, 1), "Item 10");
    EXPECT_EQ(cell_attr(2, 1), 23);
}

TEST_F(Menu, HotKeysSearchAfterTheBarThenFromTheFirstItem) {
    std::vector<std::string> items{"", "   Alpha", "   Beta ", "   Gamma", "   Bravo", cp("   Über ")};
    std::int16_t sel = 1;
    EXPECT_EQ(run(1, 6, items, sel, char_key('b'), keys::Enter), "ret0002");
    EXPECT_EQ(run(1, 6, items, sel, char_key('b'), keys::Enter), "ret0004");
    EXPECT_EQ(run(1, 6, items, sel, char_key('B'), keys::Enter), "ret0002");  // from item 1 again
    EXPECT_EQ(run(1, 6, items, sel, char_key('z'), keys::Enter), "ret0002");  // no item: the bar stays
    EXPECT_EQ(run(1, 6, items, sel, char_key(0x81), keys::Enter), "ret0005");  // ü finds Ü
    opts = "C";
    EXPECT_EQ(run(1, 6, items, sel, char_key('g')), "g0003");
    EXPECT_EQ(run(1, 6, items, sel, keys::Down), "cd0004");
    EXPECT_EQ(run(1, 6, items, sel, keys::Home), "home0001");
}

TEST_F(Menu, UnselectableItemsAreSkippedAndEndsNeverLoop) {
    auto items = numbered(5);
    flags = {0, -1, 0, 0, 0, -1};
    std::int16_t sel = 1;
    EXPECT_EQ(run(1, 6, items, sel, keys::Enter), "ret0002");  // moved off item 1 at the start
    EXPECT_EQ(cell_attr(0, 0), 119);
    EXPECT_EQ(run(1, 6, items, sel, keys::Up, keys::Enter), "ret0002");
    EXPECT_EQ(run(1, 6, items, sel, keys::End, keys::Enter), "ret0004");
    EXPECT_EQ(run(1, 6, items, sel, keys::Down, keys::Enter), "ret0004");
    EXPECT_EQ(run(1, 6, items, sel, keys::Home, keys::Enter), "ret0002");
    EXPECT_EQ(run(1, 6, items, sel, keys::Down, keys::Down, keys::Down, keys::Enter), "ret0004");
    // A hot key on an unselectable item goes on to the next match.
    std::vector<std::string> fruit{"", "Apple  ", "Avocado", "Banana "};
    flags = {0, -1, 0, 0};
    sel = 3;
    EXPECT_EQ(run(1, 3, fruit, sel, char_key('a'), keys::Enter), "ret0002");
    // Nothing selectable: no key moves the bar or chooses, Escape still ends.
    flags = {0, -1, -1, -1, -1, -1};
    sel = 3;
    EXPECT_EQ(run(1, 6, items, sel, keys::Enter, keys::Down, keys::End, keys::Home, char_key('i'), keys::Right,
                  keys::Esc),
              "esc0003");
    // With "W" the bar rests on them, drawn in the unselectable colour's background on black.
    flags = {0, -1, 0, 0, 0, -1};
    opts = "W";
    sel = 1;
    EXPECT_EQ(run(1, 6, items, sel, keys::Enter, keys::Down, keys::Enter), "ret0002");
    EXPECT_EQ(shots.taken[shots.taken.size() - 2].attr(9, 22), 0x07);
}

TEST_F(Menu, MarksDrawOnlyAndNoItems) {
    auto items = numbered(3);
    std::int16_t sel = 1;
    marks = "+*";
    EXPECT_EQ(run(1, 3, items, sel, char_key('+'), char_key('+'), char_key('+'), keys::Enter), "ret0003");
    EXPECT_EQ(items[1], "*tem 01");
    EXPECT_EQ(items[2], "*tem 02");
    EXPECT_EQ(items[3], "*tem 03");  // on the last item the toggle marks it and the bar stays
    EXPECT_EQ(run(1, 3, items, sel, char_key('+'), keys::Enter), "ret0003");
    EXPECT_EQ(items[3], " tem 03");
    marks.clear();
    EXPECT_EQ(run(1, 3, items, sel, char_key(' '), keys::Enter), "ret0003");  // no marks: the blank only moves

    // "X" draws the items and returns at once.
    opts = "X";
    sel = 2;
    auto fresh = numbered(3);
    cursor_at(9, 22);
    std::string options = "X";
    flags.assign(4, 0);
    MENUWAHL(1, 3, fresh, flags, sel, "023112119", "", options);
    EXPECT_EQ(options, "X0002");
    EXPECT_EQ(text(9, 22, 7), "Item 02");
    EXPECT_EQ(attr(9, 22), 112);

    // No items: only Escape and function keys end it, with the number 0000.
    std::vector<std::string> none{""};
    opts.clear();
    sel = 1;
    EXPECT_EQ(run(1, 6, none, sel, char_key('a'), keys::Enter, keys::Down, keys::Esc), "esc0000");
    EXPECT_EQ(run(1, 6, none, sel, keys::F2), "f20000");
}
