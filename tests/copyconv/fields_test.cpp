// BASIS7's field editor, key names and key choice with scripted keys: mask classes, option
// letters, locked positions, function-key lists, the key names that end an edit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "copyconv/basis7.h"
#include "fixture.h"
#include "platform/keys.h"

using namespace copyconv;
using copyconv_test::cp;
namespace keys = platform::keys;
using platform::char_key;
using platform::Key;

namespace {

class Field : public copyconv_test::Machine {
protected:
    struct Result {
        std::string text, key;
        int cursor;
    };
    // Edits `text` at row 5, column 10 with the keys (a UTF-8 text is typed key by key).
    template <class... K>
    Result edit(std::string text, std::string_view mask, std::string_view options, K... ks) {
        (tm.keys(ks), ...);
        cursor_at(5, 10);
        std::int16_t cursor = start;
        std::string key = "unset";
        FELDEDIT("023112", text, cp(mask), options, cp(allowed), cp(fkeys), cursor, key);
        return {text, key, cursor};
    }
    std::string allowed, fkeys;
    std::int16_t start = 1;
};

}  // namespace

TEST_F(Field, FileNameFieldWithClearAndDotRule) {
    const Result r = edit("        .   ", "        ■   ", "KP", "ABC.DAT");
    EXPECT_EQ(r.text, "     ABC.DAT");
    EXPECT_EQ(r.key, "");  // typing ran past the last position
    EXPECT_EQ(r.cursor, 12);
    // The first key clears the name but not the locked dot; the dot moves the name against it.
    const Result old = edit("OLDNAME .XYZ", "        ■   ", "KP", "AB.", keys::Enter);
    EXPECT_EQ(old.text, "      AB.   ");
    EXPECT_EQ(old.cursor, 10);
    // Without a dot in the field a typed "." is ignored; a dot at either end is typed as it is.
    EXPECT_EQ(edit("AB    ", "", "P", ".", keys::Enter).text, "AB    ");
    EXPECT_EQ(edit("AB   .", "", "P", ".", keys::Enter).text, ".B   .");
}

TEST_F(Field, AlignedValuesAreShownPlainAndStoredPadded) {
    const Result r = edit("", "000000", "R0", "42", keys::Enter);
    EXPECT_EQ(r.text, "000042");
    EXPECT_EQ(r.key, "ret");
    const Result again = edit("000042", "000000", "R0", keys::Enter);
    EXPECT_EQ(shown().text(5, 10, 6), "42    ");
    EXPECT_EQ(again.text, "000042");
    const Result blank = edit("    17", "000000", "R K", "5", keys::Enter);
    EXPECT_EQ(blank.text, "     5");
    const Result left = edit("AB....", "", "L.", keys::Enter);
    EXPECT_EQ(shown().text(5, 10, 6), "    AB");
    EXPECT_EQ(left.text, "AB....");
}

TEST_F(Field, ClassesAllowedCharactersAndTheRefusalTone) {
    EXPECT_EQ(edit("   ", "000", "", "a1b", keys::Enter).text, "1  ");
    EXPECT_TRUE(tm.speaker().tones.empty());  // a class refusal is silent
    EXPECT_EQ(edit("    ", "9999", "", "+x-.", keys::Enter).text, "+-. ");
    EXPECT_EQ(edit("   ", "yyy", "", "1äZ", keys::Enter).text, cp("äZ "));
    shots.taken.clear();
    EXPECT_EQ(edit("xy  ", "!!!!", "", "äb", keys::Enter).text, cp("ÄB") + "  ");
    EXPECT_EQ(shots.taken.front().text(5, 10, 4), "XY  ");  // upper-cased from the start
    allowed = "0123456789";
    EXPECT_EQ(edit("  ", "xx", "", "x7", keys::Enter).text, "7 ");
    ASSERT_EQ(tm.speaker().tones.size(), 1u);
    EXPECT_EQ(tm.speaker().tones[0].first, 1000);
    EXPECT_NEAR(tm.speaker().tones[0].second, 2 / platform::kTicksPerSecond, 1e-9);
}

TEST_F(Field, TheLastPositionEndsTheEditUnlessOptionC) {
    const Result end = edit("  ", "xx", "", "ab");
    EXPECT_EQ(end.text, "ab");
    EXPECT_EQ(end.key, "");
    EXPECT_EQ(end.cursor, 2);
    const Result stay = edit("  ", "xx", "C", "abc", keys::Enter);
    EXPECT_EQ(stay.text, "ac");
    EXPECT_EQ(stay.key, "ret");
    EXPECT_EQ(stay.cursor, 2);
    EXPECT_EQ(edit("ab", "", "", keys::Right, keys::Right).key, "");
    EXPECT_EQ(edit("ab", "", "C", keys::Right, keys::Right, keys::Esc).key, "esc");
    // Locked positions after the cursor count as the end.
    EXPECT_EQ(edit("        .DAT", "!!!!!!!!■■■■", "K", "ABCDEFGH").text, "ABCDEFGH.DAT");
}

