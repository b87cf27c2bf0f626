// The support library's file, directory and drive routines on a temporary drive: results, error
// numbers (through the fault hook where the host cannot be made to fail), and what the files
// hold afterwards.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <tuple>
#include <string>
#include <vector>

#include "copyconv/dateien.h"
#include "copyconv/fehler.h"
#include "fixture.h"
#include "lowlevel/files.h"
#include "platform/machine.h"
#include "platform/testing/other_process.h"
#include "platform/testing/sparse_file.h"

using namespace copyconv;
using copyconv_test::FailOn;
using platform::DosErr;
using platform::FsOp;

namespace {

// Fixture with the host folders that stand for drives C: and D:. Tests prepare and check files
// from the host side through tm and the filesystem library, and call the routines under test with
// DOS names. D: serves as the target of a copy between drives and as the drive whose folder is
// taken away.
class Files : public copyconv_test::Machine {
protected:
    Files() : copyconv_test::Machine({.extra_drives = {'D'}}) {}
    platform::DosFs& fs() { return tm.machine().fs(); }
    // Takes the owner's write permission from the host file, which the DOS side then sees as a
    // read-only file. Call it after write_file, since the contents have to be in place first.
    void read_only(std::string_view rel) {
        std::filesystem::permissions(tm.path(rel), std::filesystem::perms::owner_write,
                                     std::filesystem::perm_options::remove);
    }
    // Sets a host file's modification time as a DOS stamp would.
    void stamp(std::string_view name, int y, int mo, int d, int h, int mi, int s) {
        const platform::DosFs::Opened o = fs().open(name, 2, 0);
        // ASSERT_EQ leaves only this helper and not the calling test, and it needs a function that
        // returns void.
        ASSERT_EQ(o.err, DosErr::None);
        platform::DosStamp st;
        // A DOS date holds the years since 1980 from bit 9 up, the month in bits 5 to 8 and the
        // day in bits 0 to 4. For 3 March 1994 that is 14 << 9 | 3 << 5 | 3 = 7267. Minus binds
        // tighter than the shifts and the shifts tighter than |, so no more brackets are needed.
        st.date = static_cast<std::uint16_t>((y - 1980) << 9 | mo << 5 | d);
        // The seconds are stored halved in five bits, so an odd second is lost: 14:25:37 packs to
        // 14 << 11 | 25 << 5 | 18 = 29490 and reads back as 14:25:36.
        st.time = static_cast<std::uint16_t>(h << 11 | mi << 5 | s / 2);
        ASSERT_EQ(fs().set_stamp(o.handle, st), DosErr::None);
        fs().close(o.handle);
    }
    std::vector<std::string> files_in(const std::filesystem::path& dir) {
        std::vector<std::string> out;
        for (const auto& e : std::filesystem::directory_iterator(dir)) out.push_back(e.path().filename().string());
        // A directory iterator promises no order, so the names are sorted before a caller compares
        // them with a fixed list. The comparison is by character code, which puts names beginning
        // with "~" after those beginning with a capital letter.
        std::sort(out.begin(), out.end());
        return out;
    }
};

// Runs the step on C:\A.DAT opened for reading and writing; the step's number outlasts the close.
void on_open(void (*step)(std::int16_t)) {
    std::int16_t h = 0;
    HDLOEFFN("C:\\A.DAT", h);
    step(h);
    // A close that succeeds sets the number back to 0, so the step's number is taken before HDLZU
    // and put back afterwards. Without this the caller would read the result of the close.
    const std::int16_t n = FEHLERNR();
    HDLZU(h);
    FEHLERSETZ(n);
}

// Gives n characters of the repeating row 0123456789, for example digits(12) is "012345678901".
// Tests build the expected contents again from the length alone.
std::string digits(std::size_t n) {
    std::string s;
    for (std::size_t i = 0; i < n; ++i) s.push_back(static_cast<char>('0' + i % 10));
    return s;
}

}  // namespace

TEST_F(Files, NamesAreRefusedBeforeDosWhenEmptyOrLongerThan64) {
    tm.write_file("A.DAT", "x");
    // 3 characters for the drive and backslash, 58 for the name and 4 for the extension make 65,
    // one more than the longest name accepted.
    const std::string long_name = "C:\\" + std::string(58, 'N') + ".DAT";  // 65 characters
    ASSERT_EQ(long_name.size(), 65u);
    EXPECT_EQ(DATEXIST(long_name), 0);
    EXPECT_EQ(FEHLERNR(), 64);
    EXPECT_EQ(DATEXIST(""), 0);
    EXPECT_EQ(FEHLERNR(), 64);
    EXPECT_EQ(DATEXIST("C:\\A.DAT"), -1);
    EXPECT_EQ(FEHLERNR(), 0);  // a success clears the last failure
    EXPECT_EQ(DATEXIST("C:\\B.DAT"), 0);
    EXPECT_EQ(DOSFEHLER(), 0);  // nothing found is no error
    // DATEXIST answers 0 for a missing file, a missing directory and an unknown drive alike. Only
    // the number tells them apart: none for the file, 76 for the directory, 77 for the drive.
    EXPECT_EQ(DATEXIST("C:\\NODIR\\B.DAT"), 0);
    EXPECT_EQ(FEHLERNR(), 76);
    EXPECT_EQ(DATEXIST("Q:\\B.DAT"), 0);
    EXPECT_EQ(FEHLERNR(), 77);
}

