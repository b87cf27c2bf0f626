// The rearrangement program's list engine and menu: the box and its colours, marks, the bar's
// moves, hot keys, scroll arrows, the row editor's key names, the menu's answers; FINDML and the
// counters.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixture.h"
#include "platform/keys.h"
#include "rearrange/fenster.h"
#include "rearrange/vmenu.h"

namespace keys = platform::keys;
using platform::char_key;
using platform::Key;

namespace {

class List : public rearrange_test::Screen {
protected:
    List() {
        params[1] = "10";
        params[2] = "5";
        params[3] = "3";
        params[4] = "18";
        params[7] = "1";
        params[8] = "-1";
        params[12] = "1";
    }
    std::int16_t run(std::vector<std::string> items, std::vector<std::int16_t> marks, std::int16_t start,
                     std::vector<Key> ks, const dialog::RowEditor& hook = {}) {
        for (Key k : ks) tm.keys(k);
        rearrange::VMENULST(items, marks, params, start, hook);
        return start;
    }
    std::vector<std::string> params = std::vector<std::string>(21);
};

TEST_F(List, AListWithoutItemsKeepsTheCurrentItemAndTheScreen) {
    fill_screen();
    const std::string before = cells();
    EXPECT_EQ(run({"title", "", ""}, {0, 0, 0}, 2, {}), 2);
    EXPECT_TRUE(cells() == before);
    EXPECT_EQ(rearrange::window_depth(), 0);
}

TEST_F(List, TheBoxShrinksToItsItemsAndTakesTheColourSlots) {
    // Three items in a box of height 18 with a title, no footer and a frame: 3 + 2 + 2 = 7 rows.
    struct Case {
        const char* frame;
        int bottom;
        const char* text;  // rows 3 to bottom, columns 5 to 16
    };
    for (const Case& c : {Case{"1", 9, "┌──────────┐\n│   Titre  │\n├──────────┤\n│Un        │\n│Deux      │\n│Trois     │\n└──────────┘"},
                          Case{"2", 9, "╔══════════╗\n║   Titre  ║\n╟──────────╢\n║Un        ║\n║Deux      ║\n║Trois     ║\n╚══════════╝"},
                          // Without a frame: a blank row in place of the rule, 5 rows.
                          Case{"0", 7, "    Titre   \n            \n Un         \n Deux       \n Trois      "}}) {
        params[5] = "Titre";
        params[7] = c.frame;
        fill_screen();
        const std::string before = cells();
        recorder.shots.clear();
        EXPECT_EQ(run({"", "Un", "Deux", "Trois"}, {0, 0, 0, 0}, 1, {keys::Esc}), 0);
        const rearrange_test::Shot& s = shown();
        EXPECT_EQ(box(s, 3, 5, c.bottom, 16), c.text) << c.frame;
        EXPECT_NE(s.attr(c.bottom + 1, 8), 0x1F) << c.frame;  // the shadow below the box
        EXPECT_EQ(s.attr(c.bottom + 2, 8), 0x1F) << c.frame;
        EXPECT_TRUE(cells() == before);
        if (c.frame[0] != '1') continue;
        EXPECT_TRUE(s.run_has(3, 5, 12, 0x70));   // CFRAME
        EXPECT_TRUE(s.run_has(4, 6, 10, 0x4E));   // CTITLE
        EXPECT_TRUE(s.run_has(6, 6, 10, 0x07));   // CBAR
        EXPECT_TRUE(s.run_has(7, 6, 10, 0x70));   // CITEM
        EXPECT_TRUE(s.run_has(4, 17, 2, 0x08));   // the shadow: two columns from the second row
        EXPECT_TRUE(s.run_has(10, 7, 12, 0x08));  // and the row below from the third column
        EXPECT_EQ(s.attr(3, 17), 0x1F);
        EXPECT_EQ(s.attr(10, 6), 0x1F);
    }
}

TEST_F(List, ItemsThatCannotBeChosenAndSeparatorsByMark) {
    // Marks: 0 an item, -1 shown but not to be chosen, anything else a separator.
    const std::vector<std::string> items{"", "Un", "Deux", "Trois", "Quatre", "Cinq"};
    const std::vector<std::int16_t> marks{0, 0, -1, 0, 7, 0};
    struct Case {
        std::int16_t start;
        std::vector<Key> keys;
        std::int16_t result;
    };
    for (const Case& c : std::vector<Case>{
             {1, {keys::Down, keys::Enter}, 3},           // Down skips the item that cannot be chosen
             {3, {keys::Down, keys::Enter}, 5},           // and the separator
             {1, {keys::Up, keys::Enter}, 5},             // Up on item 1 goes to the last
             {5, {keys::Down, keys::Enter}, 1},           // Down on the last to item 1
             {1, {keys::End, keys::Enter}, 5},
             {5, {keys::Home, keys::Enter}, 1},
             {2, {keys::Enter, keys::Down, keys::Enter}, 3},  // Enter on -1: a tone, the list stays
             {0, {keys::Enter}, 1},
             {9, {keys::Enter}, 1},
             {3, {keys::F5}, 0},
             {3, {keys::Esc}, 0},
         }) {
        recorder.shots.clear();
        EXPECT_EQ(run(items, marks, c.start, c.keys), c.result) << "from " << c.start;
    }
    ASSERT_EQ(tm.speaker().tones.size(), 1u);
    EXPECT_EQ(tm.speaker().tones[0].first, 100);
    // The item that cannot be chosen in CLOCK, the bar on it in CLOCKBAR, the separator a rule.
    run(items, marks, 2, {keys::Esc});
    EXPECT_TRUE(shown().run_has(5, 6, 10, 0x7C));
    run(items, marks, 1, {keys::Esc});
    EXPECT_TRUE(shown().run_has(5, 6, 10, 0x74));
    EXPECT_EQ(shown().at(7, 5, 12), "├──────────┤");
}

TEST_F(List, HotKeys) {
    params[12] = "2";
    const std::vector<std::string> items{"", " Alpha", " Beta", " aigu", " \x8Enne", " Bravo"};
    const std::vector<std::int16_t> marks(6, 0);
    struct Case {
        std::int16_t start;
        Key key;
        const char* atonce;
        std::int16_t result;
    };
    for (const Case& c : std::vector<Case>{
             {1, char_key('b'), "1", 2},     // the first of two at or after the current item
             {3, char_key('B'), "1", 5},
             {2, char_key('a'), "1", 3},     // lower-case items match their upper-case key
             {4, char_key('a'), "1", 1},     // past the last match: once more from item 1
             {5, char_key('b'), "1", 2},     // from the last item: from item 1, though the last matches
             {1, char_key(0x84), "1", 4},    // ä finds Ä
             {1, char_key('z'), "1", 1},     // no match: the bar stays
             {1, char_key('b'), "0", 2},     // without choose-at-once the bar only moves
         }) {
        std::vector<Key> ks{c.key};
        if (c.atonce[0] == '0' || c.key.ascii == 'z') ks.push_back(keys::Enter);
        params[9] = c.atonce;
        EXPECT_EQ(run(items, marks, c.start, ks), c.result) << "from " << c.start << " key " << int(c.key.ascii);
    }
}

TEST_F(List, ScrollArrowsShowHiddenItems) {
    params[4] = "6";  // frame, no title: 4 items a page
    std::vector<std::string> items{""};
    for (int i = 1; i <= 9; ++i) items.push_back("Item " + std::to_string(i));
    const std::vector<std::int16_t> marks(items.size(), 0);
    recorder.shots.clear();
    run(items, marks, 1, {keys::End, keys::Esc});
    EXPECT_EQ(recorder.shots[0].at(3, 16, 1), "┐");
    EXPECT_EQ(recorder.shots[0].at(8, 16, 1), "↓");
    EXPECT_EQ(recorder.shots[0].attr(8, 16), 0x7F);  // CARROW
    EXPECT_EQ(shown().at(3, 16, 1), "↑");
    EXPECT_EQ(shown().at(8, 16, 1), "┘");
    EXPECT_EQ(shown().at(7, 6, 6), "Item 9");
    // A list shorter than a page: no arrows.
    run({"", "a", "b"}, {0, 0, 0}, 1, {keys::Esc});
    EXPECT_EQ(shown().at(3, 16, 1), "┐");
    EXPECT_EQ(shown().at(6, 16, 1), "┘");
}

TEST_F(List, ARowEditorMovesTheBarByItsKeyNames) {
    params[10] = "-1";
    params[11] = "UMW.TAB";
    params[13] = " 60 63";
    std::vector<std::string> names{"cd", "f10", "f6", "f9", "end", "home", "ub", "cu", "cr", "pd", " 60"};
    std::vector<int> seen;
    std::size_t next = 0;
    std::string id;
    const dialog::RowEditor hook = [&](std::string_view list, std::int16_t row, std::int16_t first, std::int16_t,
                                       std::int16_t last, std::int16_t& index, std::vector<std::string>&,
                                       std::vector<std::int16_t>&, std::string& key) {
        id = std::string(list);
        EXPECT_EQ(first, 6);
        EXPECT_EQ(last, 15);
        EXPECT_EQ(row, 3 + 1 + (index - 1));
        seen.push_back(index);
        key = names[next++];
    };
    EXPECT_EQ(run({"", "a", "b", "c", "d", "e"}, std::vector<std::int16_t>(6, 0), 1, {}, hook), 10060);
    EXPECT_EQ(id, "UMW.TAB");
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 2, 1, 5, 1, 2, 1, 2, 2}));
    // The hook's "f5" leaves the list.
    names = {"f5"};
    next = 0;
    EXPECT_EQ(run({"", "a", "b"}, {0, 0, 0}, 2, {}, hook), 0);
}

