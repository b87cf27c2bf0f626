// The rearrangement program's low-level routines: the frame and the text lines written with
// their codes taken literally, rectangles saved and restored, the attribute fill, directory
// counts, the current directory, the index sort and the upper-casing.
#include <gtest/gtest.h>

#include <algorithm>

#include <filesystem>
#include <string>
#include <vector>

#include "fixture.h"
#include "lowlevel/video.h"
#include "platform/cp437.h"
#include "rearrange/low.h"

using namespace platform::literals;

namespace {

class Low : public rearrange_test::Screen {};

TEST_F(Low, VidframeDrawsOnTheRectangleAndLeavesTheInside) {
    fill_screen();
    const std::string inside = box(6, 11, 8, 19);
    rearrange::VIDFRAME(5, 10, 9, 20, 2, 0x70);
    EXPECT_EQ(at(5, 10, 11), "╔═════════╗");
    EXPECT_EQ(at(9, 10, 11), "╚═════════╝");
    for (int r = 6; r <= 8; ++r) {
        EXPECT_EQ(at(r, 10, 1), "║");
        EXPECT_EQ(at(r, 20, 1), "║");
    }
    EXPECT_EQ(box(6, 11, 8, 19), inside);
    EXPECT_TRUE(run_has(5, 10, 11, 0x70));
    rearrange::VIDFRAME(12, 10, 14, 20, 1, 0x1E);
    EXPECT_EQ(at(12, 10, 11), "┌─────────┐");
    EXPECT_EQ(at(14, 10, 11), "└─────────┘");
}

TEST_F(Low, VidframeTakesFrameTypesThreeAndFourAndAttribute255Literally) {
    // The retrieval library's FRAMEDRAW draws mixed frames for 3 and 4 and keeps the screen's
    // attributes for 255; this program's VIDFRAME draws the bytes 3 and 4 and writes FFh.
    fill_screen();
    rearrange::VIDFRAME(2, 2, 4, 6, 3, 0x70);
    EXPECT_EQ(tm.video().dump_text(2, 2, 2, 6), std::string(5, '\x03'));
    rearrange::VIDFRAME(6, 2, 8, 6, 4, 0xFF);
    EXPECT_EQ(tm.video().dump_text(8, 2, 8, 6), std::string(5, '\x04'));
    EXPECT_TRUE(run_has(6, 2, 5, 0xFF));
    lowlevel::FRAMEDRAW(10, 2, 12, 6, 3, 0xFF);
    EXPECT_EQ(at(10, 2, 5), "╒═══╕");
    EXPECT_EQ(attr(10, 2), 0x1F);
}

TEST_F(Low, VidlinesWritesTheLinesFromTheCursorWithAttribute255Literally) {
    fill_screen();
    tm.video().set_cursor(0, 4, 9);  // row 5, column 10
    const std::vector<std::string> lines{"ABCDEFGH", "12", "", "not shown"};
    rearrange::VIDLINES(lines, 3, 5, 10, 0x70);
    EXPECT_EQ(box(5, 10, 7, 19), "EFGH      \n          \n          ");
    EXPECT_TRUE(run_has(6, 10, 10, 0x70));
    EXPECT_NE(at(8, 10, 9), "not shown");
    EXPECT_EQ(tm.video().cursor(0).row0, 4);
    rearrange::VIDLINES(lines, 1, 1, 8, 0xFF);
    EXPECT_EQ(at(5, 10, 8), "ABCDEFGH");
    EXPECT_TRUE(run_has(5, 10, 8, 0xFF));
    tm.video().set_cursor(0, 23, 75);  // cells off the screen are skipped
    rearrange::VIDLINES(lines, 4, 1, 10, 0x70);
    EXPECT_EQ(at(24, 76, 5), "ABCDE");
    EXPECT_EQ(at(25, 76, 5), "12   ");
}

TEST_F(Low, SaverectLoadrectAndAttrfill) {
    fill_screen();
    std::vector<std::uint8_t> area(100, 0);
    rearrange::SAVERECT(3, 4, 4, 6, area, 10);
    // Rows one after another, character and attribute per cell, from the offset.
    EXPECT_EQ(std::string(area.begin() + 10, area.begin() + 22), std::string("h\x1Fi\x1Fj\x1Fi\x1Fj\x1Fk\x1F"));
    EXPECT_EQ(area[9], 0);
    EXPECT_EQ(area[22], 0);
    for (int r = 1; r <= 25; ++r)
        for (int c = 1; c <= 80; ++c) tm.video().put(r, c, '#', 0x07);
    rearrange::LOADRECT(3, 4, 4, 6, area, 10);
    EXPECT_EQ(box(2, 3, 5, 7), "#####\n#hij#\n#ijk#\n#####");
    EXPECT_EQ(attr(3, 4), 0x1F);
    rearrange::ATTRFILL(3, 4, 4, 6, 8);
    EXPECT_EQ(box(3, 4, 4, 6), "hij\nijk");
    EXPECT_EQ(attrs(3, 4, 4, 6), "08 08 08\n08 08 08");
}

TEST(Sort, IdxsortOrdersTheIndexComparingBytesUnsigned) {
    struct Case {
        std::vector<std::string> strings;
        std::int16_t n, direction;
        std::vector<std::vector<std::int16_t>> allowed;  // equal strings may come in either order
    };
    for (const Case& c : std::vector<Case>{
             {{"B", "A", "AB", "A"}, 3, 0, {{1, 3, 2, 0}, {3, 1, 2, 0}}},
             {{"B", "A", "AB", "A"}, 3, 1, {{0, 2, 1, 3}, {0, 2, 3, 1}}},
             // Bytes compare unsigned: "Ä" (8Eh) and "é" (82h) sort after "Z".
             {{"Z", "\x8E", "A", "\x82t"}, 3, 0, {{2, 0, 3, 1}}},
             {{"Z", "\x8E", "A", "\x82t"}, 3, 1, {{1, 3, 0, 2}}},
             {{"c", "b", "a"}, 1, 0, {{1, 0, 7}}},   // only indexes 0 to n
             {{"c", "b", "a"}, 9, 0, {{2, 1, 0}}},   // n cut to the strings
             {{"c", "b", "a"}, -1, 0, {{7, 7, 7}}},  // nothing
         }) {
        std::vector<std::int16_t> index(c.strings.size(), 7);
        rearrange::IDXSORT(c.strings, index, c.n, c.direction);
        bool ok = false;
        for (const auto& a : c.allowed) ok = ok || index == a;
        EXPECT_TRUE(ok) << c.strings[0] << " n " << c.n << " direction " << c.direction;
    }
}

TEST(Upcase, ChangesOnlyAToZ) {
    std::string s = "Größe 1a-z"_cp;
    rearrange::UPCASE(s);
    EXPECT_EQ(s, std::string("GRößE 1A-Z"_cp));
}

TEST_F(Low, DirectoryCountsAndTheCurrentDirectory) {
    for (const char* d : {"DATA.I01", "DATA.I02", "DATA.J01", "SUB/INNER"}) std::filesystem::create_directories(tm.path(d));
    tm.write_file("DATA.I03", "x");
    tm.write_file("DATA.100", "x");
    tm.write_file("SUB/A.TXT", "x");
    std::int16_t n = -1;
    rearrange::DIRCOUNT("C:\\DATA.I*", n);
    EXPECT_EQ(n, 2);
    rearrange::DIRCOUNT("C:\\SUB\\*.*", n);  // "." and ".." are not counted
    EXPECT_EQ(n, 1);
    rearrange::FILECOUNT("C:\\DATA.*", n);
    EXPECT_EQ(n, 2);
    rearrange::FILECOUNT("C:\\SUB\\*.*", n);
    EXPECT_EQ(n, 1);

    // Patterns of up to 65 characters are counted; a longer one counts nothing.
    for (const std::size_t length : {64u, 65u, 66u}) {
        SCOPED_TRACE(length);
        // A folder whose DOS path with "DATA.I*" (or "DATA.1*") is `length` long.
        std::string dos = "C:\\";
        while (length - 7 - dos.size() > 9) dos += "ABCD\\";
        dos += std::string(length - 7 - dos.size() - 1, 'X') + "\\";
        std::string host = dos.substr(3, dos.size() - 4);
        std::replace(host.begin(), host.end(), '\\', '/');
        std::filesystem::create_directories(tm.path(host + "/DATA.I01"));
        tm.write_file(host + "/DATA.1", "x");
        const std::int16_t want = length <= 65 ? 1 : 0;
        ASSERT_EQ((dos + "DATA.I*").size(), length);
        rearrange::DIRCOUNT(dos + "DATA.I*", n);
        EXPECT_EQ(n, want);
        rearrange::FILECOUNT(dos + "DATA.1*", n);
        EXPECT_EQ(n, want);
        std::filesystem::remove_all(tm.path(host.substr(0, host.find('/'))));
    }

    ASSERT_EQ(tm.machine().fs().chdir("C:\\SUB\\INNER"), platform::DosErr::None);
    std::string buffer(64, '#');
    rearrange::ASMCURDIR("c", buffer);
    EXPECT_EQ(buffer.substr(0, 10), std::string("SUB\\INNER\0", 10));
    EXPECT_EQ(buffer.size(), 64u);
    buffer.assign(64, '#');
    rearrange::ASMCURDIR("", buffer);
    EXPECT_EQ(buffer.substr(0, 10), std::string("SUB\\INNER\0", 10));
    std::string shorter(63, '#');
    rearrange::ASMCURDIR("C", shorter);
    EXPECT_EQ(shorter, std::string(63, '#'));
    buffer.assign(64, '#');
    rearrange::ASMCURDIR("Q", buffer);  // no such drive: an empty directory
    EXPECT_EQ(buffer[0], '\0');
}

}  // namespace