TEST_F(Files, DirectoryCountsAndListings) {
    std::filesystem::create_directories(tm.path("DATA/ADR.I01"));
    std::filesystem::create_directories(tm.path("DATA/ADR.I02"));
    std::filesystem::create_directories(tm.path("EMPTY"));
    tm.write_file("DATA/ADR.I03", "file");
    tm.write_file("DATA/ADR.100", "file");
    tm.write_file("DATA/RO.100", "file");
    read_only("DATA/RO.100");

    // ADR.I01 and ADR.I02 are directories and ADR.I03 is a file, so the same pattern matches three
    // entries of which two count.
    EXPECT_EQ(DIRZAHL("C:\\DATA\\ADR.I??"), 2);  // the file ADR.I03 does not count
    EXPECT_EQ(DATZAHL("C:\\DATA\\*.*"), 3);      // read-only files count, directories do not
    EXPECT_EQ(DATZAHL("C:\\DATA\\*.XYZ"), 0);
    EXPECT_EQ(DOSFEHLER(), 0);
    EXPECT_EQ(DIRZAHL("C:\\EMPTY\\*.*"), 0);  // "." and ".." never count
    EXPECT_EQ(DOSFEHLER(), 0);
    EXPECT_EQ(DIRZAHL("C:\\NONE\\*.*"), 0);
    EXPECT_EQ(FEHLERNR(), 76);

    // A directory with only "." and "..": nothing written, 53.
    NameList empty{"C:\\EMPTY\\*.*", std::string(12, ' ')};
    // Element 0 of the list carries the search pattern and the names go into the elements from 1
    // on. The caller sizes the list and its strings beforehand, as the routine neither adds
    // elements nor lengthens them.
    DIRLESEN(empty);
    EXPECT_EQ(FEHLERNR(), 53);
    EXPECT_EQ(empty[1], std::string(12, ' '));

    // Names left-aligned, each element keeping its length.
    NameList dirs{"C:\\DATA\\*.*", std::string(12, ' '), std::string(14, '#')};
    DIRLESEN(dirs);
    EXPECT_EQ(DOSFEHLER(), 0);
    EXPECT_EQ(dirs[1].size(), 12u);
    EXPECT_EQ(dirs[2].size(), 14u);
    // The order in which the two directories are found is left open, so their names are cut to 12
    // characters and sorted before the comparison. The second element began as 14 "#" characters,
    // which shows that the padding reaches the end of a longer element.
    std::vector<std::string> got{dirs[1].substr(0, 12), dirs[2].substr(0, 12)};
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<std::string>{"ADR.I01     ", "ADR.I02     "}));
    EXPECT_EQ(dirs[2].substr(12), "  ");

    // More matches than receiving elements, or an element too short: 83, nothing beyond.
    NameList few{"C:\\DATA\\*.*", std::string(12, ' ')};
    DIRLESEN(few);
    EXPECT_EQ(FEHLERNR(), 83);
    EXPECT_EQ(few.size(), 2u);
    // With room for one of the two matches the first name is still stored before 83 is reported,
    // so a caller that sees 83 may hold part of a listing.
    EXPECT_NE(few[1], std::string(12, ' '));
    // An element must hold 12 characters, the width of a full name with its dot and extension,
    // whatever the match needs. ADR.I01 has only 7 characters, yet 11 places are refused and stay
    // blank.
    NameList short_slot{"C:\\DATA\\*.*", std::string(11, ' '), std::string(12, ' ')};
    DIRLESEN(short_slot);
    EXPECT_EQ(FEHLERNR(), 83);
    EXPECT_EQ(short_slot[1], std::string(11, ' '));

    NameList files{"C:\\DATA\\*.100", std::string(12, ' '), std::string(12, ' ')};
    DATLESEN(files);
    EXPECT_EQ(DOSFEHLER(), 0);
    std::vector<std::string> names{files[1], files[2]};
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"ADR.100     ", "RO.100      "}));
    NameList none{"C:\\DATA\\*.XYZ", std::string(12, ' ')};
    DATLESEN(none);
    EXPECT_EQ(FEHLERNR(), 53);
}

