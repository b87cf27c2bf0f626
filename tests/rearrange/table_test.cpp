// Conversion tables in memory and in their files: the used rows, saving and loading them (the
// rows a save leaves out, the rows a load leaves alone, the derived columns it works out again,
// a save on a full disk, a file too large), and the naming dialogue with its list and action menu.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "platform/testing/sparse_file.h"
#include "program.h"
#include "rearrange/umwtable.h"

using namespace rearrange_test;

namespace {

// The name is padded with blanks to eight characters; on the disk the same file is ARCHIV/T1.UMW,
// without them.
constexpr auto kPath = "C:\\ARCHIV\\T1      .UMW";

class Table : public Archive {
protected:
    Table() { tm.write_file("ARCHIV/DEMO.100", source_bytes(1)); }
    std::string save(const rearrange::UMWTABLE& t) {
        std::string result;
        rearrange::UMWSAVE(kPath, t, result);
        return result;
    }
    // t is filled in place, so what it holds beforehand matters: rows that the file does not have
    // are kept.
    std::string load(rearrange::UMWTABLE& t, std::int16_t* badrow = nullptr) {
        std::string result;
        std::int16_t bad = 0;
        rearrange::UMWLOAD(kPath, t, result, bad);
        if (badrow) *badrow = bad;
        return result;
    }
};

}  // namespace

// A row is given as length, source position and target position. Row 3 has length 0, so rows 1 and
// 2 count and row 4 lies behind the gap. The save writes eight lines for each used row: 2 x 8 =
// 16.
TEST_F(Table, TheUsedRowsEndAtTheFirstRowWithoutALength) {
    rearrange::UMWTABLE t = table_of({{10, 1, 1}, {5, 11, 11}, {0, 0, 0}, {7, 1, 21}});
    std::int16_t count = 0;
    rearrange::ROWCOUNT(t.length, count);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(rearrange::first_row_after_gap(t), 4);
    ASSERT_EQ(save(t), "OK");
    const std::string saved = tm.read_file("ARCHIV/T1.UMW");
    EXPECT_EQ(std::count(saved.begin(), saved.end(), '\n'), 16);
    // A fresh table has no used row: the preset count stays. A full one has 99.
    rearrange::UMWTABLE fresh;
    rearrange::reset_at_start(fresh);
    // ROWCOUNT writes nothing when the first row has no length, so a caller must set count
    // beforehand. The -5 is a value no count can have.
    count = -5;
    rearrange::ROWCOUNT(fresh.length, count);
    EXPECT_EQ(count, -5);
    EXPECT_EQ(fresh.number[1], "001");
    EXPECT_EQ(fresh.number[99], "099");
    const rearrange::UMWTABLE full = table_of(std::vector<Row>(99, Row{1, 1, 1}));
    count = 0;
    rearrange::ROWCOUNT(full.length, count);
    EXPECT_EQ(count, 99);
    EXPECT_EQ(rearrange::first_row_after_gap(full), 0);
}

TEST_F(Table, NinetyNineRowsSaveAsSevenHundredNinetyTwoLinesAndLoadBack) {
    std::vector<Row> rows;
    for (int n = 1; n <= 99; ++n) rows.push_back({1, n % 80 + 1, n % 40 + 1, n % 2 ? "" : "a, \"b\";"});
    // Odd rows get source position 0 and an empty text; even rows keep a position and a text with
    // comma, quotes and semicolon, which must come back unchanged. An empty text still takes its
    // line, so the total is 99 x 8 = 792.
    for (Row& r : rows)
        if (r.text == "") r.source_from = 0;  // every other row a constant, some with an empty text
    const rearrange::UMWTABLE t = table_of(rows);
    ASSERT_EQ(save(t), "OK");
    const std::string bytes = tm.read_file("ARCHIV/T1.UMW");
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\n'), 792);
    EXPECT_TRUE(leftovers().empty());
    rearrange::UMWTABLE back;
    rearrange::reset_at_start(back);
    EXPECT_EQ(load(back), "OK");
    for (int n = 1; n <= 99; ++n) {
        const auto i = static_cast<std::size_t>(n);
        EXPECT_EQ(back.text[i], t.text[i]) << n;
        EXPECT_EQ(back.source_from[i], t.source_from[i]) << n;
        EXPECT_EQ(back.target_to[i], t.target_to[i]) << n;
        EXPECT_EQ(back.flag[i], t.flag[i]) << n;
    }
}

