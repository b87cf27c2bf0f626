#include "platform/testing/kill_harness.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <stdexcept>

namespace platform::testing {

namespace {

class KillAtWrite final : public FaultHook {
public:
    explicit KillAtWrite(long kill_at) : kill_at_(kill_at) {}
    DosErr before(FsOp op, const std::string&, std::uint32_t&) override {
        if (op == FsOp::Write && ++writes_ == kill_at_) ::kill(::getpid(), SIGKILL);
        return DosErr::None;
    }
    long writes() const { return writes_; }

private:
    long kill_at_;
    long writes_ = 0;
};

}  // namespace

ChildEnd run_killed(DosFs& fs, const std::function<void()>& work, long kill_at) {
    int fds[2];
    if (::pipe(fds) != 0) throw std::runtime_error("kill harness: no pipe");
    const pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("kill harness: no fork");
    if (pid == 0) {
        ::close(fds[0]);
        KillAtWrite hook(kill_at);
        fs.set_fault_hook(&hook);
        int code = 0;
        try {
            work();
        } catch (...) {
            code = 2;
        }
        const long n = hook.writes();
        [[maybe_unused]] const ssize_t w = ::write(fds[1], &n, sizeof n);
        ::_exit(code);
    }
    ::close(fds[1]);
    ChildEnd end;
    long n = 0;
    ssize_t got = 0;
    do {
        got = ::read(fds[0], &n, sizeof n);
    } while (got < 0 && errno == EINTR);
    ::close(fds[0]);
    if (got == static_cast<ssize_t>(sizeof n)) end.writes = n;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    end.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    if (WIFEXITED(status)) end.exit_code = WEXITSTATUS(status);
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
    if (writes < 1) return 1;
    return std::uniform_int_distribution<long>(1, writes)(rng_);
}

}  // namespace platform::testing