TEST_F(Files, SizeAndFactsOfTheFirstMatch) {
    // 70000 is more than 16 bits hold, so the size must come back in two words: 70000 - 65536 =
    // 4464 as the low word and 1 as the high word.
    tm.write_file("A.DAT", std::string(70000, 'x'));
    stamp("C:\\A.DAT", 1994, 3, 3, 14, 25, 37);
    EXPECT_EQ(DATGROESSE("C:\\A.DAT"), 70000);
    EXPECT_EQ(DATGROESSE("C:\\*.DAT"), 70000);
    // Unlike DATEXIST, which reports no error for a missing file, DATGROESSE gives -1 together
    // with 53. The value 0 thus stays free for an empty file.
    EXPECT_EQ(DATGROESSE("C:\\B.DAT"), -1);
    EXPECT_EQ(FEHLERNR(), 53);

    FileFacts f{};
    DATINFO("C:\\A.DAT", f);
    EXPECT_EQ(f, (FileFacts{1994, 3, 3, 14, 25, 36, static_cast<std::int16_t>(70000 & 0xFFFF), 1, 0x20}));
    // Filling with 9 makes each element the routine writes visible. A file not found sets the year
    // to 0 and leaves the other eight elements, so a caller must look at the year or the number
    // before using the rest.
    f.fill(9);
    DATINFO("C:\\B.DAT", f);
    EXPECT_EQ(f, (FileFacts{0, 9, 9, 9, 9, 9, 9, 9, 9}));  // only the year is written
    EXPECT_EQ(FEHLERNR(), 53);
    f.fill(9);
    DATINFO("", f);
    EXPECT_EQ(f, (FileFacts{9, 9, 9, 9, 9, 9, 9, 9, 9}));  // a refused name writes nothing
    EXPECT_EQ(FEHLERNR(), 64);
}

// A file of 2 GiB and more counts as present but too large; anything else is not too large.
TEST_F(Files, TooLargeFilesAreToldApart) {
    // 1 << 31 is 2147483648 bytes, one more than a signed 32-bit size can tell. The file is
    // sparse, and the test is skipped where the host cannot make one.
    if (!platform::testing::make_sparse(tm.path("BIG.100"), "x", std::uint64_t{1} << 31)) GTEST_SKIP();
    tm.write_file("SMALL.100", "abc");
    EXPECT_EQ(DATZUGROSS("C:\\BIG.100"), -1);
    EXPECT_EQ(DATEXIST("C:\\BIG.100"), -1);
    EXPECT_EQ(DATZUGROSS("C:\\SMALL.100"), 0);
    EXPECT_EQ(DATZUGROSS("C:\\NONE.100"), 0);
    EXPECT_EQ(DOSFEHLER(), 0);
    // A refused name also gives 0, so this result alone does not mean a file of usable size; the
    // number 64 makes the difference.
    EXPECT_EQ(DATZUGROSS(""), 0);
    EXPECT_EQ(FEHLERNR(), 64);
}

TEST_F(Files, HandlesAreRefusedWhereTheyCannotBeDosHandles) {
    tm.write_file("A.DAT", "0123456789");
    std::int16_t h = 0;
    // The second argument is the access mode, where 3 is refused, and the third the share code,
    // where 5 is refused. A refused open leaves -1 in the handle, and the handle checks further
    // down answer -1 with 52.
    HDLOEFFMOD("C:\\A.DAT", 3, 0, h);
    EXPECT_EQ(h, -1);
    EXPECT_EQ(FEHLERNR(), 82);
    HDLOEFFMOD("C:\\A.DAT", 0, 5, h);
    EXPECT_EQ(FEHLERNR(), 82);
    HDLOEFFMOD("C:\\A.DAT", 0, -1, h);  // 65535 as unsigned
    EXPECT_EQ(FEHLERNR(), 82);
    HDLOEFFN("C:\\B.DAT", h);
    EXPECT_EQ(h, -1);
    EXPECT_EQ(FEHLERNR(), 53);
    HDLOEFFN("C:\\X\\B.DAT", h);
    EXPECT_EQ(FEHLERNR(), 76);
    // The low-level library's open says the same with handle 0 and the DOS code.
    std::uint16_t low_handle = 9;
    std::int16_t low_err = 0;
    lowlevel::HOPEN("C:\\X\\B.DAT", 2, 0, low_handle, low_err);
    EXPECT_EQ(low_handle, 0);
    EXPECT_EQ(low_err, 3);

    // DOS keeps the handles 0 to 4 for its standard devices. The library refuses such numbers with
    // 52, and a handle it hands out itself is expected to be 5 or more.
    HDLZU(3);
    EXPECT_EQ(FEHLERNR(), 52);
    HDLZU(-1);
    EXPECT_EQ(FEHLERNR(), 52);
    HDLSETZ(0, 5);
    EXPECT_EQ(FEHLERNR(), 52);

    HDLOEFFMOD("C:\\A.DAT", 0, 4, h);
    ASSERT_GE(h, 5);
    HDLSETZ(h, -1);
    EXPECT_EQ(FEHLERNR(), 82);
    HDLSETZ(h, 4);
    EXPECT_EQ(HDLPOS(h), 4);
    EXPECT_EQ(HDLLAENGE(h), 10);
    EXPECT_EQ(HDLPOS(h), 4);  // the length leaves the pointer
    HDLZU(h);
    EXPECT_EQ(DOSFEHLER(), 0);
    HDLZU(h);  // closed already
    EXPECT_EQ(FEHLERNR(), 52);
    EXPECT_EQ(HDLPOS(h), -1);
    EXPECT_EQ(FEHLERNR(), 52);
}

