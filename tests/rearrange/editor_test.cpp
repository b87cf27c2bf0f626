// The conversion table editor: the frame, the rows' list lines, the fields the keys lead to, the
// derived end positions, the constant text of a row without a source range, the help box, and
// the row check on the way out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "program.h"
#include "rearrange/umwedit.h"

using namespace rearrange_test;

namespace {

class Editor : public Archive {
protected:
    rearrange::UMWTABLE t = table_of({});
    std::string result;
    void edit() {
        rearrange::UMWFRAME("T1      .UMW");
        rearrange::UMWEDIT(t, selection("DEMO    .100", "NEU     .100"), result);
    }
    // The fields the cursor stood in on the screen row, in order (1 length, 2 source from, 3
    // target from), each stay counted once.
    std::vector<int> fields_on(int row) const {
        std::vector<int> out;
        for (const Shot& s : recorder.shots) {
            if (s.cursor_hidden() || s.cursor_row != row) continue;
            const int c = s.cursor_column;
            const int field = c >= 17 && c <= 19 ? 1 : c >= 25 && c <= 27 ? 2 : c >= 61 && c <= 63 ? 3 : 0;
            if (field != 0 && (out.empty() || out.back() != field)) out.push_back(field);
        }
        return out;
    }
    std::string columns(int row) const {
        const auto i = static_cast<std::size_t>(row);
        return t.length[i] + "|" + t.source_from[i] + "|" + t.source_to[i] + "|" + t.flag[i] + "|" + t.target_from[i] +
               "|" + t.target_to[i];
    }
};

}  // namespace

TEST_F(Editor, TheFrameAndEveryRowsWholeLineUnderItsHeadings) {
    t = table_of({{40, 1, 1}, {5, 0, 41, "ABCDE"}});
    tm.keys(keys::F5);
    edit();
    const Shot& s = recorder.shots.front();
    EXPECT_EQ(box(s, 4, 8, 10, 71),
              "┌──────────────────────────────────────────────────────────────┐\n"
              "│     Tableau des réagencements: T1      .UMW                  │\n"
              "├───────────────────────────────────┬──────────────┬───────────┤\n"
              "│       Fichier départ              │ Réagencement │Fich. but  │\n"
              "├─────┬────────┬─────┬─────┬────────┼──────────────┼─────┬─────┤\n"
              "│ N°  │longueur│ de  │  à  │constant│ -----------> │  de │  à  │\n"
              "├─────┼────────┼─────┼─────┼────────┼──────────────┼─────┼─────┤");
    // Row 1's length is in its field, edited without its leading zero.
    EXPECT_EQ(s.at(11, 10, 60), "001 │  40    │ 001 │ 040 │   N    │ -----------> │ 001 │ 040");
    EXPECT_EQ(s.at(12, 10, 60), "002 │  005   │ 000 │ 000 │   O    │ -----------> │ 041 │ 045");
    EXPECT_EQ(s.at(19, 10, 60), "009 │        │     │     │   N    │ -----------> │     │    ");
    EXPECT_EQ(box(s, 20, 8, 22, 71),
              "├─────┴────┬───┴─────┴┬────┴────────┴──────────────┴─────┴─────┤\n"
              "│ESC= Fin  │F1= Aux.  │F2= Fichier réagencement                │\n"
              "└──────────┴──────────┴────────────────────────────────────────┘");
    EXPECT_TRUE(s.run_has(12, 10, 60, 0x70));
    EXPECT_EQ(result, "f5");
}

TEST_F(Editor, AFreshRowsLengthGivesBothEndPositionsAndDownLeavesTheRowFromItsFirstField) {
    tm.keys("10", keys::Down, keys::F5);
    edit();
    EXPECT_EQ(columns(1), "010|   |009|N|   |009");
    EXPECT_EQ(fields_on(11), std::vector<int>{1});
    EXPECT_EQ(fields_on(12), std::vector<int>{1});  // the next row
    EXPECT_EQ(shown().at(11, 10, 60), "001 │  010   │     │ 009 │   N    │ -----------> │     │ 009");
}

TEST_F(Editor, AConstantRowTakesItsTextCutToItsLengthAndARowOfNoLengthOpensNoWindow) {
    t.text[1] = "ABCDEFG";
    // Row 1: length 5, source from 000 (the constant window), target from 000 with length 5.
    tm.keys("5", keys::Enter, "000", wait_text(11, 15, "Constant  :"), keys::End, "x", keys::Enter);
    tm.keys("000");
    // Row 2: no length and no source range: no window, the flag N.
    tm.keys("000", "000", "000", keys::F5);
    edit();
    EXPECT_EQ(t.text[1], "ABCDx");
    EXPECT_EQ(columns(1), "005|000|000|O|000|004");
    EXPECT_EQ(columns(2), "000|000|000|N|000|000");
    EXPECT_EQ(t.text[2], "");
    EXPECT_EQ(fields_on(12), (std::vector<int>{1, 2, 3}));
    // The window showed the text cut to 5 while it was edited.
    bool seen = false;
    for (const Shot& s : recorder.shots) seen = seen || s.at(11, 26, 6) == "ABCDE ";
    EXPECT_TRUE(seen);
}

TEST_F(Editor, F6GoesBackAFieldF1ShowsTheHelpAndTheSameFieldAgain) {
    tm.keys("10", keys::Enter, "5", keys::Enter, keys::F6, keys::F6, keys::F1);
    tm.keys(wait_text(5, 6, "                            Fichier départ"), keys::Enter, keys::F5);
    edit();
    EXPECT_EQ(fields_on(11), (std::vector<int>{1, 2, 3, 2, 1}));
    EXPECT_EQ(columns(1), "010|005|014|N|   |009");
    // After the help the length field was edited again: the box is gone.
    EXPECT_EQ(shown().at(5, 14, 7), "Tableau");
}

TEST_F(Editor, F2EndsTheEditorOnlyOnceTheRowPassesItsCheck) {
    // 90 bytes from the source of 80: the message, the length field again.
    tm.keys("90", keys::F2, wait_text(17, 16, "Données trop longueur"), keys::Enter);
    tm.keys(keys::F4, "40", keys::F2);
    edit();
    EXPECT_EQ(result, "f2");
    EXPECT_EQ(columns(1), "040|   |039|N|   |039");
}
