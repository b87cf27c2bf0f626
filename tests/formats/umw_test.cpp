// The conversion table file: what the writer puts down the reader takes back, and the files the
// reader refuses, naming the first bad row.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "formats/umw.h"

namespace {

// Builds a sound row that a test can then spoil in one column. The number must lie in 1 to 99: the
// padding yields three digits only there, and 100 would become 0100.
formats::UmwRow row(int n, std::string text = "") {
    const std::string number = std::string(n < 10 ? "00" : "0") + std::to_string(n);
    return {number, "000", "000", "005", "O", std::move(text), "011", "015"};
}

std::string rows_text(int count) {
    std::vector<formats::UmwRow> rows;
    // Keeps the numbers within 1 to 99 for any count: n = 1 gives 2, 98 gives 99 and 99 gives 1.
    // Row numbers therefore need not match their place in the file.
    for (int n = 1; n <= count; ++n) rows.push_back(row(n % 99 + 1, "T"));
    return formats::write_umw(rows);
}

}  // namespace

TEST(ConversionTableFile, EightLinesARowEachAsStoredAndReadBackUnchanged) {
    const std::vector<formats::UmwRow> rows = {{"001", "005", "014", "010", "N", "", "001", "010"},
                                               row(2, "a, \"quoted\" text;,"), row(3, "   ")};
    const std::string bytes = formats::write_umw(rows);
    // Four number lines of 5 bytes, the flag's 3, the empty text's 2 and another 5 make 30. An
    // empty text still takes its own line, or the columns after it would shift.
    EXPECT_EQ(bytes.substr(0, 30), "001\r\n005\r\n014\r\n010\r\nN\r\n\r\n001\r\n");
    // Three rows of eight lines each.
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\n'), 24);
    const formats::UmwFile back = formats::read_umw(bytes);
    EXPECT_EQ(back.bad_row, 0u);
    ASSERT_EQ(back.rows.size(), 3u);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(back.rows[i].text, rows[i].text);
        EXPECT_EQ(back.rows[i].source_from, rows[i].source_from);
        EXPECT_EQ(back.rows[i].target_to, rows[i].target_to);
    }
    EXPECT_TRUE(formats::read_umw("").rows.empty());
    // A bad_row of 0 means that no row was bad, so an empty file is a sound table without rows.
    EXPECT_EQ(formats::read_umw("").bad_row, 0u);
}

TEST(ConversionTableFile, NinetyNineRowsAreReadAndRowsBeyondAreNot) {
    const formats::UmwFile full = formats::read_umw(rows_text(99));
    EXPECT_EQ(full.rows.size(), 99u);
    EXPECT_EQ(full.bad_row, 0u);
    // A 100th row, bad or not, is not read.
    const formats::UmwFile more = formats::read_umw(rows_text(99) + "xx\r\n");
    EXPECT_EQ(more.rows.size(), 99u);
    EXPECT_EQ(more.bad_row, 0u);
}

TEST(ConversionTableFile, ABadRowRefusesTheFileByItsNumber) {
    const std::string good = formats::write_umw(std::vector<formats::UmwRow>{row(1)});
    // Puts the row under test behind a sound one, so a refusal must name row 2 and still leave one
    // row read.
    const auto with_row2 = [&](formats::UmwRow r) { return good + formats::write_umw(std::vector<formats::UmwRow>{r}); };
    struct Case {
        const char* what;
        std::string bytes;
        std::size_t bad_row;
        std::size_t rows;  // the sound rows read
    };
    // Each copy departs from a sound row in one respect; blanks alters two columns and must still
    // be accepted.
    formats::UmwRow letters = row(2), short_column = row(2), flag = row(2), blanks = row(2);
    letters.length = "0a5";
    short_column.target_from = "11";
    flag.flag = "J";
    blanks.source_from = blanks.source_to = "   ";
    const std::vector<Case> cases = {
        {"a letter in a number column", with_row2(letters), 2, 1},
        {"a number column of two characters", with_row2(short_column), 2, 1},
        {"a flag neither N nor O", with_row2(flag), 2, 1},
        {"a last row short of its eight lines", good + "002\r\n000\r\n", 2, 1},
        {"a first row short of lines", "001\r\n", 1, 0},
        {"three blanks are a number column", with_row2(blanks), 0, 2},
        {"byte 1Ah ends the text", good + "\x1A" + "garbage", 0, 1},
        {"lone line feeds end lines too", "001\n000\n000\n005\nO\nAB\n011\n015\n", 0, 1},
    };
    // Rows ahead of the bad one are kept: two lines of a second row give bad_row 2 with one row,
    // while a short first row gives 1 with none.
    for (const Case& c : cases) {
        const formats::UmwFile f = formats::read_umw(c.bytes);
        EXPECT_EQ(f.bad_row, c.bad_row) << c.what;
        EXPECT_EQ(f.rows.size(), c.rows) << c.what;
    }
}