TEST_F(Files, TransfersOfBuffersAndBlocks) {
    std::string bytes;
    // The values run from 0 to 255 and begin again, so the data holds zero bytes, line ends and
    // codes above 127. A transfer that treated them as text would fail the comparisons. 350 bytes
    // make three blocks of 100 and a half one.
    for (int i = 0; i < 350; ++i) bytes.push_back(static_cast<char>(i));
    tm.write_file("B.DAT", bytes);
    std::int16_t h = 0;
    HDLOEFFN("C:\\B.DAT", h);
    ASSERT_GE(h, 5);
    std::string buf(100, '.');
    // Blocks are counted from 1 and are as long as the buffer passed, so block b begins at (b - 1)
    // * size: block 1 at 0, block 3 at 200 and block 4 at 300, where only 50 bytes are left.
    BLOCKLESEN(h, buf, 1);
    EXPECT_EQ(buf, bytes.substr(0, 100));
    BLOCKLESEN(h, buf, 3);
    EXPECT_EQ(buf, bytes.substr(200, 100));
    // The last block is short: the bytes read in place, the rest as it was.
    std::string tail(100, '.');
    BLOCKLESEN(h, tail, 4);
    EXPECT_EQ(FEHLERNR(), 62);
    EXPECT_EQ(tail, bytes.substr(300, 50) + std::string(50, '.'));
    HDLLESEN(h, tail);  // at the end
    EXPECT_EQ(FEHLERNR(), 62);
    EXPECT_EQ(tail, bytes.substr(300, 50) + std::string(50, '.'));

    // A block below 1, or one whose place does not fit 32 bits, moves nothing.
    HDLSETZ(h, 7);
    // The pointer was put at 7 so that any movement would show. The lowest value is written as a
    // subtraction because 2147483648 does not fit an int. For the highest, 2147483646 * 100 goes
    // far beyond 32 bits.
    for (const std::int32_t block : {0, -1, -2147483647 - 1, 2147483647}) {
        BLOCKLESEN(h, buf, block);
        EXPECT_EQ(FEHLERNR(), 82) << block;
        BLOCKSCHREIB(h, buf, block);
        EXPECT_EQ(FEHLERNR(), 82) << block;
        EXPECT_EQ(HDLPOS(h), 7);
    }
    // A place between 2 GiB and 4 GiB lies past the largest file: nothing read there, nothing
    // written, the pointer left.
    for (const std::int32_t block : {21474838, 30000000, 42949672}) {
        // With 100-byte blocks, block 21474838 begins at 2147483700, just past 2147483647, and
        // block 42949672 at 4294967100, still below 4294967296. These places fit an unsigned
        // 32-bit number, so the read answers like one at the end of the file (62) while the write
        // is refused (82).
        std::string kept(100, '.');
        BLOCKLESEN(h, kept, block);
        EXPECT_EQ(FEHLERNR(), 62) << block;
        EXPECT_EQ(kept, std::string(100, '.'));
        BLOCKSCHREIB(h, buf, block);
        EXPECT_EQ(FEHLERNR(), 82) << block;
        EXPECT_EQ(HDLPOS(h), 7);
    }
    std::string nothing;
    HDLLESEN(h, nothing);
    EXPECT_EQ(FEHLERNR(), 83);
    // To DOS a write of zero bytes means cutting the file at the pointer, which stands at 7 here.
    // The refusal with 83 keeps an empty string from shortening the file.
    HDLSCHREIB(h, "");
    EXPECT_EQ(FEHLERNR(), 83);
    BLOCKLESEN(h, nothing, 1);
    EXPECT_EQ(FEHLERNR(), 83);

    // The block size is now 4, so block 2 covers the bytes 4 to 7 and leaves the pointer at 8,
    // where the "!" goes.
    BLOCKSCHREIB(h, "WXYZ", 2);
    HDLSCHREIB(h, "!");
    EXPECT_EQ(DOSFEHLER(), 0);
    // Cutting at the pointer; a handle DOS does not know is refused.
    HDLSETZ(h, 300);
    HDLKAPPEN(h);
    EXPECT_EQ(DOSFEHLER(), 0);
    EXPECT_EQ(HDLLAENGE(h), 300);
    HDLKAPPEN(200);
    EXPECT_EQ(FEHLERNR(), 52);
    HDLZU(h);
    // 4 old bytes, the 5 written ones and 291 old bytes from place 9 on make the 300 bytes that
    // the cut left.
    EXPECT_EQ(tm.read_file("B.DAT"), bytes.substr(0, 4) + "WXYZ!" + bytes.substr(9, 291));
}

