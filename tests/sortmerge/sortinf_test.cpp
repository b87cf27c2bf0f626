/*
 * Feeds sort request texts to read_sort_inf and compares the parsed result, then checks that the
 * writers for the same format produce text the reader accepts. A request is a run of items: path,
 * record length, number of keys, then column, length, direction word and flag for each key, with
 * an optional list of segment starts behind. Two verdicts are kept apart: a bad request makes
 * sound() false and sets fault and fault_key, while a bad segment list leaves the request sound
 * and only segments_sound false. The tests therefore assert sound() before they index keys or
 * judge what follows them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/sortinf.h"

using formats::Direction;
using formats::read_sort_inf;
using formats::RequestFault;

namespace {

// A first part with one key (21, 20, the word) and what follows it.
std::string one_key(std::string_view word, std::string_view rest = "") {
    // The numbers are valid on purpose: the key covers bytes 21 to 40 of a 100-byte record, so
    // only the word can make the request fail. The text ends with the line end after the flag, so
    // whatever is passed as rest starts on a fresh line.
    return "C:\\ARCHIV\\DEMO.100\r\n100\r\n1\r\n21\r\n20\r\n" + std::string(word) + "\r\nN\r\n" + std::string(rest);
}

}  // namespace

TEST(SortInf, DirectionWordsFollowOneRuleForBothPrograms) {
    const struct {
        const char* word;
        std::optional<Direction> direction;
    } cases[] = {
        {"AUF", Direction::Ascending}, {"AB", Direction::Descending}, {"auf", Direction::Ascending},
        {"ab", Direction::Descending}, {" Auf  ", Direction::Ascending}, {"aB", Direction::Descending},
        {"ASC", std::nullopt},         {"", std::nullopt},             {"AUFX", std::nullopt},
        {"A B", std::nullopt},
    };
    // Case and surrounding blanks do not matter, so " Auf  " is ascending, but a blank inside the
    // word or an extra letter makes it unknown.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(formats::direction_of(c.word), c.direction);
        // The same word goes through the whole reader too, so that direction_of and read_sort_inf
        // cannot drift apart.
        const formats::SortInf s = read_sort_inf(one_key(c.word));
        if (c.direction) {
            ASSERT_TRUE(s.sound());
            EXPECT_EQ(s.keys.at(0).direction, *c.direction);
        } else {
            EXPECT_EQ(s.fault, RequestFault::Direction);
            // Keys are numbered from 1 in fault_key, unlike the index into keys.
            EXPECT_EQ(s.fault_key, 1);
        }
    }
}

TEST(SortInf, ReadsTheRequestWhateverTheLineEndsAndCommasBetweenItems) {
    // The same request with CR LF, with LF alone, and with commas and blanks between items; the
    // last form also ends without a line end.
    for (const std::string& bytes : {std::string("C:\\A\\B.100\r\n100\r\n2\r\n21\r\n3\r\nAUF\r\nN\r\n24\r\n4\r\nAB\r\nN\r\n"),
                                    std::string("C:\\A\\B.100\n100\n2\n21\n3\nAUF\nN\n24\n4\nAB\nN\n"),
                                    std::string("  C:\\A\\B.100  \r\n 100 , 2\r\n21,3,AUF,N\r\n 24 , 4 , ab , N")}) {
        const formats::SortInf s = read_sort_inf(bytes);
        ASSERT_TRUE(s.sound()) << bytes;
        EXPECT_EQ(s.path, "C:\\A\\B.100");
        EXPECT_EQ(s.record_length, 100);
        ASSERT_EQ(s.keys.size(), 2u);
        EXPECT_EQ(s.keys[0].column, 21);
        EXPECT_EQ(s.keys[0].length, 3);
        EXPECT_TRUE(s.keys[0].ascending());
        EXPECT_EQ(s.keys[1].column, 24);
        EXPECT_FALSE(s.keys[1].ascending());
        // The lengths of both keys added together: 3 + 4.
        EXPECT_EQ(s.key_length(), 7);
        // Nothing follows the keys here, so there is no list to accept, yet the request itself is
        // sound.
        EXPECT_FALSE(s.segments_sound);
    }
}

TEST(SortInf, RefusesARequestAtItsFirstFault) {
    const std::string path = "C:\\ARCHIV\\DEMO.100\r\n";
    // A key of 0 means the fault belongs to the request as a whole. Two rows sit just past a
    // limit: column 90 with length 12 would end on byte 101 of 100, and lengths 200 + 41 give 241
    // although both keys fit the 300-byte record. The sound request after the loop has 200 + 40 =
    // 240, and its second key ends on 261 + 40 - 1 = 300.
    const struct {
        const char* what;
        std::string bytes;
        RequestFault fault;
        int key;
    } cases[] = {
        {"empty", "", RequestFault::Request, 0},
        {"path only", path, RequestFault::Request, 0},
        {"comma in the path", "C:\\AR,CHIV\\DEMO.100\r\n100\r\n1\r\n21\r\n20\r\nAUF\r\nN\r\n", RequestFault::Request, 0},
        {"blank path", "   \r\n100\r\n1\r\n21\r\n20\r\nAUF\r\nN\r\n", RequestFault::Request, 0},
        {"record length not a number", path + "1O0\r\n1\r\n21\r\n20\r\nAUF\r\nN\r\n", RequestFault::Request, 0},
        {"record length 0", path + "0\r\n1\r\n21\r\n20\r\nAUF\r\nN\r\n", RequestFault::Request, 0},
        {"record length past 16 bits", path + "40000\r\n1\r\n21\r\n20\r\nAUF\r\nN\r\n", RequestFault::Request, 0},
        {"no keys", path + "100\r\n0\r\n", RequestFault::Request, 0},
        {"second key missing", path + "100\r\n2\r\n21\r\n20\r\nAUF\r\nN\r\n", RequestFault::Key, 2},
        {"flag word missing", path + "100\r\n1\r\n21\r\n20\r\nAUF\r\n", RequestFault::Key, 1},
        {"column 0", path + "100\r\n1\r\n0\r\n20\r\nAUF\r\nN\r\n", RequestFault::Key, 1},
        {"length empty", path + "100\r\n1\r\n21\r\n\r\nAUF\r\nN\r\n", RequestFault::Key, 1},
        {"key past the record", path + "100\r\n1\r\n90\r\n12\r\nAUF\r\nN\r\n", RequestFault::Key, 1},
        {"key string of 241 bytes", path + "300\r\n2\r\n1\r\n200\r\nAUF\r\nN\r\n201\r\n41\r\nAB\r\nN\r\n", RequestFault::KeysTooLong, 0},
        {"second direction unknown", path + "100\r\n2\r\n21\r\n20\r\nAUF\r\nN\r\n41\r\n5\r\nASC\r\nN\r\n", RequestFault::Direction, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const formats::SortInf s = read_sort_inf(c.bytes);
        EXPECT_EQ(s.fault, c.fault);
        EXPECT_EQ(s.fault_key, c.key);
    }
    // The largest key string and a key that ends on the last byte are sound.
    EXPECT_TRUE(read_sort_inf(path + "300\r\n2\r\n1\r\n200\r\nAUF\r\nN\r\n261\r\n40\r\nAB\r\nN\r\n").sound());
}

TEST(SortInf, TheSegmentListRightBehindTheKeysIsReadAndCheckedWhole) {
    // An empty starts stands for a list that is absent or refused. A list is taken whole or not at
    // all: with 3 announced and two starts present, neither is kept. Items beyond the announced
    // count are ignored, as in the row with a second list.
    const struct {
        const char* what;
        std::string rest;
        std::vector<std::int32_t> starts;
    } cases[] = {
        {"three segments", " 3\r\n 1\r\n 101\r\n 201\r\n", {1, 101, 201}},
        {"behind empty lines and blanks", "\r\n  \r\n\n 3\r\n 1\r\n\r\n 101\r\n 201\r\n", {1, 101, 201}},
        {"a second list behind the first", " 1\r\n 1\r\n 2\r\n 1\r\n 6\r\n", {1}},
        {"none", "", {}},
        {"no segment", " 0\r\n", {}},
        {"a start missing", " 3\r\n 1\r\n 101\r\n", {}},
        {"not starting at 1", " 2\r\n 2\r\n 101\r\n", {}},
        {"not rising", " 3\r\n 1\r\n 101\r\n 101\r\n", {}},
        {"falling", " 2\r\n 1\r\n 0\r\n", {}},
        {"not a number", " 2\r\n 1\r\n x\r\n", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const formats::SortInf s = read_sort_inf(one_key("AUF", c.rest));
        ASSERT_TRUE(s.sound());
        EXPECT_EQ(s.segments_sound, !c.starts.empty());
        EXPECT_EQ(s.segment_starts, c.starts);
    }
    const std::vector<std::int32_t> starts{1, 101, 201};
    // The bound is inclusive: a last start equal to it still passes, one above it does not.
    EXPECT_TRUE(formats::segments_within(starts, 201));
    EXPECT_FALSE(formats::segments_within(starts, 200));
}

TEST(SortInf, TellsWhetherAnythingButBlanksAndLineEndsFollowsTheKeys) {
    // The two flags are independent: trailing blanks are not text but do hide the line end, while
    // a further key beyond the announced count of 1 is text that closes with one. Cutting two
    // characters off one_key removes its final CR LF.
    const struct {
        const char* what;
        std::string bytes;
        bool text_after, line_end;
    } cases[] = {
        {"the request alone", one_key("AUF"), false, true},
        {"empty lines and blanks", one_key("AUF", "\r\n   \r\n  "), false, false},
        {"no line end after the flag", one_key("AUF").substr(0, one_key("AUF").size() - 2), false, false},
        {"blanks after the flag", one_key("AUF").substr(0, one_key("AUF").size() - 2) + "   ", false, false},
        {"a line feed alone", one_key("AUF").substr(0, one_key("AUF").size() - 1), false, true},
        {"a list of an earlier sort", one_key("AUF", " 1\r\n 1\r\n"), true, true},
        {"another key than K", one_key("AUF", "41\r\n5\r\nAB\r\nN\r\n"), true, true},
        {"more on the flag's line", one_key("AUF").substr(0, one_key("AUF").size() - 2) + ",5\r\n", true, true},
        {"an end-of-file byte", one_key("AUF", "\x1a"), true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const formats::SortInf s = read_sort_inf(c.bytes);
        ASSERT_TRUE(s.sound());
        EXPECT_EQ(s.text_after_keys, c.text_after);
        EXPECT_EQ(s.ends_with_line_end, c.line_end);
    }
}

TEST(SortInf, WhatTheWritersWriteTheReaderReadsBack) {
    const std::vector<formats::RequestedKey> keys{{3, 6, "AB"}, {21, 20, "AUF"}};
    // The blanks inside the path must survive, since only those around it are trimmed on reading.
    // Keys are written in the order given, not by column.
    const std::string request = formats::write_sort_request("C:\\ARCHIV\\DEMO    .100", 100, keys);
    EXPECT_EQ(request, "C:\\ARCHIV\\DEMO    .100\r\n100\r\n2\r\n3\r\n6\r\nAB\r\nN\r\n21\r\n20\r\nAUF\r\nN\r\n");
    const std::vector<std::int32_t> starts{1, 3177};
    const std::string list = formats::write_segment_list(2, starts);
    EXPECT_EQ(list, " 2\r\n 1\r\n 3177\r\n");
    // The request ends with a line end, so the list can be appended directly.
    const formats::SortInf s = read_sort_inf(request + list);
    ASSERT_TRUE(s.sound());
    EXPECT_EQ(s.path, "C:\\ARCHIV\\DEMO    .100");
    // RequestedKey is given no flag here; the writer supplies the N that the reader needs to
    // complete each key.
    EXPECT_EQ(s.keys[0].flag, "N");
    EXPECT_EQ(s.segment_starts, starts);
}
