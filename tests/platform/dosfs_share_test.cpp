// DOS share modes between two processes: a child process holds opens of a file through its own
// DOS file layer while the test opens the same file.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>

#include "platform/dosfs.h"
#include "platform/testing/test_machine.h"

using namespace platform;
using namespace platform::testing;

namespace {

// Another DOS process on the same drive, driven through pipes: "open PATH ACCESS SHARE",
// "close HANDLE", "remove PATH", each answered by one line.
class Peer {
public:
    // Forks a child that builds its own DosFs, so that its opens belong to a different process
    // from the test's. One pipe carries commands to the child, the other its answers back.
    explicit Peer(const Settings& settings, const std::string& start) {
        int to_child[2], from_child[2];
        if (::pipe(to_child) != 0 || ::pipe(from_child) != 0) throw std::runtime_error("pipe");
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(to_child[1]);
            ::close(from_child[0]);
            // serve returns when the command pipe reaches its end. That needs the child to have
            // closed its own copy of the write end, or it would wait for itself. The _exit that
            // follows skips the exit handlers and stdio buffers copied from the test process.
            serve(settings, start, to_child[0], from_child[1]);
            ::_exit(0);
        }
        ::close(to_child[0]);
        ::close(from_child[1]);
        out_ = to_child[1];
        in_ = ::fdopen(from_child[0], "r");
    }
    // Closing the command pipe comes first: it ends the child's read loop. Waiting before that
    // would block forever, with each process waiting for the other.
    ~Peer() {
        if (pid_ > 0) {
            ::close(out_);
            ::waitpid(pid_, nullptr, 0);
        }
        if (in_) std::fclose(in_);
    }
    // A copy would close the same descriptor and stream a second time and wait for a child that is
    // already gone.
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;

    // Returns the DOS error of the open (and keeps the handle in `handle`).
    DosErr open(const std::string& path, int access, int share, std::uint16_t* handle = nullptr) {
        // The answer is the error number and the handle, separated by a space. The handle is valid
        // in the child alone and is good for nothing but a later close through this object.
        std::istringstream r(ask("open " + path + " " + std::to_string(access) + " " + std::to_string(share)));
        int err = 0, h = 0;
        r >> err >> h;
        if (handle) *handle = static_cast<std::uint16_t>(h);
        return static_cast<DosErr>(err);
    }
    // Returns after the child has answered, so its lock is already released when the test goes on.
    void close(std::uint16_t h) { ask("close " + std::to_string(h)); }
    // Ends the process without closing anything.
    void kill() {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        // Keeps the destructor from waiting for the same child again. The wait above matters too:
        // once it returns, the process has ended and the kernel has dropped its locks.
        pid_ = -1;
    }

private:
    // Sends one command and blocks until its one line of answer arrives. This keeps the two
    // processes in step, so the tests need no delays.
    std::string ask(const std::string& line) {
        const std::string l = line + "\n";
        // Written straight to the descriptor, as a buffered stream would hold the line back while
        // the child waits for it.
        if (::write(out_, l.data(), l.size()) != static_cast<ssize_t>(l.size())) return {};
        char buf[256];
        if (!std::fgets(buf, sizeof buf, in_)) return {};
        return buf;
    }

    // The child's command loop, which runs until the parent closes its end of the pipe or an
    // answer cannot be written. The DosFs is created here, after the fork, and lives as long as
    // the loop.
    static void serve(const Settings& settings, const std::string& start, int in, int out) {
        DosFs fs(settings, start);
        FILE* f = ::fdopen(in, "r");
        char buf[512];
        while (std::fgets(buf, sizeof buf, f)) {
            std::istringstream cmd(buf);
            std::string op, path;
            cmd >> op;
            std::string reply;
            if (op == "open") {
                int a = 0, s = 0;
                // Fields are split at white space, so paths in commands must not contain any.
                cmd >> path >> a >> s;
                const auto o = fs.open(path, a, s);
                reply = std::to_string(code(o.err)) + " " + std::to_string(o.handle);
            } else if (op == "close") {
                int h = 0;
                cmd >> h;
                reply = std::to_string(code(fs.close(static_cast<std::uint16_t>(h))));
            }
            // The parent reads with fgets, which returns at the newline.
            reply += "\n";
            if (::write(out, reply.data(), reply.size()) < 0) break;
        }
    }

    pid_t pid_ = -1;
    int out_ = -1;
    FILE* in_ = nullptr;
};

// Puts DATA.100 on drive C and starts a peer with the same settings and start folder, so both
// processes mean the same host file by that name.
class ShareAcrossProcesses : public ::testing::Test {
protected:
    ShareAcrossProcesses() {
        tm.write_file("DATA.100", "records");
        peer = std::make_unique<Peer>(tm.machine().settings(), tm.folder('C').string());
    }
    // Tries an open and reports just its error. A successful open is closed at once, so one probe
    // leaves no lock behind to disturb the next.
    DosErr here(int access, int share) {
        const auto o = fs().open("DATA.100", access, share);
        if (o.handle) fs().close(o.handle);
        return o.err;
    }
    DosFs& fs() { return tm.machine().fs(); }

