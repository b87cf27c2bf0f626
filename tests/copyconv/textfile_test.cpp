// The readers of the text import on bytes: lines cut at LF whatever the blocks, the text ended
// by byte 1Ah, long lines cut without holding them; variant 10's record file with its record
// length from the first "#" and its taken records; the lines and records both sides make.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "copyconv/textfile.h"

using namespace copyconv;

namespace {

// Every line of `text` as the reader gives it, fed in blocks of `block` bytes.
std::vector<std::string> lines_of(std::string_view text, std::size_t keep, std::size_t block,
                                  std::optional<std::int64_t>* cut_at_line = nullptr) {
    TextLines r(keep);
    std::vector<std::string> out;
    std::size_t at = 0;
    for (;;) {
        while (r.hungry()) {
            const std::string_view b = text.substr(std::min(at, text.size()), block);
            at += b.size();
            r.feed(b);
        }
        if (r.at_end()) {
            if (cut_at_line) *cut_at_line = r.cut_at_line();
            return out;
        }
        out.emplace_back(r.next());
    }
}

std::vector<std::string> records_of(std::string_view file, std::size_t block) {
    const auto R = record_file_length(file);
    if (!R || *R < 2) return {};
    RecordLines r(*R, static_cast<std::int64_t>(file.size()));
    std::vector<std::string> out;
    std::int64_t at = r.start();
    for (;;) {
        while (r.hungry()) {
            const std::size_t n = static_cast<std::size_t>(std::min<std::int64_t>(static_cast<std::int64_t>(block), r.end() - at));
            r.feed(file.substr(static_cast<std::size_t>(at), n));
            at += static_cast<std::int64_t>(n);
        }
        if (r.at_end()) return out;
        if (const auto rec = r.next()) out.emplace_back(*rec);
    }
}

using Lines = std::vector<std::string>;

}  // namespace

TEST(TextLines, LinesEndAtLfAndTheTextAtByte26WhateverTheBlocks) {
    const std::string long_line(300, 'x');
    struct Case {
        const char* name;
        std::string text;
        Lines lines;
    } cases[] = {
        {"CR LF", "ab\r\ncd\r\n", {"ab", "cd"}},
        {"lone LF", "ab\ncd\n", {"ab", "cd"}},
        {"no end on the last line", "ab\r\ncd", {"ab", "cd"}},
        {"a CR at the text's end", "ab\r", {"ab"}},
        {"a lone CR inside stays", "a\rb\r\n", {"a\rb"}},
        {"empty lines", "\r\n\n\r\n", {"", "", ""}},
        {"empty text", "", {}},
        {"byte 26 after the last line", "ab\r\ncd\r\n\x1A", {"ab", "cd"}},
        {"byte 26 ends the text", "ab\r\n\x1A" "cd\r\n", {"ab"}},
        {"byte 26 inside a line", "ab\x1A" "cd\r\n", {"ab"}},
        {"only byte 26", "\x1A", {}},
        {"a long line cut", long_line + "\r\nz\r\n", {std::string(10, 'x'), "z"}},
        {"a long line at the end", "a\n" + long_line, {"a", std::string(10, 'x')}},
        {"a line one longer than kept", std::string(11, 'y') + "\r\n", {std::string(10, 'y')}},
        {"kept exactly, its CR dropped", std::string(10, 'y') + "\r\n", {std::string(10, 'y')}},
    };
    for (const Case& c : cases)
        for (const std::size_t block : {1, 2, 3, 7, 64, 4096}) {
            SCOPED_TRACE(std::string(c.name) + ", blocks of " + std::to_string(block));
            EXPECT_EQ(lines_of(c.text, 10, block), c.lines);
        }
}