TEST_F(Files, CreateAndDeleteWithTheirRefinedNumbers) {
    tm.write_file("OLD.DAT", "old bytes");
    DATANLEG("C:\\OLD.DAT");
    EXPECT_EQ(DOSFEHLER(), 0);
    EXPECT_EQ(tm.read_file("OLD.DAT"), "");
    DATANLEG("C:\\NEW.DAT");
    EXPECT_TRUE(tm.exists("NEW.DAT"));

    tm.write_file("RO.DAT", "kept");
    read_only("RO.DAT");
    DATANLEG("C:\\RO.DAT");
    EXPECT_EQ(FEHLERNR(), 87);
    EXPECT_EQ(tm.read_file("RO.DAT"), "kept");
    DATLOESCH("C:\\RO.DAT");
    EXPECT_EQ(FEHLERNR(), 75);
    EXPECT_TRUE(tm.exists("RO.DAT"));

    DATLOESCH("C:\\NONE.DAT");
    EXPECT_EQ(FEHLERNR(), 53);
    DATLOESCH("C:\\NODIR\\A.DAT");
    EXPECT_EQ(FEHLERNR(), 76);
    std::int16_t h = 0;
    HDLOEFFN("C:\\NEW.DAT", h);
    // The handle is this program's own, and still the delete is refused until HDLZU has closed it.
    DATLOESCH("C:\\NEW.DAT");
    EXPECT_EQ(FEHLERNR(), 75);  // open
    HDLZU(h);
    DATLOESCH("C:\\NEW.DAT");
    EXPECT_EQ(DOSFEHLER(), 0);
    EXPECT_FALSE(tm.exists("NEW.DAT"));

    // Access denied to a file that does not exist: no free directory entry.
    FailOn denied(FsOp::Create, DosErr::AccessDenied);
    fs().set_fault_hook(&denied);
    DATANLEG("C:\\FULL.DAT");
    // Create refines DOS's access denied by looking at the target: 87 when the file is read-only,
    // 67 when there is no such file, and 75 in the remaining case, as with a file held by another
    // program.
    EXPECT_EQ(FEHLERNR(), 67);
    fs().set_fault_hook(nullptr);
}

// A file another program holds open: the opens name the share conflict; deleting, creating and
// copying, which take DOS's answer as it comes, see access denied. Nothing is changed.
TEST_F(Files, FilesHeldByAnotherProgram) {
    tm.write_file("HELD.DAT", "held bytes");
    tm.write_file("FREE.DAT", "free bytes");
    platform::testing::FileHolder other(tm, "C:\\HELD.DAT", 2, 1);
    // Without the other program's hold the cases below would run on an ordinary file, so the test
    // stops here if the hold was not obtained.
    ASSERT_TRUE(other.held());
    std::string buffer(100, ' ');
    std::int16_t stage = 0, h = 0;
    struct Case {
        const char* name;
        std::function<void()> run;
        std::int16_t number;
    } cases[] = {
        {"open", [&] { HDLOEFFN("C:\\HELD.DAT", h); }, 86},
        {"open with a share code", [&] { HDLOEFFMOD("C:\\HELD.DAT", 0, 4, h); }, 86},
        {"delete", [] { DATLOESCH("C:\\HELD.DAT"); }, 75},
        {"create", [] { DATANLEG("C:\\HELD.DAT"); }, 75},
        {"copy from it", [&] { DATKOPIE("C:\\HELD.DAT", "C:\\COPY.DAT", buffer, stage); }, 75},
        {"copy onto it", [&] { DATKOPIE("C:\\FREE.DAT", "C:\\HELD.DAT", buffer, stage); }, 75},
    };
    for (const Case& c : cases) {
        c.run();
        EXPECT_EQ(FEHLERNR(), c.number) << c.name;
        EXPECT_EQ(tm.read_file("HELD.DAT"), "held bytes") << c.name;
    }
    // COPY.DAT must not appear, and the attempt to copy onto the held file must leave no working
    // file behind.
    EXPECT_EQ(files_in(tm.folder('C')), (std::vector<std::string>{"FREE.DAT", "HELD.DAT"}));
}

