// DOS handles, find first/next, the name services and the error tables.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "platform/dosfs.h"
#include "platform/dosfs_detail.h"
#include "platform/rangecopy.h"
#include "platform/testing/other_process.h"
#include "platform/testing/sparse_file.h"
#include "platform/testing/test_machine.h"

using namespace platform;
using namespace platform::testing;
namespace fs = std::filesystem;

namespace {

// Fixture for the DosFs tests: each test gets its own TestMachine, so files, handles and current
// directories do not carry over. Drive D holds at most 1000 bytes and drive C is uncapped. Handles
// that the helpers return stay open until the test closes them.
class DosFiles : public ::testing::Test {
protected:
    DosFiles() : tm(options()) {}
    // Static because it runs in the constructor's initialiser list, before tm or any other member
    // of the fixture exists.
    static TestMachine::Options options() {
        TestMachine::Options o;
        o.extra_drives = {'D'};
        // The free space tests count down from this number, so changing it changes their expected
        // values: 1000 less 600 leaves 400, and so on.
        o.settings["DOS_DRIVE_FREE"] = "D=1000";
        return o;
    }
    DosFs& fs() { return tm.machine().fs(); }
    // Returns the handle still open, with the pointer just after the bytes written; callers that
    // need the start must seek first. An existing file is truncated by the create. The checks are
    // EXPECT because ASSERT cannot be used in a function that returns a value.
    std::uint16_t make(std::string_view path, std::string_view bytes) {
        const auto k = fs().create(path);
        EXPECT_EQ(k.err, DosErr::None) << path;
        EXPECT_EQ(fs().write(k.handle, bytes.data(), static_cast<std::uint32_t>(bytes.size())).done, bytes.size());
        return k.handle;
    }
    // Reads from the start in a single call of at most 4096 bytes, so longer content would come
    // back cut. It moves the pointer of the handle and does not put it back.
    std::string read_all(std::uint16_t h) {
        fs().seek(h, 0, 0);
        std::string s(4096, '\0');
        const auto t = fs().read(h, s.data(), 4096);
        // Cuts the string to the bytes really read; without this, a file of 8 bytes would compare
        // as 4096 bytes with a tail of zeros.
        s.resize(t.done);
        return s;
    }
    // Sets the modification time of a host file to a local date and time.
    void stamp(const std::string& rel, int y, int mo, int d, int h, int mi, int s) {
        // std::tm counts years from 1900 and months from 0, so 2 March 1995 goes in as year 95,
        // month 2, day 2.
        std::tm t{};
        t.tm_year = y - 1900;
        t.tm_mon = mo - 1;
        t.tm_mday = d;
        t.tm_hour = h;
        t.tm_min = mi;
        t.tm_sec = s;
        // Minus one lets mktime work out whether daylight saving holds on that date; a fixed 0
        // could shift summer stamps by an hour.
        t.tm_isdst = -1;
        const auto sys = std::chrono::system_clock::from_time_t(std::mktime(&t));
        // last_write_time takes a time of the file clock, whose epoch may differ from that of the
        // system clock, hence the conversion.
        fs::last_write_time(tm.path(rel), std::chrono::file_clock::from_sys(sys));
    }

    TestMachine tm;
};

// Counts each operation the hook is asked about, fails the one kind named by fail_op and can
// shorten writes. The defaults fail nothing, as fail_with is None. DosFs gets it by pointer while
// it lives in the test body, so a test takes it out again before it ends.
struct CountingFaults final : FaultHook {
    FsOp fail_op = FsOp::Read;
    DosErr fail_with = DosErr::None;
    std::uint32_t limit = 0xFFFFFFFF;  // Write: at most this many bytes
    int calls = 0;
    DosErr before(FsOp op, const std::string&, std::uint32_t& count) override {
        ++calls;
        // count is a reference, so lowering it here is what makes the write short: with limit 3, a
        // write of 10 becomes one of 3. No error goes with it, which is how a full disk looks to
        // the caller.
        if (op == FsOp::Write && count > limit) count = limit;
        return op == fail_op ? fail_with : DosErr::None;
    }
};

}  // namespace

// Handle numbers run from 5 without gaps, so 25 opens give 5 to 29. The numbers below 5 belong to
// no file opened here and cannot be closed.
TEST_F(DosFiles, HandlesStartAtFiveAndTwentyFiveCanBeOpenAtOnce) {
    tm.write_file("DATA.100", "abc");
    std::vector<std::uint16_t> hs;
    for (int i = 0; i < 25; ++i) {
        const auto o = fs().open("DATA.100", 0, 0);
        ASSERT_EQ(o.err, DosErr::None) << i;
        hs.push_back(o.handle);
    }
    EXPECT_EQ(hs.front(), 5);
    // Zero is the handle that comes with a failed open, so it must not turn up among the good
    // ones.
    for (auto h : hs) EXPECT_NE(h, 0);
    EXPECT_EQ(hs.back(), 29);
    EXPECT_EQ(fs().close(hs[3]), DosErr::None);
    EXPECT_FALSE(fs().is_open(hs[3]));
    // hs[3] is 8; with 5 to 7 and 9 to 29 still in use, the next open must return 8 and not 30.
    EXPECT_EQ(fs().open("DATA.100", 0, 0).handle, hs[3]);  // the lowest free number again
    EXPECT_EQ(fs().close(0), DosErr::InvalidHandle);
    EXPECT_EQ(fs().close(4), DosErr::InvalidHandle);
    fs().close_all();
    EXPECT_FALSE(fs().is_open(hs[0]));
    // The buffer is null, so the closed handle has to be refused before any byte is stored.
    EXPECT_EQ(fs().read(hs[0], nullptr, 1).err, DosErr::InvalidHandle);
}

TEST_F(DosFiles, OpenCreateAndCreateNew) {
    EXPECT_EQ(fs().open("MISSING.TXT", 0, 0).err, DosErr::FileNotFound);
    EXPECT_EQ(fs().open("MISSING.TXT", 0, 0).handle, 0);
    // Access codes run from 0 to 2 and sharing codes from 0 to 4. X.TXT does not exist, so getting
    // InvalidAccess and not FileNotFound shows that the codes are checked before the name is
    // looked up.
    EXPECT_EQ(fs().open("X.TXT", 3, 0).err, DosErr::InvalidAccess);
    EXPECT_EQ(fs().open("X.TXT", 0, 5).err, DosErr::InvalidAccess);
    fs().close(make("OLD.TXT", "old content"));
    // create truncates an existing file
    auto k = fs().create("old.txt");
    ASSERT_EQ(k.err, DosErr::None);
    EXPECT_EQ(fs().size(k.handle).offset, 0);
    fs().close(k.handle);
    // The create above used the name in lower case; the empty OLD.TXT shows that it reached the
    // same file and did not make a second one.
    EXPECT_EQ(tm.read_file("OLD.TXT"), "");
    // create_new refuses an existing file and leaves it alone
    fs().close(make("KEEP.TXT", "keep"));
    EXPECT_EQ(fs().create_new("KEEP.TXT").err, DosErr::FileExists);
    EXPECT_EQ(tm.read_file("KEEP.TXT"), "keep");
    k = fs().create_new("FRESH.TXT");
    ASSERT_EQ(k.err, DosErr::None);
    fs().close(k.handle);
    EXPECT_TRUE(tm.exists("FRESH.TXT"));
}

