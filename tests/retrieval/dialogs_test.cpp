/*
 * Drives the message box HINWEISBOX, the menu WAHLMENU and the list LISTWAHL on a simulated
 * machine and checks what they draw, return and leave behind. A test usually queues keys with
 * tm.keys, calls the dialog and compares the value written back with the expected one. Keys must
 * be queued before the call, because the call itself reads them. A closing box normally restores
 * the old screen, so its picture is taken from the recorder's shots made while it was open,
 * whereas screen() and at() read the screen after the call.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixture.h"
#include "lowlevel/fenster.h"
#include "platform/keys.h"
#include "retrieval/dialogs.h"
#include "retrieval/frame.h"
#include "retrieval/state.h"

using namespace retrieval;
using namespace platform::literals;
namespace keys = platform::keys;
using platform::testing::press;
using retrieval_test::Headless;
using retrieval_test::Shot;

namespace {

// The three fixtures add nothing to Headless; they only give the tests of each dialog a group name
// of their own.
class MessageBox : public Headless {};
class Menu : public Headless {};
class List : public Headless {};

// Frame characters take several bytes in the expected strings, so a run of them cannot be built
// with std::string(n, c); the piece is appended whole n times.
std::string rep(std::string_view piece, int n) {
    std::string s;
    for (int k = 0; k < n; ++k) s += piece;
    return s;
}
std::string rule(std::string_view left, int n, std::string_view right) {
    return std::string(left) + rep("─", n) + std::string(right);
}

// A parameter list for LISTWAHL.
std::vector<std::string> params(int width, int column, int row, int height, std::string title = "",
                                std::string footer = "", std::string frame = "1", std::string shadow = "0",
                                std::string hotselect = "0", std::string callback = "0", std::string endkeys = "",
                                std::string stays = "0", std::string hotcolumn = "1") {
    // Elements 0 to 20 exist and those after 14 stay empty. The argument order is not the element
    // order: callback goes to element 10, hotcolumn to 12, endkeys to 13 and stays to 14, so check
    // the index when adding an argument.
    std::vector<std::string> p(21);
    p[0] = "-1!";
    p[1] = std::to_string(width);
    p[2] = std::to_string(column);
    p[3] = std::to_string(row);
    p[4] = std::to_string(height);
    p[5] = std::move(title);
    p[6] = std::move(footer);
    p[7] = std::move(frame);
    p[8] = std::move(shadow);
    p[9] = std::move(hotselect);
    p[10] = std::move(callback);
    p[11] = "SUCHEN.MF";
    p[12] = std::move(hotcolumn);
    p[13] = std::move(endkeys);
    p[14] = std::move(stays);
    return p;
}

// Items "Item 01" .. "Item nn" from index 1.
std::vector<std::string> numbered(int n) {
    // Element 0 is no item, which makes item numbers equal to vector indexes; a list of n items
    // therefore needs n + 1 marks. The zero put before numbers below 10 keeps the texts seven
    // characters long up to item 99.
    std::vector<std::string> items{""};
    for (int i = 1; i <= n; ++i) items.push_back("Item " + std::string(i < 10 ? "0" : "") + std::to_string(i));
    return items;
}

}  // namespace

// ---- HINWEISBOX ----------------------------------------------------------------------------

TEST_F(MessageBox, APromptLineStandsBelowARuleAsTheLastLine) {
    // A known background makes the later comparison with before meaningful: a cell that the box
    // failed to restore would differ.
    fill_screen();
    const std::string before = screen();
    tm.keys(keys::Enter);
    std::string answer = "unchanged";
    // Each "#" ends a line of the message. The longest line here has 23 characters with its
    // trailing blank, which gives the inner width of 25.
    HINWEISBOX(1, 17, 10, "@", "", "", "Traitement interrompu. #<Return>#", answer);
    const Shot& s = shown();
    // Inner area: rows 17 to 19 (text, rule, prompt), columns 10 to 34 (longest line + 2).
    EXPECT_EQ(s.at(16, 9, 27), "╔" + rep("═", 25) + "╗");
    EXPECT_EQ(s.at(17, 9, 27), "║ Traitement interrompu.  ║");
    EXPECT_EQ(s.at(18, 9, 27), rule("╟", 25, "╢"));
    EXPECT_EQ(s.at(19, 9, 27), "║ <Return>                ║");
    EXPECT_EQ(s.at(20, 9, 27), "╚" + rep("═", 25) + "╝");
    EXPECT_TRUE(s.run_has(17, 10, 25, 0x70));
    EXPECT_EQ(s.attr(21, 11), 8);  // shadow
    // With "@" as the answer keys, Return ends the box and nothing is written to answer.
    EXPECT_EQ(answer, "unchanged");
    EXPECT_EQ(screen(), before);
    ASSERT_EQ(tm.speaker().tones.size(), 1u);
    EXPECT_EQ(tm.speaker().tones[0].first, 200);
}

TEST_F(MessageBox, TitleAndFooterTakeTwoRowsEach) {
    tm.keys("x");
    std::string answer;
    // No rule is drawn above "zweite", unlike above the "<Return>" line in the test before, so the
    // two text lines follow each other directly and the only rules belong to the title and the
    // footer.
    HINWEISBOX(0, 4, 5, "@", " Avis ", " fin ", "erste Zeile#zweite#", answer);
    const Shot& s = shown();
    // Width 13 (longest line 11 + 2), height 2 + 2 + 2 = 6: rows 4 to 9.
    EXPECT_EQ(s.at(4, 4, 15), "║    Avis     ║");
    EXPECT_EQ(s.at(5, 4, 15), rule("╟", 13, "╢"));
    EXPECT_EQ(s.at(6, 4, 15), "║ erste Zeile ║");
    EXPECT_EQ(s.at(7, 4, 15), "║ zweite      ║");
    EXPECT_EQ(s.at(8, 4, 15), rule("╟", 13, "╢"));
    EXPECT_EQ(s.at(9, 4, 15), "║     fin     ║");
    EXPECT_TRUE(s.run_has(4, 5, 13, 0x4E));
    EXPECT_TRUE(s.run_has(9, 5, 13, 0x4E));
    // The corner takes three bytes in the returned text, so substr(0, 3) compares exactly one
    // screen character.
    EXPECT_EQ(s.at(10, 4, 15).substr(0, 3), "╚");
    EXPECT_TRUE(tm.speaker().tones.empty());  // tone code 0 is silent
}

TEST_F(MessageBox, AnswerKeysAcceptOnlyTheirLettersAndEscape) {
    struct Case {
        std::vector<platform::Key> keys;
        std::string answer;
    };
    // Letters are accepted in either case and come back in upper case, so "j" gives "J". Keys
    // outside the set, such as "x", "1" or F1, are swallowed without ending the box. Escape ends
    // it although "JN" does not name it, and returns its own character.
    for (const Case& c : std::vector<Case>{{{platform::char_key('x'), platform::char_key('j')}, "J"},
                                           {{keys::F1, platform::char_key('N')}, "N"},
                                           {{platform::char_key('1'), platform::char_key('n')}, "N"},
                                           {{keys::Esc}, "\x1B"}}) {
        for (platform::Key k : c.keys) tm.keys(k);
        std::string answer = "?";
        HINWEISBOX(1, 17, 10, "JN", "", "", "Fichier existe. Remplacer ?#<J/N>#", answer);
        EXPECT_EQ(answer, c.answer);
        // An empty script shows that the box consumed the refused keys too, so none of them can
        // leak into the next case.
        EXPECT_TRUE(tm.script().done());
    }
}

TEST_F(MessageBox, WithoutAnswerKeysItStaysForTheMessagePauseAndEmptiesTheTypeAhead) {
    fill_screen();
    const std::string before = screen();
    // The key goes straight into the machine's keyboard buffer, as if typed before the message
    // appeared; the box must discard it and not take it as an answer.
    tm.machine().keyboard().push(platform::char_key('a'));
    const double t0 = tm.clock().monotonic();
    std::string answer = "kept";
    HINWEISBOX(state().message_tone, state().message_row, state().message_column, "", "", "", "Aucuns fichiers trouvés#"_cp,
               answer);
    // The tone lasts just under one tick and runs before or beside no other wait, so the time
    // measured is the pause of 2 seconds plus this share.
    const double tone = 0.99 / platform::kTicksPerSecond;
    EXPECT_NEAR(tm.clock().monotonic() - t0, 2.0 + tone, 1e-6);
    EXPECT_EQ(answer, "kept");
    EXPECT_EQ(tm.machine().keyboard().size(), 0u);
    EXPECT_EQ(screen(), before);

    // The pause is read from the state at each call, so the new value applies at once. Tone code 0
    // adds no time, which is why exactly 5 seconds are expected here.
    state().message_pause = 5;
    const double t1 = tm.clock().monotonic();
    HINWEISBOX(0, 17, 10, "", "", "", "x#", answer);
    EXPECT_NEAR(tm.clock().monotonic() - t1, 5.0, 1e-6);
}

TEST_F(MessageBox, AnOverlongMessageIsCutToTheScreenAndKeepsItsPrompt) {
    fill_screen();
    std::string text = std::string(100, 'x') + "#";
    for (int i = 2; i <= 12; ++i) text += "line " + std::to_string(i) + "#";
    text += "<Return>#";
    tm.keys(keys::Enter);
    std::string answer;
    HINWEISBOX(1, 17, 10, "@", std::string(90, 'T'), "", text, answer);
    const Shot& s = shown();
    // Inner columns 10 to 79 with the frame on 80; inner rows 17 to 24 with the frame on 25: a
    // title (2 rows), four text lines, the rule and the prompt.
    EXPECT_EQ(s.at(16, 9, 72), "╔" + rep("═", 70) + "╗");
    EXPECT_EQ(s.at(17, 10, 70), std::string(70, 'T'));
    // The blank at the left of each text line is kept, so only 69 of the 100 characters fit into
    // the 70 columns. The title has no such blank and fills all 70.
    EXPECT_EQ(s.at(19, 9, 72), "║ " + std::string(69, 'x') + "║");
    EXPECT_EQ(s.at(22, 11, 7), "line 4 ");
    EXPECT_EQ(s.at(23, 9, 72), rule("╟", 70, "╢"));
    EXPECT_EQ(s.at(24, 11, 8), "<Return>");
    EXPECT_EQ(s.at(25, 9, 72), "╚" + rep("═", 70) + "╝");
    for (int r = 1; r <= 15; ++r) EXPECT_EQ(s.attr(r, 1), 0x1F) << "row " << r << " is untouched";
}

// ---- WAHLMENU ------------------------------------------------------------------------------

TEST_F(Menu, ShowsTitleChoicesAndFooterAndReturnsTheChosenText) {
    fill_screen();
    const std::string before = screen();
    // The first element is the title and the last the footer; the choices lie between them and are
    // counted from 1. The selection goes in as a number in text form and comes back as the text of
    // the choice, blanks included.
    std::vector<std::string> items{" Titel ", " Eins ", " Zwei ", " Drei ", " Fuss "};
    tm.keys(keys::Down, keys::Enter);
    std::string sel = "1";
    WAHLMENU(items, 10, 5, sel, "1", "-1", "2", "1");
    EXPECT_EQ(sel, " Zwei ");
    EXPECT_EQ(items.back(), " Fuss ");  // the footer is put back
    EXPECT_EQ(screen(), before);

    // The first shot shows the menu before any key took effect, the last one the state after Down.
    // Both are needed because the screen itself is already restored here.
    const Shot& first = recorder.shots.front();
    // Width 7 + 2 = 9; the box shrinks to the three choices: frame, title and rule, three lines,
    // rule and footer, frame: rows 5 to 13, columns 10 to 20.
    EXPECT_EQ(first.at(5, 10, 11), "┌" + rep("─", 9) + "┐");
    EXPECT_EQ(first.at(6, 10, 11), "│  Titel  │");
    EXPECT_EQ(first.at(7, 10, 11), rule("├", 9, "┤"));
    EXPECT_EQ(first.at(8, 10, 11), "│ Eins    │");
    EXPECT_EQ(first.at(10, 10, 11), "│ Drei    │");
    EXPECT_EQ(first.at(11, 10, 11), rule("├", 9, "┤"));
    EXPECT_EQ(first.at(12, 10, 11), "│  Fuss   │");
    EXPECT_EQ(first.at(13, 10, 11), "└" + rep("─", 9) + "┘");
    EXPECT_TRUE(first.run_has(8, 11, 9, 0x07));  // the bar on the preselected item
    EXPECT_TRUE(first.run_has(9, 11, 9, 0x70));
    EXPECT_TRUE(first.run_has(6, 11, 9, 0x4E));
    EXPECT_TRUE(first.run_has(12, 11, 9, 0x4E));
    EXPECT_EQ(first.attr(14, 12), 8);  // shadow
    EXPECT_EQ(first.attr(6, 21), 8);
    EXPECT_TRUE(shown().run_has(9, 11, 9, 0x07));  // after Down
}

TEST_F(Menu, AnEmptyTitleAndAnEmptyFooterShowNoRows) {
    // Empty title and footer elements still hold their places in the vector, so " Eins " remains
    // choice 1. On the screen they take neither a row nor a rule, and the box is four rows high.
    std::vector<std::string> items{"", " Eins ", " Zwei ", ""};
    tm.keys(keys::Enter);
    std::string sel = "1";
    WAHLMENU(items, 10, 5, sel, "1", "-1", "2", "1");
    EXPECT_EQ(sel, " Eins ");
    const Shot& s = shown();
    EXPECT_EQ(s.at(5, 10, 10), "┌" + rep("─", 8) + "┐");
    EXPECT_EQ(s.at(6, 10, 10), "│ Eins   │");
    EXPECT_EQ(s.at(7, 10, 10), "│ Zwei   │");
    EXPECT_EQ(s.at(8, 10, 10), "└" + rep("─", 8) + "┘");
}

TEST_F(Menu, PreselectionEscapeAndHotKeys) {
    // A preselection that is no number or lies outside 1 to 3 falls back to the first choice.
    // Escape and F5 both return "f5" in place of a text. The hot key is compared without regard to
    // case with the letter after the leading blank, so "d" finds " Drei ".
    struct Case {
        std::string preselect;
        std::vector<platform::Key> keys;
        std::string hotselect;
        std::string result;
    };
    for (const Case& c : std::vector<Case>{
             {"3", {keys::Enter}, "1", " Drei "},
             {"0", {keys::Enter}, "1", " Eins "},
             {"9", {keys::Enter}, "1", " Eins "},
             {"x", {keys::Enter}, "1", " Eins "},
             {"2", {keys::Esc}, "1", "f5"},
             {"2", {keys::F5}, "1", "f5"},
             {"1", {platform::char_key('d')}, "1", " Drei "},             // chooses at once
             {"1", {platform::char_key('Z'), keys::Enter}, "2", " Zwei "},  // only moves the bar
             {"1", {keys::F3, keys::Enter}, "1", " Eins "},              // no extra ending keys
         }) {
        // A fresh vector for each case, because the menu works on the caller's vector while it is
        // open.
        std::vector<std::string> items{" Wahl ", " Eins ", " Zwei ", " Drei ", ""};
        for (platform::Key k : c.keys) tm.keys(k);
        std::string sel = c.preselect;
        WAHLMENU(items, 10, 5, sel, "1", "-1", "2", c.hotselect);
        EXPECT_EQ(sel, c.result) << "preselect " << c.preselect;
        EXPECT_TRUE(tm.script().done());
    }
}

// ---- LISTWAHL ------------------------------------------------------------------------------

TEST_F(List, ThirtyItemsInAHeightOf18ShowFourteenLinesAndTheArrows) {
    std::vector<std::string> items = numbered(30);
    std::vector<std::int16_t> marks(31, 0);
    // PgDn moves the view by its 14 lines, from items 1 to 14 to items 15 to 28. Two items remain
    // hidden below, so the second picture has both arrows. Escape then returns 0.
    tm.keys(keys::PgDn, keys::Esc);
    std::int16_t sel = 1;
    LISTWAHL(items, marks, params(10, 5, 3, 18, "Titel"), sel);
    EXPECT_EQ(sel, 0);
    const Shot& top = recorder.shots.front();
    // Rows 3 to 20: frame, title, rule, 14 lines, frame.
    EXPECT_EQ(top.at(4, 5, 12), "│   Titel  │");  // width \ 2 - length \ 2 blanks before it
    EXPECT_EQ(top.at(6, 5, 12), "│Item 01   │");
    EXPECT_EQ(top.at(19, 5, 12), "│Item 14   │");
    EXPECT_EQ(top.at(20, 5, 12), "└" + rep("─", 10) + "↓");
    EXPECT_EQ(top.attr(20, 16), 0x7F);
    EXPECT_EQ(top.at(3, 16, 1), "┐");  // nothing hidden above
    const Shot& paged = shown();
    EXPECT_EQ(paged.at(3, 16, 1), "↑");
    EXPECT_EQ(paged.attr(3, 16), 0x7F);
    EXPECT_EQ(paged.at(6, 6, 7), "Item 15");
    EXPECT_EQ(paged.at(20, 16, 1), "↓");
    EXPECT_TRUE(paged.run_has(6, 6, 10, 0x07));  // the bar keeps its screen row
}

TEST_F(List, BarMovesWrapsAndPages) {
    // The view holds 14 of 30 items, so its last possible top is item 17. Two PgDn from item 1
    // move the top to 15 and then, limited, to 17 and not 29; a PgUp from there goes to 17 - 14 =
    // 3.
    struct Case {
        std::vector<platform::Key> keys;
        std::int16_t start;
        std::int16_t result;
    };
    for (const Case& c : std::vector<Case>{
             {{keys::Up}, 1, 30},                       // from item 1 to the last item
             {{keys::Down}, 30, 1},                     // from the last to item 1
             {{keys::Down, keys::Down}, 29, 1},
             {{keys::PgDn}, 1, 15},
             {{keys::PgDn, keys::PgDn}, 1, 17},         // the last page: items 17 to 30
             {{keys::PgDn, keys::PgDn, keys::PgUp}, 1, 3},
             {{keys::PgUp}, 1, 1},                      // nothing hidden above
             {{keys::End}, 1, 30},
             {{keys::End, keys::Home}, 1, 1},
             {{}, 0, 1},                                // 0 starts on item 1
             {{}, 40, 1},                               // so does a start beyond the last item
             {{keys::Down}, 14, 15},                    // scrolls by one line
         }) {
        std::vector<std::string> items = numbered(30);
        std::vector<std::int16_t> marks(31, 0);
        for (platform::Key k : c.keys) tm.keys(k);
        // Enter follows the keys of each case and returns the number of the item the bar has
        // reached.
        tm.keys(keys::Enter);
        std::int16_t sel = c.start;
        LISTWAHL(items, marks, params(10, 5, 3, 18, "Titel"), sel);
        EXPECT_EQ(sel, c.result) << "from " << c.start;
        EXPECT_TRUE(tm.script().done());
    }
}

TEST_F(List, SeparatorLinesAreDrawnAsRulesAndNeverTheBarsTarget) {
    // Items 2, 4 and 5 are separators; the list shows 3 lines at a time.
    std::vector<std::string> items{"", "Alpha", "Beta", "Gamma", "Delta", "Eta", "Zeta", "Theta"};
    // Mark 0 is a line that can be chosen and mark 1 a separator; marks run parallel to items,
    // element 0 included.
    std::vector<std::int16_t> marks{0, 0, 1, 0, 1, 1, 0, 0};
    struct Case {
        std::vector<platform::Key> keys;
        std::int16_t start;
        std::int16_t result;
    };
    // Down and Up pass over whole runs of separators: from item 3, Down skips 4 and 5 and reaches
    // 6. A page move does not look for a neighbour. PgDn from 1 aims at 1 + 3 = 4 and is dropped,
    // while from 3 it reaches 6.
    for (const Case& c : std::vector<Case>{
             {{keys::Down}, 1, 3},
             {{keys::Down, keys::Down}, 1, 6},
             {{keys::Up}, 3, 1},
             {{keys::Up}, 6, 3},
             {{keys::PgDn}, 1, 1},        // would land on item 4, a separator: undone
             {{keys::PgDn}, 3, 6},
             {{platform::char_key('b')}, 1, 1},   // Beta is a separator; hot keys skip it
             {{platform::char_key('z')}, 1, 6},
             {{platform::char_key('t')}, 1, 7},
             {{platform::char_key('t')}, 7, 7},   // the search starts at the current item
             {{platform::char_key('a'), platform::char_key('a')}, 6, 1},  // wraps round to item 1
         }) {
        // Each case works on copies, so that nothing a call does to the lists can reach the next
        // case.
        std::vector<std::string> it = items;
        std::vector<std::int16_t> mk = marks;
        for (platform::Key k : c.keys) tm.keys(k);
        tm.keys(keys::Enter);
        std::int16_t sel = c.start;
        LISTWAHL(it, mk, params(8, 5, 3, 5, "", "", "2"), sel);
        EXPECT_EQ(sel, c.result) << "from " << c.start;
    }
    // The front shot comes from the first case, whose view starts at item 1: the frame is on row
    // 3, item 1 on row 4 and item 2 on row 5. The text "Beta" is not shown, since the rule takes
    // its place.
    const Shot& s = recorder.shots.front();
    EXPECT_EQ(s.at(5, 5, 10), rule("╟", 8, "╢"));  // item 2 with a double frame
    EXPECT_EQ(s.attr(5, 6), 0x70);
}

TEST_F(List, EnterOnASeparatorSoundsAShortToneAndKeepsTheListOpen) {
    std::vector<std::string> items{"", "Alpha", "", "Gamma"};
    std::vector<std::int16_t> marks{0, 0, 1, 0};
    tm.keys(keys::Enter, keys::Down, keys::Enter);
    // A start on a separator is accepted as it is and not moved to a neighbour. The first Enter is
    // refused there, Down goes on to item 3 and the second Enter returns it.
    std::int16_t sel = 2;
    LISTWAHL(items, marks, params(8, 5, 3, 18), sel);
    EXPECT_EQ(sel, 3);
    ASSERT_EQ(tm.speaker().tones.size(), 1u);
    EXPECT_EQ(tm.speaker().tones[0].first, 100);
    EXPECT_NEAR(tm.speaker().tones[0].second, 1 / platform::kTicksPerSecond, 1e-9);
}

TEST_F(List, ExtraEndingKeysReturn10000PlusTheirScanCode) {
    struct Case {
        // The list of ending keys is a text in which each scan code follows a blank. F3 has scan
        // code 61, so " 61" makes it return 10000 + 61 = 10061. The offset keeps such results
        // apart from item numbers.
        std::string endkeys;
        platform::Key key;
        std::int16_t result;
    };
    for (const Case& c : std::vector<Case>{
             {" 61 63", keys::F3, 10061},
             {" 61 63", keys::F5, 0},                 // F5 always leaves
             {" 61 63", keys::AltF(1), 2},            // not listed: ignored, then Enter on item 2
             {" 104", keys::AltF(1), 10104},
             {"", keys::F3, 2},                       // the default list names only the movement keys
             {" 6", keys::F3, 2},                     // codes are matched whole, not as parts
         }) {
        std::vector<std::string> items = numbered(5);
        std::vector<std::int16_t> marks(6, 0);
        // The queued Enter tells the two outcomes apart: if the key is ignored, Enter chooses item
        // 2; if the key ends the list, Enter stays in the script.
        tm.keys(c.key, keys::Enter);
        std::int16_t sel = 2;
        LISTWAHL(items, marks, params(10, 5, 3, 18, "", "", "1", "0", "0", "0", c.endkeys), sel);
        EXPECT_EQ(sel, c.result) << c.endkeys;
        // When the key itself ended the list, a second list uses up the remaining Enter, so that
        // the next case starts with an empty script.
        if (c.result > 1000 || c.result == 0) {
            std::int16_t again = 1;
            LISTWAHL(items, marks, params(10, 5, 3, 18), again);  // takes the Enter left over
        }
        EXPECT_TRUE(tm.script().done());
    }
}

TEST_F(List, CallbackModeHandsEachCurrentLineToTheEditorAndActsOnTheKeyNameItReturns) {
    struct Call {
        std::string id;
        int row, first, last, index;
    };
    struct Case {
        std::vector<std::string> names;  // returned by the editor, one per call
        std::int16_t result;
        std::vector<int> indexes;  // the line handed over at each call
    };
    // The height of 20 leaves 16 lines after frame, title and rule, so the last page starts at
    // item 30 - 16 + 1 = 15. That is why "pd" from item 1 gives 15 and not 17, and "pu" leads back
    // to 1.
    for (const Case& c : std::vector<Case>{
             {{"cd", "cd", " 61"}, 10061, {1, 2, 3}},
             {{"cr", "ub", "f10", "f5"}, 0, {1, 2, 3, 4}},         // Enter and overflow move down
             {{"cu", " 61"}, 10061, {1, 30}},                       // up from item 1 wraps
             {{"f9", "f9", "f5"}, 0, {1, 30, 29}},
             {{"pd", "pu", "f5"}, 0, {1, 15, 1}},
             {{"f3", "a", "f1", "f5"}, 0, {1, 1, 1, 1}},            // not listed, no hot key: ignored
             {{"cd", " 63"}, 10063, {1, 2}},                         // a listed name ends the list
         }) {
        std::vector<std::string> items = numbered(30);
        std::vector<std::int16_t> marks(31, 0);
        std::vector<Call> calls;
        std::size_t next = 0;
        // The editor takes the place of the keyboard: for each current line it receives the
        // position on the screen and the item number, and the name it leaves in key decides the
        // next move.
        const dialog::RowEditor editor = [&](std::string_view id, std::int16_t row, std::int16_t first, std::int16_t row2,
                                             std::int16_t last, std::int16_t& index, std::vector<std::string>&,
                                             std::vector<std::int16_t>&, std::string& key) {
            // Both row arguments are equal because the line handed over is one row high.
            EXPECT_EQ(row, row2);
            calls.push_back({std::string(id), row, first, last, index});
            // If the list calls more often than planned, "f5" ends it, so a wrong move shows up as
            // a failed count and not as an endless loop.
            key = next < c.names.size() ? c.names[next++] : "f5";
        };
        std::int16_t sel = 1;
        LISTWAHL(items, marks, params(40, 2, 4, 20, "Keywords", "", "1", "-1", "0", "-1", " 61 63", "-1", "3"), sel, editor);
        EXPECT_EQ(sel, c.result);
        // The count must match before the loop, since the loop indexes both vectors with the same
        // k.
        ASSERT_EQ(calls.size(), c.indexes.size());
        for (std::size_t k = 0; k < calls.size(); ++k) EXPECT_EQ(calls[k].index, c.indexes[k]) << "call " << k;
        EXPECT_EQ(calls[0].id, "SUCHEN.MF");
        EXPECT_EQ(calls[0].row, 7);  // frame, title and rule above the first line
        // The box starts in column 2, so its inner area runs from column 3 to 3 + 40 - 1 = 42.
        EXPECT_EQ(calls[0].first, 3);
        EXPECT_EQ(calls[0].last, 42);
        EXPECT_TRUE(tm.script().done()) << "the list read no key itself";
        EXPECT_EQ(lowlevel::fenster_depth(), 0);
    }
}

TEST_F(List, TheEditorMayChangeTheCurrentLineAndKeysAreReadWhenItReturnsNoName) {
    std::vector<std::string> items = numbered(3);
    std::vector<std::int16_t> marks(4, 0);
    int calls = 0;
    const dialog::RowEditor editor = [&](std::string_view, std::int16_t, std::int16_t, std::int16_t, std::int16_t,
                                         std::int16_t& index, std::vector<std::string>& it, std::vector<std::int16_t>&,
                                         std::string& key) {
        ++calls;
        // The editor writes to the caller's own vector. The list must draw the line again after
        // the call, which the last shot confirms on row 4.
        it[static_cast<std::size_t>(index)] = "edited";
        // The first call moves the bar to item 2. The second returns no name, so the list reads
        // the keyboard and the queued Enter chooses item 2.
        key = calls == 1 ? "cd" : "";
    };
    tm.keys(keys::Enter);
    std::int16_t sel = 1;
    LISTWAHL(items, marks, params(10, 5, 3, 18, "", "", "1", "0", "0", "-1"), sel, editor);
    EXPECT_EQ(sel, 2);
    EXPECT_EQ(items[1], "edited");
    EXPECT_EQ(shown().at(4, 6, 10), "edited    ");
}

TEST_F(List, AListWithoutItemsReturnsLeaveAndLeavesTheCallersWindowOpen) {
    fill_screen();
    // A window of the caller is open during the calls. An empty list opens no box of its own, so
    // closing one on the way out would take away this window.
    FENSTERBLATT("05100603", "Caller", "");
    const std::string with_window = screen();
    const int depth = lowlevel::fenster_depth();
    // Three kinds of empty list: only element 0, items that are all blank, and a vector without
    // even element 0. In each the selection of 3 becomes 0.
    for (std::vector<std::string> items : std::vector<std::vector<std::string>>{{""}, {"", "", ""}, {}}) {
        std::vector<std::int16_t> marks(items.size(), 0);
        std::int16_t sel = 3;
        LISTWAHL(items, marks, params(10, 5, 3, 18), sel);
        EXPECT_EQ(sel, 0);
        EXPECT_EQ(lowlevel::fenster_depth(), depth);
        EXPECT_EQ(screen(), with_window);
    }
    // In a menu the same case is a title and a footer with only a blank choice between them; it
    // returns the text "f5", as Escape does.
    std::vector<std::string> menu{" Titel ", "", ""};
    std::string choice = "1";
    WAHLMENU(menu, 10, 5, choice, "1", "-1", "2", "1");
    EXPECT_EQ(choice, "f5");
    EXPECT_EQ(lowlevel::fenster_depth(), depth);
}

TEST_F(List, TheBoxStaysOnTheScreenWhenElement14SaysSo) {
    fill_screen();
    const std::string before = screen();
    std::vector<std::string> items = numbered(3);
    std::vector<std::int16_t> marks(4, 0);
    tm.keys(keys::Enter);
    std::int16_t sel = 1;
    LISTWAHL(items, marks, params(10, 5, 3, 18, "", "", "1", "0", "0", "0", "", "-1"), sel);
    // The window count is back at 0 although the picture remains: the box is given up without
    // restoring what was below it, so no later close is owed for it.
    EXPECT_EQ(lowlevel::fenster_depth(), 0);
    EXPECT_EQ(at(4, 6, 7), "Item 01");
    EXPECT_NE(screen(), before);
}

TEST_F(List, ShadowAndSavedAreaAreRestoredAndAnOverlongBoxIsCutToTheScreen) {
    fill_screen();
    const std::string before = screen();
    std::vector<std::string> items{"", std::string(120, 'w')};
    for (int i = 2; i <= 10; ++i) items.push_back("short");
    std::vector<std::int16_t> marks(items.size(), 0);
    tm.keys(keys::Esc);
    std::int16_t sel = 1;
    // From column 10 the frame sides take columns 10 and 80 and leave 69 between them. From row 20
    // six rows remain: frame, title, rule, two lines and frame. The shadow would lie outside the
    // screen, yet the saved area must still be restored exactly.
    LISTWAHL(items, marks, params(120, 10, 20, 24, std::string(100, 'T'), "", "1", "-1"), sel);
    EXPECT_EQ(screen(), before);
    const Shot& s = shown();
    // Columns 10 to 80 (width cut to 69), rows 20 to 25: two of the ten lines are visible.
    EXPECT_EQ(s.at(20, 10, 71), "┌" + rep("─", 69) + "┐");
    EXPECT_EQ(s.at(21, 11, 69), std::string(69, 'T'));
    EXPECT_EQ(s.at(23, 10, 71), "│" + std::string(69, 'w') + "│");
    EXPECT_EQ(s.at(24, 11, 5), "short");
    EXPECT_EQ(s.at(25, 10, 71), "└" + rep("─", 69) + "↓");
    EXPECT_EQ(s.attr(1, 1), 0x1F);
    EXPECT_EQ(s.attr(21, 12), 0x4E);
}

TEST_F(List, ShadowDarkensTwoColumnsRightAndTheRowBelow) {
    fill_screen();
    std::vector<std::string> items = numbered(2);
    std::vector<std::int16_t> marks(3, 0);
    tm.keys(keys::Esc);
    std::int16_t sel = 1;
    LISTWAHL(items, marks, params(10, 5, 3, 18, "", "", "1", "-1"), sel);
    const Shot& s = shown();
    // Box rows 3 to 6, columns 5 to 16.
    EXPECT_EQ(s.attr(3, 17), 0x1F);
    EXPECT_EQ(s.attr(4, 17), 8);
    EXPECT_EQ(s.attr(7, 18), 8);
    EXPECT_EQ(s.attr(7, 7), 8);
    EXPECT_EQ(s.attr(7, 6), 0x1F);
    // The shot was taken with the list open, while at() reads the screen after it closed; equal
    // text shows that the shadow changes only the colours.
    EXPECT_EQ(s.at(7, 7, 1), at(7, 7, 1));  // characters stay
}

TEST_F(Menu, AMenuWithAnOverlongChoiceIsCutToTheScreen) {
    fill_screen();
    const std::string before = screen();
    std::vector<std::string> items{" Titel ", std::string(100, 'c'), " kurz ", ""};
    tm.keys(keys::Down, keys::Enter);
    std::string sel = "1";
    // The left side stands in column 20 and the right one can go no further than 80, so 59 columns
    // remain for the 100 characters of the choice.
    WAHLMENU(items, 20, 5, sel, "1", "-1", "2", "1");
    EXPECT_EQ(sel, " kurz ");
    const Shot& s = shown();
    EXPECT_EQ(s.at(5, 20, 61), "┌" + rep("─", 59) + "┐");
    EXPECT_EQ(s.at(8, 20, 61), "│" + std::string(59, 'c') + "│");
    EXPECT_EQ(s.attr(8, 1), 0x1F);
    EXPECT_EQ(s.attr(8, 80), 0x70);  // the right side on the last column
    EXPECT_EQ(screen(), before);
}
