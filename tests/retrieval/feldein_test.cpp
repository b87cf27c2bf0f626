/*
 * Checks the one-line field editor, mainly through FELDEINGABE, and the key help TASTHILFE. The
 * fixture's edit() queues the keys, makes the call with the arguments of a Call and gathers what
 * the editor wrote back in an Outcome. Tables of cases then vary one side at a time: ending keys,
 * editing keys, allowed characters, templates, alignment, counters and display without input.
 * Every editing call needs a final key that ends it, or typing that runs past the end with
 * autoexit on. The last field test calls dialog::edit_field directly to reach an option that
 * FELDEINGABE does not take.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixture.h"
#include "platform/keys.h"
#include "dialog/field.h"
#include "retrieval/feldein.h"

using namespace retrieval;
using namespace platform::literals;
namespace keys = platform::keys;
using platform::Key;
using platform::char_key;
using retrieval_test::Headless;

namespace {

// Ten characters: the squares are input positions and the hyphens at 3 and 6 are fixed. This gives
// three runs, 1 to 2, 4 to 5 and 7 to 10. A template counts only if it is as long as the value.
constexpr auto kDate = "■■-■■-■■■■"_cp;

// One call of the editor at row 10, column 20.
struct Call {
    // The length of the value is also the width of the field; editing never changes it.
    std::string value = "abcdef";
    // Counted from 1. On entry 0 starts at the first position, and 255 only displays the value.
    std::int16_t cursor = 0;
    // R in the first place aligns the result to the right. The second letter then chooses the
    // filling, B for blanks and N for zeros. Z in the third place makes the field a counter.
    std::string format = "NBN";
    std::int16_t step = 0;
    std::string templ;
    // Either a short type code such as "a3" or the allowed characters themselves; the editor
    // replaces a code by its full set.
    std::string allowed = "a3";
    // Digits name function keys, with 0 for F10. A digit after S, A or C means that key with
    // Shift, Alt or Ctrl, so "3457890A3" allows F3 and Alt+F3 but no other Alt key.
    std::string exitkeys = "5";
    std::string autoexit = "0";
};
struct Outcome {
    std::string value, key, change;
    std::int16_t cursor = -1;
};

class Field : public Headless {
protected:
    // The call is taken by value, so the changes the editor makes to its arguments stay in this
    // copy and a test can use the same Call again.
    Outcome edit(Call c, const std::vector<Key>& ks) {
        for (Key k : ks) tm.keys(k);
        Outcome o;
        FELDEINGABE(10, 20, c.cursor, c.format, c.step, c.value, c.templ, c.allowed, c.exitkeys, "", c.autoexit, o.key,
                    o.change);
        o.value = c.value;
        o.cursor = c.cursor;
        // The allowed set is an argument the editor may overwrite; it is kept here because Outcome
        // has no place for it.
        allowed_after = c.allowed;
        // Keys left over mean that the editor ended earlier than the case expects, and they would
        // also disturb the next call.
        EXPECT_TRUE(tm.script().done()) << "keys left over";
        return o;
    }
    std::string allowed_after;
};

std::vector<Key> typed(std::string_view s) {
    std::vector<Key> v;
    // The cast keeps characters above 127 from turning into negative numbers on the way to the key
    // code.
    for (char c : s) v.push_back(char_key(static_cast<std::uint8_t>(c)));
    return v;
}
std::vector<Key> operator+(std::vector<Key> a, const std::vector<Key>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

}  // namespace

TEST_F(Field, EveryEndingKeyReturnsItsName) {
    struct Case {
        Key key;
        std::string exitkeys;
        std::string name;
        std::int16_t cursor;  // cursor out after starting on position 3
    };
    // The movement keys and Enter need no entry in the exit list, the function keys do. Escape
    // counts as F5: it needs the 5 and returns "f5". These two report cursor 0, while the others
    // return the position they were pressed on.
    for (const Case& c : std::vector<Case>{
             {keys::Up, "", "cu", 3},          {keys::Down, "", "cd", 3},
             {keys::PgUp, "", "pu", 3},        {keys::PgDn, "", "pd", 3},
             {keys::CtrlPgUp, "", "cpu", 3},   {keys::CtrlPgDn, "", "cpd", 3},
             {keys::Enter, "", "cr", 3},       {keys::Esc, "5", "f5", 0},
             {keys::F5, "5", "f5", 0},         {keys::F1, "1", "f1", 3},
             {keys::F2, "2", "f2", 3},         {keys::F3, "3457890A3", "f3", 3},
             {keys::F6, "6", "f6", 3},         {keys::F9, "3457890A3", "f9", 3},
             {keys::F10, "3457890A3", "f10", 3},
             {keys::AltF(3), "3457890A3", "af3", 3},
             {keys::ShiftF(1), "S1", "sf1", 3}, {keys::ShiftF(10), "S0", "sf10", 3},
             {keys::AltF(10), "SA0", "af10", 3}, {keys::CtrlF(5), "SAC5", "cf5", 3},
             {keys::CtrlF(10), "C0", "cf10", 3},
         }) {
        Call call;
        call.cursor = 3;
        call.exitkeys = c.exitkeys;
        const Outcome o = edit(call, {c.key});
        EXPECT_EQ(o.key, c.name) << c.exitkeys;
        EXPECT_EQ(o.cursor, c.cursor) << c.name;
        EXPECT_EQ(o.value, "abcdef");
        EXPECT_EQ(o.change, "");
    }
}

TEST_F(Field, KeysThatTheirExitListDoesNotAllowAreIgnored) {
    struct Case {
        Key key;
        std::string exitkeys;
    };
    // Enter follows each key, so an ignored key shows itself by the result "cr". "3457890A3"
    // refuses Alt+F5 because its 5 stands before the A and so means the plain key.
    for (const Case& c : std::vector<Case>{
             {keys::Esc, "3"},                  {keys::F5, "1234"},
             {keys::F1, "3457890A3"},           {keys::F2, "3457890A3"},
             {keys::F6, "3457890A3"},           {keys::ShiftF(3), "3457890A3"},  // Alt only
             {keys::AltF(5), "3457890A3"},      {keys::AltF(3), "3"},
             {keys::CtrlF(3), "S3A3"},          {keys::F11, "1"},
             {keys::ShiftTab, "5"},             {keys::CtrlHome, "5"},
             {keys::CtrlLeft, "5"},             {Key{0, 3}, "5"},
         }) {
        Call call;
        call.exitkeys = c.exitkeys;
        const Outcome o = edit(call, {c.key, keys::Enter});
        EXPECT_EQ(o.key, "cr") << "scan " << int(c.key.scan) << " with " << c.exitkeys;
        EXPECT_EQ(o.value, "abcdef");
    }
}

TEST_F(Field, EditingKeysOutsideTemplateMode) {
    struct Case {
        std::int16_t start;
        std::vector<Key> keys;  // Up follows, to read the cursor
        std::string value;
        std::int16_t cursor;
    };
    // The field keeps its six characters: Del and Backspace pull the rest to the left and add a
    // blank at the end, and inserting pushes the last character out. F7 and F8 act like Left and
    // Right, F4 empties the field. Pressing Ins twice returns to overwriting.
    for (const Case& c : std::vector<Case>{
             {3, {keys::Left}, "abcdef", 2},             {1, {keys::Left}, "abcdef", 1},
             {3, {keys::F7}, "abcdef", 2},               {3, {keys::Right}, "abcdef", 4},
             {6, {keys::Right}, "abcdef", 6},            {3, {keys::F8}, "abcdef", 4},
             {4, {keys::Home}, "abcdef", 1},             {2, {keys::End}, "abcdef", 6},
             {3, {keys::Del}, "abdef ", 3},              {6, {keys::Del}, "abcde ", 6},
             {3, {keys::Backspace}, "acdef ", 2},        {1, {keys::Backspace}, "abcdef", 1},
             {4, {keys::F4}, "      ", 1},
             {2, typed("XY"), "aXYdef", 4},              // overwrite
             {2, {keys::Ins, char_key('X')}, "aXbcde", 3},  // insert: the last character is lost
             {6, {keys::Ins, char_key('X')}, "abcdeX", 6},  // on the last position it replaces
             {6, typed("XY"), "abcdeY", 6},              // without autoexit the cursor stays
             {0, {keys::Ins, keys::Ins, char_key('X')}, "Xbcdef", 2},
             {0, typed("a1") + typed("!"), "a1cdef", 3},  // "!" is not in the a3 set
         }) {
        Call call;
        call.cursor = c.start;
        const Outcome o = edit(call, c.keys + std::vector<Key>{keys::Up});
        EXPECT_EQ(o.value, c.value) << "from " << c.start;
        EXPECT_EQ(o.cursor, c.cursor) << "from " << c.start << " to " << c.value;
        // In these cases change is set exactly when the value differs from the one passed in;
        // moving the cursor or a refused key leaves it empty.
        EXPECT_EQ(o.change, c.value == "abcdef" ? "" : "change");
    }
}

TEST_F(Field, TypingPastTheEndEndsWithUbOnlyWithAutoexitAndNeverInInsertMode) {
    Call call;
    // X fills position 5 and Y position 6. The step beyond 6 ends the call, with no ending key
    // queued.
    call.cursor = 5;
    call.autoexit = "1";
    Outcome o = edit(call, typed("XY"));
    EXPECT_EQ(o.key, "ub");
    EXPECT_EQ(o.cursor, 0);
    EXPECT_EQ(o.value, "abcdXY");
    // The Call still holds "abcdef" and cursor 5. Inserting X gives "abcdXe" with the cursor on 6;
    // there Y and then Z replace the last character, and only Enter ends the call although
    // autoexit is on.
    o = edit(call, {keys::Ins, char_key('X'), char_key('Y'), char_key('Z'), keys::Enter});
    EXPECT_EQ(o.key, "cr");
    EXPECT_EQ(o.value, "abcdXZ");
    EXPECT_EQ(o.cursor, 6);
}

TEST_F(Field, AllowedSetsByTypeCodeReplaceTheArgument) {
    struct Case {
        std::string code;
        std::string typed;
        std::string value;
        std::string set;
    };
    // A refused character is skipped and the cursor stays, so "12a.34" under "n2" leaves "1234"
    // without gaps. An empty code means the same as "a3". A text that is no known code is used as
    // the set itself, letter case included.
    for (const Case& c : std::vector<Case>{
             {"n1", "1 .,+-a", "1 .,+-", "1234567890 .,+-"},
             {"n2", "12a.34", "1234  ", "1234567890"},
             {"a1", "Ab 1x", "Ab x  ", "ABCDEFGHIJKLMNOPQRSTUVWXYZ abcdefghijklmnopqrstuvwxyz"},
             {"a2", "a!$<@", "a!$<@ ",
              "ABCDEFGHIJKLMNOPQRSTUVWXYZ abcdefghijklmnopqrstuvwxyz1234567890!$%&/()=?*+#,.-;:_<>@"},
             {"a3", "a 1!", "a 1   ", "ABCDEFGHIJKLMNOPQRSTUVWXYZ abcdefghijklmnopqrstuvwxyz1234567890"},
             {"", "a 1!", "a 1   ", "ABCDEFGHIJKLMNOPQRSTUVWXYZ abcdefghijklmnopqrstuvwxyz1234567890"},
             {"a4", "a 1B", "a1B   ", "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz1234567890"},
             {"s1", "a!_x@", "!_@   ", "!$%&/()=?*+#,.-;:_<>@"},
             {"1234567890", "12a3", "123   ", "1234567890"},   // a literal set stays
             {"xyz", "XxZz", "xz    ", "xyz"},                 // case-sensitive
         }) {
        Call call;
        call.value = "      ";
        call.allowed = c.code;
        const Outcome o = edit(call, typed(c.typed) + std::vector<Key>{keys::Enter});
        EXPECT_EQ(o.value, c.value) << c.code;
        // The caller gets the expanded set back in place of the code.
        EXPECT_EQ(allowed_after, c.set) << c.code;
    }
}

TEST_F(Field, TheFieldIsEditedBlackOnLightGreyAndEndsBlackOnCyan) {
    Call call;
    call.cursor = 2;
    const Outcome o = edit(call, {char_key('X'), keys::Ins, keys::Enter});
    EXPECT_EQ(o.value, "aXcdef");
    const auto& shots = recorder.shots;
    // The checks below index three pictures: before X, after X and after Ins.
    ASSERT_GE(shots.size(), 3u);
    EXPECT_EQ(shots[0].at(10, 20, 6), "abcdef");
    EXPECT_TRUE(shots[0].run_has(10, 20, 6, 0x70));
    // Position 2 of a field that starts in column 20 lies in column 20 + 2 - 1 = 21.
    EXPECT_EQ(shots[0].cursor_column, 21);
    EXPECT_EQ(shots[0].cursor_row, 10);
    EXPECT_EQ(shots[0].cursor_start, 6);  // the thin underline
    EXPECT_EQ(shots[0].cursor_end, 7);
    EXPECT_EQ(shots[1].at(10, 20, 6), "aXcdef");
    EXPECT_EQ(shots[1].cursor_column, 22);
    EXPECT_EQ(shots[2].cursor_start, 3);  // the block of insert mode
    // These two lines read the machine after the call: the field has taken its resting colours and
    // the cursor is hidden.
    EXPECT_TRUE(run_has(10, 20, 6, 0x30));
    EXPECT_TRUE(tm.video().cursor_hidden());
}

TEST_F(Field, TemplateModeKeepsTheFixedCharactersAndMovesOnInputPositionsOnly) {
    struct Case {
        std::string value;
        std::int16_t start;
        std::vector<Key> keys;  // Up follows
        std::string result;
        std::int16_t cursor;
    };
    // Deleting and inserting stay within one run. Del on 1 turns "12" into "2 " and leaves "34"
    // alone, and inserting 9 on 1 pushes the 2 out. Backspace on 4, the first of its run, deletes
    // the 3 there and goes back over the hyphen to 2.
    for (const Case& c : std::vector<Case>{
             {"          ", 0, typed("0102"), "01-02-    ", 7},
             {"1234567890", 0, {}, "12-45-7890", 1},           // fixed characters written in
             {"12-34-5678", 3, {}, "12-34-5678", 1},           // a fixed start goes to the first input
             {"12-34-5678", 5, {}, "12-34-5678", 5},
             {"12-34-5678", 2, {keys::Right}, "12-34-5678", 4},
             {"12-34-5678", 4, {keys::Left}, "12-34-5678", 2},
             {"12-34-5678", 1, {keys::Left}, "12-34-5678", 1},
             {"12-34-5678", 10, {keys::Right}, "12-34-5678", 10},
             {"12-34-5678", 5, {keys::Home}, "12-34-5678", 1},
             {"12-34-5678", 2, {keys::End}, "12-34-5678", 10},
             {"12-34-5678", 1, {keys::Del}, "2 -34-5678", 1},            // within its run
             {"12-34-5678", 7, {keys::Del}, "12-34-678 ", 7},
             {"12-34-5678", 2, {keys::Backspace}, "2 -34-5678", 1},
             {"12-34-5678", 4, {keys::Backspace}, "12-4 -5678", 2},      // first of a run
             {"12-34-5678", 1, {keys::Backspace}, "2 -34-5678", 1},      // first of the field
             {"12-34-5678", 1, {keys::Ins, char_key('9')}, "91-34-5678", 2},
             {"12-34-5678", 2, {keys::Ins, char_key('9')}, "19-34-5678", 4},
             {"12-34-5678", 8, {keys::F4}, "  -  -    ", 1},
             {"12-34-5678", 10, typed("99"), "12-34-5679", 10},          // no autoexit
         }) {
        Call call;
        call.value = c.value;
        call.cursor = c.start;
        call.templ = std::string(kDate.view());
        call.allowed = "0123456789";
        call.format = "RBN";  // right alignment plays no part in template mode
        const Outcome o = edit(call, c.keys + std::vector<Key>{keys::Up});
        EXPECT_EQ(o.value, c.result) << c.value << " from " << c.start;
        EXPECT_EQ(o.cursor, c.cursor) << c.value << " from " << c.start;
    }
    // Backspace on the field's first position sounds 4500 Hz for one tick.
    bool beeped = false;
    // The speaker keeps the tones of all the cases above, so the loop looks for one of this pitch
    // anywhere among them.
    for (auto [hz, s] : tm.speaker().tones) beeped = beeped || hz == 4500;
    EXPECT_TRUE(beeped);
}

TEST_F(Field, TemplateTypingOnTheLastInputPositionEndsWithUbWithAutoexit) {
    Call call;
    call.value = "          ";
    call.templ = std::string(kDate.view());
    call.allowed = "0123456789";
    call.autoexit = "1";
    // Eight digits fill the eight input positions, with the hyphens passed over. The last digit
    // ends the call, so no ending key is queued.
    const Outcome o = edit(call, typed("31121999"));
    EXPECT_EQ(o.key, "ub");
    EXPECT_EQ(o.value, "31-12-1999");
    EXPECT_EQ(o.cursor, 0);
    EXPECT_EQ(o.change, "change");
}

TEST_F(Field, RightAlignedFieldsAreEditedLeftAlignedAndAlignedAtTheEnd) {
    struct Case {
        std::string format;
        std::string value;
        std::vector<Key> keys;
        std::string shown;  // while editing
        std::string result;
    };
    // Blanks at the left, and with N also zeros, are taken off for editing and put back at the
    // end. For "    42" the field shows "42    ", so a typed 7 lands on the 4, and "72" is then
    // moved to the right. An empty field with zero filling becomes all zeros.
    for (const Case& c : std::vector<Case>{
             {"RBN", "42    ", {}, "42    ", "    42"},
             {"RBN", "    42", {}, "42    ", "    42"},
             {"RNN", "42    ", {}, "42    ", "000042"},
             {"RNN", "000042", {}, "42    ", "000042"},
             {"RNN", "      ", {}, "      ", "000000"},
             {"RBN", "    42", typed("7"), "72    ", "    72"},
             {"RBN", "  12  ", {}, "12    ", "    12"},
             {"NBN", "  12  ", {}, "  12  ", "  12  "},
         }) {
        Call call;
        call.format = c.format;
        call.value = c.value;
        call.allowed = "1234567890";
        const Outcome o = edit(call, c.keys + std::vector<Key>{keys::Enter});
        // The last picture was taken while the editor waited for Enter, so it shows the value
        // before it is aligned again.
        EXPECT_EQ(recorder.shots.back().at(10, 20, 6), c.shown) << c.format << " " << c.value;
        EXPECT_EQ(o.value, c.result) << c.format << " " << c.value;
    }
}

TEST_F(Field, ACounterFieldStepsItsNumberAtTheStart) {
    struct Case {
        std::string value;
        std::int16_t step;
        std::string result;
    };
    // The step is added once, before the first key is read. An empty field counts as 0, so 0 + 3
    // gives 3. The sum 999 + 1 = 1000 does not fit into three characters and the field gets 1.
    for (const Case& c : std::vector<Case>{
             {"999", 1, "1  "},  // too long for the field
             {"12 ", 1, "13 "},
             {"5  ", -20, "15 "},  // shown without its minus sign
             {"7  ", 0, "7  "},    // step 0: no counter
             {"   ", 3, "3  "},
         }) {
        Call call;
        call.value = c.value;
        call.format = "NBZ";
        call.step = c.step;
        call.allowed = "n2";
        const Outcome o = edit(call, {keys::Enter});
        EXPECT_EQ(o.value, c.result) << c.value << " + " << c.step;
    }
}

TEST_F(Field, DisplayOnlyShowsTheValueBlackOnCyanAndReturnsAtOnce) {
    struct Case {
        std::string format, value, templ;
        std::int16_t cursor;
        std::string result;
    };
    // Two ways lead here: cursor 255 on entry, or a template of the right length without an input
    // position, whose characters replace the value. "-=-" has three characters for a field of six
    // and is therefore ignored. The alignment is applied in display too.
    for (const Case& c : std::vector<Case>{
             {"RBN", "42    ", "", 255, "    42"},
             {"NBN", "abcdef", "", 255, "abcdef"},
             {"NBN", "abcdef", "-=-=-=", 0, "-=-=-="},  // a template without input positions
             {"NBN", "abcdef", "-=-", 255, "abcdef"},
         }) {
        Call call;
        call.format = c.format;
        call.value = c.value;
        call.templ = c.templ;
        call.cursor = c.cursor;
        call.allowed = "n2";
        // No key is queued, since the call must return without reading one.
        const Outcome o = edit(call, {});
        EXPECT_EQ(o.value, c.result);
        EXPECT_EQ(o.key, "");
        EXPECT_EQ(o.change, "");
        EXPECT_EQ(o.cursor, 255);
        EXPECT_EQ(at(10, 20, 6), c.result);
        EXPECT_TRUE(run_has(10, 20, 6, 0x30));
        if (c.cursor == 255) {
            EXPECT_EQ(allowed_after, "n2") << "display only expands nothing";
        }
    }
}

TEST_F(Field, ATemplateOfAnotherLengthIsIgnored) {
    Call call;
    call.value = "abcdef";
    // Ten characters do not match the six of the value, so the field is edited as if no template
    // had been given.
    call.templ = std::string(kDate.view());
    const Outcome o = edit(call, typed("XY") + std::vector<Key>{keys::Enter});
    EXPECT_EQ(o.value, "XYcdef");
}

TEST_F(Field, TheRearrangementEditorReportsCursor0AfterNavigationKeys) {
    for (Key k : {keys::Up, keys::Down, keys::Enter, keys::PgUp, keys::PgDn, keys::CtrlPgUp, keys::CtrlPgDn}) {
        tm.keys(k);
        // The editor writes to all four strings, so each key starts with new ones.
        std::string value = "abcdef", allowed = "a3", key, change;
        std::int16_t cursor = 3;
        // With the option set, these seven keys report cursor 0, where FELDEINGABE returns the
        // position they were pressed on.
        dialog::edit_field(10, 20, cursor, "NBN", 0, value, "", allowed, "2", "0", key, change,
                           dialog::FieldOptions{true});
        EXPECT_EQ(cursor, 0) << key;
    }
    tm.keys(keys::F2);
    std::string value = "abcdef", allowed = "a3", key, change;
    std::int16_t cursor = 3;
    dialog::edit_field(10, 20, cursor, "NBN", 0, value, "", allowed, "2", "0", key, change, dialog::FieldOptions{true});
    EXPECT_EQ(key, "f2");
    // A function key still returns its position under the option; only the navigation keys above
    // are affected.
    EXPECT_EQ(cursor, 3);
}

// ---- TASTHILFE -----------------------------------------------------------------------------

TEST_F(Field, TasthilfeListsTheHitListKeys) {
    // The window stays open until a key is pressed, so one must be waiting before the call.
    tm.keys("x");
    TASTHILFE(0, "  ");
    const auto& s = shown();
    // Title at row 4 in a window from column 5; the lines below the rule.
    EXPECT_NE(s.at(4, 5, 60).find("   Auxiliaire   "), std::string::npos);
    EXPECT_EQ(s.at(6, 6, 16), " F1  Auxiliaire ");
    EXPECT_EQ(s.at(7, 6, 36), " F3  Indiquer mots clés recherche   ");
    EXPECT_EQ(s.at(8, 6, 2), "  ");
    EXPECT_EQ(s.at(9, 6, 18), " F7  Menu annexe  ");
    EXPECT_EQ(s.at(11, 6, 25), " F9  Marque / del.marque ");
    EXPECT_EQ(s.at(15, 6, 19), " ↑↓→←        Cursor");
    EXPECT_EQ(s.at(16, 6, 59), "                                   Home       Début fichier");
    EXPECT_EQ(s.at(20, 6, 36), "                      Return/ Touche");
    EXPECT_EQ(s.at(21, 4, 1), "╚");
    EXPECT_TRUE(tm.video().char_at(4, 5) != 0);
    EXPECT_EQ(tm.speaker().tones.size(), 1u);

    // The help text is one string with "#" after each line. With 1 as the first argument, "FI"
    // brings in the lines for F2 and F3 and two blanks leave both out. With 0 there is no F2 line
    // even for "FI", while the window above shows F3 with blanks.
    const std::string with_film = key_help_text(1, "FI");
    EXPECT_NE(with_film.find(" F2  MPF afficher#"), std::string::npos);
    // The accented letter must be converted to the code page of the help text before the search;
    // the search texts of pure ASCII need no conversion.
    EXPECT_NE(with_film.find(" F3  Indiquer mots clés recherche# F7"_cp.view()), std::string::npos);
    const std::string film_no_reader = key_help_text(1, "  ");
    EXPECT_EQ(film_no_reader.find(" F2"), std::string::npos);
    EXPECT_EQ(film_no_reader.find(" F3"), std::string::npos);
    EXPECT_EQ(key_help_text(0, "FI").find(" F2"), std::string::npos);
}
