/*
 * Checks how the names of index directories and the files in them are derived from a data file
 * path and a mask path. The mask's ending supplies one letter, the data path supplies directory
 * and name, and two-digit numbers complete both levels. A separate check decides which directory
 * entries count.
 */
#include <gtest/gtest.h>

#include <string>

#include "formats/idxdir.h"

namespace {

const std::string kData = "C:\\ARCHIV\\DEMO    .100";

// MT1 gives J and MI1 gives K, in either case; the other endings here, and an empty path, fall
// back to I.
TEST(IndexDirectories, LetterFollowsTheMaskEnding) {
    const struct {
        const char* mask;
        char letter;
    } cases[] = {
        {"C:\\ARCHIV\\DEMO    .MSK", 'I'}, {"C:\\ARCHIV\\ADR     .MT1", 'J'}, {"C:\\ARCHIV\\adr     .mt1", 'J'},
        {"C:\\ARCHIV\\ADR     .MI1", 'K'}, {"C:\\ARCHIV\\ADR     .Mi1", 'K'}, {"C:\\ARCHIV\\ADR     .MT2", 'I'},
        {"", 'I'},
    };
    for (const auto& c : cases) EXPECT_EQ(formats::index_letter(c.mask), c.letter) << c.mask;
}

TEST(IndexDirectories, NamesAndPaths) {
    const formats::IDXDIR i(kData, "C:\\ARCHIV\\DEMO    .MSK");
    EXPECT_EQ(i.directory(), "C:\\ARCHIV\\");
    EXPECT_EQ(i.name(), "DEMO.");
    EXPECT_EQ(i.pattern(), "C:\\ARCHIV\\DEMO.I*");
    EXPECT_EQ(i.dir_name(1), "DEMO.I01");
    // The first number picks the directory and the second the file in it; both levels repeat the
    // name and letter.
    EXPECT_EQ(i.IDXPATH(1, 1), "C:\\ARCHIV\\DEMO.I01\\DEMO.I01");
    EXPECT_EQ(i.IDXPATH(12, 3), "C:\\ARCHIV\\DEMO.I12\\DEMO.I03");
    EXPECT_EQ(i.IDXPATH(1, 99), "C:\\ARCHIV\\DEMO.I01\\DEMO.I99");
    EXPECT_EQ(i.IDXPATH(1, 100), std::nullopt);  // two digits cannot name file 100
    EXPECT_EQ(i.IDXPATH(0, 1), std::nullopt);
    EXPECT_EQ(i.first_file_of("DEMO.I03    "), "C:\\ARCHIV\\DEMO.I03\\DEMO.I01");

    const formats::IDXDIR j(kData, "C:\\ARCHIV\\DEMO    .MT1");
    EXPECT_EQ(j.IDXPATH(1, 1), "C:\\ARCHIV\\DEMO.J01\\DEMO.J01");
    EXPECT_EQ(j.pattern(), "C:\\ARCHIV\\DEMO.J*");
    EXPECT_EQ(formats::IDXDIR(kData, "X.MI1").pattern(), "C:\\ARCHIV\\DEMO.K*");

    // Blanks in the directory part and the name are removed.
    const formats::IDXDIR b("C:\\MEIN ARCHIV\\AB      .100", "M.MSK");
    EXPECT_EQ(b.IDXPATH(2, 1), "C:\\MEINARCHIV\\AB.I02\\AB.I01");
}

TEST(IndexDirectories, OnlyPlainDirectoriesCount) {
    // The attribute must be exactly 0x10, the DOS directory bit, so one further bit such as
    // read-only (0x11) rules an entry out.
    EXPECT_TRUE(formats::counts_as_index_dir(0x10, "DEMO.I01"));
    EXPECT_FALSE(formats::counts_as_index_dir(0x30, "DEMO.I01"));  // archive bit too
    EXPECT_FALSE(formats::counts_as_index_dir(0x11, "DEMO.I01"));
    EXPECT_FALSE(formats::counts_as_index_dir(0x20, "DEMO.IDX"));
    EXPECT_FALSE(formats::counts_as_index_dir(0x10, "."));
    EXPECT_FALSE(formats::counts_as_index_dir(0x10, ".."));
}

}  // namespace