TEST_F(List, AnExtraEndingKeyGivesItsScanCode) {
    params[13] = " 60 64";
    EXPECT_EQ(run({"", "a", "b"}, {0, 0, 0}, 1, {keys::F3, keys::F6}), 10064);
    params[13] = "";  // the navigation keys only: F2 is ignored
    EXPECT_EQ(run({"", "a", "b"}, {0, 0, 0}, 1, {keys::F2, keys::Enter}), 1);
}

TEST_F(List, TheMenuAnswersWithTheChosenText) {
    struct Case {
        std::vector<Key> keys;
        const char* selection;
    };
    for (const Case& c : std::vector<Case>{{{char_key('2')}, " 2       Beenden  "},
                                           {{char_key('1')}, " 1  Neuer Versuch "},
                                           {{keys::Down, keys::Enter}, " 2       Beenden  "},
                                           {{keys::Esc}, "f5"},
                                           {{keys::F5}, "f5"}}) {
        std::vector<std::string> items{"  Fehler-Hinweis  ", " 1  Neuer Versuch ", " 2       Beenden  ", ""};
        for (Key k : c.keys) tm.keys(k);
        std::string selection = "1";
        rearrange::VMENU(items, 7, 15, selection, "1", "-1", "2", "1");
        EXPECT_EQ(selection, c.selection);
        EXPECT_EQ(items[3], "");
    }
    // The box: the width of the longest element + 2, the title centred in the title colours.
    EXPECT_EQ(shown().at(15, 7, 22), "┌────────────────────┐");
    EXPECT_EQ(shown().at(16, 8, 20), "   Fehler-Hinweis   ");
    EXPECT_EQ(shown().at(18, 8, 20), " 1  Neuer Versuch   ");
    // A footer is the last element, shown below the items.
    std::vector<std::string> items{"Titre", " Un ", " Deux ", "Pied"};
    tm.keys(keys::Esc);
    std::string selection = "2";
    rearrange::VMENU(items, 30, 7, selection, "1", "0", "2", "1");
    EXPECT_EQ(shown().at(13, 31, 8), "  Pied  ");
    EXPECT_TRUE(shown().run_has(13, 31, 8, 0x4E));  // CFOOT
    EXPECT_EQ(shown().at(12, 30, 10), "├────────┤");
    EXPECT_TRUE(shown().run_has(11, 31, 8, 0x07));  // the bar on the preselected item 2
    EXPECT_EQ(items[3], "Pied");
}

TEST(Counters, IncvalDecvalFindml) {
    struct Case {
        std::int16_t value, maximum, wrap, up, down;
    };
    for (const Case& c : {Case{5, 5, 0, 5, 4}, Case{5, 5, 1, 1, 4}, Case{1, 5, 0, 2, 1}, Case{1, 5, 1, 2, 5},
                          Case{3, 5, 1, 4, 2}, Case{3, 0, 1, 3, 3}, Case{3, -2, 0, 3, 3}, Case{1, 1, 1, 1, 1}}) {
        std::int16_t up = c.value, down = c.value;
        rearrange::INCVAL(up, c.maximum, c.wrap);
        rearrange::DECVAL(down, c.maximum, c.wrap);
        EXPECT_EQ(up, c.up) << c.value << " max " << c.maximum << " wrap " << c.wrap;
        EXPECT_EQ(down, c.down) << c.value << " max " << c.maximum << " wrap " << c.wrap;
    }
    const std::vector<std::string> texts{"", "abc", "abcdef", "x"};
    EXPECT_EQ(rearrange::FINDML(texts), 6);
    EXPECT_EQ(rearrange::FINDML(std::vector<std::string>(3)), 0);
}

}  // namespace
