/*
 * Runs work in a forked child that can kill itself at a chosen file write, so that the parent can
 * look at what was left behind. A run that is not killed reports its number of writes through a
 * pipe, and KillPoints draws a kill point at random from such a number.
 */
#include "platform/testing/kill_harness.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <stdexcept>

#include "platform/testing/test_machine.h"

namespace platform::testing {

// Counts non-empty writes that the filter accepts. At number k_ a cut_to_ of 1 or more dies before
// the write; a smaller one shortens it, 512 bytes at 0.5 to 256, and dies at the next operation of
// whatever kind, so that the short write can be carried out first.
DosErr KillBeforeWrite::before(FsOp op, const std::string& host_path, std::uint32_t& count) {
    if (dying_) ::kill(::getpid(), SIGKILL);
    if (op != FsOp::Write || count == 0 || (counts_ && !counts_(host_path))) return DosErr::None;
    if (++writes_ != k_) return DosErr::None;
    if (cut_to_ >= 1) ::kill(::getpid(), SIGKILL);
    count = static_cast<std::uint32_t>(count * cut_to_);
    dying_ = true;
    return DosErr::None;
}

namespace {

void wait_for(pid_t pid, ChildEnd& end) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    end.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    if (WIFEXITED(status)) end.status = WEXITSTATUS(status);
}

pid_t fork_or_throw() {
    const pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("kill harness: no fork");
    return pid;
}

}  // namespace

ChildEnd run_in_child(TestMachine& tm, FaultHook* hook, const std::function<int()>& work) {
    const pid_t pid = fork_or_throw();
    if (pid == 0) {
        // Set in the child's copy of memory only; the parent's file system keeps its own hook.
        tm.machine().fs().set_fault_hook(hook);
        ::_exit(work());
    }
    ChildEnd end;
    wait_for(pid, end);
    return end;
}

ChildEnd run_killed(DosFs& fs, const std::function<void()>& work, long kill_at) {
    KillBeforeWrite hook(kill_at);
    return run_killed(fs, work, hook);
}

ChildEnd run_killed(DosFs& fs, const std::function<void()>& work, KillBeforeWrite& hook) {
    int fds[2];
    if (::pipe(fds) != 0) throw std::runtime_error("kill harness: no pipe");
    const pid_t pid = fork_or_throw();
    if (pid == 0) {
        ::close(fds[0]);
        fs.set_fault_hook(&hook);
        int code = 0;
        try {
            work();
        } catch (...) {
            code = 2;
        }
        const long n = hook.writes();  // widened for the pipe
        [[maybe_unused]] const ssize_t w = ::write(fds[1], &n, sizeof n);
        ::_exit(code);
    }
    ::close(fds[1]);
    ChildEnd end;
    long n = 0;
    ssize_t got = 0;
    // A killed child closes the pipe without writing, so read returns 0 and end.writes keeps its
    // default. This needs the parent's write end closed beforehand, or read would wait for ever.
    do {
        got = ::read(fds[0], &n, sizeof n);
    } while (got < 0 && errno == EINTR);
    ::close(fds[0]);
    if (got == static_cast<ssize_t>(sizeof n)) end.writes = n;
    wait_for(pid, end);
    return end;
}

namespace {
std::uint64_t seed_of_run() {
    if (const char* s = std::getenv("ARCHIV_KILL_SEED"); s && *s) return std::strtoull(s, nullptr, 10);
    return static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}
}  // namespace

KillPoints::KillPoints(std::string_view what) : seed_(seed_of_run()), rng_(seed_) {
    std::cerr << "kill harness " << what << ": seed " << seed_ << " (ARCHIV_KILL_SEED=" << seed_ << " replays it)\n";
}

long KillPoints::next(long writes) {
    // The distribution needs a range that is not empty; for 12 writes it gives 1 to 12, both
    // included.
    if (writes < 1) return 1;
    return std::uniform_int_distribution<long>(1, writes)(rng_);
}

}  // namespace platform::testing
