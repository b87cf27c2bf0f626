/*
 * Checks the menu list format: records of 37 bytes, each a 25-byte label and a 12-byte program
 * name, closed by a check record. Entries are padded when made, summed and written, then read back
 * with the sum compared. Padding is part of the sum, so a change to it also changes the check
 * values.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/mehrmen.h"

namespace {

const char kDot = static_cast<char>(0xF9);

// Texte takes 5 + 1 + 19 = 25 bytes. At 24 letters there is room for the blank but no dot, and
// longer labels are cut.
TEST(Mehrmen, LabelsArePaddedWithABlankAndDots) {
    EXPECT_EQ(formats::pad_mehrmen_label("Texte"), "Texte " + std::string(19, kDot));
    EXPECT_EQ(formats::pad_mehrmen_label(std::string(25, 'L')), std::string(25, 'L'));
    EXPECT_EQ(formats::pad_mehrmen_label(std::string(24, 'L')), std::string(24, 'L') + " ");
    EXPECT_EQ(formats::pad_mehrmen_label(std::string(30, 'L')), std::string(25, 'L'));
    EXPECT_EQ(formats::pad_mehrmen_program("calc.exe"), "calc.exe    ");
    EXPECT_EQ(formats::pad_mehrmen_program("abcdefghij.exe"), "abcdefghij.e");
    const auto e = formats::make_mehrmen_entry("Texte", "calc.exe");
    EXPECT_EQ(e.label_text(), "Texte");
    EXPECT_EQ(e.program_text(), "calc.exe");
}

TEST(Mehrmen, CheckRecordSumsLabelCodes) {
    // "AB", a blank and 22 dots: 25 codes 5641, the first 12 once more 2404.
    const std::vector<formats::MehrmenEntry> one = {formats::make_mehrmen_entry("AB", "x.exe")};
    // 65 + 66 + 32 + 22 * 249 = 5641, and the first 12 codes add 131 + 32 + 9 * 249 = 2404.
    EXPECT_EQ(formats::mehrmen_check_value(one), 8045.0f);
    const std::string bytes = formats::write_mehrmen(one);
    ASSERT_EQ(bytes.size(), 2 * formats::kMehrmenRecord);
    EXPECT_EQ(bytes.substr(37, 25), " 8045" + std::string(20, ' '));
    EXPECT_EQ(bytes.substr(62, 12), "x.exe       ");  // the last entry's program again
}

TEST(Mehrmen, WrittenListReadsBackWithASoundCheck) {
    const std::vector<formats::MehrmenEntry> entries = {
        formats::make_mehrmen_entry("Menu", "mirk.exe"),
        formats::make_mehrmen_entry("Traitement de texte", "texte.exe"),
        formats::make_mehrmen_entry("Tableur", "calc.exe"),
        formats::make_mehrmen_entry(std::string(formats::mehrmen_end::Label.view()), formats::mehrmen_end::Program),
    };
    std::string bytes = formats::write_mehrmen(entries);
    ASSERT_EQ(bytes.size(), 5 * 37u);
    const auto list = formats::read_mehrmen(bytes);
    ASSERT_EQ(list.entries.size(), 4u);
    EXPECT_TRUE(list.check_ok);
    EXPECT_EQ(list.entries[1].label_text(), "Traitement de texte");
    EXPECT_EQ(list.entries[3].label_text(), "Fin programme");
    EXPECT_EQ(list.entries[3].program_text(), "ende");

    // Offset 150 is the second digit in the fifth record, after a leading blank. New test entries
    // must not make that digit 9 already, or nothing is spoiled.
    bytes[37 * 4 + 2] = '9';  // spoil the check value
    EXPECT_FALSE(formats::read_mehrmen(bytes).check_ok);
}

TEST(Mehrmen, ReaderTakesEveryRecordButTheLast) {
    EXPECT_TRUE(formats::read_mehrmen("").entries.empty());
    EXPECT_FALSE(formats::read_mehrmen("").has_check_record);
    // 36 bytes are one short of a record, so there is not even a check record to set aside.
    EXPECT_TRUE(formats::read_mehrmen(std::string(36, ' ')).entries.empty());
    const auto only_check = formats::read_mehrmen(formats::write_mehrmen({}));
    EXPECT_TRUE(only_check.entries.empty());
    EXPECT_TRUE(only_check.check_ok);
    // A partial record at the end is not a record.
    const std::string two = formats::write_mehrmen({formats::make_mehrmen_entry("A", "a.exe")}) + "xyz";
    EXPECT_EQ(formats::read_mehrmen(two).entries.size(), 1u);
}

}  // namespace