TEST_F(Files, HostFailuresArriveAsTheLibraryNumbers) {
    tm.write_file("A.DAT", "0123456789");
    struct Case {
        FsOp op;
        DosErr err;
        std::uint32_t short_by;
        void (*run)();
        std::int16_t number;
    } cases[] = {
        {FsOp::Open, DosErr::DriveNotReady, 0, [] { std::int16_t h; HDLOEFFN("C:\\A.DAT", h); }, 71},
        {FsOp::Create, DosErr::WriteProtected, 0, [] { DATANLEG("C:\\N.DAT"); }, 70},
        {FsOp::Create, DosErr::DriveNotReady, 0, [] { DATANLEG("C:\\N.DAT"); }, 71},
        {FsOp::Open, DosErr::SharingViolation, 0, [] { std::int16_t h; HDLOEFFN("C:\\A.DAT", h); }, 86},
        {FsOp::Open, DosErr::LockViolation, 0, [] { std::int16_t h; HDLOEFFN("C:\\A.DAT", h); }, 85},
        {FsOp::Open, DosErr::AccessDenied, 0, [] { std::int16_t h; HDLOEFFN("C:\\A.DAT", h); }, 75},
        {FsOp::Remove, DosErr::WriteFault, 0, [] { DATLOESCH("C:\\A.DAT"); }, 25},
        {FsOp::Write, DosErr::None, 3, [] { on_open([](std::int16_t h) { HDLSCHREIB(h, "abcdef"); }); }, 61},
        {FsOp::Write, DosErr::DiskFull, 0, [] { on_open([](std::int16_t h) { BLOCKSCHREIB(h, "abcdef", 1); }); }, 61},
        {FsOp::Read, DosErr::ReadFault, 0,
         [] {
             // The open inside on_open happens with the hook already set. As the hook names only
             // the read, the open succeeds and the failure arrives in the step itself.
             on_open([](std::int16_t h) {
                 std::string b(4, ' ');
                 HDLLESEN(h, b);
             });
         },
         57},
        {FsOp::Seek, DosErr::GeneralFailure, 0, [] { on_open([](std::int16_t h) { HDLSETZ(h, 2); }); }, 57},
    };
    for (const Case& c : cases) {
        // The file system is given only the address of this local hook, so it has to be taken out
        // again before the loop body ends. It also must not disturb the reading of the results.
        FailOn hook(c.op, c.err, c.short_by);
        fs().set_fault_hook(&hook);
        c.run();
        fs().set_fault_hook(nullptr);
        EXPECT_EQ(FEHLERNR(), c.number) << "op " << static_cast<int>(c.op) << " err " << platform::code(c.err);
        // DOSFEHLER tells only whether there was a failure, -1 or 0, while FEHLERNR says which.
        EXPECT_EQ(DOSFEHLER(), -1);
    }
    // The write cases put at most 6 bytes at the start of the file, so the last four are untouched
    // in every case. How far a failed write got is left open.
    EXPECT_EQ(tm.read_file("A.DAT").substr(6), "6789");  // the short writes wrote what they could
}

TEST_F(Files, DrivesAndTheirSpace) {
    EXPECT_EQ(LWGUELTIG("c"), -1);
    EXPECT_EQ(LWGUELTIG("C:"), -1);
    EXPECT_EQ(LWGUELTIG("d"), -1);
    EXPECT_EQ(LWGUELTIG("Q"), 0);
    EXPECT_EQ(LWGUELTIG(""), 0);
    FEHLERSETZ(53);
    EXPECT_EQ(LWGUELTIG("1"), 0);
    EXPECT_EQ(FEHLERNR(), 0);  // the drive test clears the number

    EXPECT_EQ(LWFREI("Q"), 0);
    EXPECT_EQ(FEHLERNR(), 77);
    // "[" is the character after "Z", the nearest one above the drive letters.
    EXPECT_EQ(LWFREI("["), 0);
    EXPECT_EQ(FEHLERNR(), 77);
    EXPECT_GT(LWFREI("c"), 0);
    EXPECT_EQ(DOSFEHLER(), 0);
    EXPECT_GT(LWGROESSE("C"), 0);
    EXPECT_GE(LWGROESSE("C"), LWFREI("C"));
    EXPECT_EQ(LWGROESSE("Q"), 0);
    EXPECT_EQ(FEHLERNR(), 77);

    // A drive whose medium is gone is not ready.
    std::filesystem::remove_all(tm.folder('D'));
    // D: is still a known drive, so the number is 71 and not the 77 of a drive that does not
    // exist.
    EXPECT_EQ(LWFREI("D"), 0);
    EXPECT_EQ(FEHLERNR(), 71);

    ASSERT_EQ(fs().mkdir("C:\\WORK"), DosErr::None);
    ASSERT_EQ(fs().chdir("C:\\WORK"), DosErr::None);
    // The routine returns only success or failure; the directory itself is left in name_buffer(),
    // without drive and leading backslash. An empty drive means the current one.
    EXPECT_EQ(AKTVERZ("C"), -1);
    EXPECT_EQ(name_buffer(), "WORK");
    EXPECT_EQ(AKTVERZ(""), -1);
    EXPECT_EQ(name_buffer(), "WORK");
    EXPECT_EQ(AKTVERZ("Q"), 0);
    EXPECT_EQ(FEHLERNR(), 77);
}

TEST(FilesOnACappedDrive, FreeSpaceIsTheCapAndNeverMoreThan7FFFFFFFh) {
    {
        platform::testing::TestMachine tm({.settings = {{"DOS_DRIVE_FREE", "C=100000"}}});
        EXPECT_EQ(LWFREI("C"), 100000);
        EXPECT_EQ(LWFREI(""), 100000);
        EXPECT_EQ(LWFREI("@"), 100000);  // drive number 0: the current drive
    }
    // A disk with more free bytes than 32 bits can tell.
    for (const std::int64_t free : {std::int64_t{0x7FFFFFFF}, std::int64_t{0x80000000}, std::int64_t{5} << 30}) {
        // The three sizes are the largest value the result can hold, the first one above it, which
        // would turn negative in 32 signed bits, and 5 GiB, whose low 32 bits alone would look
        // like 1 GiB.
        platform::testing::TestMachine tm({.extra_drives = {'D'}, .media = {{'D', {free}}}});
        ASSERT_EQ(tm.machine().fs().medium_changed('D'), platform::DosErr::None);
        EXPECT_EQ(LWFREI("D"), 0x7FFFFFFF) << free;
        EXPECT_EQ(DOSFEHLER(), 0);
    }
}