TEST_F(Field, LockedMiddlePositionInInsertAndDelete) {
    EXPECT_EQ(edit("AB.CD", "xx■xx", "I", "Z", keys::Enter).text, "ZA.BC");
    EXPECT_EQ(edit("AB.CD", "xx■xx", "", keys::Del, keys::Enter).text, "BC.D ");
    EXPECT_EQ(edit("AB.CD", "xx■xx", "", keys::Right, keys::Right, keys::Backspace, keys::Enter).text, "AC.D ");
    EXPECT_EQ(edit("AB.CD", "xx■xx", "", keys::Ins, "Q", keys::Ins, "R", keys::Enter).text, "QR.BC");
    const Result r = edit("AB.CD", "xx■xx", "", keys::Right, keys::Right, keys::Enter);
    EXPECT_EQ(r.cursor, 4);  // the cursor skips the locked position
    EXPECT_EQ(edit("AB.CD", "xx■xx", "", keys::End, keys::Left, keys::Left, keys::Enter).cursor, 2);
    EXPECT_EQ(edit("AB.CD", "xx■xx", "", keys::End, keys::Home, keys::Enter).cursor, 1);
    // The text cursor is hidden when the edit ends.
    edit("AB", "", "I", keys::Enter);
    EXPECT_TRUE(video().cursor_hidden());
}

TEST_F(Field, FunctionKeyListsAndTheKeyNamesThatEndAnEdit) {
    struct Case {
        std::string list;
        Key key;
        std::string name;  // "" when the key is passed over (the edit then ends with Enter)
    } cases[] = {
        {"146", keys::F4, "f4"},      {"146", keys::F2, ""},         {"146", keys::F10, ""},
        {"4S2", keys::ShiftF(2), "sf2"}, {"4S2", keys::F2, ""},     {"4S2", keys::F4, "f4"},
        {"A0", keys::AltF(10), "af10"}, {"C5", keys::CtrlF(5), "cf5"}, {"4", keys::F12, "f12"},
        {"4", keys::F11, ""},          {"ß", keys::F11, "f11"},      {"", keys::F12, ""},
        {"1", keys::ShiftF(12), ""},   {"S1", keys::ShiftF(12), "sf12"},
    };
    for (const Case& c : cases) {
        fkeys = c.list;
        if (c.name.empty()) EXPECT_EQ(edit("ab", "", "", c.key, keys::Enter).key, "ret") << c.list;
        else EXPECT_EQ(edit("ab", "", "", c.key).key, c.name) << c.list;
    }
    fkeys.clear();
    const std::pair<Key, const char*> names[] = {
        {keys::Esc, "esc"},       {keys::Enter, "ret"},      {keys::Up, "cu"},       {keys::Down, "cd"},
        {keys::PgUp, "pup"},      {keys::PgDn, "pdn"},       {keys::CtrlPgUp, "cpu"}, {keys::CtrlPgDn, "cpd"},
        {keys::CtrlLeft, "ccl"},  {keys::CtrlRight, "ccr"},
    };
    for (const auto& [key, name] : names) EXPECT_EQ(edit("ab", "", "", key).key, name);
    EXPECT_EQ(edit("ab", "", "", keys::Tab, keys::CtrlHome, keys::Home, keys::End, keys::Enter).key, "ret");
}

TEST_F(Field, ClearOptionStartAndDisplayOnlyColoursAndCursor) {
    EXPECT_EQ(edit("OLD", "", "K", "n", keys::Enter).text, "n  ");
    EXPECT_EQ(edit("OLD", "", "K", keys::Right, "n", keys::Enter).text, "OnD");  // a cursor key first keeps it
    allowed = "abc";
    EXPECT_EQ(edit("OLD", "", "K", "x", "a", keys::Enter).text, "aLD");  // a refused key also ends "K"
    allowed.clear();
    // Start position 0 is the first editable one; a start on a locked position moves forwards.
    start = 0;
    EXPECT_EQ(edit("ab", "", "", "X", keys::Enter).text, "Xb");
    start = 1;
    EXPECT_EQ(edit("a.b", "■xx", "", "X", keys::Enter).text, "aXb");
    // While editing the field has the first colour, afterwards the second; the cursor is hidden.
    edit("abc", "", "", keys::Enter);
    EXPECT_EQ(shown().attr(5, 10), 23);
    EXPECT_EQ(attr(5, 12), 112);
    // A start beyond the field only shows it; a mask of locked positions has nothing to edit.
    start = 9;
    const Result shown_only = edit("abc", "", "");
    EXPECT_EQ(shown_only.key, "ret");
    EXPECT_EQ(text(5, 10, 3), "abc");
    EXPECT_EQ(attr(5, 10), 112);
    start = 1;
    EXPECT_EQ(edit("ab", "■■", "").key, "ret");
    // Text and mask pad each other to the longer width.
    EXPECT_EQ(edit("a", "xxxx", "", keys::End, "z").text, "a  z");
}

TEST_F(Field, KeyNamesOfFunctionKeyCodes) {
    const std::pair<int, const char*> cases[] = {
        {59, "f1"},  {68, "f10"}, {133, "f11"}, {134, "f12"}, {84, "sf1"}, {93, "sf10"}, {135, "sf11"},
        {94, "cf1"}, {137, "cf11"}, {104, "af1"}, {113, "af10"}, {140, "af12"}, {72, ""},  {58, ""},
        {114, ""},   {141, ""},   {0, ""},      {-59, ""},
    };
    for (const auto& [code, name] : cases) EXPECT_EQ(TASTNAME(static_cast<std::int16_t>(code)), name) << code;
}

TEST_F(Field, KeyChoiceTakesTheAllowedKeysUpperCasedOrEscape) {
    tm.keys("xyo");
    EXPECT_EQ(TASTWAHL("ON"), "O");
    tm.keys("N");
    EXPECT_EQ(TASTWAHL("ON"), "N");
    tm.keys("a", keys::F1, keys::Esc);
    EXPECT_EQ(TASTWAHL("ON"), "\x1B");
    tm.keys("?");  // "?" matches any key of the set, as the search treats it
    EXPECT_EQ(TASTWAHL("ON"), "?");
    tm.keys("oä");
    EXPECT_EQ(TASTWAHL(cp("Ä")), cp("Ä"));
}
