// The disk cache of the DOS file layer: blocks kept in memory for a file one handle holds alone.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "platform/testing/test_machine.h"

using namespace platform;
using namespace platform::testing;

namespace {

// The block size given to enable_block_cache and the unit of the budgets below: a cache of 2 *
// kBlock = 8192 bytes holds two blocks.
constexpr std::uint32_t kBlock = 4096;

// The budget travels as text, like other settings. A null cap leaves DOS_DRIVE_FREE unset, so no
// limit is put on a drive.
TestMachine::Options with_cache(long bytes, const char* cap = nullptr) {
    TestMachine::Options o;
    o.settings["DOS_DISK_CACHE"] = std::to_string(bytes);
    if (cap) o.settings["DOS_DRIVE_FREE"] = cap;
    return o;
}

std::string block_of(char c) { return std::string(kBlock, c); }

// Writes exactly one block at a block boundary, the form of transfer the cache can keep in memory.
// A failed ASSERT leaves this helper only; the calling test runs on.
void write_block(DosFs& fs, std::uint16_t h, std::int64_t index, char c) {
    ASSERT_EQ(fs.seek(h, index * kBlock, 0).err, DosErr::None);
    const std::string b = block_of(c);
    const auto t = fs.write(h, b.data(), kBlock);
    ASSERT_EQ(t.err, DosErr::None);
    ASSERT_EQ(t.done, kBlock);
}

// Cuts the result to the bytes really read, so a short read shows as a shorter string and not as
// trailing NULs.
std::string read_at(DosFs& fs, std::uint16_t h, std::int64_t offset, std::uint32_t n) {
    std::string out(n, '\0');
    EXPECT_EQ(fs.seek(h, offset, 0).err, DosErr::None);
    const auto t = fs.read(h, out.data(), n);
    EXPECT_EQ(t.err, DosErr::None);
    out.resize(t.done);
    return out;
}

}  // namespace

TEST(DiskCache, BlocksLeaveLeastRecentlyUsedFirstAndAllReachTheFileAtClose) {
    TestMachine tm(with_cache(2 * kBlock));
    DosFs& fs = tm.machine().fs();
    const auto c = fs.create("C:\\IDX.I01");
    ASSERT_EQ(c.err, DosErr::None);
    ASSERT_EQ(fs.enable_block_cache(c.handle, kBlock), DosErr::None);
    for (int i = 0; i < 5; ++i) write_block(fs, c.handle, i, static_cast<char>('a' + i));
    // Blocks 0 to 2 had to leave the two-block cache; 3 and 4 are still only in memory.
    EXPECT_EQ(tm.read_file("IDX.I01"), block_of('a') + block_of('b') + block_of('c'));
    // Length and end of file count the blocks still in memory: the host file has 12288 bytes here,
    // the handle reports 20480.
    EXPECT_EQ(fs.size(c.handle).offset, 5 * kBlock);
    EXPECT_EQ(fs.seek(c.handle, 0, 2).offset, 5 * kBlock);
    // Block 4 is still in memory, while block 1 has left it and must come back from the file.
    EXPECT_EQ(read_at(fs, c.handle, 4 * kBlock, kBlock), block_of('e'));
    EXPECT_EQ(read_at(fs, c.handle, 1 * kBlock, kBlock), block_of('b'));
    // A transfer that is not one whole block sees every block written so far.
    EXPECT_EQ(read_at(fs, c.handle, 3 * kBlock + 10, 5), "ddddd");
    // Five whole blocks are in the file although the handle is still open, so the partial read
    // above did not leave block 4 behind in memory.
    EXPECT_EQ(tm.read_file("IDX.I01").size(), 5 * kBlock);
    // Changes a block that has already been written out once; close must carry the newer bytes
    // over the older ones.
    write_block(fs, c.handle, 1, 'B');
    ASSERT_EQ(fs.close(c.handle), DosErr::None);
    EXPECT_EQ(tm.read_file("IDX.I01"),
              block_of('a') + block_of('B') + block_of('c') + block_of('d') + block_of('e'));
}

