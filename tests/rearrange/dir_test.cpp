// The software-interrupt routine (the DOS and BIOS services it serves, critical errors, refused
// pairs) and the directory reading of the file picker.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "fixture.h"
#include "rearrange/intcall.h"
#include "rearrange/readdir.h"

using platform::DosErr;
using platform::FsOp;
using rearrange::INTCALL;
using rearrange::IntArgs;
using rearrange::NamedBuffer;
using rearrange_test::Fail;

namespace {

// service() sets up the arguments for the interrupt and its AH; AL is put in afterwards, and the
// tests fill the other registers themselves.
IntArgs call(int intno, int ah, int al = 0) {
    IntArgs a = rearrange::service(static_cast<std::int16_t>(intno), static_cast<std::int16_t>(ah));
    a.al = static_cast<std::int16_t>(al);
    return a;
}

// The DOS date word: years since 1980 from bit 9, month from bit 5, day below. 2 March 1995 gives
// 15 << 9 | 3 << 5 | 2 = 0x1E62, the default date of file().
std::uint16_t pack_date(int y, int m, int d) { return static_cast<std::uint16_t>((y - 1980) << 9 | m << 5 | d); }
// Seconds are stored halved, so an odd second would be lost; the tests use even ones. 13:45:30
// gives 13 << 11 | 45 << 5 | 15 = 0x6DAF.
std::uint16_t pack_time(int h, int m, int s) { return static_cast<std::uint16_t>(h << 11 | m << 5 | s / 2); }

class Dos : public rearrange_test::Screen {
protected:
    // A file of `size` bytes with a DOS stamp.
    void file(const std::string& dos_path, std::size_t size, std::uint16_t date = 0x1E62, std::uint16_t time = 0) {
        // The stamp is set after the write and before the close, while the handle is still valid.
        // A failing ASSERT leaves only this helper, not the test that called it.
        platform::DosFs& fs = tm.machine().fs();
        const auto o = fs.create(dos_path);
        ASSERT_EQ(o.err, DosErr::None) << dos_path;
        const std::string bytes(size, 'x');
        fs.write(o.handle, bytes.data(), static_cast<std::uint32_t>(bytes.size()));
        fs.set_stamp(o.handle, {time, date});
        fs.close(o.handle);
    }
    struct Listing {
        std::vector<std::string> lines;
        // None of the tests expects -1, so a result that READDIR leaves unset shows up as a
        // failure.
        std::int16_t status = -1, err = -1, count = -1;
    };
    // The default mask 32 is the archive bit, which selects ordinary files; 0x10 asks for
    // directories.
    Listing read(std::string_view dir, std::string_view filter = "", std::int16_t detail = 0,
                 std::int16_t mask = 32, std::string_view pattern = "*.*") {
        Listing l;
        rearrange::READDIR(l.lines, "C", dir, pattern, filter, mask, l.status, l.err, l.count, detail);
        return l;
    }
    // Element 0 is no entry, so the names start at 1. The first 12 characters are the name padded
    // to 8, the point and the extension padded to 3. The set drops the order, and also duplicates,
    // which only a check of the count can reveal.
    static std::set<std::string> names(const Listing& l) {
        std::set<std::string> out;
        for (std::size_t i = 1; i < l.lines.size(); ++i) out.insert(l.lines[i].substr(0, 12));
        return out;
    }
};

TEST_F(Dos, CurrentDriveInAl) {
    IntArgs a = call(0x21, 0x19);
    INTCALL(a);
    EXPECT_EQ(a.al, 2);  // C:
    // 255 in err means that no critical error occurred; other values are the critical error's
    // code.
    EXPECT_EQ(a.err, 255);
}

TEST_F(Dos, PairsThatAreNotServedAreAProgrammingError) {
    for (const auto& [intno, ah] : std::vector<std::pair<int, int>>{{0x21, 0x47}, {0x21, 0x3D}, {0x21, 0x4C}, {0x10, 0x00},
                                                                    {0x10, 0x02}, {0x17, 0x00}, {0x13, 0x00}, {0x33, 0x00}}) {
        IntArgs a = call(intno, ah);
        EXPECT_THROW(INTCALL(a), std::logic_error) << intno << " " << ah;
    }
    IntArgs a = call(0x21, 0x1A);
    a.dl = 77;  // a handle no buffer has
    EXPECT_THROW(INTCALL(a), std::logic_error);
    // The call before failed on its handle, so there is still no transfer area from which a search
    // could be continued.
    a = call(0x21, 0x4F);
    EXPECT_THROW(INTCALL(a), std::logic_error);  // no transfer area set
}

TEST_F(Dos, FindFirstFillsTheTransferAreaAsDosDoes) {
    std::filesystem::create_directories(tm.path("DATA"));
    file("C:\\DATA\\KUNDEN.100", 1234, pack_date(1995, 3, 2), pack_time(13, 45, 30));
    ASSERT_EQ(tm.machine().fs().set_attributes("C:\\DATA\\KUNDEN.100", platform::attr::ReadOnly | platform::attr::Archive),
              DosErr::None);
    // 43 bytes is the size of the DOS search record. The filler 0x55 makes a byte that was not
    // written visible, and the junk after the zero must not become part of the path.
    std::string area(43, '\x55'), path = std::string("C:\\DATA\\*.100") + '\0' + "junk";
    // Both buffers refer to the strings and do not copy them: the search writes into area, and the
    // loop below puts new paths into path and uses the same name again. The strings must outlive
    // them.
    const NamedBuffer dta(area), named(path);
    IntArgs a = call(0x21, 0x1A);
    dta.into_dx(a);
    INTCALL(a);
    // AL starts at 0x55, so the 0 expected below has to come from the service.
    a = call(0x21, 0x4E, 0x55);
    // The attribute bits of a search except the volume label's, 08h.
    a.cl = 0x37;
    named.into_dx(a);
    INTCALL(a);
    EXPECT_EQ(a.al, 0);
    // Read-only 01h and archive 20h, as set above.
    EXPECT_EQ(static_cast<std::uint8_t>(area[21]), 0x21);
    // The casts are needed because char may be signed: a byte from 80h up would otherwise spread
    // its sign over the high bits.
    EXPECT_EQ(static_cast<std::uint8_t>(area[22]) | static_cast<std::uint8_t>(area[23]) << 8, pack_time(13, 45, 30));
    EXPECT_EQ(static_cast<std::uint8_t>(area[24]) | static_cast<std::uint8_t>(area[25]) << 8, pack_date(1995, 3, 2));
    EXPECT_EQ(area.substr(26, 4), std::string("\xD2\x04\0\0", 4));  // 1234, low byte first
    // The name field is 13 bytes: 8, a point, 3 and the closing zero. This name has 10 characters,
    // so three zeros follow.
    EXPECT_EQ(area.substr(30, 13), std::string("KUNDEN.100\0\0\0", 13));
    a = call(0x21, 0x4F);
    INTCALL(a);
    EXPECT_EQ(a.al, 18);  // no more files

    struct Case {
        const char* path;
        int al;
    };
    // An existing folder without a match gives 18, a missing folder 3. Both come back in AL and
    // are no critical errors, so err stays 255.
    for (const Case& c : {Case{"C:\\DATA\\*.200", 18}, Case{"C:\\NONE\\*.*", 3}, Case{"C:\\DATA\\KUNDEN.100", 0}}) {
        path = std::string(c.path) + '\0';
        a = call(0x21, 0x4E);
        named.into_dx(a);
        INTCALL(a);
        EXPECT_EQ(a.al, c.al) << c.path;
        EXPECT_EQ(a.err, 255) << c.path;
    }
}

TEST_F(Dos, ACriticalErrorGivesItsCodeAndLeavesTheRegisters) {
    std::string area(43, '\0'), path = std::string("C:\\*.*") + '\0';
    const NamedBuffer dta(area), named(path);
    IntArgs a = call(0x21, 0x1A);
    dta.into_dx(a);
    INTCALL(a);
    for (const auto& [err, code] : std::vector<std::pair<DosErr, int>>{{DosErr::DriveNotReady, 2},
                                                                       {DosErr::WriteProtected, 0},
                                                                       {DosErr::WriteFault, 10},
                                                                       {DosErr::ReadFault, 11},
                                                                       {DosErr::GeneralFailure, 12}}) {
        Fail f(FsOp::Find, err);
        fault(f);
        // AL and CL start with recognisable values to show that a critical error leaves them as
        // they were.
        a = call(0x21, 0x4E, 0x5A);
        a.cl = 0x10;
        named.into_dx(a);
        IntArgs before = a;
        INTCALL(a);
        EXPECT_EQ(a.err, code);
        EXPECT_EQ(a.al, before.al);
        EXPECT_EQ(a.cl, before.cl);
        // f ends with this round, so the hook is taken out before the next round installs its own.
        tm.machine().fs().set_fault_hook(nullptr);
    }
}

TEST_F(Dos, BiosScrollsFillWithTheAttributeInBh) {
    // Window rows 1 to 3, columns 2 to 5 (from 0) of a screen "a".."z": up or down by AL rows;
    // the new rows blank in BH; AL 0 or more rows than the window holds clear it.
    struct Case {
        int ah, al;
        const char* text;  // rows 1 to 5, columns 1 to 8 (from 1) afterwards
    };
    for (const Case& c : {Case{0x06, 1, "cdefghij\ndeghijjk\nefhijkkl\nfg    lm\nghijklmn"},
                          Case{0x07, 1, "cdefghij\nde    jk\neffghikl\nfgghijlm\nghijklmn"},
                          Case{0x06, 2, "cdefghij\ndehijkjk\nef    kl\nfg    lm\nghijklmn"},
                          Case{0x06, 0, "cdefghij\nde    jk\nef    kl\nfg    lm\nghijklmn"},
                          Case{0x07, 9, "cdefghij\nde    jk\nef    kl\nfg    lm\nghijklmn"}}) {
        // Each case needs the full pattern again, since the one before has scrolled it.
        fill_screen();
        IntArgs a = call(0x10, c.ah, c.al);
        a.bh = 0x1E;
        // CH and CL give the top left corner, DH and DL the bottom right one, both within the
        // window. Counted from 1 as box() does, that is rows 2 to 4 and columns 3 to 6.
        a.ch = 1;
        a.cl = 2;
        a.dh = 3;
        a.dl = 5;
        INTCALL(a);
        EXPECT_EQ(box(1, 1, 5, 8), c.text) << c.ah << " " << c.al;
        const bool cleared = c.al == 0 || c.al > 3;
        // Scrolling up blanks the bottom rows: by 1 it is row 4, by 2 the first blank one is row
        // 3. Scrolling down or clearing blanks from the top row, 2.
        const int blank_row = cleared ? 2 : c.ah == 0x06 ? 4 - c.al + 1 : 2;
        EXPECT_TRUE(run_has(blank_row, 3, 4, 0x1E)) << c.ah << " " << c.al;
        // Column 2 lies just left of the window and must keep the attribute it had.
        EXPECT_EQ(attr(2, 2), 0x1F);
    }
}

TEST_F(Dos, CursorVideoModeAndPrinterStatus) {
    tm.video().set_cursor(0, 9, 24);
    tm.video().set_cursor_shape(6, 7);
    IntArgs a = call(0x10, 0x03);
    INTCALL(a);
    EXPECT_EQ(a.dh, 9);
    EXPECT_EQ(a.dl, 24);
    EXPECT_EQ(a.ch, 6);
    EXPECT_EQ(a.cl, 7);
    a = call(0x10, 0x0F);
    INTCALL(a);
    // Mode 3 is the 80-column colour text mode; the monochrome adapter reports 7 below.
    EXPECT_EQ(a.al, 3);
    EXPECT_EQ(a.ah, 80);
    EXPECT_EQ(a.bh, 0);
    tm.video().set_adapter(platform::Adapter::Monochrome);
    a = call(0x10, 0x0F);
    INTCALL(a);
    EXPECT_EQ(a.al, 7);
    tm.video().set_adapter(platform::Adapter::Colour);
    // LPT1 of the test machine is a file, ready; LPT2 is not connected.
    a = call(0x17, 0x02);
    INTCALL(a);
    // 90h is "not busy" (80h) with "selected" (10h). The unconnected printer gives 30h: "out of
    // paper" (20h) with "selected", and not the ready bit.
    EXPECT_EQ(a.ah, 0x90);
    a = call(0x17, 0x02);
    // DL counts the printers from 0, so 1 is LPT2.
    a.dl = 1;
    INTCALL(a);
    EXPECT_EQ(a.ah, 0x30);
}

// Status 1 means the folder was read, even if nothing matched. A missing folder gives 4 with err
// 11, and a critical error gives 3 with its own code in err, here 2 for a drive that is not ready.
TEST_F(Dos, ReaddirStatusAndErrors) {
    std::filesystem::create_directories(tm.path("EMPTY"));
    Listing l = read("\\EMPTY\\");
    EXPECT_EQ(l.status, 1);
    EXPECT_EQ(l.count, 0);
    EXPECT_EQ(l.err, 255);
    l = read("\\NONE\\");
    EXPECT_EQ(l.status, 4);
    EXPECT_EQ(l.err, 11);
    Fail f(FsOp::Find, DosErr::DriveNotReady);
    fault(f);
    l = read("\\EMPTY\\");
    EXPECT_EQ(l.status, 3);
    EXPECT_EQ(l.err, 2);
}

TEST_F(Dos, ReaddirFilters) {
    for (const char* n : {"A.100", "B.512", "C.513", "D.039", "E.UMW", "IN11.DAT", "F.DAT", "NOEXT", "G.040", "H.UMX"})
        file(std::string("C:\\") + n, 1);
    // Host names that are not 8.3 names are never listed.
    for (const char* n : {"longer-name.100", "x.1000", "a.b.100"}) tm.write_file(n, "x");
    struct Case {
        const char* filter;
        std::set<std::string> listed;
    };
    for (const Case& c : {Case{"999", {"A       .100", "B       .512", "G       .040"}},
                          Case{"UMW", {"E       .UMW", "F       .DAT"}},
                          Case{"", {"A       .100", "B       .512", "C       .513", "D       .039", "E       .UMW",
                                    "F       .DAT", "NOEXT       ", "G       .040", "H       .UMX"}}}) {
        const Listing l = read("\\", c.filter);
        EXPECT_EQ(l.status, 1) << c.filter;
        EXPECT_EQ(names(l), c.listed) << c.filter;
        // The set of names would hide an entry listed twice; the count does not.
        EXPECT_EQ(l.count, static_cast<std::int16_t>(c.listed.size())) << c.filter;
    }
}

TEST_F(Dos, ReaddirLinesByDetailLevel) {
    file("C:\\KUNDEN.100", 1234, pack_date(1995, 3, 2), pack_time(13, 45, 30));
    ASSERT_EQ(tm.machine().fs().set_attributes("C:\\KUNDEN.100", platform::attr::ReadOnly), DosErr::None);
    file("C:\\NEU.100", 7, pack_date(2003, 11, 24), pack_time(8, 5, 2));
    file("C:\\AB.C", 0, pack_date(1980, 1, 1), 0);
    struct Case {
        std::int16_t detail;
        std::vector<std::string> lines;  // in name order
    };
    // Each level adds to the line of the one before: 0 the name, 1 the size, 2 the date as day,
    // month and two-digit year, 4 the time and the attribute letters. Numbers are padded with
    // blanks, not zeros.
    for (const Case& c : std::vector<Case>{
             {0, {"AB      .C   ", "KUNDEN  .100 ", "NEU     .100 "}},
             {1, {"AB      .C           0 ", "KUNDEN  .100      1234 ", "NEU     .100         7 "}},
             {2, {"AB      .C           0  1. 1.80 ", "KUNDEN  .100      1234  2. 3.95 ", "NEU     .100         7 24.11.03 "}},
             {4, {"AB      .C           0  1. 1.80  0: 0: 0 A", "KUNDEN  .100      1234  2. 3.95 13:45:30 RA",
                  "NEU     .100         7 24.11.03  8: 5: 2 A"}},
         }) {
        Listing l = read("\\", "", c.detail);
        // Checked first, since the copy below starts at the second element and needs the list to
        // have one.
        ASSERT_EQ(l.count, 3);
        std::vector<std::string> got(l.lines.begin() + 1, l.lines.end());
        // Sorted because the expected lines are in name order, whatever order READDIR gives.
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, c.lines) << c.detail;
    }
}

TEST_F(Dos, ReaddirKeepsEveryMatchAndListsDirectoriesByTheirMask) {
    for (int i = 0; i < 300; ++i) file("C:\\F" + std::to_string(1000 + i) + ".100", 1);
    Listing l = read("\\", "999");
    EXPECT_EQ(l.count, 300);
    // The 300 matches and element 0.
    EXPECT_EQ(l.lines.size(), 301u);
    std::filesystem::create_directories(tm.path("SUB/INNER"));
    // With the directory mask, "." and ".." are listed like the real subfolder. Detail 4 is needed
    // for the attribute letters, of which D is the last.
    l = read("\\SUB\\", "", 4, 0x10);
    EXPECT_EQ(names(l), (std::set<std::string>{".           ", "..          ", "INNER       "}));
    EXPECT_EQ(l.lines[1].back(), 'D');
}

}  // namespace