// ---- whole-file copy ---------------------------------------------------------------------

TEST_F(Files, CopyStagesAndNumbers) {
    tm.write_file("SRC.RFP", digits(5000));
    stamp("C:\\SRC.RFP", 1994, 3, 5, 9, 30, 12);
    std::string small(64, ' '), buffer(100, ' ');
    // The stage starts at a value other than the expected one, which proves that even the earliest
    // refusal writes it. The 64-character buffer is refused before the source is looked at.
    std::int16_t stage = 9;
    DATKOPIE("C:\\SRC.RFP", "C:\\DST.RFP", small, stage);
    EXPECT_EQ(stage, kStageNothing);
    EXPECT_EQ(FEHLERNR(), 83);
    DATKOPIE("C:\\NONE.RFP", "C:\\DST.RFP", buffer, stage);
    EXPECT_EQ(stage, kStageNoSource);
    EXPECT_EQ(FEHLERNR(), 53);
    DATKOPIE("", "C:\\DST.RFP", buffer, stage);
    EXPECT_EQ(stage, kStageNoSource);
    EXPECT_EQ(FEHLERNR(), 64);
    DATKOPIE("C:\\SRC.RFP", "", buffer, stage);
    EXPECT_EQ(stage, kStageSourceOpen);
    EXPECT_EQ(FEHLERNR(), 64);
    EXPECT_FALSE(tm.exists("DST.RFP"));

    // Through a buffer smaller than the file, with the source's date and time; waiting keys go.
    tm.machine().keyboard().push(platform::char_key('y'));
    tm.machine().keyboard().push(platform::char_key('z'));
    DATKOPIE("C:\\SRC.RFP", "D:\\DST.RFP", buffer, stage);
    // A complete copy ends with the same stage as one that failed on the target's side. A caller
    // has to read the number as well to know whether the copy was made.
    EXPECT_EQ(stage, kStageSourceOpen);
    EXPECT_EQ(DOSFEHLER(), 0);
    EXPECT_EQ(tm.read_file("DST.RFP", 'D'), digits(5000));
    EXPECT_EQ(tm.machine().keyboard().size(), 0u);
    FileFacts f{};
    DATINFO("D:\\DST.RFP", f);
    EXPECT_EQ((std::vector<int>{f[0], f[1], f[2], f[3], f[4], f[5]}), (std::vector<int>{1994, 3, 5, 9, 30, 12}));
    EXPECT_EQ(files_in(tm.folder('D')), (std::vector<std::string>{"DST.RFP"}));

    // A read-only target is refused as the create refuses it, and stays as it was.
    tm.write_file("RO.RFP", "kept");
    read_only("RO.RFP");
    DATKOPIE("C:\\SRC.RFP", "C:\\RO.RFP", buffer, stage);
    EXPECT_EQ(stage, kStageSourceOpen);
    EXPECT_EQ(FEHLERNR(), 87);
    EXPECT_EQ(tm.read_file("RO.RFP"), "kept");
    DATKOPIE("C:\\SRC.RFP", "C:\\NODIR\\X.RFP", buffer, stage);
    EXPECT_EQ(FEHLERNR(), 76);

    // What stopped copies left beside the target goes; one another program still writes stays.
    tm.write_file("~ZLB0001.TMP", "left by a stopped copy");
    tm.write_file("~ZLB0002.TMP", "another copy at work");
    tm.write_file("~RET0001.TMP", "another program's");
    {
        platform::testing::FileHolder other(tm, "C:\\~ZLB0002.TMP", 2, 0);
        ASSERT_TRUE(other.held());
        // The leftovers are recognised by their ~ZLB names. ~ZLB0001.TMP is removed, ~ZLB0002.TMP
        // survives because it is held open, and ~RET0001.TMP has another prefix and is left alone.
        DATKOPIE("C:\\SRC.RFP", "C:\\DST.RFP", buffer, stage);
        EXPECT_EQ(DOSFEHLER(), 0);
    }
    EXPECT_EQ(files_in(tm.folder('C')), (std::vector<std::string>{"DST.RFP", "RO.RFP", "SRC.RFP", "~RET0001.TMP",
                                                                  "~ZLB0002.TMP"}));
    EXPECT_EQ(tm.read_file("DST.RFP"), digits(5000));

    // A file copied onto itself stays whole.
    DATKOPIE("C:\\SRC.RFP", "C:\\SRC.RFP", buffer, stage);
    EXPECT_EQ(DOSFEHLER(), 0);
    EXPECT_EQ(tm.read_file("SRC.RFP"), digits(5000));
}