TEST_F(Table, ALoadLeavesTheRowsAfterItsOwnAndWorksOutTheEndPositionsAgain) {
    // Five rows edited, then a file of two rows whose end positions are wrong.
    rearrange::UMWTABLE t = table_of({{1, 1, 1, "t1"}, {1, 1, 1, "t2"}, {1, 1, 1, "t3"}, {1, 1, 1, "t4"}, {1, 1, 1, "t5"}});
    // The eight lines of a row are number, source from, source to, length, flag, text, target from
    // and target to. Row 1 has length 10, so its ends are 5 + 10 - 1 = 14 and 2 + 10 - 1 = 11,
    // whatever the 999 and 000 say.
    tm.write_file("ARCHIV/T1.UMW", "001\r\n005\r\n999\r\n010\r\nN\r\n\r\n002\r\n000\r\n"
                                   "002\r\n000\r\n   \r\n004\r\nO\r\nWXYZ\r\n030\r\n   \r\n");
    rearrange::reset_before_naming(t);
    EXPECT_EQ(load(t), "OK");
    EXPECT_EQ(t.source_to[1], "014");
    EXPECT_EQ(t.target_to[1], "011");
    // Source position 0 marks a constant, so its source end stays 000 instead of 0 + 4 - 1. The
    // target end is still worked out: 30 + 4 - 1 = 33.
    EXPECT_EQ(t.source_to[2], "000");
    EXPECT_EQ(t.target_to[2], "033");
    EXPECT_EQ(t.text[2], "WXYZ");
    for (int n = 3; n <= 5; ++n) {
        const auto i = static_cast<std::size_t>(n);
        EXPECT_EQ(t.length[i], "   ");
        EXPECT_EQ(t.source_from[i], "   ");
        EXPECT_EQ(t.text[i], "t" + std::to_string(n));  // kept from before
    }
    // A bad file changes nothing and names its row.
    const rearrange::UMWTABLE before = t;
    // The file stops after two of the eight lines of row 1. A load that had already written into t
    // by then would leave the table half replaced.
    tm.write_file("ARCHIV/T1.UMW", "001\r\n005\r\n");
    std::int16_t bad = 0;
    EXPECT_EQ(load(t, &bad), "FEHLER IN DATEI");
    EXPECT_EQ(bad, 1);
    EXPECT_EQ(t.length, before.length);
    EXPECT_EQ(t.text, before.text);
}

TEST_F(Table, ASaveOnAFullDiskLeavesTheOldTableAndNothingBesideIt) {
    platform::testing::TestMachine::Options o;
    // Each row takes 35 bytes: six numbers of 5 with their line ends, 3 for the flag and 2 for an
    // empty text. Two rows need 70, more than the 20 free.
    o.settings["DOS_DRIVE_FREE"] = "C=20";
    platform::testing::TestMachine capped(o);
    // From here the program's calls reach this machine instead of the fixture's, so keys, files
    // and leftovers are all asked of capped.
    platform::MachineScope scope(capped.machine());
    rearrange::INIFARB();
    const std::string old = "001\r\n001\r\n001\r\n001\r\nN\r\n\r\n001\r\n001\r\n";
    capped.write_file("ARCHIV/T1.UMW", old);
    rearrange::install_error_trap();
    capped.keys(wait_text(18, 12, " Accès interdit"), "r", wait_text(18, 12, " Accès interdit"), "i");
    capped.keys(wait_text(17, 16, "Tableau non sauvegardé"), wait_text(18, 16, "l'ancien tableau reste"), keys::Enter);
    std::string result;
    rearrange::UMWSAVE(kPath, table_of({{40, 1, 1}, {40, 41, 41}}), result);
    EXPECT_EQ(result, "ABBRUCH");
    EXPECT_TRUE(capped.script().done());
    EXPECT_EQ(capped.read_file("ARCHIV/T1.UMW"), old);
    EXPECT_TRUE(leftovers(capped).empty());
}

