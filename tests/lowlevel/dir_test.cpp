/*
 * Exercises the DOS-style directory routines: searches, file probes, deletion, drive probes, path
 * splitting and printer status. Tests set up files through the TestMachine or its DOS file system,
 * then call the routines, which take no machine argument and answer through reference parameters
 * or small integer codes. Searches depend on order: FFIRST starts one, FNAME, FSIZE, FSIZEW,
 * FTIME, FDATE and FATTR read the entry it stopped on, and FNEXT moves on until r is no longer 0.
 * Most output variables are preset to a value the test does not expect, so that a result left
 * unwritten shows.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "lowlevel/dir.h"
#include "lowlevel/files.h"
#include "platform/testing/test_machine.h"

using namespace lowlevel;
using platform::DosErr;
using platform::testing::TestMachine;

namespace {

// googletest builds a new DirTest for each TEST_F, and the TestMachine is built and destroyed with
// it. A test therefore has to create the files, attributes and current directory it needs.
class DirTest : public ::testing::Test {
protected:
    platform::DosFs& fs() { return tm.machine().fs(); }
    // Every name that FFIRST/FNEXT give for the pattern.
    std::set<std::string> found(const std::string& pattern, int mask = 0x27) {
        // A set drops order and repeats, so the comparison does not depend on the order in which
        // the search gives the names.
        std::set<std::string> names;
        std::int16_t r = 0;
        for (FFIRST(pattern, static_cast<std::int16_t>(mask), r); r == 0; FNEXT(r)) {
            // FNAME writes into a string that the caller has sized. Twelve characters hold the
            // longest 8.3 name (8 + 1 + 3), and len tells how many of them belong to the name.
            std::string n(12, ' ');
            std::int16_t len = 0;
            FNAME(n, len);
            names.insert(n.substr(0, static_cast<std::size_t>(len)));
        }
        // 18 is the DOS code for "no more files". A search that stops with another code, such as 3
        // for a missing path, fails here instead of passing as a short list.
        EXPECT_EQ(r, 18) << pattern;
        return names;
    }
    // Opens the file with access 2 (read and write), sets the packed DOS time and date on the
    // handle and closes it. A failed ASSERT leaves only this helper, so the calling test would run
    // on with the old stamp.
    void stamp(const std::string& name, std::uint16_t time, std::uint16_t date) {
        const auto o = fs().open(name, 2, 0);
        ASSERT_EQ(o.err, DosErr::None);
        fs().set_stamp(o.handle, {time, date});
        fs().close(o.handle);
    }
    TestMachine tm;
};

using Names = std::set<std::string>;

}  // namespace

TEST_F(DirTest, FindFirstAndNextFollowTheDosWildcards) {
    for (const char* n : {"A.SUC", "B.SUC", "AB.SUC", "C.TXT", "SUCHD001.SUC", "NOEXT"}) tm.write_file(n, "x");
    tm.write_file("R.SUC", "read-only");
    // The read-only file is expected even under mask 0, because that attribute does not hide a
    // file from a search. The directory D.SUC appears only when the mask has bit 10h. Mask 27h
    // combines read-only, hidden, system and archive.
    ASSERT_EQ(fs().set_attributes("R.SUC", platform::attr::ReadOnly), DosErr::None);
    ASSERT_EQ(fs().mkdir("D.SUC"), DosErr::None);
    // The last row gives std::string an explicit length of 6 so that the zero byte becomes part of
    // the pattern. The search has to stop at that byte and still find C.TXT.
    struct Case {
        std::string pattern;
        int mask;
        Names want;
    } cases[] = {
        {"*.SUC", 0x27, {"A.SUC", "B.SUC", "AB.SUC", "SUCHD001.SUC", "R.SUC"}},
        {"*.SUC", 0x00, {"A.SUC", "B.SUC", "AB.SUC", "SUCHD001.SUC", "R.SUC"}},
        {"*.SUC", 0x10, {"A.SUC", "B.SUC", "AB.SUC", "SUCHD001.SUC", "R.SUC", "D.SUC"}},  // directories with 10h
        {"?.SUC", 0x27, {"A.SUC", "B.SUC", "R.SUC"}},
        {"a?.suc", 0x27, {"A.SUC", "AB.SUC"}},  // "?" also matches no character at the end
        {"SUCHD???.SUC", 0x27, {"SUCHD001.SUC"}},
        {"*.*", 0x27, {"A.SUC", "B.SUC", "AB.SUC", "C.TXT", "SUCHD001.SUC", "NOEXT", "R.SUC"}},
        {std::string("C.TXT\0", 6), 0x27, {"C.TXT"}},
    };
    for (const Case& c : cases) EXPECT_EQ(found(c.pattern, c.mask), c.want) << c.pattern;

    std::int16_t r = 0;
    // An empty pattern is refused with -1, which is not a DOS code.
    FFIRST("", 0x27, r);
    EXPECT_EQ(r, -1);
    FFIRST("*.XYZ", 0x27, r);
    // Both DOS answers for an unmatched pattern are accepted: 2, file not found, and 18, no more
    // files.
    EXPECT_TRUE(r == 2 || r == 18) << r;
    FFIRST("NODIR\\*.*", 0x27, r);
    EXPECT_EQ(r, 3);
    // After the failed search (3, path not found) FNEXT reports 18, so a loop that overlooks
    // FFIRST's error still ends.
    FNEXT(r);
    EXPECT_EQ(r, 18);
}

// Walks through *.SUC while other routines look up files between the steps. If one of them
// disturbed the search that FFIRST started, FNAME could give OTHER.TXT, FSIZE could give 5 instead
// of 2, or the walk would miss a name.
TEST_F(DirTest, ASearchInProgressSurvivesTheFileTests) {
    for (const char* n : {"A.SUC", "B.SUC", "C.SUC"}) tm.write_file(n, "xx");
    tm.write_file("OTHER.TXT", "12345");
    std::int16_t r = 0;
    FFIRST("*.SUC", 0x27, r);
    ASSERT_EQ(r, 0);
    std::set<std::string> names;
    std::string n(12, ' ');
    std::int16_t len = 0;
    // The body may run before the first FNEXT because the ASSERT above has made sure that FFIRST
    // found an entry.
    do {
        // Searches of their own between the steps.
        EXPECT_EQ(FILETEST("OTHER.TXT"), -1);
        EXPECT_EQ(FILEMATCHES("*.TXT"), 1);
        EXPECT_EQ(FILESIZE("OTHER.TXT"), 5);
        EXPECT_EQ(SUBDIRCOUNT("*.*"), 0);
        FNAME(n, len);
        names.insert(n.substr(0, static_cast<std::size_t>(len)));
        std::int32_t size = 0;
        FSIZE(size);
        EXPECT_EQ(size, 2);
        FNEXT(r);
    } while (r == 0);
    EXPECT_EQ(names, (Names{"A.SUC", "B.SUC", "C.SUC"}));
}

TEST_F(DirTest, TheCurrentEntryGivesAttributeSizeTimeAndDate) {
    // 70000 does not fit in 16 bits, so FSIZEW needs both words: 1 * 65536 + 4464.
    tm.write_file("BIG.DAT", std::string(70000, 'b'));
    // 13:45:31 on 2 March 1995; DOS keeps the seconds halved.
    stamp("BIG.DAT", static_cast<std::uint16_t>(13 << 11 | 45 << 5 | 31 / 2),
          static_cast<std::uint16_t>((1995 - 1980) << 9 | 3 << 5 | 2));
    std::int16_t r = 0;
    FFIRST("BIG.DAT", 0x27, r);
    ASSERT_EQ(r, 0);
    std::int16_t hour = 0, minute = 0, second = 0, month = 0, day = 0, year = 0, attribute = 0;
    FTIME(hour, minute, second);
    FDATE(month, day, year);
    FATTR(attribute);
    EXPECT_EQ(hour, 13);
    EXPECT_EQ(minute, 45);
    // 31 / 2 is stored as 15 and comes back as 15 * 2 = 30, so an odd second loses one.
    EXPECT_EQ(second, 30);
    EXPECT_EQ(month, 3);
    EXPECT_EQ(day, 2);
    EXPECT_EQ(year, 1995);
    // 20h is the DOS archive attribute. The file carries it although the test sets no attribute.
    EXPECT_EQ(attribute, 0x20);
    std::uint16_t low = 0, high = 0;
    FSIZEW(low, high);
    EXPECT_EQ(low, 70000 - 65536);
    EXPECT_EQ(high, 1);
    std::int32_t size = 0;
    FSIZE(size);
    EXPECT_EQ(size, 70000);

    // BIG.DAT has 7 characters and would fit into 11, yet FNAME wants room for a full 12-character
    // name. It answers -1 and leaves the string alone.
    std::string short_name(11, '*');
    std::int16_t len = 0;
    FNAME(short_name, len);
    EXPECT_EQ(len, -1);
    EXPECT_EQ(short_name, std::string(11, '*'));
    // A longer string is accepted. The name goes to the front, and the characters after it are
    // neither cut nor blanked.
    std::string name(14, '*');
    FNAME(name, len);
    EXPECT_EQ(len, 7);
    EXPECT_EQ(name, "BIG.DAT*******");
}

// FILETEST answers -1 for found and 0 for not found, while FILEMATCHES and SUBDIRCOUNT give
// counts. FILESIZE uses -1 for "no size", which keeps 0 free for an empty file.
TEST_F(DirTest, FileTestsCountFilesAndPlainSubdirectories) {
    tm.write_file("NAME.100", "data");
    tm.write_file("NAME.IDX", "not a directory");
    tm.write_file("EMPTY.TXT", "");
    tm.write_file("RO.SYS", "r");
    fs().set_attributes("RO.SYS", platform::attr::ReadOnly);
    for (const char* d : {"NAME.I01", "NAME.I02", "NAME.I03", "SUB"}) ASSERT_EQ(fs().mkdir(d), DosErr::None);
    // The probes answer for this 65-character name just as they do for a file that does not exist,
    // without an error code of its own.
    const std::string too_long(65, 'A');

    EXPECT_EQ(FILETEST("NAME.100"), -1);
    EXPECT_EQ(FILETEST("SUB"), 0);  // a directory is not a file
    EXPECT_EQ(FILETEST("RO.SYS"), -1);
    EXPECT_EQ(FILETEST("*.100"), -1);
    EXPECT_EQ(FILETEST("*.SUC"), 0);
    EXPECT_EQ(FILETEST(""), 0);
    EXPECT_EQ(FILETEST(too_long), 0);

    // NAME.100 and NAME.IDX count. The directories NAME.I01 to NAME.I03 fit the pattern too but
    // are left out.
    EXPECT_EQ(FILEMATCHES("NAME.*"), 2);
    EXPECT_EQ(FILEMATCHES("*.SUC"), 0);
    EXPECT_EQ(FILEMATCHES(too_long), 0);

    EXPECT_EQ(SUBDIRCOUNT("NAME.I*"), 3);  // not the file NAME.IDX
    // The three NAME.I0x directories and SUB make 4.
    EXPECT_EQ(SUBDIRCOUNT("*.*"), 4);
    ASSERT_EQ(fs().chdir("SUB"), DosErr::None);
    EXPECT_EQ(SUBDIRCOUNT("*.*"), 0);  // "." and ".." never count
    EXPECT_EQ(SUBDIRCOUNT("..\\NAME.I0?"), 3);
    EXPECT_EQ(SUBDIRCOUNT(too_long), 0);
    // The names below are relative, so the current directory has to be the root again before
    // FILESIZE can find them.
    ASSERT_EQ(fs().chdir("\\"), DosErr::None);

    EXPECT_EQ(FILESIZE("NAME.100"), 4);
    EXPECT_EQ(FILESIZE("EMPTY.TXT"), 0);
    EXPECT_EQ(FILESIZE("MISSING.TXT"), -1);
    EXPECT_EQ(FILESIZE(""), -1);
    EXPECT_EQ(FILESIZE(too_long), -1);
}

// The sizes the routines give never turn negative: a file too large for DOS (2^31 bytes and
// more) has none, is told apart from a missing one, and cannot be opened (sparse files).
TEST_F(DirTest, SizesAtAndBeyondTheLargestDosFile) {
    struct Case {
        std::int64_t bytes;
        std::int32_t size;  // FILESIZE and FSIZE
        std::uint16_t high;  // FSIZEW
    };
    // The cases lie on the limit, one byte past it and far past it. 3000000000 is B2D05E00h, so
    // FSIZEW still gives the unsigned high word B2D0h, while the signed 32-bit size becomes -1.
    const Case cases[] = {{0x7FFFFFFF, 0x7FFFFFFF, 0x7FFF}, {0x80000000LL, -1, 0x8000}, {3'000'000'000LL, -1, 0xB2D0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        tm.write_file("BIG.100", "");
        std::error_code ec;
        std::filesystem::resize_file(tm.path("BIG.100"), static_cast<std::uintmax_t>(c.bytes), ec);
        // GTEST_SKIP returns from the whole test, so on a host that cannot make such a file the
        // remaining cases and the check after the loop do not run either.
        if (ec) GTEST_SKIP() << "no sparse files here";
        EXPECT_EQ(FILESIZE("BIG.100"), c.size);
        EXPECT_EQ(FILETEST("BIG.100"), -1);
        std::int64_t bytes = 0;
        // The byte count is delivered whether or not the file is too large; a negative expected
        // size marks the cases past the limit.
        EXPECT_EQ(file_too_large("BIG.100", &bytes), c.size < 0);
        EXPECT_EQ(bytes, c.bytes);
        std::int16_t r = 0;
        FFIRST("BIG.100", 0x27, r);
        ASSERT_EQ(r, 0);
        std::int32_t size = 0;
        std::uint16_t low = 0, high = 0;
        FSIZE(size);
        FSIZEW(low, high);
        EXPECT_EQ(size, c.size);
        EXPECT_EQ(high, c.high);
        std::uint16_t h = 0;
        std::int16_t err = 0;
        HOPEN("BIG.100", 0, 0, h, err);
        EXPECT_EQ(err, c.size < 0 ? 5 : 0);
        // Only the case of 2^31 - 1 bytes gets this far. The larger files are refused with 5,
        // access denied, and leave no handle to test or close.
        if (h != 0) {
            std::int32_t hsize = 0, pos = 0;
            HSIZE(h, hsize);
            EXPECT_EQ(hsize, c.size);
            EXPECT_EQ(HSEEKEND(h), c.size);
            HTELL(h, pos);
            EXPECT_EQ(pos, 0);  // the offset 2^31 - 1 has no position counted from 1
            // The record starts at (65535 - 1) * 65535 = 4294770690, above the largest offset
            // 2147483647.
            EXPECT_EQ(HSEEKREC(h, 65535, 65535), -1);  // beyond the largest file
            HCLOSE(h);
        }
    }
    // A missing file does not count as too large, and the byte count may be left out of the call.
    EXPECT_FALSE(file_too_large("MISSING.100"));
}

TEST_F(DirTest, FilekillDeletesExactlyTheNamedFile) {
    for (const char* n : {"A.SUC", "B.SUC", "RO.TXT"}) tm.write_file(n, "x");
    fs().set_attributes("RO.TXT", platform::attr::ReadOnly);
    // The order of the rows matters: the wildcard names are tried while A.SUC and B.SUC both
    // exist, and the one successful delete comes last. The codes 3 and 5 are DOS's path not found
    // and access denied.
    struct Case {
        std::string name;
        std::int16_t err;
    } cases[] = {
        {"*.SUC", -1}, {"?.SUC", -1}, {"MISSING.SUC", -1}, {"", -1},
        {std::string(60, 'X') + ".SUC", -1}, {"NODIR\\A.SUC", 3}, {"RO.TXT", 5}, {"a.suc", 0},
    };
    for (const Case& c : cases) {
        std::int16_t err = 9;
        FILEKILL(c.name, err);
        EXPECT_EQ(err, c.err) << c.name;
    }
    EXPECT_FALSE(tm.exists("A.SUC"));
    EXPECT_TRUE(tm.exists("B.SUC"));
    EXPECT_TRUE(tm.exists("RO.TXT"));
}

namespace {
// Makes every create on the drive fail with a DOS critical error.
class CriticalCreate final : public platform::FaultHook {
public:
    explicit CriticalCreate(DosErr e) : e_(e) {}
    // Only creates get the error. Other operations return None and go through, so the drive itself
    // still answers while the probe's file cannot be made.
    DosErr before(platform::FsOp op, const std::string&, std::uint32_t&) override {
        return op == platform::FsOp::Create ? e_ : DosErr::None;
    }

private:
    DosErr e_;
};
}  // namespace

// DRVTEST finds out whether a drive can be written by creating something on it. Afterwards the
// folder must hold just the two user files with their old contents, so the probe has to remove
// what it made and may not overwrite an existing name.
TEST_F(DirTest, DrvtestProbesWithoutTouchingTheUsersFiles) {
    tm.write_file("LIKE-WOW.MAN", "a user's file");
    tm.write_file("LIKE-001.MAN", "another");
    EXPECT_EQ(DRVTEST(""), -1);
    EXPECT_EQ(DRVTEST("c"), -1);
    EXPECT_EQ(DRVTEST("C:\\DATA"), -1);  // only the first character counts
    EXPECT_EQ(tm.read_file("LIKE-WOW.MAN"), "a user's file");
    EXPECT_EQ(tm.read_file("LIKE-001.MAN"), "another");
    std::vector<std::string> left;
    for (const auto& e : std::filesystem::directory_iterator(tm.folder('C'))) left.push_back(e.path().filename());
    // directory_iterator gives entries in no fixed order, so they are sorted before the
    // comparison.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"LIKE-001.MAN", "LIKE-WOW.MAN"}));

    EXPECT_EQ(DRVTEST("Q"), 0);  // no such drive
    const std::string screen = tm.screen_utf8();
    for (DosErr e : {DosErr::DriveNotReady, DosErr::WriteProtected}) {
        CriticalCreate hook(e);
        fs().set_fault_hook(&hook);
        EXPECT_EQ(DRVTEST("C"), 0);
        // The hook is a local of this loop turn. It has to be unhooked before it goes out of
        // scope, or the file system would keep a dangling pointer.
        fs().set_fault_hook(nullptr);
    }
    EXPECT_EQ(tm.screen_utf8(), screen);  // no prompt
}

TEST_F(DirTest, DrvtestTestsTheCurrentDirectoryOfTheDrive) {
    TestMachine::Options o;
    o.extra_drives = {'A'};
    // DRVTEST is not told which machine to use. The test relies on it acting on this one, built
    // after the fixture's tm and given the extra drive A.
    TestMachine two(o);
    platform::DosFs& f = two.machine().fs();
    ASSERT_EQ(f.mkdir("A:\\SUB"), DosErr::None);
    ASSERT_EQ(f.chdir("A:\\SUB"), DosErr::None);
    EXPECT_EQ(DRVTEST("a"), -1);
    // DOS keeps a current directory for each drive, so "a" means A:\SUB here. The probe must leave
    // nothing behind in it.
    EXPECT_TRUE(std::filesystem::is_empty(two.folder('A') / "SUB"));
}

TEST_F(DirTest, DircurAndDrvletterGiveTheCurrentDirectoryAndDrive) {
    ASSERT_EQ(fs().mkdir("DATA"), DosErr::None);
    ASSERT_EQ(fs().mkdir("DATA\\OLD"), DosErr::None);
    EXPECT_EQ(DIRCUR("c"), "\\");
    // An empty string asks for the current drive. The root comes back as a lone backslash, and
    // deeper directories have no backslash at the end.
    EXPECT_EQ(DIRCUR(""), "\\");
    ASSERT_EQ(fs().chdir("C:\\DATA\\OLD"), DosErr::None);
    EXPECT_EQ(DIRCUR("c"), "\\DATA\\OLD");
    EXPECT_EQ(DIRCUR("C:"), "\\DATA\\OLD");
    EXPECT_EQ(DIRCUR(""), "\\DATA\\OLD");
    std::string d = "?x";
    // Only the first character is replaced, so "?x" becomes "Cx". An empty string has no room for
    // the letter and stays empty.
    DRVLETTER(d);
    EXPECT_EQ(d, "Cx");
    std::string none;
    DRVLETTER(none);
    EXPECT_EQ(none, "");
}

TEST_F(DirTest, PathsplitGivesDriveDirectoryAndName) {
    // The directory loses its closing backslash unless it is the root: C:\DATA\FILE.100 gives
    // \DATA, but C:\FILE.100 gives \. Without a drive letter the drive string keeps its "?", even
    // for ":X", where the colon is still dropped from the name.
    struct Case {
        std::string path;
        std::string drive;
        int has_drive;
        std::string dir, name;
    } cases[] = {
        {"C:\\DATA\\FILE.100", "C", 1, "\\DATA", "FILE.100"},
        {"C:\\FILE.100", "C", 1, "\\", "FILE.100"},
        {"\\A\\B.C", "?", 0, "\\A", "B.C"},
        {"C:NAME", "C", 1, "", "NAME"},
        {"C:\\DATA\\", "C", 1, "\\DATA", ""},
        {"c:", "c", 1, "", ""},
        {"FILE.100", "?", 0, "", "FILE.100"},
        {"DATA\\SUB\\X.1", "?", 0, "DATA\\SUB", "X.1"},
        {"\\X", "?", 0, "\\", "X"},
        {":X", "?", 0, "", "X"},
        {"", "?", 0, "", ""},
        {"C:\\" + std::string(62, 'D'), "?", 0, "", ""},  // 65 characters: refused
        {"C:\\ABCDEFGHIJKLMNOP.TXT", "C", 1, "\\", "ABCDEFGHIJKL"},  // the name string holds 12
    };
    for (const Case& c : cases) {
        // The caller sizes these strings and PATHSPLIT must not resize them. Only the first dlen
        // and nlen characters count, and a name longer than 12 is cut to fit.
        std::string drive = "?", dir(64, ' '), name(12, ' ');
        std::int16_t has = 9, dlen = 9, nlen = 9;
        PATHSPLIT(c.path, drive, has, dir, dlen, name, nlen);
        SCOPED_TRACE(c.path);
        EXPECT_EQ(drive, c.drive);
        EXPECT_EQ(has, c.has_drive);
        EXPECT_EQ(dir.substr(0, static_cast<std::size_t>(dlen)), c.dir);
        EXPECT_EQ(name.substr(0, static_cast<std::size_t>(nlen)), c.name);
        EXPECT_EQ(dir.size(), 64u);
        EXPECT_EQ(name.size(), 12u);
    }
}

TEST_F(DirTest, PrnreadyAsksTheStatusOfPrinters1To3) {
    TestMachine::Options o;
    o.settings["DOS_LPT2"] = "device:/nonexistent/lp0";
    TestMachine m(o);
    std::int16_t ready = 9;
    PRNREADY(1, ready);  // LPT1 is a file of the test machine
    EXPECT_EQ(ready, -1);
    // Printer 2 points to a device that does not exist, 3 is given no setting here, and 4, 0 and
    // -1 lie outside the range of printers. All of them must answer 0 rather than leave ready
    // alone.
    for (int n : {2, 3, 4, 0, -1}) {
        ready = 9;
        PRNREADY(static_cast<std::int16_t>(n), ready);
        EXPECT_EQ(ready, 0) << n;
    }
}