// 3000 bytes are to go onto a drive with 1000 free. The drive must afterwards look as before, both
// without an old target and with one too small to make enough room.
TEST(CopyOntoAFullDisk, LeavesTheOldTargetOrNoneAndNoPartOfTheCopy) {
    platform::testing::TestMachine tm({.extra_drives = {'A'}, .settings = {{"DOS_DRIVE_FREE", "A=1000"}}});
    tm.write_file("SRC.MOD", digits(3000));
    std::string buffer(512, ' ');
    std::int16_t stage = 0;
    DATKOPIE("C:\\SRC.MOD", "A:\\NEW.MOD", buffer, stage);
    EXPECT_EQ(stage, kStageSourceOpen);
    EXPECT_EQ(FEHLERNR(), 61);
    EXPECT_TRUE(std::filesystem::is_empty(tm.folder('A')));

    tm.write_file("OLD.MOD", "the old target", 'A');
    DATKOPIE("C:\\SRC.MOD", "A:\\OLD.MOD", buffer, stage);
    EXPECT_EQ(stage, kStageSourceOpen);
    EXPECT_EQ(FEHLERNR(), 61);
    EXPECT_EQ(tm.read_file("OLD.MOD", 'A'), "the old target");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(tm.folder('A')), {}), 1);
}

// A copy that fits the disk only in the old target's room is written in place of it; where it
// fits beside, the old target stays until the new one is whole.
TEST(CopyOntoANearlyFullDisk, GoesInPlaceOfTheOldTargetOnlyWhereItFitsNowhereElse) {
    const std::string old_target = digits(2500);
    std::string copied = digits(3000);
    // digits(2500) is the beginning of digits(3000), so the source is turned round. The old
    // target, the new copy and a part of either then differ from the first character on.
    std::reverse(copied.begin(), copied.end());
    struct Case {
        const char* name;
        std::string free;
        std::uint32_t short_by;  // the writes come back short
        std::string left;        // what the target holds afterwards ("-": no target)
        std::int16_t number;
    } cases[] = {
        {"room beside it", "A=3200", 0, copied, 0},
        {"room only in its place", "A=1000", 0, copied, 0},
        {"room beside it, the writes short", "A=3200", 100, old_target, 61},
        {"room only in its place, the writes short", "A=1000", 100, "-", 61},
        {"room nowhere", "A=400", 0, old_target, 61},
    };
    // The copy needs 3000 bytes and the old target occupies 2500. With 3200 free it fits beside
    // it; with 1000 free only its removal gives enough, 3500; with 400 free even that gives just
    // 2900, and the old target is kept. Once it has been given up, a failing write leaves no
    // target at all.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::testing::TestMachine tm({.extra_drives = {'A'}, .settings = {{"DOS_DRIVE_FREE", c.free}}});
        tm.write_file("SRC.MOD", copied);
        tm.write_file("OLD.MOD", old_target, 'A');
        std::string buffer(512, ' ');
        std::int16_t stage = 0;
        FailOn hook(FsOp::Write, DosErr::None, c.short_by);
        if (c.short_by) tm.machine().fs().set_fault_hook(&hook);
        DATKOPIE("C:\\SRC.MOD", "A:\\OLD.MOD", buffer, stage);
        tm.machine().fs().set_fault_hook(nullptr);
        EXPECT_EQ(stage, kStageSourceOpen);
        EXPECT_EQ(FEHLERNR(), c.number);
        const std::vector<std::string> files = c.left == "-" ? std::vector<std::string>{} : std::vector<std::string>{"OLD.MOD"};
        std::vector<std::string> on_a;
        for (const auto& e : std::filesystem::directory_iterator(tm.folder('A'))) on_a.push_back(e.path().filename().string());
        EXPECT_EQ(on_a, files);
        if (c.left != "-") {
            // Comparing inside EXPECT_TRUE keeps thousands of characters out of the message when
            // the contents differ.
            EXPECT_TRUE(tm.read_file("OLD.MOD", 'A') == c.left);
        }
    }
}

TEST_F(Files, CopyFailingOnTheWayLeavesTheTargetAsItWas) {
    tm.write_file("SRC.DAT", digits(3000));
    tm.write_file("DST.DAT", "old");
    std::string buffer(1000, ' ');
    std::int16_t stage = 0;
    // Each entry stops the copy at another step: reading the source, writing the copy, renaming it
    // to the target's name, and creating it. The sharing violation comes out as 75 here, where an
    // open reports 86.
    for (const auto& [op, err, number] : std::vector<std::tuple<FsOp, DosErr, int>>{
             {FsOp::Read, DosErr::DriveNotReady, 71},
             {FsOp::Write, DosErr::WriteProtected, 70},
             {FsOp::Rename, DosErr::SharingViolation, 75},
             {FsOp::Create, DosErr::DriveNotReady, 71}}) {
        FailOn hook(op, err);
        fs().set_fault_hook(&hook);
        DATKOPIE("C:\\SRC.DAT", "C:\\DST.DAT", buffer, stage);
        fs().set_fault_hook(nullptr);
        EXPECT_EQ(stage, kStageSourceOpen);
        EXPECT_EQ(FEHLERNR(), number) << platform::code(err);
        EXPECT_EQ(tm.read_file("DST.DAT"), "old");
        EXPECT_EQ(files_in(tm.folder('C')), (std::vector<std::string>{"DST.DAT", "SRC.DAT"}));
    }
}