// The third argument of seek is the origin: 0 the start, 1 the pointer, 2 the end. A seek by 0
// from origin 1 moves nothing and is used throughout to ask where the pointer stands.
TEST_F(DosFiles, ReadsAndWritesMoveThePointerAndEndShort) {
    const auto h = make("DATA.TXT", "0123456789");
    // make() wrote ten bytes, so the pointer stands at 10.
    EXPECT_EQ(fs().seek(h, 0, 1).offset, 10);
    EXPECT_EQ(fs().seek(h, 4, 0).offset, 4);
    char buf[16] = {};
    auto t = fs().read(h, buf, 4);
    EXPECT_EQ(t.done, 4u);
    EXPECT_EQ(std::string(buf, 4), "4567");
    // The first read went from 4 to 8, so only the bytes 8 and 9 are left: 16 are asked for and 2
    // come.
    t = fs().read(h, buf, 16);  // the end: short, no error
    EXPECT_EQ(t.done, 2u);
    EXPECT_EQ(t.err, DosErr::None);
    t = fs().read(h, buf, 16);
    EXPECT_EQ(t.done, 0u);
    EXPECT_EQ(t.err, DosErr::None);
    // Three back from the end of ten bytes is 7.
    EXPECT_EQ(fs().seek(h, -3, 2).offset, 7);
    EXPECT_EQ(fs().size(h).offset, 10);
    EXPECT_EQ(fs().seek(h, 0, 1).offset, 7);  // size() left the pointer
    // 7 less 8 would be before the start of the file. The seek is refused and the pointer stays at
    // 7, as the next line checks.
    EXPECT_EQ(fs().seek(h, -8, 1).err, DosErr::InvalidFunction);
    EXPECT_EQ(fs().seek(h, 0, 1).offset, 7);
    EXPECT_EQ(fs().seek(h, 0, 3).err, DosErr::InvalidFunction);
    // Offsets reach the largest DOS file and no further.
    EXPECT_EQ(fs().seek(h, kMaxFileBytes, 0).offset, kMaxFileBytes);
    // One past the limit is refused, whether reached from the pointer or given outright as in the
    // next line, and the pointer stays at the limit.
    EXPECT_EQ(fs().seek(h, 1, 1).err, DosErr::InvalidFunction);
    EXPECT_EQ(fs().seek(h, 5'000'000'000LL, 0).err, DosErr::InvalidFunction);
    EXPECT_EQ(fs().seek(h, 0, 1).offset, kMaxFileBytes);
    fs().close(h);
}

// The zero byte write works both ways: with the pointer at 4 in a file of 10 it cuts the file to
// 4, and with the pointer at 8 it then lengthens the file to 8.
TEST_F(DosFiles, AZeroByteWriteSetsTheLengthToThePointer) {
    const auto h = make("LEN.TXT", "0123456789");
    fs().seek(h, 4, 0);
    EXPECT_EQ(fs().write(h, nullptr, 0).err, DosErr::None);
    EXPECT_EQ(fs().size(h).offset, 4);
    fs().seek(h, 8, 0);
    fs().write(h, nullptr, 0);
    // The four bytes gained read as zeros and the old 4567 does not come back. The length 8 is
    // given because a literal alone would end at its first zero byte.
    EXPECT_EQ(read_all(h), std::string("0123\0\0\0\0", 8));
    fs().close(h);
}

TEST_F(DosFiles, AccessCodesLimitWhatAHandleMayDo) {
    fs().close(make("A.TXT", "abc"));
    // Both opens use sharing code 0, so the reader can stay open while the writer below changes
    // the file.
    const auto r = fs().open("A.TXT", 0, 0);
    char c = 'x';
    EXPECT_EQ(fs().write(r.handle, &c, 1).err, DosErr::AccessDenied);
    const auto w = fs().open("A.TXT", 1, 0);
    EXPECT_EQ(fs().read(w.handle, &c, 1).err, DosErr::AccessDenied);
    EXPECT_EQ(fs().write(w.handle, "Z", 1).done, 1u);
    // The refused write did not move the reader's pointer, so it reads byte 0 and must see the Z
    // just written through the other handle.
    EXPECT_EQ(fs().read(r.handle, &c, 1).done, 1u);
    EXPECT_EQ(c, 'Z');
    fs().close_all();
}

// The cap counts the growth of files, not the bytes written: 600 leave 400, the second 600 are cut
// to 400, the third to 0. None of these is an error, so callers must compare done with what they
// asked for.
TEST_F(DosFiles, ADriveCapMakesWritesShortAndFreeSpaceShrink) {
    EXPECT_EQ(fs().free_bytes('D'), 1000);
    // A drive the machine does not have answers -1, which keeps it apart from a full drive with 0.
    EXPECT_EQ(fs().free_bytes('Q'), -1);
    auto k = fs().create("D:\\BIG.DAT");
    ASSERT_EQ(k.err, DosErr::None);
    std::string block(600, 'x');
    auto t = fs().write(k.handle, block.data(), 600);
    EXPECT_EQ(t.done, 600u);
    EXPECT_EQ(fs().free_bytes('D'), 400);
    t = fs().write(k.handle, block.data(), 600);
    EXPECT_EQ(t.done, 400u);  // short, as on a full disk
    EXPECT_EQ(t.err, DosErr::None);
    t = fs().write(k.handle, block.data(), 600);
    EXPECT_EQ(t.done, 0u);
    EXPECT_EQ(t.err, DosErr::None);
    EXPECT_EQ(fs().free_bytes('D'), 0);
    // Overwriting inside the file adds nothing and is not cut.
    fs().seek(k.handle, 0, 0);
    EXPECT_EQ(fs().write(k.handle, block.data(), 600).done, 600u);
    // Cutting the file gives the space back; so does deleting it.
    fs().seek(k.handle, 200, 0);
    fs().write(k.handle, nullptr, 0);
    // The file was cut from 1000 bytes to 200, so 800 are free again.
    EXPECT_EQ(fs().free_bytes('D'), 800);
    fs().close(k.handle);
    EXPECT_EQ(fs().remove("D:\\BIG.DAT"), DosErr::None);
    EXPECT_EQ(fs().free_bytes('D'), 1000);
    EXPECT_GT(fs().free_bytes('C'), 1000);  // C has no cap
}

// A cap is per medium: a full disk taken out and another put in gives the cap's room again.
// The change is refused while a file on the drive is open; a current directory the new disk
// lacks becomes its root.
TEST_F(DosFiles, AChangedMediumStartsItsCapAgainAndLosesACurrentDirectoryItLacks) {
    // Returns how many bytes were taken, which shows the cap at work. It closes its handle because
    // an open file on the drive would make medium_changed refuse.
    const auto write_on = [](DosFs& f, std::string_view path, std::uint32_t n) {
        const auto k = f.create(path);
        const std::string block(n, 'x');
        const std::uint32_t done = f.write(k.handle, block.data(), n).done;
        f.close(k.handle);
        return done;
    };
    ASSERT_EQ(fs().mkdir("D:\\SUB"), DosErr::None);
    ASSERT_EQ(fs().chdir("D:\\SUB"), DosErr::None);
    EXPECT_EQ(write_on(fs(), "D:\\FULL.DAT", 1500), 1000u);
    EXPECT_EQ(fs().free_bytes('D'), 0);
    const auto held = fs().open("D:\\FULL.DAT", 0, 0);
    EXPECT_EQ(fs().medium_changed('D'), DosErr::SharingViolation);
    // The refused change must not have reset the count: the drive is still full.
    EXPECT_EQ(fs().free_bytes('D'), 0);
    fs().close(held.handle);
    EXPECT_EQ(fs().medium_changed('Q'), DosErr::InvalidDrive);
    // The same folder here (a disk mounted in its place): the directory stays, the count starts again.
    EXPECT_EQ(fs().medium_changed('d'), DosErr::None);
    // FULL.DAT still has its 1000 bytes in this folder, yet the whole cap is free: the count
    // starts at the change and not from what the disk holds. The drive letter was given in lower
    // case, which is accepted too.
    EXPECT_EQ(fs().free_bytes('D'), 1000);
    EXPECT_EQ(fs().current_dir('D'), "SUB");

    // Disks of their own on the test side, each with its cap; then the last one stays.
    TestMachine media({.extra_drives = {'A'}, .settings = {{"DOS_DRIVE_FREE", "A=100"}}, .media = {{'A', {300, -1}}}});
    // Drive A goes through three disks: the first with the cap of 100 from the setting, then one
    // with 300, then one with -1, which means no cap.
    DosFs& f = media.machine().fs();
    ASSERT_EQ(f.mkdir("A:\\SUB"), DosErr::None);
    ASSERT_EQ(f.chdir("A:\\SUB"), DosErr::None);
    EXPECT_EQ(write_on(f, "A:\\ONE.DAT", 500), 100u);
    EXPECT_EQ(f.medium_changed('A'), DosErr::None);
    // SUB was made on the first disk only, so the current directory falls back to the root, which
    // is reported as an empty string.
    EXPECT_EQ(f.current_dir('A'), "");
    EXPECT_EQ(f.free_bytes('A'), 300);
    EXPECT_EQ(write_on(f, "A:\\TWO.DAT", 500), 300u);
    EXPECT_EQ(f.medium_changed('A'), DosErr::None);
    // The same 500 bytes gave 300 on the second disk; here all of them fit.
    EXPECT_EQ(write_on(f, "A:\\TWO.DAT", 500), 500u);
    EXPECT_EQ(f.medium_changed('A'), DosErr::None);  // no more disks: the last one stays
    EXPECT_EQ(write_on(f, "A:\\THREE.DAT", 5), 5u);
    // Looks into the host folder of each disk: every file must be on the disk that was in the
    // drive when it was written, and the first disk must not have gained TWO.DAT.
    EXPECT_EQ(fs::file_size(media.medium('A', 0) / "ONE.DAT"), 100u);
    EXPECT_FALSE(fs::exists(media.medium('A', 0) / "TWO.DAT"));
    EXPECT_EQ(fs::file_size(media.medium('A', 1) / "TWO.DAT"), 300u);
    EXPECT_EQ(fs::file_size(media.medium('A', 2) / "TWO.DAT"), 500u);
    EXPECT_TRUE(fs::exists(media.medium('A', 2) / "THREE.DAT"));
}

// The fault hook is asked before the host is touched and the idle hook runs only for calls that go
// on to the host, so the two counters differ by the calls that were made to fail.
TEST_F(DosFiles, TheFaultHookInjectsErrorsAndShortWritesAndTheIdleHookSeesEveryCall) {
    CountingFaults faults;
    int idles = 0;
    fs().set_fault_hook(&faults);
    fs().set_idle_hook([&] { ++idles; });
    const auto h = make("F.TXT", "abcdef");
    fs().seek(h, 0, 0);
    // fail_op is Read by default, so setting the error alone makes the next read fail.
    faults.fail_with = DosErr::ReadFault;
    char buf[8];
    auto t = fs().read(h, buf, 8);
    EXPECT_EQ(t.err, DosErr::ReadFault);
    EXPECT_EQ(t.done, 0u);
    faults.fail_op = FsOp::Open;
    faults.fail_with = DosErr::DriveNotReady;
    EXPECT_EQ(fs().open("F.TXT", 0, 0).err, DosErr::DriveNotReady);
    // The limit works whatever fail_with says; the error is cleared first so that the short write
    // is the only fault left.
    faults.fail_with = DosErr::None;
    faults.limit = 3;  // a full disk
    t = fs().write(h, "0123456789", 10);
    EXPECT_EQ(t.done, 3u);
    EXPECT_EQ(t.err, DosErr::None);
    EXPECT_EQ(faults.calls, 6);  // create, write, seek, read, open, write
    // Six calls less the failed read and the failed open. Both counts are taken before the close
    // below, so it does not enter them.
    EXPECT_EQ(idles, 4);         // the two failed calls never reached the host
    fs().close(h);
    fs().set_fault_hook(nullptr);
}

// The time word holds the hour from bit 11, the minute from bit 5 and the seconds halved; the date
// word holds the years since 1980 from bit 9, the month from bit 5 and the day.
TEST_F(DosFiles, StampsArePackedInLocalTime) {
    tm.write_file("S.TXT", "x");
    stamp("S.TXT", 1995, 3, 2, 13, 45, 31);
    const auto o = fs().open("S.TXT", 2, 0);
    DosStamp s;
    ASSERT_EQ(fs().get_stamp(o.handle, s), DosErr::None);
    EXPECT_EQ(s.time >> 11, 13);
    EXPECT_EQ((s.time >> 5) & 63, 45);
    // Seconds are kept in steps of two: 31 is stored as 15 and comes back as 30.
    EXPECT_EQ((s.time & 31) * 2, 30);
    // 1995 less 1980 is 15.
    EXPECT_EQ(s.date >> 9, 15);
    EXPECT_EQ((s.date >> 5) & 15, 3);
    EXPECT_EQ(s.date & 31, 2);
    // 24 December 2000, 08:30:10: the 5 stands for ten seconds and the 20 for the years after
    // 1980. The value is even in seconds, so it comes back unchanged.
    const DosStamp other{static_cast<std::uint16_t>((8 << 11) | (30 << 5) | 5),
                         static_cast<std::uint16_t>((20 << 9) | (12 << 5) | 24)};
    EXPECT_EQ(fs().set_stamp(o.handle, other), DosErr::None);
    ASSERT_EQ(fs().get_stamp(o.handle, s), DosErr::None);
    EXPECT_EQ(s.time, other.time);
    EXPECT_EQ(s.date, other.date);
    fs().close(o.handle);
    // The year field cannot go below 0, so an earlier time is raised to the first day it can hold:
    // year 0, month 1, day 1.
    EXPECT_EQ(dos_stamp_of(0).date, (1 << 5) | 1);  // before 1980: 1 January 1980
}

TEST_F(DosFiles, FindReportsAttributesSizesAndStamps) {
    tm.write_file("ARCHIV/NAME.100", std::string(250, 'r'));
    tm.write_file("ARCHIV/NAME.IDX", "index");
    fs::create_directory(tm.path("ARCHIV/NAME.I01"));
    // Lower case on the host on purpose: the search must match it and report it as NAME.I02.
    fs::create_directory(tm.path("ARCHIV/name.i02"));
    tm.write_file("ARCHIV/SUCHD001.SUC", "1");
    tm.write_file("ARCHIV/SUCHD002.SUC", "2");
    tm.write_file("ARCHIV/RO.TXT", "ro");
    // Taking the write permission from owner, group and others is what makes the host file show as
    // read-only.
    fs::permissions(tm.path("ARCHIV/RO.TXT"), fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    stamp("ARCHIV/NAME.100", 1995, 3, 2, 13, 45, 31);

    // Runs one search to its end and keys the entries by name, so the checks do not depend on the
    // order in which the host lists them. Whatever error comes ends the loop, so a bad path gives
    // an empty map.
    auto all = [&](std::string_view pattern, std::uint8_t mask) {
        std::map<std::string, FindEntry> out;
        FindState st;
        for (DosErr e = fs().find_first(pattern, mask, st); e == DosErr::None; e = fs().find_next(st))
            out[st.current.name] = st.current;
        return out;
    };
    // Counting sub-directories as the index directory test does: attribute exactly 10h, no ".".
    int subdirs = 0;
    // Mask 10h adds directories to the ordinary files and does not select them alone: NAME.IDX
    // matches the pattern too, hence the test for the attribute.
    for (const auto& [name, e] : all("C:\\ARCHIV\\NAME.I*", 0x10))
        if (e.attr == 0x10 && name[0] != '.') ++subdirs;
    EXPECT_EQ(subdirs, 2);
    // 27h lacks the directory bit 10h, so NAME.I01 and NAME.I02 drop out although their names
    // match.
    EXPECT_EQ(all("C:\\ARCHIV\\NAME.I*", 0x27).size(), 1u);  // only the file NAME.IDX
    EXPECT_EQ(all("C:\\ARCHIV\\*.SUC", 0x27).size(), 2u);
    const auto files = all("C:\\ARCHIV\\*.*", 0x27);
    // The two NAME files, the two SUC files and RO.TXT; the read-only one is found as well.
    EXPECT_EQ(files.size(), 5u);
    const auto dirs = all("C:\\ARCHIV\\*.*", 0x10);
    EXPECT_EQ(dirs.size(), 9u);  // with ".", ".." and the two directories
    ASSERT_TRUE(dirs.count(".") && dirs.count("..") && dirs.count("NAME.I02"));
    EXPECT_EQ(dirs.at(".").attr, 0x10);
    EXPECT_EQ(dirs.at("NAME.I02").attr, 0x10);
    EXPECT_EQ(dirs.at("NAME.I02").size, 0u);
    const FindEntry& data = files.at("NAME.100");
    EXPECT_EQ(data.attr, 0x20);
    EXPECT_EQ(data.size, 250u);
    // The 31 seconds stamped above are stored as 15.
    EXPECT_EQ(data.stamp.time, (13 << 11) | (45 << 5) | 15);
    EXPECT_EQ(data.stamp.date, (15 << 9) | (3 << 5) | 2);
    // Archive 20h and read-only 01h together.
    EXPECT_EQ(files.at("RO.TXT").attr, 0x21);

    FindState st;
    EXPECT_EQ(fs().find_first("C:\\ARCHIV\\*.XYZ", 0x27, st), DosErr::NoMoreFiles);
    EXPECT_EQ(fs().find_first("C:\\NODIR\\*.*", 0x27, st), DosErr::PathNotFound);
    // The failed find_first left nothing to go on with, so asking for the next entry ends the
    // search and does not repeat the path error.
    EXPECT_EQ(fs().find_next(st), DosErr::NoMoreFiles);
    // A search in progress survives other calls, including another search.
    ASSERT_EQ(fs().find_first("C:\\ARCHIV\\*.SUC", 0, st), DosErr::None);
    FindState other;
    fs().find_first("C:\\*.*", 0x10, other);
    // This third SUC file is made after the search began. Only the two that were there at its
    // start are returned, so a caller may create or delete matching files while it walks through a
    // search.
    fs().close(make("C:\\ARCHIV\\SUCHD003.SUC", "3"));
    EXPECT_EQ(fs().find_next(st), DosErr::None);
    EXPECT_EQ(fs().find_next(st), DosErr::NoMoreFiles);
}

// Files of 2^31 bytes and more are too large for DOS: found, with their whole size, but never
// opened, created over or replaced, and no file grows past the limit (sparse files: no disk).
TEST_F(DosFiles, FilesTooLargeForDosAreFoundButNeverOpenedAndNothingGrowsPastTheLimit) {
    // bytes is the true length, dos_size what the 32 bit size field must show. Lengths above
    // 0xFFFFFFFF are held at that value, as with 5,000,000,000; the 64 bit field keeps the true
    // one.
    struct Case {
        std::int64_t bytes;
        std::uint32_t dos_size;
        bool too_large;
    };
    const Case cases[] = {
        {kMaxFileBytes, 0x7FFFFFFFu, false},
        {kMaxFileBytes + 1, 0x80000000u, true},
        {2'200'000'100LL, 2'200'000'100u, true},
        {3'000'000'000LL, 3'000'000'000u, true},
        {5'000'000'000LL, 0xFFFFFFFFu, true},
    };
    tm.write_file("NEW.TMP", "new");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        if (!make_sparse(tm.path("BIG.DAT"), "head", static_cast<std::uint64_t>(c.bytes))) GTEST_SKIP() << "no sparse files here";
        // Taken before the refused calls, to show afterwards that none of them changed the file.
        const FileLook before = look_at(tm.path("BIG.DAT"));
        FindState st;
        ASSERT_EQ(fs().find_first("BIG.DAT", 0, st), DosErr::None);
        EXPECT_EQ(st.current.size, c.dos_size);
        EXPECT_EQ(st.current.bytes, static_cast<std::uint64_t>(c.bytes));
        EXPECT_EQ(st.current.too_large, c.too_large);
        const DosErr refused = c.too_large ? DosErr::AccessDenied : DosErr::None;
        for (int access : {0, 2}) {
            const auto o = fs().open("BIG.DAT", access, 0);
            EXPECT_EQ(o.err, refused) << access;
            if (o.err == DosErr::None) {
                EXPECT_EQ(fs().size(o.handle).offset, c.bytes);
                fs().close(o.handle);
            }
        }
        if (c.too_large) {
            // A create would empty the file and a replace would overwrite it, so both must be
            // refused before they touch it; the refused replace also leaves its source NEW.TMP
            // where it was.
            EXPECT_EQ(fs().create("BIG.DAT").err, DosErr::AccessDenied);
            EXPECT_EQ(fs().replace("NEW.TMP", "BIG.DAT"), DosErr::AccessDenied);
            EXPECT_TRUE(look_at(tm.path("BIG.DAT")) == before);
            EXPECT_TRUE(tm.exists("NEW.TMP"));
        }
        // Deleting needs no offset into the file, so it works for the large sizes too.
        EXPECT_EQ(fs().remove("BIG.DAT"), DosErr::None);
    }
}

TEST_F(DosFiles, AFileAtTheLimitTakesNoMoreAndOneGrownPastItByAnotherHasNoSize) {
    tm.write_file("MAX.DAT", "");
    std::error_code ec;
    // Leaves room for exactly two more bytes, so the write of five below takes a and b and drops
    // the rest.
    fs::resize_file(tm.path("MAX.DAT"), static_cast<std::uintmax_t>(kMaxFileBytes - 2), ec);
    if (ec) GTEST_SKIP() << "no sparse files here";
    const auto o = fs().open("MAX.DAT", 2, 0);
    ASSERT_EQ(o.err, DosErr::None);
    fs().seek(o.handle, kMaxFileBytes - 2, 0);
    const auto w = fs().write(o.handle, "abcde", 5);  // short, as on a full disk
    EXPECT_EQ(w.err, DosErr::None);
    EXPECT_EQ(w.done, 2u);
    EXPECT_EQ(fs().write(o.handle, "f", 1).done, 0u);
    EXPECT_EQ(fs().size(o.handle).offset, kMaxFileBytes);
    char b[4] = {};
    // The last byte a file can hold is at kMaxFileBytes - 1; four are asked for there, one comes,
    // and it is the b.
    fs().seek(o.handle, kMaxFileBytes - 1, 0);
    EXPECT_EQ(fs().read(o.handle, b, 4).done, 1u);
    EXPECT_EQ(b[0], 'b');
    fs::resize_file(tm.path("MAX.DAT"), 3'000'000'000ULL);  // another program made it larger
    // 3,000,000,000 does not fit a DOS size, so an error comes back and not a cut or negative
    // number. A seek from the end depends on that size and fails with it.
    EXPECT_EQ(fs().size(o.handle).err, DosErr::AccessDenied);
    EXPECT_EQ(fs().seek(o.handle, 0, 2).err, DosErr::InvalidFunction);
    fs().close(o.handle);
}

TEST_F(DosFiles, DeleteRenameAndDirectories) {
    fs().close(make("A.TXT", "a"));
    fs().close(make("B.TXT", "b"));
    tm.write_file("RO.TXT", "ro");
    fs::permissions(tm.path("RO.TXT"), fs::perms::owner_write, fs::perm_options::remove);
    EXPECT_EQ(fs().remove("RO.TXT"), DosErr::AccessDenied);
    EXPECT_TRUE(tm.exists("RO.TXT"));
    EXPECT_EQ(fs().remove("NONE.TXT"), DosErr::FileNotFound);
    // remove does not expand wildcards: the pattern is taken as a name that does not exist, and
    // A.TXT must survive it.
    EXPECT_EQ(fs().remove("*.TXT"), DosErr::FileNotFound);
    EXPECT_TRUE(tm.exists("A.TXT"));
    // An open file is not deleted.
    const auto o = fs().open("A.TXT", 0, 4);
    // The open above denies nothing to others (sharing code 4), and still the delete is refused.
    EXPECT_EQ(fs().remove("A.TXT"), DosErr::SharingViolation);
    fs().close(o.handle);

    // A rename never replaces an existing file; the content of B.TXT is checked again further
    // down.
    EXPECT_EQ(fs().rename("A.TXT", "B.TXT"), DosErr::AccessDenied);
    EXPECT_EQ(fs().rename("A.TXT", "D:\\A.TXT"), DosErr::NotSameDevice);
    EXPECT_EQ(fs().rename("NONE.TXT", "N.TXT"), DosErr::FileNotFound);
    EXPECT_EQ(fs().rename("A.TXT", "c.txt"), DosErr::None);
    EXPECT_TRUE(tm.exists("C.TXT"));
    EXPECT_FALSE(tm.exists("A.TXT"));
    EXPECT_EQ(fs().mkdir("SUB"), DosErr::None);
    EXPECT_EQ(fs().mkdir("SUB"), DosErr::AccessDenied);
    EXPECT_EQ(fs().mkdir("NODIR\\SUB"), DosErr::PathNotFound);
    // Within one drive a rename can also move a file to another directory; across drives it is
    // refused, as shown above.
    EXPECT_EQ(fs().rename("C.TXT", "SUB\\MOVED.TXT"), DosErr::None);
    EXPECT_EQ(tm.read_file("SUB/MOVED.TXT"), "a");
    EXPECT_EQ(fs().remove("SUB\\MOVED.TXT"), DosErr::None);
    EXPECT_EQ(tm.read_file("B.TXT"), "b");

    ASSERT_EQ(fs().mkdir("SUB\\DEEP"), DosErr::None);
    EXPECT_EQ(fs().rmdir("SUB"), DosErr::AccessDenied);  // not empty
    EXPECT_EQ(fs().chdir("SUB\\DEEP"), DosErr::None);
    EXPECT_EQ(fs().rmdir("C:\\SUB\\DEEP"), DosErr::CurrentDirectory);
    // Leaving the directory lifts the CurrentDirectory refusal, and DEEP has to go before SUB,
    // which is refused while it is not empty.
    EXPECT_EQ(fs().chdir("\\"), DosErr::None);
    EXPECT_EQ(fs().rmdir("SUB\\DEEP"), DosErr::None);
    EXPECT_EQ(fs().rmdir("SUB"), DosErr::None);
    EXPECT_EQ(fs().rmdir("SUB"), DosErr::PathNotFound);
    // B.TXT exists but is a file, and rmdir treats that like a missing directory.
    EXPECT_EQ(fs().rmdir("B.TXT"), DosErr::PathNotFound);
}

TEST_F(DosFiles, AttributesShowAndSetReadOnly) {
    fs().close(make("A.TXT", "a"));
    fs::create_directory(tm.path("DIR"));
    std::uint8_t a = 0;
    EXPECT_EQ(fs().get_attributes("A.TXT", a), DosErr::None);
    EXPECT_EQ(a, 0x20);
    EXPECT_EQ(fs().get_attributes("DIR", a), DosErr::None);
    EXPECT_EQ(a, 0x10);
    EXPECT_EQ(fs().get_attributes("NONE.TXT", a), DosErr::FileNotFound);
    EXPECT_EQ(fs().set_attributes("A.TXT", attr::ReadOnly | attr::Archive), DosErr::None);
    fs().get_attributes("A.TXT", a);
    EXPECT_EQ(a, 0x21);
    // Read-only stops opening for writing and creating over the file, while opening for reading
    // still works.
    EXPECT_EQ(fs().open("A.TXT", 2, 0).err, DosErr::AccessDenied);
    EXPECT_EQ(fs().create("A.TXT").err, DosErr::AccessDenied);
    EXPECT_EQ(fs().open("A.TXT", 0, 0).err, DosErr::None);
    fs().close_all();
    EXPECT_EQ(fs().set_attributes("A.TXT", attr::Directory), DosErr::AccessDenied);
    EXPECT_EQ(fs().set_attributes("A.TXT", 0), DosErr::None);
    fs().get_attributes("A.TXT", a);
    // Although 0 was set, the archive bit shows again; only the read-only bit has gone.
    EXPECT_EQ(a, 0x20);
    // A file created read-only keeps its content writable until it is closed.
    const auto k = fs().create("R.TXT", attr::ReadOnly);
    EXPECT_EQ(fs().write(k.handle, "x", 1).done, 1u);
    fs().close(k.handle);
    fs().get_attributes("R.TXT", a);
    EXPECT_EQ(a, 0x21);
}

// Follows temporary files through their whole life: a name with the lowest free number, then
// either commit_temporary or discard_temporary, both of which close the handle. After a failed
// commit the caller has nothing left to clean up.
TEST_F(DosFiles, TemporaryFilesBesideAFileTakeItsPlaceOrGoAndStaleOnesAreCleared) {
    fs::create_directory(tm.path("ARC"));
    fs().close(make("C:\\ARC\\DATA.100", "old"));
    fs().close(make("C:\\ARC\\~ABC0001.TMP", "left by a stopped run"));
    std::string first, second;
    const auto a = fs().create_temporary("C:\\ARC\\DATA.100", "ABC", first);
    const auto b = fs().create_temporary("C:\\ARC\\DATA.100", "ABC", second);
    ASSERT_EQ(a.err, DosErr::None);
    ASSERT_EQ(b.err, DosErr::None);
    // 0001 is taken by the leftover file, so the numbering goes on with 0002 and 0003.
    EXPECT_EQ(first, "C:\\ARC\\~ABC0002.TMP");
    EXPECT_EQ(second, "C:\\ARC\\~ABC0003.TMP");
    // Stale ones go; those held open (here by this program) and other stems stay.
    fs().close(make("C:\\ARC\\~XYZ0001.TMP", "another program's"));
    // Of the three ABC files only 0001 is not held open, so the count is 1. The target's name
    // gives the directory to clear.
    EXPECT_EQ(fs().remove_stale_temporaries("C:\\ARC\\DATA.100", "ABC"), 1);
    EXPECT_FALSE(fs::exists(tm.path("ARC/~ABC0001.TMP")));
    EXPECT_TRUE(fs::exists(tm.path("ARC/~XYZ0001.TMP")));
    EXPECT_EQ(fs().write(a.handle, "new", 3).done, 3u);
    EXPECT_EQ(fs().commit_temporary(a.handle, first, "C:\\ARC\\DATA.100"), DosErr::None);
    EXPECT_FALSE(fs().is_open(a.handle));
    fs().discard_temporary(b.handle, second);
    EXPECT_FALSE(fs::exists(tm.path("ARC/~ABC0002.TMP")));
    EXPECT_FALSE(fs::exists(tm.path("ARC/~ABC0003.TMP")));
    std::ifstream in(tm.path("ARC/DATA.100"), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "new");
    // One that cannot be put in place is removed and the target kept.
    std::string third;
    // The earlier temporaries are gone by now, so the number 0001 is free again.
    const auto c = fs().create_temporary("C:\\ARC\\DATA.100", "ABC", third);
    fs().set_attributes("C:\\ARC\\DATA.100", attr::ReadOnly);
    EXPECT_EQ(third, "C:\\ARC\\~ABC0001.TMP");
    EXPECT_EQ(fs().commit_temporary(c.handle, third, "C:\\ARC\\DATA.100"), DosErr::AccessDenied);
    EXPECT_FALSE(fs::exists(tm.path("ARC/~ABC0001.TMP")));
    // Without this the later commit would fail for the attribute and not for the open reader it is
    // meant to meet.
    fs().set_attributes("C:\\ARC\\DATA.100", 0);

    // Another program's: a temporary file it still holds stays, and a target it holds open keeps
    // its old bytes while the new file goes.
    fs().close(make("C:\\ARC\\~ABC0001.TMP", "still being written"));
    {
        // Held within a block so that the file is let go at its end; the same clearing that
        // returned 0 inside then returns 1.
        FileHolder writer(tm, "C:\\ARC\\~ABC0001.TMP", 2, 0);
        ASSERT_TRUE(writer.held());
        EXPECT_EQ(fs().remove_stale_temporaries("C:\\ARC\\DATA.100", "ABC"), 0);
        EXPECT_TRUE(fs::exists(tm.path("ARC/~ABC0001.TMP")));
    }
    EXPECT_EQ(fs().remove_stale_temporaries("C:\\ARC\\DATA.100", "ABC"), 1);
    std::string fourth;
    const auto d = fs().create_temporary("C:\\ARC\\DATA.100", "ABC", fourth);
    EXPECT_EQ(fs().write(d.handle, "newer", 5).done, 5u);
    {
        // The reader denies nothing to others, yet replacing the file under it is refused with
        // SharingViolation.
        FileHolder reader(tm, "C:\\ARC\\DATA.100", 0, 4);
        ASSERT_TRUE(reader.held());
        EXPECT_EQ(fs().commit_temporary(d.handle, fourth, "C:\\ARC\\DATA.100"), DosErr::SharingViolation);
    }
    EXPECT_FALSE(fs().is_open(d.handle));
    EXPECT_FALSE(fs::exists(tm.path("ARC/~ABC0001.TMP")));
    std::ifstream kept(tm.path("ARC/DATA.100"), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "new");
}

// Each case starts from the old content and a leftover temporary. Afterwards the file must hold
// all of the new bytes or all of the old ones, and no temporary may remain, whether the write
// worked or not.
TEST_F(DosFiles, ASmallFileWrittenBesideIsWholeInItsPlaceOrTheOldOneStays) {
    struct Case {
        const char* what;
        std::string path;  // DATA.TXT holding "old", on drive C or on D (1000 bytes free)
        std::string bytes;
        bool read_only;
        DosErr err;
        const char* after;
    };
    const std::vector<Case> cases = {
        {"written", "C:\\DATA.TXT", "new", false, DosErr::None, "new"},
        {"nothing to write", "C:\\DATA.TXT", "", false, DosErr::None, ""},
        {"a disk too full for it", "D:\\DATA.TXT", std::string(2000, 'x'), false, DosErr::DiskFull, "old"},
        {"a read-only file", "C:\\DATA.TXT", "new", true, DosErr::AccessDenied, "old"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // make() creates over the file, which a read-only attribute would refuse, so it is cleared
        // first. In the first round on a drive the file does not exist yet and the result is
        // ignored.
        fs().set_attributes(c.path, 0);
        fs().close(make(c.path, "old"));
        // The first three characters are the drive and its root, such as C:\, so the leftover lies
        // in the same directory as the file.
        const std::string dir = c.path.substr(0, 3);
        fs().close(make(dir + "~ABC0001.TMP", "left by a stopped run"));
        if (c.read_only) fs().set_attributes(c.path, attr::ReadOnly);
        EXPECT_EQ(fs().write_beside(c.path, "ABC", c.bytes), c.err);
        const auto o = fs().open(c.path, 0, 0);
        EXPECT_EQ(read_all(o.handle), c.after);
        fs().close(o.handle);
        FindState found;
        EXPECT_EQ(fs().find_first(dir + "~ABC????.TMP", 0, found), DosErr::NoMoreFiles) << "nothing left beside";
        fs().set_attributes(c.path, 0);
    }
}

TEST_F(DosFiles, ASmallFileIsReadWholeOrNotAtAll) {
    // An empty file must give an empty string and not nullopt, which is kept for failure; 10000
    // bytes is no multiple of 4096, so the last part is a short one.
    for (const std::size_t size : {std::size_t{0}, std::size_t{4096}, std::size_t{10000}}) {
        std::string bytes(size, '\0');
        // 7 is odd, so 256 bytes in a row take every byte value once, zero included; text handling
        // or a stop at a zero byte would show.
        for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 7);
        tm.write_file("SMALL.TXT", bytes);
        EXPECT_EQ(fs().read_whole("small.txt"), bytes) << size;
    }
    EXPECT_EQ(fs().read_whole("MISSING.TXT"), std::nullopt);
    CountingFaults faults;
    // Only the read fails, the open before it works; this is the path on which a handle could be
    // left behind.
    faults.fail_with = DosErr::ReadFault;
    fs().set_fault_hook(&faults);
    EXPECT_EQ(fs().read_whole("SMALL.TXT"), std::nullopt);
    fs().set_fault_hook(nullptr);
    // Sharing code 1 denies everything to others, so this open succeeds only if no other handle on
    // the file is open.
    const auto alone = fs().open("SMALL.TXT", 1, 1);
    EXPECT_EQ(alone.err, DosErr::None) << "the failed read left no handle open";
    fs().close(alone.handle);
}

TEST_F(DosFiles, SameFileTestsUseTheFileIdentity) {
    fs().close(make("A.TXT", "a"));
    const auto o = fs().open("a.txt", 0, 0);
    // Asked once by handle and once by full path, with the case differing as well: the identity
    // comes from the file and not from how its name was spelt.
    EXPECT_EQ(fs().file_id(o.handle), fs().file_id(std::string_view("C:\\A.TXT")));
    EXPECT_FALSE(fs().file_id(std::string_view("NONE.TXT")).has_value());
    fs().close(o.handle);
}

TEST_F(DosFiles, SharingRulesWithinOneProcess) {
    fs().close(make("S.TXT", "s"));
    struct Case {
        // Access (0 read, 1 write, 2 both) and sharing of the first open, then of the second.
        // Sharing is 0 compatibility, 1 deny all, 2 deny write, 3 deny read, 4 deny none. The
        // rules are checked both ways: in 2,4 then 0,2 the second open would deny the writing that
        // the first already does.
        int a1, s1, a2, s2;
        bool ok;
    } cases[] = {
        {2, 0, 2, 0, true},   // compatibility opens of one file never conflict (compaction)
        {0, 0, 0, 4, true},   // read-only compatibility + reader denying nothing
        {2, 0, 0, 4, false},  // compatibility with write access denies all to other modes
        {0, 2, 0, 2, true},   // two readers denying write
        {0, 2, 2, 4, false},  // deny write refuses a writer
        {2, 4, 0, 2, false},  // a reader denying write while a writer is open
        {2, 4, 2, 4, true},
        {0, 1, 0, 4, false},  // deny all
        {1, 3, 1, 4, true},   // deny read, other writer denying nothing
        {1, 3, 0, 4, false},
    };
    for (const auto& c : cases) {
        const auto first = fs().open("S.TXT", c.a1, c.s1);
        ASSERT_EQ(first.err, DosErr::None);
        const auto second = fs().open("S.TXT", c.a2, c.s2);
        EXPECT_EQ(second.err == DosErr::None, c.ok) << c.a1 << c.s1 << " then " << c.a2 << c.s2;
        if (!c.ok) {
            EXPECT_EQ(second.err, DosErr::SharingViolation);
        }
        // Closes both so that the next row meets no open file from this one.
        fs().close_all();
    }
}

// The operation takes part in the choice: EEXIST is FileExists for a create but AccessDenied for a
// directory, and EIO is a read or a write fault. An error number with no entry of its own, here
// EPROTO, becomes GeneralFailure.
TEST(DosErrors, HostErrorsMapToDosCodes) {
    using dosfs_detail::dos_error_of_errno;
    struct Case {
        int e;
        FsOp op;
        DosErr want;
    } cases[] = {
        {ENOENT, FsOp::Open, DosErr::FileNotFound},     {ENOENT, FsOp::MakeDir, DosErr::PathNotFound},
        {ENOTDIR, FsOp::Open, DosErr::PathNotFound},    {ENAMETOOLONG, FsOp::Open, DosErr::PathNotFound},
        {ELOOP, FsOp::Open, DosErr::PathNotFound},      {EACCES, FsOp::Open, DosErr::AccessDenied},
        {EPERM, FsOp::Remove, DosErr::AccessDenied},    {EISDIR, FsOp::Open, DosErr::AccessDenied},
        {ENOTEMPTY, FsOp::RemoveDir, DosErr::AccessDenied}, {EEXIST, FsOp::Create, DosErr::FileExists},
        {EEXIST, FsOp::MakeDir, DosErr::AccessDenied},  {EROFS, FsOp::Create, DosErr::WriteProtected},
        {ENOSPC, FsOp::Create, DosErr::DiskFull},       {EDQUOT, FsOp::MakeDir, DosErr::DiskFull},
        {EMFILE, FsOp::Open, DosErr::TooManyOpenFiles}, {ENFILE, FsOp::Create, DosErr::TooManyOpenFiles},
        {EIO, FsOp::Read, DosErr::ReadFault},           {EIO, FsOp::Write, DosErr::WriteFault},
        {EAGAIN, FsOp::Open, DosErr::SharingViolation}, {EWOULDBLOCK, FsOp::Open, DosErr::SharingViolation},
        {EBADF, FsOp::Read, DosErr::InvalidHandle},     {EXDEV, FsOp::Rename, DosErr::NotSameDevice},
        {ENOMEDIUM, FsOp::Open, DosErr::DriveNotReady}, {ENXIO, FsOp::Open, DosErr::DriveNotReady},
        {ESTALE, FsOp::Read, DosErr::DriveNotReady},    {ENOMEM, FsOp::Open, DosErr::InsufficientMemory},
        {EINVAL, FsOp::Seek, DosErr::InvalidFunction},  {EPROTO, FsOp::Read, DosErr::GeneralFailure},
    };
    for (const auto& c : cases) EXPECT_EQ(dos_error_of_errno(c.e, c.op), c.want) << c.e;
}

// Several DOS codes share one run-time number, 75 or 70 for instance, so the number cannot be
// turned back into the DOS code.
TEST(DosErrors, DosCodesMapToRunTimeErrorNumbers) {
    struct Case {
        DosErr e;
        int number;
    } cases[] = {
        {DosErr::None, 0},
        {DosErr::InvalidFunction, 5},
        {DosErr::FileNotFound, 53},
        {DosErr::PathNotFound, 76},
        {DosErr::TooManyOpenFiles, 67},
        {DosErr::AccessDenied, 75},
        {DosErr::InvalidHandle, 52},
        {DosErr::InsufficientMemory, 7},
        {DosErr::InvalidAccess, 75},
        {DosErr::InvalidDrive, 76},
        {DosErr::CurrentDirectory, 75},
        {DosErr::NotSameDevice, 75},
        {DosErr::NoMoreFiles, 53},
        {DosErr::WriteProtected, 70},
        {DosErr::DriveNotReady, 71},
        {DosErr::WriteFault, 57},
        {DosErr::ReadFault, 57},
        {DosErr::GeneralFailure, 72},
        {DosErr::SharingViolation, 70},
        {DosErr::LockViolation, 70},
        {DosErr::DiskFull, 61},
        {DosErr::FileExists, 58},
        {DosErr::CannotMake, 75},
    };
    for (const auto& c : cases) EXPECT_EQ(runtime_error_of(c.e), c.number) << code(c.e);
    EXPECT_EQ(runtime_error_text(53), "File not found");
    EXPECT_EQ(runtime_error_text(75), "Path/File access error");
}

// A copy between two handles moves the bytes and both pointers as a read and a write would, in
// the kernel or through a buffer, and stops where the source ends or the target takes no more.
TEST_F(DosFiles, ACopyBetweenHandlesIsAReadAndAWriteOfTheSameBytes) {
    std::string source(200000, '\0');
    // The multiplier spreads the values so that a piece copied from or to a wrong offset would not
    // match by chance.
    for (std::size_t i = 0; i < source.size(); ++i) source[i] = static_cast<char>((i * 7919) >> 3);
    tm.write_file("SRC.DAT", source);
    const auto s = fs().open("C:\\SRC.DAT", 0, 0);
    ASSERT_EQ(s.err, DosErr::None);
    std::uint16_t t = make("C:\\DST.DAT", "0123456789abc");
    struct Step {
        const char* what;
        // In every step from less to is 990, so whatever the order, source byte 1000 lands at 10
        // and the ten digits stay in front. The last step fills the gap from 150010 to 190010
        // between the first two.
        std::int64_t from, to;
        std::uint32_t n, done;
    } steps[] = {
        {"in the kernel", 1000, 10, 150000, 150000},
        {"past the source's end", 191000, 190010, 50000, 9000},
        {"nothing left", 200000, 199010, 10, 0},
        {"through the disk cache", 151000, 150010, 40000, 40000},
    };
    for (const Step& st : steps) {
        // Only the last step, known by its start, runs with the cache on the target; the earlier
        // ones must have gone without it.
        if (st.from == 151000) ASSERT_EQ(fs().enable_block_cache(t, 4096), DosErr::None);
        fs().seek(s.handle, st.from, 0);
        fs().seek(t, st.to, 0);
        const auto c = fs().copy(s.handle, t, st.n);
        EXPECT_EQ(c.err, DosErr::None) << st.what;
        EXPECT_EQ(c.done, st.done) << st.what;
        EXPECT_EQ(fs().seek(s.handle, 0, 1).offset, st.from + st.done) << st.what;
        // Both pointers move by what was done and not by what was asked: in the second step 200000
        // less 191000 leaves 9000 of the 50000.
        EXPECT_EQ(fs().seek(t, 0, 1).offset, st.to + st.done) << st.what;
    }
    fs().close(t);
    t = fs().open("C:\\DST.DAT", 2, 0).handle;
    // The fault hook sees the copy as a read and a write: a short one is a full disk.
    struct Hook : FaultHook {
        // A copy does no Find, so by default this hook lets everything pass; a cut of 0 likewise
        // means no shortening.
        FsOp fail = FsOp::Find;
        std::uint32_t cut = 0;
        DosErr before(FsOp op, const std::string&, std::uint32_t& count) override {
            if (op == FsOp::Write && cut) count = cut;
            return op == fail ? DosErr::AccessDenied : DosErr::None;
        }
    } hook;
    hook.cut = 300;
    fs().set_fault_hook(&hook);
    fs().seek(s.handle, 0, 0);
    fs().seek(t, 0, 0);
    EXPECT_EQ(fs().copy(s.handle, t, 1000).done, 300u);
    // The source pointer follows the bytes written, 300, and not the 1000 asked for, so the caller
    // can go on from there without losing any.
    EXPECT_EQ(fs().seek(s.handle, 0, 1).offset, 300);
    hook.cut = 0;
    fs().set_fault_hook(nullptr);
    // The digits and the source from byte 1000 on, 199010 bytes in all, with the first 300 then
    // replaced by the cut copy. tm.read_file looks at the host file, so the bytes that went
    // through the cache are checked too.
    std::string expected = "0123456789" + source.substr(1000);
    expected.replace(0, 300, source.substr(0, 300));
    EXPECT_TRUE(tm.read_file("DST.DAT") == expected);
    // A failure names its side and moves no pointer.
    for (FsOp op : {FsOp::Read, FsOp::Write}) {
        hook.fail = op;
        fs().set_fault_hook(&hook);
        fs().seek(s.handle, 0, 0);
        fs().seek(t, 5, 0);
        const auto c = fs().copy(s.handle, t, 100);
        EXPECT_EQ(c.err, DosErr::AccessDenied);
        // The error code is the same for both sides; in_write is what tells the caller which file
        // to name.
        EXPECT_EQ(c.in_write, op == FsOp::Write);
        EXPECT_EQ(c.done, 0u);
        EXPECT_EQ(fs().seek(s.handle, 0, 1).offset, 0);
        EXPECT_EQ(fs().seek(t, 0, 1).offset, 5);
    }
    fs().set_fault_hook(nullptr);
    // The roles are swapped here: the target is now the handle opened with access 0, so the
    // refusal is on the write side.
    EXPECT_EQ(fs().copy(t, s.handle, 10).in_write, true);  // the source is open for reading only
    EXPECT_EQ(fs().copy(t, s.handle, 10).err, DosErr::AccessDenied);
    fs().close(s.handle);
    fs().close(t);
}

TEST_F(DosFiles, ACopyOntoACappedDriveIsShortAndLeavesTheSourceAtWhatWasCopied) {
    tm.write_file("SRC.DAT", std::string(3000, 'x'));
    const auto s = fs().open("C:\\SRC.DAT", 0, 0);
    const auto t = fs().create("D:\\DST.DAT");
    ASSERT_EQ(t.err, DosErr::None);
    const auto c = fs().copy(s.handle, t.handle, 3000);
    EXPECT_EQ(c.err, DosErr::None);
    EXPECT_EQ(c.done, 1000u);  // the cap of drive D
    EXPECT_EQ(fs().seek(s.handle, 0, 1).offset, 1000);
    // 2000 bytes of the source are left but the drive is full: nothing is copied, and it is no
    // error.
    EXPECT_EQ(fs().copy(s.handle, t.handle, 10).done, 0u);
    fs().close(s.handle);
    fs().close(t.handle);
    EXPECT_EQ(tm.read_file("DST.DAT", 'D'), std::string(1000, 'x'));
}

// Where the kernel refuses (another file system, a target it cannot write) the buffer copies.
TEST(DosRangeCopy, TheBufferTakesOverWhereTheKernelRefuses) {
    // The process number keeps test runs going on at the same time out of each other's files.
    const fs::path dir = fs::temp_directory_path() / ("rangecopy-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::string bytes(100000, '\0');
    // 251 does not divide a power of two, so a block put at the wrong multiple of 4096 would not
    // match.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i % 251);
    // The unnamed stream is closed at the end of this statement, so the bytes are in the file
    // before it is opened below.
    std::ofstream(dir / "src", std::ios::binary) << bytes;
    const int from = ::open((dir / "src").c_str(), O_RDONLY);
    struct Case {
        const char* what;
        fs::path target;
        // False leaves the kernel out and goes straight to the buffer; true tries the kernel
        // first.
        bool kernel;
    } cases[] = {
        {"the buffer alone", dir / "a", false},
        {"the kernel", dir / "b", true},
        {"onto another file system", fs::path("/dev/shm") / ("rangecopy-" + std::to_string(::getpid())), true},
    };
    for (const Case& c : cases) {
        // A host without /dev/shm passes over the third case; the other two targets lie in the
        // directory made above.
        if (!fs::is_directory(c.target.parent_path())) continue;
        const int to = ::open(c.target.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(to, 0) << c.what;
        // Starts at 500 in the source and 0 in the target, so mixing up the two offsets would
        // show. 500 and 99000 make 99500, within the 100000 bytes, so nothing is cut.
        const auto r = dosfs_detail::copy_range(from, 500, to, 0, 99000, c.kernel);
        EXPECT_EQ(r.done, 99000u) << c.what;
        EXPECT_EQ(r.err, 0) << c.what;
        ::close(to);
        std::ifstream in(c.target, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), bytes.substr(500, 99000)) << c.what;
        // Removed one by one because the third target lies outside dir and the final remove_all
        // does not reach it.
        fs::remove(c.target);
    }
    // A target open for reading only: the failure is the target's.
    const int ro = ::open((dir / "src").c_str(), O_RDONLY);
    const auto r = dosfs_detail::copy_range(from, 0, ro, 0, 100);
    EXPECT_EQ(r.done, 0u);
    // Writing to a descriptor opened for reading only gives EBADF, an error that could equally
    // come from the source; in_write settles which side it was.
    EXPECT_EQ(r.err, EBADF);
    EXPECT_TRUE(r.in_write);
    ::close(ro);
    ::close(from);
    fs::remove_all(dir);
}
