// The checks of a conversion table: the row check's words and its message, the table check's
// list of errors in its window, its count, the total length, an empty table and filled rows
// after a gap.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "program.h"
#include "dialog/screen.h"
#include "rearrange/fenster.h"
#include "rearrange/umwcheck.h"

using namespace rearrange_test;

namespace {

// Runs the row check and the table check of a conversion table on small tables and compares their
// result words, error lists and screens. The lengths helper fixes the source record and varies the
// target, and row_check wraps ROWCHECK with a queued Enter, using that key to tell whether a
// message came up. The table check is tested twice: table_errors for the bare list and count,
// UMWCHECK for the window drawn from them. Keys have to be queued before the call that reads them.
class Check : public Archive {
protected:
    // Source record length 100 (80 data bytes) into a target of `target` bytes.
    static rearrange::FILESET lengths(int target) {
        rearrange::FILESET f = selection("DEMO    .100", "NEU     .100");
        // Element 11 is the target's record length as three digits, element 10 the source's. 20
        // bytes of a record are not data, so a target of 50 takes 30 data bytes.
        f[11] = rearrange::three_digits(target);
        return f;
    }
    std::string row_check(const rearrange::UMWTABLE& t, int target, int row = 1) {
        std::string result;
        // Queued for every case, as it is not known yet whether a message will wait for it.
        tm.keys(keys::Enter);
        rearrange::ROWCHECK(static_cast<std::int16_t>(row), lengths(target), t, result);
        if (result == "OK") {
            // No message: the key is still there.
            EXPECT_FALSE(tm.script().done());
            // Takes the unused Enter away, so that it cannot answer a message in the next case.
            dialog::poll_key();
        } else {
            EXPECT_TRUE(tm.script().done());
            EXPECT_EQ(box(shown(), 17, 16, 18, 37), "Données trop longueur \n  Return              ");
        }
        return result;
    }
};

}  // namespace

TEST_F(Check, TheRowCheckNamesTheFieldToCorrect) {
    rearrange::UMWTABLE both = table_of({{5, 3, 1}});
    both.flag[1] = "O";  // from a file: a constant row that also copies
    struct Case {
        const char* what;
        rearrange::UMWTABLE table;
        int target;
        const char* result;
    };
    // A range ends at start + length - 1: 2 bytes from 80 end at 81, one past the source's 80. The
    // row of 81 bytes breaks both the length and the range rule, and the length is the one named.
    // The row of both kinds has 5 bytes for a target of 23 - 20 = 3.
    const std::vector<Case> cases = {
        {"a copy row longer than the source's data", table_of({{81, 1, 1}}), 120, "FEHLER IN LEN"},
        {"a constant longer than the target's data", table_of({{31, 0, 1, "x"}}), 50, "FEHLER IN LEN"},
        {"a constant as long as the target's data", table_of({{30, 0, 1, "x"}}), 50, "OK"},
        {"a source range ending at 81", table_of({{2, 80, 1}}), 120, "FEHLER IN QVON"},
        {"a target range ending at 31 of 30", table_of({{2, 1, 30}}), 50, "FEHLER IN ZVON"},
        {"a target start of 0 is for the table check", table_of({{2, 1, 0}}), 50, "OK"},
        {"a row of both kinds: the constant's test applies too", both, 23, "FEHLER IN LEN"},
    };
    for (const Case& c : cases) EXPECT_EQ(row_check(c.table, c.target), c.result) << c.what;
    // The constant of 30 passes even when the source holds only 10 data bytes.
    rearrange::FILESET small = lengths(50);
    small[10] = "030";
    std::string result;
    // Called directly because row_check always uses a source of 100. No key is queued, as no
    // message is expected.
    rearrange::ROWCHECK(1, small, table_of({{30, 0, 1, "x"}}), result);
    EXPECT_EQ(result, "OK");
}

