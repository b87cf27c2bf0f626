/*
 * Checks the hand-off file, which carries a mask path, a data path and the first record to index
 * on three lines, and the one-line start file. Texts are written and read in memory, so no test
 * machine is needed.
 */
#include <gtest/gtest.h>

#include <string>

#include "formats/qazx.h"

namespace {

TEST(HandOff, EachWriterPrintsTheCountItsWay) {
    // The form affects only the blanks around the count; paths are written as given and each line
    // ends in CR LF.
    EXPECT_EQ(formats::write_hand_off("C:\\A\\DEMO    .MSK", "C:\\A\\DEMO    .100", 11, formats::CountForm::LeadingBlank),
              "C:\\A\\DEMO    .MSK\r\nC:\\A\\DEMO    .100\r\n 11\r\n");
    EXPECT_EQ(formats::write_hand_off("M", "D", 0, formats::CountForm::BlankAround), "M\r\nD\r\n 0 \r\n");
}

TEST(HandOff, ReadsBackWhatWasWritten) {
    for (auto form : {formats::CountForm::LeadingBlank, formats::CountForm::BlankAround}) {
        const auto h = formats::read_hand_off(formats::write_hand_off("C:\\A\\M.MSK", "C:\\A\\DEMO    .100", 38, form));
        EXPECT_EQ(h.lines, 3);
        EXPECT_EQ(h.mask_path, "C:\\A\\M.MSK");
        EXPECT_EQ(h.data_path, "C:\\A\\DEMO    .100");
        EXPECT_EQ(h.first_record, 38);
        EXPECT_EQ(h.first_to_index(), 38);
    }
}

TEST(HandOff, FirstRecordBelowOneMeansTheWholeFile) {
    // first_record keeps the number as read, while first_to_index() raises anything below 1 to 1:
    // -4 stays -4 but indexing starts at 1. A missing third line reads as 0 and so also means the
    // whole file.
    const struct {
        const char* bytes;
        int lines;
        double first;
        double to_index;
    } cases[] = {
        {"M\r\nD\r\n1\r\n", 3, 1, 1},
        {"M\r\nD\r\n 0 \r\n", 3, 0, 1},
        {"M\r\nD\r\n-4\r\n", 3, -4, 1},
        {"M\r\nD\r\n 38\r\n", 3, 38, 38},
        {"M\r\nD\r\n12abc\r\n", 3, 12, 12},  // its leading numeric value
        {"M\r\nD\r\n", 2, 0, 1},             // no third line
        {"", 0, 0, 1},
    };
    for (const auto& c : cases) {
        const auto h = formats::read_hand_off(c.bytes);
        EXPECT_EQ(h.lines, c.lines) << c.bytes;
        EXPECT_EQ(h.first_record, c.first) << c.bytes;
        EXPECT_EQ(h.first_to_index(), c.to_index) << c.bytes;
    }
}

TEST(HandOff, OnlyAWholeFirstRecordIsUsable) {
    // Wholeness is judged by value, not spelling: 3.0 passes and 12abc counts as 12. It is
    // separate from the lower bound, since 0 and -4 pass too. The first std::pair fixes the
    // element type for the braced ones after it.
    for (const auto& [line, whole] : {std::pair{" 38", true}, {" 0 ", true}, {"-4", true}, {"12abc", true},
                                      {" 3.0", true}, {" 1.5", false}, {" 3.7", false}, {".5", false}}) {
        EXPECT_EQ(formats::read_hand_off(std::string("M\r\nD\r\n") + line + "\r\n").first_is_whole(), whole) << line;
    }
}

TEST(StartFile, HoldsOneLineOfTenBytes) {
    const std::string s = formats::write_start_file();
    EXPECT_EQ(s, "ZELB.EXE\r\n");
    EXPECT_EQ(s.size(), 10u);
    EXPECT_EQ(formats::start_file_first_line(s), "ZELB.EXE");
    // An empty first line is returned as empty, not skipped in favour of X; a text without a line
    // end is returned whole.
    EXPECT_EQ(formats::start_file_first_line("\r\nX\r\n"), "");
    EXPECT_EQ(formats::start_file_first_line(""), "");
    EXPECT_EQ(formats::start_file_first_line("CMD"), "CMD");
}

}  // namespace