    TestMachine tm;
    // Declared after tm and therefore destroyed first: the child has ended before the machine is
    // taken down.
    std::unique_ptr<Peer> peer;
};

constexpr int kRead = 0, kWrite = 1, kBoth = 2;
// The share argument of open: what the opener refuses to other processes for as long as it holds
// the file.
constexpr int kCompat = 0, kDenyAll = 1, kDenyWrite = 2, kDenyRead = 3, kDenyNone = 4;
constexpr DosErr kOk = DosErr::None, kShared = DosErr::SharingViolation;

}  // namespace

// A conflict is checked in both directions. The new access must not be denied by the holder, and
// the new share mode must not deny what the holder already does. The peer reads and denies
// writing, so reading with deny-write passes, while deny-all fails because it would shut out the
// peer's reading.
TEST_F(ShareAcrossProcesses, DenyWriteRefusesWritersWhileHeldAndTheLockGoesWithTheClose) {
    std::uint16_t h = 0;
    ASSERT_EQ(peer->open("DATA.100", kRead, kDenyWrite, &h), kOk);
    EXPECT_EQ(here(kBoth, kCompat), kShared);
    EXPECT_EQ(here(kWrite, kDenyNone), kShared);
    EXPECT_EQ(here(kRead, kDenyNone), kOk);
    EXPECT_EQ(here(kRead, kDenyWrite), kOk);
    EXPECT_EQ(here(kRead, kDenyAll), kShared);
    EXPECT_EQ(fs().remove("DATA.100"), kShared);  // open elsewhere: not deleted
    EXPECT_EQ(fs().create("DATA.100").err, kShared);  // nor emptied
    EXPECT_EQ(fs().rename("DATA.100", "OTHER.100"), kShared);
    EXPECT_EQ(tm.read_file("DATA.100"), "records");
    peer->close(h);
    EXPECT_EQ(here(kBoth, kCompat), kOk);
    EXPECT_EQ(here(kBoth, kDenyAll), kOk);
}

TEST_F(ShareAcrossProcesses, DenyNoneLetsOthersReadAndWrite) {
    ASSERT_EQ(peer->open("DATA.100", kBoth, kDenyNone), kOk);
    EXPECT_EQ(here(kBoth, kDenyNone), kOk);
    EXPECT_EQ(here(kRead, kDenyNone), kOk);
    EXPECT_EQ(here(kRead, kDenyWrite), kShared);  // it would deny the writer already there
    // Compatibility mode with write access wants the file to itself, and the peer has it open.
    EXPECT_EQ(here(kBoth, kCompat), kShared);
}

// Between processes, compatibility mode behaves like deny-write for a read-only open and like
// deny-all for one that writes.
TEST_F(ShareAcrossProcesses, CompatibilityModeShutsOutOtherProcessesWriters) {
    std::uint16_t h = 0;
    ASSERT_EQ(peer->open("DATA.100", kRead, kCompat, &h), kOk);
    EXPECT_EQ(here(kRead, kCompat), kOk);  // two read-only compatibility opens coexist
    EXPECT_EQ(here(kRead, kDenyNone), kOk);
    EXPECT_EQ(here(kBoth, kCompat), kShared);
    EXPECT_EQ(here(kWrite, kDenyNone), kShared);
    peer->close(h);
    // A compatibility-mode writer elsewhere has the file to itself.
    ASSERT_EQ(peer->open("DATA.100", kBoth, kCompat, &h), kOk);
    EXPECT_EQ(here(kRead, kCompat), kShared);
    EXPECT_EQ(here(kRead, kDenyNone), kShared);
    peer->close(h);
    EXPECT_EQ(here(kBoth, kCompat), kOk);
}

TEST_F(ShareAcrossProcesses, AnOpenHereIsSeenByTheOtherProcess) {
    // The lower-case name leads to the same file and so to the same lock.
    const auto mine = fs().open("data.100", kBoth, kDenyRead);
    ASSERT_EQ(mine.err, kOk);
    EXPECT_EQ(peer->open("DATA.100", kRead, kDenyNone), kShared);
    EXPECT_EQ(peer->open("DATA.100", kWrite, kDenyNone), kOk);
    // A second handle here that denies less keeps the denial of the first.
    const auto second = fs().open("DATA.100", kWrite, kDenyNone);
    // The locks of this process now combine two handles: the first denies reading, the second
    // nothing.
    ASSERT_EQ(second.err, kOk);
    fs().close(mine.handle);
    EXPECT_EQ(peer->open("DATA.100", kRead, kDenyNone), kOk);  // lowered with the close
    fs().close(second.handle);
}

// No close is sent. The child is killed with the file open under deny-all, so the release has to
// come from the end of the process.
TEST_F(ShareAcrossProcesses, TheLocksGoWhenTheHoldingProcessEnds) {
    ASSERT_EQ(peer->open("DATA.100", kBoth, kDenyAll), kOk);
    EXPECT_EQ(here(kRead, kDenyNone), kShared);
    peer->kill();
    EXPECT_EQ(here(kRead, kDenyNone), kOk);
    EXPECT_EQ(fs().remove("DATA.100"), kOk);
}