TEST(DiskCache, ShortWritesLengthChangesAndASecondHandleSeeTheCachedBlocks) {
    // With 16 MiB nothing leaves for lack of room, so what reaches the host file below was forced
    // out by the call under test.
    TestMachine tm(with_cache(16 << 20));
    DosFs& fs = tm.machine().fs();
    const auto c = fs.create("C:\\IDX.I01");
    ASSERT_EQ(fs.enable_block_cache(c.handle, kBlock), DosErr::None);
    write_block(fs, c.handle, 0, 'x');
    // Block 1 is skipped on purpose; the gap must read as zeros in the file.
    write_block(fs, c.handle, 2, 'z');
    // A header-sized write goes to the file after the cached blocks.
    ASSERT_EQ(fs.seek(c.handle, 0, 0).err, DosErr::None);
    ASSERT_EQ(fs.write(c.handle, "HEAD", 4).done, 4u);
    const std::string on_host = tm.read_file("IDX.I01");
    ASSERT_EQ(on_host.size(), 3 * kBlock);
    // Shows the order: had the cached block 0 gone out after the short write, its x bytes would
    // have covered HEAD.
    EXPECT_EQ(on_host.substr(0, 6), "HEADxx");
    EXPECT_EQ(on_host.substr(kBlock, 4), std::string(4, '\0'));
    // Cutting the file (a write of 0 bytes) drops what lies beyond.
    write_block(fs, c.handle, 3, 'w');
    ASSERT_EQ(fs.seek(c.handle, 2 * kBlock, 0).err, DosErr::None);
    ASSERT_EQ(fs.write(c.handle, "", 0).err, DosErr::None);
    // The length falls from four blocks to two. Block 3 must also be forgotten in memory, or a
    // later write-back would stretch the file again.
    EXPECT_EQ(fs.size(c.handle).offset, 2 * kBlock);
    // Another handle on the same file ends the cache, and sees what was written.
    write_block(fs, c.handle, 1, 'y');
    const auto o = fs.open("C:\\IDX.I01", 0, 0);
    ASSERT_EQ(o.err, DosErr::None);
    EXPECT_EQ(read_at(fs, o.handle, kBlock, 3), "yyy");
    // The file is no longer held alone while the second handle is open, so the cache cannot be
    // switched on again.
    EXPECT_EQ(fs.enable_block_cache(c.handle, kBlock), DosErr::InvalidFunction);
    fs.close(o.handle);
    fs.close(c.handle);
    EXPECT_EQ(tm.read_file("IDX.I01"), "HEAD" + std::string(kBlock - 4, 'x') + block_of('y'));
}

TEST(DiskCache, IsRefusedWithoutRoomOrOnACappedDrive) {
    struct Case {
        long bytes;
        const char* cap;
    };
    // A budget of 0, a budget one byte short of a block (4095), and an ample budget on a drive
    // with a cap.
    for (const Case k : {Case{0, nullptr}, Case{kBlock - 1, nullptr}, Case{16 << 20, "C=1000000"}}) {
        TestMachine tm(with_cache(k.bytes, k.cap));
        DosFs& fs = tm.machine().fs();
        const auto c = fs.create("C:\\IDX.I01");
        EXPECT_EQ(fs.enable_block_cache(c.handle, kBlock), DosErr::InvalidFunction) << k.bytes;
        fs.close(c.handle);
    }
}

TEST(DiskCache, AWriteBackThatFailsAtCloseKeepsTheHandleOpen) {
    // The size limit applies to the whole process and cannot simply be lifted again, so a child
    // process takes it on. SIGXFSZ is ignored there because its default action would kill the
    // child before the write could return an error.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // A file-size limit of two blocks makes the write-back of the third fail.
        ::signal(SIGXFSZ, SIG_IGN);
        TestMachine tm(with_cache(16 << 20));
        DosFs& fs = tm.machine().fs();
        const auto c = fs.create("C:\\IDX.I01");
        // The exit code is the child's only report. Once it is not 0 the later steps are skipped,
        // so it names the first step that failed.
        int code = fs.enable_block_cache(c.handle, kBlock) == DosErr::None ? 0 : 10;
        const std::string b = block_of('q');
        for (int i = 0; i < 3 && code == 0; ++i)
            if (fs.write(c.handle, b.data(), kBlock).done != kBlock) code = 11;
        // Set after the three writes, which the large cache has accepted in memory. The third
        // block starts at byte 8192, exactly the limit, so the failure comes up in close.
        const rlimit lim{2 * kBlock, 2 * kBlock};
        ::setrlimit(RLIMIT_FSIZE, &lim);
        if (code == 0 && fs.close(c.handle) == DosErr::None) code = 12;
        // The handle must survive the failed close, because it still stands for data that has not
        // reached the file.
        if (code == 0 && !fs.is_open(c.handle)) code = 13;
        ::_exit(code);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // False if a signal ended the child, in which case the exit status would mean nothing.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "10 enable, 11 write, 12 close succeeded, 13 handle gone";
}
