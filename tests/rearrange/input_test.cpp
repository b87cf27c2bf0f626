// The rearrangement program's field editors: EINGABE2's cursor after the keys that end input,
// and EINGABE3's scrolling window, its counter and arrows, its ending keys and its editing keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixture.h"
#include "platform/keys.h"
#include "rearrange/eingabe.h"

namespace keys = platform::keys;
using platform::char_key;
using platform::Key;

namespace {

class Input : public rearrange_test::Screen {
protected:
    struct Result {
        std::string value, key, change;
    };
    // EINGABE3 as the table editor calls it: row 11, column 26, 40 columns, step 1, the counter on
    // row 10 from column 26; "[" and "]" as the start and end texts, so that they can be seen.
    Result edit3(std::string value, std::vector<Key> ks, std::string allowed = "a2", std::string exits = "",
                 std::string endnames = "", std::string autoexit = "0", std::int16_t width = 40,
                 std::int16_t counter = 1) {
        for (Key k : ks) tm.keys(k);
        Result r;
        rearrange::EINGABE3(11, 26, width, 1, value, allowed, exits, endnames, r.key, autoexit, r.change, counter, 10, 26,
                            "[", "]", 0x70);
        r.value = value;
        return r;
    }
};

const std::string kSixty = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz01234567";

TEST_F(Input, Eingabe2ReportsCursor0AfterANavigationKey) {
    struct Case {
        std::vector<Key> keys;
        std::string exits;
        std::int16_t cursor_in;
        const char* key;
        std::int16_t cursor;
    };
    for (const Case& c : std::vector<Case>{
             {{keys::Right, keys::Enter}, "", 0, "cr", 0},
             {{keys::Right, keys::Down}, "", 0, "cd", 0},
             {{keys::Right, keys::PgUp}, "", 0, "pu", 0},
             {{keys::Right, keys::CtrlPgDn}, "", 0, "cpd", 0},
             {{keys::Right, keys::Right, keys::F2}, "2", 0, "f2", 3},
             {{keys::Esc}, "5", 2, "f5", 0},
             {{}, "", 255, "", 255},
         }) {
        for (Key k : c.keys) tm.keys(k);
        std::string value = "0042", allowed = "n2", key, change;
        std::int16_t cursor = c.cursor_in;
        rearrange::EINGABE2(5, 10, cursor, "", 0, value, "", allowed, c.exits, "", "0", key, change);
        EXPECT_EQ(key, c.key);
        EXPECT_EQ(cursor, c.cursor) << c.key;
    }
}

TEST_F(Input, Eingabe3ScrollsSixtyCharactersThroughFortyColumns) {
    std::vector<Key> ks{keys::End, keys::Home};
    for (int k = 0; k < 39; ++k) ks.push_back(keys::Right);
    ks.push_back(char_key('x'));
    ks.push_back(keys::Enter);
    const Result r = edit3(kSixty, ks);

    const auto& shots = recorder.shots;
    ASSERT_GE(shots.size(), 4u);
    // At the start: the first 40 characters, the start text, the right arrow, position 1.
    EXPECT_EQ(shots[0].at(11, 26, 40), kSixty.substr(0, 40));
    EXPECT_EQ(shots[0].at(10, 25, 7), "[    1→");
    EXPECT_TRUE(shots[0].run_has(11, 26, 40, 0x70));
    // End: characters 21 to 60, the left arrow and the end text in place of the right arrow.
    EXPECT_EQ(shots[1].at(11, 26, 40), kSixty.substr(20, 40));
    EXPECT_EQ(shots[1].at(10, 25, 7), "←   60]");
    EXPECT_EQ(shots[1].cursor_column, 65);
    // Home: characters 1 to 40 and the start text again.
    EXPECT_EQ(shots[2].at(11, 26, 40), kSixty.substr(0, 40));
    EXPECT_EQ(shots[2].at(10, 25, 7), "[    1→");
    EXPECT_EQ(shots[2].cursor_column, 26);
    // Typing on the 40th column moves the window one character to the right.
    std::string typed = kSixty;
    typed[39] = 'x';
    EXPECT_EQ(shots.back().at(11, 26, 40), typed.substr(1, 40));
    EXPECT_EQ(shots.back().at(10, 25, 7), "←   41→");
    EXPECT_EQ(shots.back().cursor_column, 65);

    EXPECT_EQ(r.value, typed);
    EXPECT_EQ(r.key, "cr");
    EXPECT_EQ(r.change, "change");
    // The end of input shows the start of the text, and the counter "    1" in black on cyan.
    EXPECT_EQ(at(11, 26, 40), typed.substr(0, 40));
    EXPECT_EQ(at(10, 25, 6), "[    1");
    EXPECT_TRUE(run_has(10, 26, 5, 0x30));
    EXPECT_TRUE(tm.video().cursor_hidden());

    // The table editor's own values for what is left open: no ending names, no automatic exit,
    // a blank as start and end text.
    fill_screen();
    std::string value = kSixty, allowed = "a2", key, change;
    tm.keys(keys::End, keys::Enter);
    rearrange::EINGABE3(11, 26, 40, 1, value, allowed, "457890", "", key, "0", change, 1, 10, 26, " ", " ", 0x70);
    EXPECT_EQ(shown().at(10, 25, 7), "←   60 ");
    EXPECT_EQ(at(10, 25, 7), "     1→");
    EXPECT_EQ(key, "cr");
}

TEST_F(Input, Eingabe3WindowMovesByTheStepOrByWhatRemains) {
    // 60 characters in 40 columns. Leaving the window at the right with more than the step left
    // from the position moves it by the step, the cursor on the step-th column from its right
    // end; with no more than the step left, by what remains, so that it shows the end.
    struct Case {
        std::int16_t step;
        int rights;
        std::size_t first;  // the window's first character, from 0
        int column;         // the cursor's
    };
    for (const Case& c : {Case{15, 40, 15, 26 + 25}, Case{25, 40, 20, 26 + 20}, Case{25, 41, 20, 26 + 21}}) {
        std::string value = kSixty, allowed = "a2", key, change;
        for (int k = 0; k < c.rights; ++k) tm.keys(keys::Right);
        tm.keys(keys::Enter);
        rearrange::EINGABE3(11, 26, 40, c.step, value, allowed, "", "", key, "0", change, 1, 10, 26, "[", "]", 0x70);
        EXPECT_EQ(shown().at(11, 26, 40), kSixty.substr(c.first, 40)) << c.step << " " << c.rights;
        EXPECT_EQ(shown().cursor_column, c.column) << c.step << " " << c.rights;
    }
}

TEST_F(Input, Eingabe3EndingKeys) {
    struct Case {
        std::vector<Key> keys;
        std::string exits, endnames;
        const char* key;
        const char* value;  // the text after editing "abc"
    };
    for (const Case& c : std::vector<Case>{
             {{keys::Esc}, "", "", "f5", "abc"},                                 // Escape always ends
             {{keys::F5, char_key('x'), keys::Esc}, "", "", "f5", "xbc"},        // F5 needs "5"
             {{keys::F5}, "5", "", "f5", "abc"},
             {{keys::F2, char_key('x'), keys::F10}, "0", "", "f10", "xbc"},      // F2 not allowed
             {{keys::PgDn, char_key('x'), keys::Down}, "", "cu cd", "cd", "xbc"},  // PgDn not named
             {{keys::Up}, "", "cucd", "cu", "abc"},
             {{keys::CtrlRight, keys::CtrlLeft}, "", "ccl", "ccl", "abc"},
             {{keys::CtrlHome, keys::CtrlEnd}, "", "chome cend", "chome", "abc"},
             {{keys::Up, keys::Enter}, "", "", "cr", "abc"},
             {{keys::F7, keys::F8, char_key('x'), keys::Enter}, "", "", "cr", "axc"},
         }) {
        const Result r = edit3("abc", c.keys, "a2", c.exits, c.endnames);
        EXPECT_EQ(r.key, c.key) << c.exits << "/" << c.endnames;
        EXPECT_EQ(r.value, c.value) << c.key;
        EXPECT_EQ(r.change, r.value == "abc" ? "" : "change") << c.key;
    }
}

TEST_F(Input, Eingabe3EditingKeys) {
    struct Case {
        std::vector<Key> keys;
        std::string allowed;
        const char* value;  // the text after editing "abcdef"
    };
    for (const Case& c : std::vector<Case>{
             {{keys::Ins, char_key('X')}, "a2", "Xabcde"},           // insert: the last character is lost
             {{keys::End, keys::Ins, char_key('X')}, "a2", "abcdeX"},  // on the last position it replaces
             {{keys::Del}, "a2", "bcdef "},
             {{keys::Backspace}, "a2", "bcdef "},  // at position 1: the character at the position
             {{keys::Right, keys::Right, keys::Backspace, char_key('Z')}, "a2", "aZdef "},
             {{keys::Right, keys::F4, char_key('Z')}, "a2", "Z     "},
             {{char_key('1'), char_key('a')}, "n2", "1bcdef"},
             {{char_key('a'), char_key('B'), char_key('9'), char_key(' ')}, "s2", "B9 def"},
             {{char_key('a'), char_key('b')}, "", "abcdef"},
         }) {
        std::vector<Key> ks = c.keys;
        ks.push_back(keys::Enter);
        const Result r = edit3("abcdef", ks, c.allowed);
        EXPECT_EQ(r.value, c.value) << c.allowed;
    }
}

TEST_F(Input, Eingabe3TextThatFitsIsAPlainEditorWithoutArrows) {
    fill_screen();
    const std::string places = at(10, 25, 7);
    // Autoexit ends input once typing passes the last position.
    Result r = edit3("abc", {char_key('x'), char_key('y'), char_key('z')}, "a2", "", "", "1");
    EXPECT_EQ(r.key, "ub");
    EXPECT_EQ(r.value, "xyz");
    EXPECT_EQ(at(10, 25, 1), places.substr(0, 1));
    EXPECT_EQ(at(10, 31, 1), places.substr(6, 1));
    // A text that scrolls never ends by typing: the cursor stays on the last position.
    r = edit3(kSixty, {keys::End, char_key('x'), char_key('y'), keys::Enter}, "a2", "", "", "1");
    EXPECT_EQ(r.key, "cr");
    EXPECT_EQ(r.value, kSixty.substr(0, 59) + "y");
}

TEST_F(Input, Eingabe3WithoutTheCounter) {
    fill_screen();
    edit3("abc", {char_key('x'), keys::Enter}, "a2", "", "", "0", 40, 0);
    for (const rearrange_test::Shot& s : recorder.shots) {
        EXPECT_EQ(s.at(10, 26, 5), "     ");
        EXPECT_TRUE(s.run_has(10, 26, 5, 0x30));
    }
}

}  // namespace