// Looks for every descriptor of this process that points to DATA.100 and checks its close-on-exec
// flag. One without it would survive an exec, and the next program would keep the file open and
// its lock held.
TEST_F(ShareAcrossProcesses, HostDescriptorsAreClosedWhenTheNextProgramIsStarted) {
    const auto o = fs().open("DATA.100", kBoth, kDenyWrite);
    ASSERT_EQ(o.err, kOk);
    // The links in /proc/self/fd give resolved absolute paths, so the path to compare with must be
    // resolved too.
    const auto target = std::filesystem::canonical(tm.path("DATA.100"));
    int ours = 0;
    for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        // An entry that cannot be read gives an empty path, which does not match, and the error
        // code keeps it from throwing.
        if (std::filesystem::read_symlink(e.path(), ec) != target) continue;
        ++ours;
        const int fd = std::stoi(e.path().filename().string());
        EXPECT_TRUE(::fcntl(fd, F_GETFD) & FD_CLOEXEC) << fd;
    }
    EXPECT_EQ(ours, 2);  // the handle and the lock descriptor of the file
    fs().close(o.handle);
}

TEST_F(ShareAcrossProcesses, ReplaceIsRefusedWhileAnotherProcessHoldsTheOldFileButNotForOurOwnHandle) {
    tm.write_file("NEW.TMP", "rewritten");
    std::uint16_t h = 0;
    ASSERT_EQ(peer->open("DATA.100", kRead, kDenyNone, &h), kOk);
    // Even a peer that denies nothing blocks the replacement, since it would go on using the old
    // file unnoticed.
    EXPECT_EQ(fs().replace("NEW.TMP", "DATA.100"), kShared);
    EXPECT_EQ(tm.read_file("DATA.100"), "records");
    peer->close(h);

    // Our own exclusive handle on the old file does not stand in the way; it keeps the old bytes.
    const auto mine = fs().open("DATA.100", kBoth, kCompat);
    ASSERT_EQ(mine.err, kOk);
    EXPECT_EQ(peer->open("DATA.100", kRead, kDenyNone), kShared);
    EXPECT_EQ(fs().replace("NEW.TMP", "DATA.100"), kOk);
    EXPECT_EQ(tm.read_file("DATA.100"), "rewritten");
    EXPECT_FALSE(tm.exists("NEW.TMP"));
    char old[7] = {};
    // The handle still belongs to the old file, which lives on without a name until it is closed.
    // Its seven bytes are the word records.
    EXPECT_EQ(fs().read(mine.handle, old, 7).done, 7u);
    EXPECT_EQ(std::string(old, 7), "records");
    fs().close(mine.handle);
}

TEST_F(ShareAcrossProcesses, ReplaceGivesTheNewFileTheOldOnesModeAndRefusesWhatItCannotReplace) {
    namespace stdfs = std::filesystem;
    tm.write_file("NEW.TMP", "rewritten");
    // Mode 0640 is set explicitly so that the last check can tell the old file's mode from one
    // that NEW.TMP happened to have.
    stdfs::permissions(tm.path("DATA.100"), stdfs::perms::owner_read | stdfs::perms::owner_write | stdfs::perms::group_read,
                       stdfs::perm_options::replace);
    std::uint16_t theirs = 0;
    ASSERT_EQ(peer->open("NEW.TMP", kRead, kDenyNone, &theirs), kOk);
    EXPECT_EQ(fs().replace("NEW.TMP", "DATA.100"), kShared);  // another process has the new file open
    peer->close(theirs);
    // This process's own handle on the new file stays open and goes on with it under its new name.
    const auto mine = fs().open("NEW.TMP", kBoth, kCompat);
    EXPECT_EQ(fs().replace("NEW.TMP", "DATA.100"), kOk);
    // The handle stands at offset 0, so the one byte written replaces the small r and the file
    // under its new name reads Rewritten.
    EXPECT_EQ(fs().write(mine.handle, "R", 1).done, 1u);
    fs().close(mine.handle);
    EXPECT_EQ(tm.read_file("DATA.100"), "Rewritten");
    // The mask leaves the nine permission bits for owner, group and others.
    EXPECT_EQ(stdfs::status(tm.path("DATA.100")).permissions() & stdfs::perms::all,
              stdfs::perms::owner_read | stdfs::perms::owner_write | stdfs::perms::group_read);

    tm.write_file("NEW.TMP", "again");
    EXPECT_EQ(fs().replace("NEW.TMP", "FRESH.100"), kOk);  // a missing target is created
    EXPECT_EQ(tm.read_file("FRESH.100"), "again");
    EXPECT_EQ(fs().replace("NONE.TMP", "FRESH.100"), DosErr::FileNotFound);
    tm.write_file("NEW.TMP", "x");
    stdfs::permissions(tm.path("FRESH.100"), stdfs::perms::owner_read, stdfs::perm_options::replace);
    EXPECT_EQ(fs().replace("NEW.TMP", "FRESH.100"), DosErr::AccessDenied);  // read-only
    // The refused replacement left the content of the target as it was.
    EXPECT_EQ(tm.read_file("FRESH.100"), "again");
}