TEST_F(Check, TheTableCheckListsEachErrorOfEachRow) {
    struct Case {
        const char* what;
        rearrange::UMWTABLE table;
        int target;
        std::vector<std::string> lines;
        int count;
    };
    std::vector<Row> twelve;
    for (int n = 0; n < 12; ++n) twelve.push_back({5, 1, 0});  // each starts at 0 in the target
    std::vector<Row> total;
    for (int n = 0; n < 7; ++n) total.push_back({70, 1, 1});
    // 7 * 70 + 3 = 493, one byte more than the 512 - 20 = 492 that the target holds.
    total.push_back({3, 1, 1});  // 493 bytes, each row fitting
    const std::vector<Case> cases = {
        {"a copy row of 81", table_of({{81, 1, 1}}), 120,
         {"001   Longueur des données (fichier départ) est trop grande",
          "001   Données de/à (fichier départ) sont trop grandes"},
         2},
        {"a constant of 31 into 30", table_of({{31, 0, 1, "x"}}), 50,
         {"001   Texte du constante trop longueur", "001   Données de/à (fichier but) sont trop grandes",
          "      Longueur totale (fichier but) est trop grande"},
         2},
        {"a target start of 0", table_of({{2, 1, 0}}), 50, {"001   Données de (fichier but) trop petites "}, 1},
        {"rows of 493 bytes in all: the total is not counted", table_of(total), 512,
         {"      Longueur totale (fichier but) est trop grande"}, 0},
        {"twelve faulty rows: nine listed, the count stops at 10", table_of(twelve), 120,
         std::vector<std::string>(9, "   Données de (fichier but) trop petites "), 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const rearrange::TableErrors e = rearrange::table_errors(lengths(c.target), c.table);
        std::vector<std::string> want;
        for (std::size_t i = 0; i < c.lines.size(); ++i) {
            // The list holds CP437 bytes while the texts here are UTF-8, so they are converted
            // before the comparison.
            std::string w = platform::cp437::from_utf8(c.lines[i]);
            // Just the case of twelve rows has a count of 10, and its texts lack the row number.
            // With one error per row, entry i belongs to row i + 1, so the first line starts with
            // 001 and the ninth with 009.
            if (c.count == 10) w = rearrange::three_digits(static_cast<long>(i) + 1) + w;
            want.push_back(w);
        }
        EXPECT_EQ(e.lines, want);
        EXPECT_EQ(e.count, c.count);
    }
}

TEST_F(Check, TheErrorWindowShowsTheCountAndTheFirstTenEntries) {
    std::vector<Row> rows;
    // The target has 80 data bytes as well, so 81 breaks the source length, the source range and
    // the target range. Rows 1 to 3 fill the nine listed entries, on screen rows 8 to 16, and the
    // total follows on row 17.
    for (int n = 0; n < 8; ++n) rows.push_back({81, 1, 1});  // three errors each, then the total
    std::string result;
    tm.keys(keys::Enter);
    rearrange::UMWCHECK(lengths(100), table_of(rows), result);
    EXPECT_EQ(result, "FEHLER IN TAB");
    const Shot& s = shown();
    // The count stops at 10 and leaves the total's entry out.
    EXPECT_EQ(s.at(6, 10, 27), "                  10 défaut");
    EXPECT_EQ(s.at(8, 10, 60), "001   Longueur des données (fichier départ) est trop grande ");
    EXPECT_EQ(s.at(16, 10, 41), "003   Données de/à (fichier but) sont tro");
    EXPECT_EQ(s.at(17, 10, 51), "      Longueur totale (fichier but) est trop grande");  // the tenth entry
    EXPECT_EQ(s.at(18, 10, 30), "                     Return   ");
    EXPECT_EQ(s.at(5, 9, 1), "┌");
    EXPECT_EQ(s.at(19, 71, 1), "┘");
    // Back at 0, the error window has been closed again before UMWCHECK returned.
    EXPECT_EQ(rearrange::window_depth(), 0);

    // The total's entry alone: not counted, so the header says what is listed.
    std::vector<Row> total;
    for (int n = 0; n < 7; ++n) total.push_back({70, 1, 1});
    total.push_back({3, 1, 1});
    tm.keys(keys::Enter);
    rearrange::UMWCHECK(lengths(512), table_of(total), result);
    // The total alone is enough to fail the table, although table_errors counts it as 0.
    EXPECT_EQ(result, "FEHLER IN TAB");
    EXPECT_EQ(shown().at(6, 10, 26), "                  1 défaut");
    EXPECT_EQ(shown().at(8, 10, 51), "      Longueur totale (fichier but) est trop grande");
}

TEST_F(Check, AnEmptyTableShowsNothingAndFilledRowsAfterAGapAreNamed) {
    std::string result;
    // No key is queued here: an empty table has to come back without a window or a wait.
    rearrange::UMWCHECK(lengths(100), table_of({}), result);
    EXPECT_EQ(result, "NULL ELEM");
    EXPECT_TRUE(recorder.shots.empty());

    struct Case {
        std::vector<Row> rows;
        const char* warning;
        const char* result;
    };
    // The number named is the last row before the gap. In the first case row 3 is empty, so rows 1
    // and 2 are checked and give OK. In the second, row 1 has length 0 and counts as empty despite
    // its start positions, so nothing is left to check.
    for (const Case& c : {Case{{{10, 1, 1}, {10, 11, 11}, {0, 0, 0}, {5, 1, 21}}, "Lignes après le N° 002 ignorées", "OK"},
                          Case{{{0, 1, 1}, {10, 11, 11}}, "Lignes après le N° 000 ignorées", "NULL ELEM"}}) {
        SCOPED_TRACE(c.warning);
        tm.keys(wait_text(17, 16, c.warning), keys::Enter);
        rearrange::UMWCHECK(lengths(100), table_of(c.rows), result);
        EXPECT_EQ(result, c.result);
        // Shows that the warning's text did appear and that its Enter was used.
        EXPECT_TRUE(tm.script().done());
    }
}