TEST_F(Table, ATableFileTooLargeIsNamedAndNotRead) {
    // The size, 2^31 + 10 bytes, lies just above the largest signed 32-bit number, 2147483647. A
    // sparse file has it without filling the disk.
    if (!platform::testing::make_sparse(tm.path("ARCHIV/T1.UMW"), "001\r\n", (std::uint64_t{1} << 31) + 10))
        GTEST_SKIP() << "no sparse files here";
    rearrange::UMWTABLE t = table_of({});
    avis("Fichier T1      .UMW trop grand (2 Go et plus)");
    EXPECT_EQ(load(t), "ABBRUCH");
}

// ---- the naming dialogue -------------------------------------------------------------------------

namespace {

class Naming : public Table {
protected:
    std::string name = "        .UMW", result;
    // Neither of the values the dialogue sets, -1 to run the table at once and 0 to change it, so
    // a 7 afterwards shows that it was left alone.
    std::int16_t runatonce = 7;
    void name_it() { rearrange::UMWNAME("C", "\\ARCHIV\\", name, result, runatonce); }
    void field(std::string_view typed, platform::Key end = keys::Enter) {
        tm.keys(wait_text(12, 20, "F1= Aux. │ Nom tableau  :"), keys::F4, typed, end);
    }
    void action(int item) {
        tm.keys(wait_text(13, 31, "Réagencement fichier"));
        for (int k = 1; k < item; ++k) tm.keys(keys::Down);
        tm.keys(keys::Enter);
    }
    // A way through the dialogue and what it gives.
    struct Case {
        const char* what;
        std::function<void()> keys;
        const char* result;
        const char* name;  // afterwards
        std::int16_t runatonce;
    };
    void check(const std::vector<Case>& cases) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            // The dialogue writes into both, so each case starts afresh; tables that a test has
            // put on the disk stay for all its cases.
            name = "        .UMW";
            runatonce = 7;
            c.keys();
            name_it();
            EXPECT_TRUE(tm.script().done()) << screen();
            EXPECT_EQ(result, c.result);
            EXPECT_EQ(name, c.name);
            EXPECT_EQ(runatonce, c.runatonce);
        }
    }
};

}  // namespace

TEST_F(Naming, TheWaysOutOfTheNameField) {
    // No .UMW file exists here, which is why a blank name is refused; with tables present it opens
    // their list.
    check({
        {"F5", [&] { field("", keys::F5); }, "f5", "        .UMW", 7},
        {"F1 shows the help and the field again",
         [&] { field("", keys::F1); tm.keys(wait_text(6, 6, "Indiquer nom tableau existant"), keys::Enter); field("", keys::F5); },
         "f5", "        .UMW", 7},
        {"a blank name with no table in the directory",
         [&] { field(""); tm.keys(wait_text(11, 21, "Nom de tableau interdit"), keys::Enter); field("", keys::Esc); },
         "f5", "        .UMW", 7},
        {"a new name", [&] { field("neu"); }, "TABELLE NEU", "neu     .UMW", 0},
        {"a name with a blank inside is asked again",
         [&] { tm.keys(wait_text(12, 20, "F1= Aux. │ Nom tableau  :"), keys::F4, "n", keys::Right, "u", keys::Enter);
               field("nu"); },
         "TABELLE NEU", "nu      .UMW", 0},
    });
    // The frame of the editor stands behind the dialogue.
    EXPECT_EQ(shown().at(5, 14, 26), "Tableau des réagencements:");
}

TEST_F(Naming, AnExistingTableGoesThroughTheActionMenu) {
    // Empty files will do, as the dialogue needs only their names. A typed name keeps its small
    // letters, while one picked from the list comes as T2.
    tm.write_file("ARCHIV/T1.UMW", "");
    tm.write_file("ARCHIV/T2.UMW", "");
    check({
        {"its name, to be run", [&] { field("t1"); action(1); }, "TABELLE LADEN", "t1      .UMW", -1},
        {"its name, to be changed", [&] { field("t1"); action(2); }, "TABELLE LADEN", "t1      .UMW", 0},
        {"its name, the menu left", [&] { field("t1"); action(3); }, "OK", "t1      .UMW", 7},
        {"picked from the list of the directory's tables",
         [&] { field(""); tm.keys(wait_text(7, 5, "         C:\\ARCHIV\\*.UMW"), keys::Down, keys::Enter); action(1); },
         "TABELLE LADEN", "T2      .UMW", -1},
        {"the list left", [&] { field(""); tm.keys(wait_text(7, 5, "         C:\\ARCHIV\\*.UMW"), keys::Esc); }, "f5",
         "        .UMW", 7},
    });
}
