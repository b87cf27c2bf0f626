/*
 * Tests the handle-based file routines: opening, block and string transfers, record slots in a
 * buffer, seeks, length changes and sharing. HOPEN or HCREATE gives a handle, the other calls use
 * it and advance one file pointer, and HCLOSE ends it. Transfers report the bytes moved in done
 * and, in status, 0, -1 for a short transfer or a DOS error code. The sharing test forks a second
 * process to hold the file while this one tries to open it.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "lowlevel/files.h"
#include "platform/headless.h"
#include "platform/testing/test_machine.h"

using namespace lowlevel;
using platform::testing::TestMachine;

namespace {

class FilesTest : public ::testing::Test {
protected:
    // Opens a file that is expected to exist. EXPECT only records a failure, so the caller still
    // gets h back and goes on with it.
    std::uint16_t open(const std::string& name, int access = 2, int share = 0) {
        std::uint16_t h = 0;
        std::int16_t err = -7;
        HOPEN(name, static_cast<std::int16_t>(access), static_cast<std::int16_t>(share), h, err);
        EXPECT_EQ(err, 0) << name;
        return h;
    }
    TestMachine tm;
};

}  // namespace

TEST_F(FilesTest, HopenAndHcreateGiveAHandleOrZeroAndTheDosError) {
    std::uint16_t h = 99;
    std::int16_t err = 0;
    HOPEN("MISSING.100", 0, 0, h, err);
    // h was 99 before the call, so a failed open has to clear it to 0. The codes 2 and 3 are DOS's
    // file not found and path not found.
    EXPECT_EQ(h, 0);
    EXPECT_EQ(err, 2);
    HOPEN("NODIR\\X.100", 0, 0, h, err);
    EXPECT_EQ(err, 3);

    tm.write_file("DATA.100", "old contents");
    HCREATE(std::string("DATA.100\0", 9), 0, h, err);  // the caller's zero byte ends the name
    ASSERT_EQ(err, 0);
    ASSERT_NE(h, 0);
    EXPECT_EQ(tm.read_file("DATA.100"), "");  // truncated
    std::uint16_t done = 0;
    std::int16_t status = 9;
    HWRITESTR(h, "new", done, status);
    EXPECT_EQ(done, 3);
    EXPECT_EQ(status, 0);
    HCLOSE(h);
    HCLOSE(h);  // a second close is not reported
    EXPECT_EQ(tm.read_file("DATA.100"), "new");

    // The lower-case name finds the same file. Access 0 is reading only, and share 4 denies
    // nothing to others.
    h = open("data.100", 0, 4);
    std::int32_t pos = 0;
    HTELL(h, pos);
    // HTELL counts from 1, so a newly opened file stands at position 1.
    EXPECT_EQ(pos, 1);
    HCLOSE(h);
}

TEST_F(FilesTest, HopenPassesOnlyTheLowBitsOfAccessAndShare) {
    tm.write_file("DATA.100", "x");
    // The extra 4 and 10h have to fall away. The write below succeeds only if access 2, read and
    // write, is what remains.
    const std::uint16_t h = open("DATA.100", 4 + 2, 0x10 + 4);  // access 2, share 4
    std::uint16_t done = 0;
    std::int16_t status = 9;
    HWRITESTR(h, "y", done, status);
    EXPECT_EQ(status, 0);
    HCLOSE(h);
    EXPECT_EQ(tm.read_file("DATA.100"), "y");
}

TEST_F(FilesTest, BlockReadsReportDoneAndStatus) {
    tm.write_file("DATA.100", std::string(250, 'r'));
    const std::uint16_t h = open("DATA.100", 0);
    std::vector<std::uint8_t> seg(1000, 0);
    // The rows build on each other, because each read goes on where the last one stopped: 100 and
    // 100 bytes, then the 50 that remain of 250, then none.
    struct Case {
        std::uint16_t offset, count;
        std::uint16_t done;
        std::int16_t status;
    } cases[] = {
        {0, 100, 100, 0},   {100, 0, 77, 77},  // a count of 0 leaves done and status as they were
        {100, 100, 100, 0}, {200, 100, 50, -1},  // the end of the file: what is left, and -1
        {300, 100, 0, -1},
    };
    for (const Case& c : cases) {
        std::uint16_t done = 77;
        std::int16_t status = 77;
        BLKREAD(h, seg, c.offset, c.count, done, status);
        EXPECT_EQ(done, c.done) << c.offset;
        EXPECT_EQ(status, c.status) << c.offset;
    }
    EXPECT_EQ(seg[0], 'r');
    EXPECT_EQ(seg[249], 'r');
    // The short read must not touch the buffer past the bytes it really got.
    EXPECT_EQ(seg[250], 0);

    // A count larger than the room left in the buffer moves what fits and is short.
    HSEEKPOS(h, 1);
    std::uint16_t done = 0;
    std::int16_t status = 0;
    BLKREAD(h, seg, 960, 100, done, status);
    // The buffer has 1000 bytes, so from offset 960 only 40 fit.
    EXPECT_EQ(done, 40);
    EXPECT_EQ(status, -1);
    std::int32_t pos = 0;
    HTELL(h, pos);
    // The pointer has moved by 40, not by the 100 asked for, so the next read would lose nothing.
    EXPECT_EQ(pos, 41);

    // A DOS failure: done 0 and the DOS code.
    BLKREAD(999, seg, 0, 10, done, status);
    EXPECT_EQ(done, 0);
    // 6 is the DOS code for an invalid handle.
    EXPECT_EQ(status, 6);
    HCLOSE(h);
}

TEST_F(FilesTest, StringTransfersWorkWithinTheStringsLength) {
    tm.write_file("DATA.100", "abcdefgh");
    const std::uint16_t h = open("DATA.100", 0);
    std::string s(5, '.');
    std::uint16_t done = 9;
    std::int16_t status = 9;
    // No count is passed: the length of the string decides how many bytes are read.
    HREADSTR(h, s, done, status);
    EXPECT_EQ(s, "abcde");
    EXPECT_EQ(status, 0);
    std::string empty;
    HREADSTR(h, empty, done, status);  // nothing read, results unchanged
    EXPECT_EQ(done, 5);
    EXPECT_EQ(status, 0);
    std::int16_t err = 9;
    // Unlike HREADSTR, which leaves its results alone for an empty string, HGETSTR reports -1.
    HGETSTR(h, empty, err);
    EXPECT_EQ(err, -1);
    HGETSTR(h, s, err);  // 3 bytes left: not reported
    EXPECT_EQ(err, 0);
    // Only "fgh" was left in the file. It overwrites the first three characters, and "de" stays
    // from the read before.
    EXPECT_EQ(s, "fghde");
    HGETSTR(h, s, err);  // at the end of the file
    EXPECT_EQ(err, 0);
    HREADSTR(999, s, done, status);
    EXPECT_EQ(done, 0);
    EXPECT_EQ(status, 6);
    HGETSTR(999, s, err);
    EXPECT_EQ(err, -1);
    HCLOSE(h);

    std::uint8_t mem[8] = {};
    const std::uint16_t r = open("DATA.100", 0);
    HREADBUF(r, mem, 4, done, status);
    EXPECT_EQ(std::string(mem, mem + 4), "abcd");
    HCLOSE(r);
}

TEST_F(FilesTest, AShortWriteOnAFullDiskIsReportedByEveryWrite) {
    TestMachine::Options o;
    // Leaves 10 bytes free on drive C. The 8-byte block fits, then 2 of the 4 characters of
    // "abcd", then nothing more.
    o.settings["DOS_DRIVE_FREE"] = "C=10";
    TestMachine full(o);
    std::uint16_t h = 0;
    std::int16_t err = 0;
    HCREATE("FULL.100", 0, h, err);
    ASSERT_EQ(err, 0);
    std::uint16_t done = 0;
    std::int16_t status = 0;
    const std::vector<std::uint8_t> block(8, 'b');
    BLKWRITE(h, block, 0, 8, done, status);
    EXPECT_EQ(done, 8);
    EXPECT_EQ(status, 0);
    HWRITESTR(h, "abcd", done, status);
    EXPECT_EQ(done, 2);
    EXPECT_EQ(status, -1);
    HPUTSTR(h, "xyz", err);
    EXPECT_EQ(err, -1);
    HWRITEBUF(h, block, 8, done, status);
    EXPECT_EQ(status, -1);
    // Even an empty string, which needs no room, gives -1 here.
    HPUTSTR(h, "", err);
    EXPECT_EQ(err, -1);
    HCLOSE(h);
    EXPECT_EQ(full.read_file("FULL.100"), "bbbbbbbbab");
}

TEST_F(FilesTest, RecordSlotsLieWithinTheSegmentModulo65536) {
    std::vector<std::uint8_t> seg(65536);
    // A period of 251 instead of 256 makes a slot that is off by 256 bytes look different.
    for (std::size_t i = 0; i < seg.size(); ++i) seg[i] = static_cast<std::uint8_t>(i % 251);
    // A slot starts at offset + (record - 1) * length modulo 65536: offset 10, record 3 and length
    // 100 give 210. It is copied only if it also ends within the segment.
    struct Case {
        std::uint16_t offset, record;
        std::size_t length;
        long first;  // buffer index of the slot's first byte; -1 when nothing is copied
    } cases[] = {
        {0, 3, 100, 200},     {10, 3, 100, 210},    {0, 1, 100, 0},
        {65500, 1, 100, -1},  // passes the segment's end
        {65500, 2, 100, 64},  // 65600 modulo 65536
        {0, 0, 100, 65436},   // record 0: (0 - 1) * 100 modulo 65536
        {0, 656, 100, -1},    // 65500 + 100 passes the end
    };
    for (const Case& c : cases) {
        std::string rec(c.length, '?');
        RECGET(seg, c.offset, c.record, rec);
        SCOPED_TRACE(testing::Message() << c.offset << " " << c.record);
        if (c.first < 0) {
            // A slot that does not fit leaves the record as it was; no part of it is copied.
            EXPECT_EQ(rec, std::string(c.length, '?'));
            continue;
        }
        for (std::size_t k = 0; k < c.length; ++k)
            ASSERT_EQ(static_cast<std::uint8_t>(rec[k]), seg[static_cast<std::size_t>(c.first) + k]);
    }
    std::vector<std::uint8_t> small(300, 0);
    // Record 3 fills bytes 200 to 299 and so ends exactly with the 300-byte buffer, the last slot
    // that fits.
    RECPUT(small, 0, 3, std::string(100, 'x'));
    EXPECT_EQ(small[199], 0);
    EXPECT_EQ(small[200], 'x');
    EXPECT_EQ(small[299], 'x');
    RECPUT(small, 0, 4, std::string(100, 'y'));  // outside the buffer: nothing
    // Bytes 250 to 349 would pass the end, so the whole record is dropped, including the 50 bytes
    // that had room.
    RECPUT(small, 250, 1, std::string(100, 'y'));
    EXPECT_EQ(std::count(small.begin(), small.end(), 'y'), 0);
}

TEST_F(FilesTest, SeeksCountOffsetsFrom0AndPositionsFrom1) {
    tm.write_file("DATA.100", std::string(1000, 'd'));
    const std::uint16_t h = open("DATA.100", 0);
    std::int16_t err = 9;
    HSEEKABS(0, 10, err);
    // Handle 0, the value a failed open leaves behind, is refused.
    EXPECT_EQ(err, -1);
    HSEEKABS(h, 300, err);
    EXPECT_EQ(err, 0);
    std::int32_t pos = 0, size = 0;
    HTELL(h, pos);
    EXPECT_EQ(pos, 301);
    HSIZE(h, size);
    EXPECT_EQ(size, 1000);
    HTELL(h, pos);
    EXPECT_EQ(pos, 301);  // the pointer stays
    EXPECT_EQ(HSEEKPOS(h, 1), 0);
    EXPECT_EQ(HSEEKPOS(h, 500), 499);
    EXPECT_EQ(HSEEKREC(h, 100, 1), 0);
    EXPECT_EQ(HSEEKREC(h, 100, 3), 200);
    // (40000 - 1) * 1000 is 39999000. Taken as a signed 16-bit number, 40000 would be -25536. The
    // target lies far past the 1000 bytes of the file, which a seek allows.
    EXPECT_EQ(HSEEKREC(h, 1000, static_cast<std::uint16_t>(40000)), 39999000);  // unsigned factors
    EXPECT_EQ(HSEEKREL(h, 50), 39999050);
    EXPECT_EQ(HSEEKREL(h, -39999000), 50);
    // 50 - 60 would be offset -10.
    EXPECT_EQ(HSEEKREL(h, -60), -1);  // before the start: DOS refuses
    EXPECT_EQ(HSEEKEND(h), 1000);
    HSEEKABS(h, -5, err);
    EXPECT_EQ(err, -1);
    HCLOSE(h);
    HSIZE(h, size);
    // The handle is closed by now, so there is no size and the answer is -1.
    EXPECT_EQ(size, -1);
}

TEST_F(FilesTest, SetflenCutsOrExtendsTheNamedFile) {
    tm.write_file("DATA.100", "0123456789");
    std::int16_t err = 9;
    SETFLEN("DATA.100", 4, err);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(tm.read_file("DATA.100"), "0123");
    SETFLEN("data.100", 6, err);
    EXPECT_EQ(err, 0);
    // The file grows by zero bytes. The explicit length 6 keeps them in the expected string, which
    // would otherwise end after "0123".
    EXPECT_EQ(tm.read_file("DATA.100"), std::string("0123\0\0", 6));
    const std::string long_name = std::string(56, 'A') + "DATA.100";  // 64 characters pass the test
    // The second name has 2 + 64 = 66 characters.
    for (const std::string& bad : {std::string(), "A\\" + long_name, std::string("MISSING.100")}) {
        SETFLEN(bad, 2, err);
        EXPECT_EQ(err, -1) << bad;
    }
    // A negative length is refused before the file changes, so it keeps its 6 bytes.
    SETFLEN("DATA.100", -1, err);
    EXPECT_EQ(err, -1);
    EXPECT_EQ(tm.read_file("DATA.100").size(), 6u);
}

namespace {

// Another program holding a file: a child process with its own machine on the same drive opens
// the file with HOPEN and keeps it open until told to end.
class Holder {
public:
    // Returns only once the child has tried its open, so a caller can test against the held file
    // at once. One pipe brings back the child's error code; the other carries no data, and closing
    // it is the signal to end.
    Holder(const std::string& folder, const std::string& name, int access, int share) {
        int result[2], hold[2];
        if (::pipe(result) != 0 || ::pipe(hold) != 0) throw std::runtime_error("pipe");
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(result[0]);
            ::close(hold[1]);
            // The child has just closed its own copy of the hold pipe's write end. With that copy
            // open, its read below would not see the end of the pipe and would wait forever.
            std::int16_t err = -1;
            {
                // The inner block destroys the machine before _exit, which runs no destructors.
                auto m = platform::make_headless_machine(folder);
                platform::MachineScope scope(*m);
                std::uint16_t h = 0;
                HOPEN(name, static_cast<std::int16_t>(access), static_cast<std::int16_t>(share), h, err);
                if (::write(result[1], &err, sizeof err) != sizeof err) ::_exit(1);
                char c;
                // Blocks while the parent keeps its end open; read returns 0 once that end is
                // closed.
                while (::read(hold[0], &c, 1) > 0) {
                }
            }
            ::_exit(0);
        }
        ::close(result[1]);
        ::close(hold[0]);
        hold_ = hold[1];
        // Waits for the child's result. If the child died before sending it, read comes back short
        // and err_ becomes -99, which a check for 0 catches.
        if (::read(result[0], &err_, sizeof err_) != sizeof err_) err_ = -99;
        ::close(result[0]);
    }
    // Closing the pipe ends the child's wait, and waitpid then holds on until it is gone. The file
    // is therefore free again before the next case begins.
    ~Holder() {
        ::close(hold_);
        ::waitpid(pid_, nullptr, 0);
    }
    std::int16_t err() const { return err_; }

private:
    pid_t pid_ = -1;
    int hold_ = -1;
    std::int16_t err_ = 0;
};

}  // namespace

TEST_F(FilesTest, ShareCodesHoldAgainstAnotherProgram) {
    tm.write_file("DATA.100", "records");
    // 32 is the DOS code for a sharing violation.
    constexpr std::int16_t kShared = 32;
    // Both directions count: what the holder denies to this open, and what this open would deny to
    // the access the holder already has.
    struct Case {
        int held_access, held_share;  // the other program's open
        int access, share;            // this program's open
        std::int16_t err;
    } cases[] = {
        {2, 1, 0, 4, kShared},  // deny all
        {0, 2, 0, 4, 0},        // deny writing: readers pass
        {0, 2, 1, 4, kShared},  //   writers do not
        {1, 3, 0, 4, kShared},  // deny reading: readers do not pass
        {1, 3, 1, 4, 0},        //   writers do
        {2, 4, 2, 4, 0},        // deny none
        {2, 4, 0, 2, kShared},  //   but this open may not deny the writer already there
        {0, 0, 0, 0, 0},        // compatibility: readers coexist
        {0, 0, 2, 0, kShared},  //   writers are shut out
    };
    for (const Case& c : cases) {
        // Lives for one turn of the loop, so the other program lets go of the file before the next
        // row opens it in another way.
        Holder other(tm.folder('C').string(), "DATA.100", c.held_access, c.held_share);
        ASSERT_EQ(other.err(), 0);
        std::uint16_t h = 77;
        std::int16_t err = 77;
        HOPEN("DATA.100", static_cast<std::int16_t>(c.access), static_cast<std::int16_t>(c.share), h, err);
        SCOPED_TRACE(testing::Message() << "held " << c.held_access << "/" << c.held_share << ", open " << c.access
                                        << "/" << c.share);
        EXPECT_EQ(err, c.err);
        EXPECT_EQ(h == 0, c.err != 0);
        if (h) HCLOSE(h);
    }
}