// Byte 1Ah before the text's end is told with the line it stands in; bytes 1Ah that end the text
// are not.
TEST(TextLines, Byte26BeforeTheEndIsToldWithItsLine) {
    struct Case {
        const char* name;
        std::string text;
        Lines lines;
        std::optional<std::int64_t> cut_at;
    } cases[] = {
        {"no byte 26", "ab\r\ncd\r\n", {"ab", "cd"}, std::nullopt},
        {"byte 26 last", "ab\r\ncd\r\n\x1A", {"ab", "cd"}, std::nullopt},
        {"bytes 26 last", "ab\r\ncd\r\n\x1A\x1A\x1A\x1A", {"ab", "cd"}, std::nullopt},
        {"byte 26 after a last line without its end", "ab\r\ncd\x1A", {"ab", "cd"}, std::nullopt},
        {"inside line 2", "ab\r\nc\x1A" "d\r\nef\r\n", {"ab", "c"}, 2},
        {"first in line 2", "ab\r\n\x1A" "cd\r\n", {"ab"}, 2},
        {"first in the text", "\x1A" "ab", {}, 1},
        {"bytes 26, then more", "ab\r\ncd\x1A\x1A\x1A\x1Ax", {"ab", "cd"}, 2},
        {"a CR before it", "ab\r\x1A" "cd\r\n", {"ab"}, 1},
        {"in a long line", std::string(30, 'x') + "\x1A" "y\r\n", {std::string(10, 'x')}, 1},
    };
    for (const Case& c : cases)
        for (const std::size_t block : {1, 2, 3, 7, 64}) {
            SCOPED_TRACE(std::string(c.name) + ", blocks of " + std::to_string(block));
            std::optional<std::int64_t> cut_at = -1;
            EXPECT_EQ(lines_of(c.text, 10, block, &cut_at), c.lines);
            EXPECT_EQ(cut_at, c.cut_at);
        }
}

TEST(RecordFiles, TheRecordLengthIsWhereTheFirstHashStands) {
    struct Case {
        std::string head;
        std::optional<std::uint32_t> R;
    } cases[] = {
        {std::string(40, 'a') + "#", 40},
        {"#abc", 0},
        {"a#", 1},
        {std::string(511, 'a') + "#", 511},
        {std::string(512, 'a') + "#", std::nullopt},  // beyond the first 512 bytes
        {"", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(record_file_length(c.head), c.R) << c.head.size();
}

// Records 2 up to size / R - 1 are read; a record is taken when it starts with "#" and holds only
// bytes from the blank to A0h.
TEST(RecordFiles, TakenRecordsFromTheSecondToTheRecordCount) {
    const auto rec = [](std::string body) {
        body.resize(10, '.');
        return body;
    };
    const std::string file = rec("head") + rec("#one") + rec("two") + rec("#th\x01ree") + rec("#f\xA0ur") + rec("#fi\xA1") +
                             rec("#six") + rec("#last");
    // 8 records of 10 bytes: the record count is 7, so "#last" is not read.
    const Lines expected = {rec("#one"), rec("#f\xA0ur"), rec("#six")};
    for (const std::size_t block : {1, 9, 10, 11, 25, 4096}) EXPECT_EQ(records_of(file, block), expected) << block;
    EXPECT_TRUE(records_of(rec("head") + rec("#x").substr(0, 4), 64).empty());  // a record count below 2
}

TEST(Conversions, ALineIsTheDataPartAndARecordHasItsHeader) {
    std::string record = "ABCDEFGHIJKLMNOPQRST" + std::string("data part\r");
    std::string text;
    append_line(text, record);
    EXPECT_EQ(text, "data part\r\r\n");
    EXPECT_TRUE(holds_line_end(record));
    EXPECT_FALSE(holds_line_end("\r\n" + std::string(18, ' ') + "clean"));  // the header does not count
    EXPECT_FALSE(holds_text_end(record));
    EXPECT_TRUE(holds_text_end(std::string(20, ' ') + "a\x1A" "b"));
    EXPECT_FALSE(holds_text_end("\x1A" + std::string(19, ' ') + "clean"));

    struct Case {
        NewRecords form;
        std::uint32_t number;
        std::string data, record;
    } cases[] = {
        {{30, true, true}, 255, "line", " 10000FF            line      "},
        {{30, false, true}, 255, "line", " 1000255            line      "},
        {{30, true, false}, 255, "", "  0000FF                      "},
        {{25, true, false}, 1, "longer than five", "  000001            longe"},
    };
    for (const Case& c : cases) {
        std::string out;
        append_record(out, c.form, c.number, c.data);
        EXPECT_EQ(out, c.record);
    }
}
