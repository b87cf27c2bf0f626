// BASIS7's directory list for the file picker on a small drive, and its text padding.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "copyconv/basis7.h"
#include "copyconv/fehler.h"
#include "fixture.h"
#include "platform/machine.h"

using namespace copyconv;

namespace {

// C:\ holds the directories ARCHIV and DATA and the files A.DAT (1234 bytes, 5 March 1994,
// 14:25:36), B.DAT and C.TXT; C:\DATA the directory SUB and data files with and without a
// three-digit extension; C:\DATA\SUB is empty.
class Listing : public copyconv_test::Machine {
protected:
    Listing() {
        std::filesystem::create_directories(tm.path("ARCHIV"));
        std::filesystem::create_directories(tm.path("DATA/SUB"));
        tm.write_file("A.DAT", std::string(1234, 'a'));
        tm.write_file("B.DAT", "b");
        tm.write_file("C.TXT", "c");
        for (const char* name : {"DATA/ADR.100", "DATA/ADR.DT1", "DATA/ADR.10", "DATA/ZZZ.007", "DATA/X.1A0"})
            tm.write_file(name, "0123456789");
        std::filesystem::permissions(tm.path("DATA/ZZZ.007"), std::filesystem::perms::owner_write,
                                     std::filesystem::perm_options::remove);
        platform::DosFs& fs = tm.machine().fs();
        for (const char* name : {"C:\\A.DAT", "C:\\B.DAT", "C:\\DATA\\ADR.100", "C:\\DATA\\ZZZ.007"}) {
            const platform::DosFs::Opened o = fs.open(name, 0, 0);
            platform::DosStamp st;
            st.date = static_cast<std::uint16_t>((1994 - 1980) << 9 | 3 << 5 | 5);
            st.time = static_cast<std::uint16_t>(14 << 11 | 25 << 5 | 18);
            fs.set_stamp(o.handle, st);
            fs.close(o.handle);
        }
    }
    NameList list(std::string pattern, std::string_view options) {
        NameList l{std::move(pattern)};
        VERZLISTE(l, options);
        return l;
    }
};

}  // namespace

TEST_F(Listing, RootWithoutParentLineDirectoriesThenFilesWithSizeAndDate) {
    EXPECT_EQ(list("C:\\*.DAT", "UFGD"), (NameList{"C:\\*.DAT",
                                                  "      ARCHIV SUB-DIR ",
                                                  "        DATA SUB-DIR ",
                                                  "       A.DAT     1234 05.03.94",
                                                  "       B.DAT        1 05.03.94"}));
    EXPECT_EQ(DOSFEHLER(), 0);
}

TEST_F(Listing, SubDirectoryWithParentLineAndOnlyNumberedFiles) {
    EXPECT_EQ(list("C:\\DATA\\*.*", "UFGDN"), (NameList{"C:\\DATA\\*.*",
                                                       "          ..  UP-DIR ",
                                                       "         SUB SUB-DIR ",
                                                       "     ADR.100       10 05.03.94",
                                                       "     ZZZ.007       10 05.03.94"}));
    // A directory without sub-directories still leads up; the listing reports no error, though
    // none of its names or facts could be read.
    EXPECT_EQ(list("C:\\DATA\\SUB\\*.*", "UFGD"), (NameList{"C:\\DATA\\SUB\\*.*", "          ..  UP-DIR "}));
    EXPECT_EQ(DOSFEHLER(), 0);
}

TEST_F(Listing, ColumnsFollowTheOrderOfTheirLetters) {
    // Without "G" the file names are padded to the directory lines' width.
    EXPECT_EQ(list("C:\\*.TXT", "UF")[3], "       C.TXT         ");
    EXPECT_EQ(list("C:\\*.TXT", "F"), (NameList{"C:\\*.TXT", "       C.TXT"}));
    EXPECT_EQ(list("C:\\DATA\\ZZZ.*", "FZA")[1], "     ZZZ.007 14:25:36 A--R");
    EXPECT_EQ(list("C:\\DATA\\ZZZ.*", "FAZ")[1], "     ZZZ.007 A--R 14:25:36");
    EXPECT_EQ(list("C:\\DATA\\ZZZ.*", "FDG")[1], "     ZZZ.007 05.03.94       10");
    // "A" alone adds nothing; time and attributes go on directory lines too, size and date not.
    EXPECT_EQ(list("C:\\DATA\\ZZZ.*", "FA")[1], "     ZZZ.007");
    const NameList dirs = list("C:\\DATA\\S*.*", "UGZ");
    EXPECT_EQ(dirs[2].substr(0, 21), "         SUB SUB-DIR ");
    EXPECT_EQ(dirs[2].size(), 21u + 9u);  // the time column only
}

TEST_F(Listing, ACountingErrorLeavesTheListAsItWas) {
    NameList l{"C:\\NONE\\*.*", "old line"};
    VERZLISTE(l, "UF");
    EXPECT_EQ(l, (NameList{"C:\\NONE\\*.*", "old line"}));
    EXPECT_EQ(FEHLERNR(), 76);
}

TEST(TextPadding, CentredRightAndLeftAligned) {
    struct Case {
        std::string (*pad)(std::string_view, std::int16_t, std::string_view);
        std::string text;
        int width;
        std::string fill, result;
    } cases[] = {
        {ZENTRIER, "ABC", 8, "-", "--ABC--"},   // difference 5: two each side, one short
        {ZENTRIER, "ABC", 6, "-", "--ABC-"},    // difference 3: rounded up, one further right
        {ZENTRIER, "ABC", 4, "-", "ABC"},       // difference 1: none
        {ZENTRIER, "ABC", 5, "-", "-ABC-"},
        {ZENTRIER, "ABC", 10, "*x", "****ABC***"},  // difference 7: four, cut to the width
        {ZENTRIER, "ABCDE", 3, "-", "ABC"},
        {ZENTRIER, "", 4, "", "    "},
        {RECHTSBUND, "7", 4, "0", "0007"},
        {RECHTSBUND, "ABCDE", 3, " ", "CDE"},
        {RECHTSBUND, "  42 ", 5, " ", "   42"},
        {RECHTSBUND, "42", 0, "0", ""},
        {LINKSBUND, "AB", 4, ".", "AB.."},
        {LINKSBUND, "ABCDE", 3, ".", "ABC"},
        {LINKSBUND, " AB ", 4, "", "AB  "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.pad(c.text, static_cast<std::int16_t>(c.width), c.fill), c.result) << c.text << " " << c.width;
}
