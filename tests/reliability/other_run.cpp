/*
 * Forks a copy of the test's process, runs a program in it up to a chosen point and holds it there
 * while the parent works beside it. Two pipes join the sides: the child writes one byte to `ready`
 * when it halts, which stopped() reads, then blocks on `release` until finish() closes the
 * parent's end. Both triggers, the file system hook and the key source, share one Halt. Call
 * stopped() before finish(), which also closes the pipe stopped() reads.
 */
#include "other_run.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

#include "platform/cp437.h"

namespace reliability {

StopAt before_op(platform::FsOp op, std::string file, int nth) {
    StopAt s;
    s.op = op;
    s.file = std::move(file);
    s.nth = nth;
    return s;
}

StopAt on_screen(int row, int col, std::string text) {
    StopAt s;
    s.row = row;
    s.col = col;
    s.text = std::move(text);
    return s;
}

namespace {

// The child's side: tells the parent it stands at its point and waits until let go.
struct Halt {
    int ready = -1, release = -1;
    bool done = false;
    void operator()() {
        // StopOnScreen fires at every look at the keys while its text stands, so only the first
        // call may halt.
        if (done) return;
        done = true;
        const char c = 's';
        if (::write(ready, &c, 1) != 1) ::_exit(3);
        char got = 0;
        // No byte is ever sent here: the parent closing its end makes read return 0, and that ends
        // the wait.
        while (::read(release, &got, 1) > 0) {
        }
    }
};

class StopHook final : public platform::FaultHook {
public:
    StopHook(const StopAt& at, Halt& halt) : at_(at), halt_(halt) {}
    platform::DosErr before(platform::FsOp op, const std::string& host, std::uint32_t&) override {
        // Only matching operations count: with nth = 2 the first passes and the child halts before
        // the second. An empty `file` matches every path.
        if (op == at_.op && host.find(at_.file) != std::string::npos && ++seen_ == at_.nth) halt_();
        return platform::DosErr::None;
    }

private:
    const StopAt& at_;
    Halt& halt_;
    int seen_ = 0;
};

// Stops at the first look at the keys while the screen shows the text, then hands on to the
// test's key script.
class StopOnScreen final : public platform::KeySource {
public:
    StopOnScreen(platform::testing::TestMachine& tm, const StopAt& at, Halt& halt)
        : tm_(tm), at_(at), text_(platform::cp437::from_utf8(at.text)), halt_(halt) {}
    void pump(platform::Keyboard& kb, bool block) override {
        if (tm_.video().text(at_.row, at_.col, static_cast<int>(text_.size())) == text_) halt_();
        tm_.script().pump(kb, block);
    }

private:
    platform::testing::TestMachine& tm_;
    const StopAt& at_;
    std::string text_;
    Halt& halt_;
};

}  // namespace

OtherRun::OtherRun(platform::testing::TestMachine& tm, const std::function<bool(platform::testing::TestMachine&)>& work,
                   const StopAt& at) {
    int ready[2], release[2];
    if (::pipe(ready) != 0 || ::pipe(release) != 0) throw std::runtime_error("other run: no pipe");
    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error("other run: no fork");
    if (pid_ == 0) {
        ::close(ready[0]);
        ::close(release[1]);
        Halt halt{ready[1], release[0]};
        StopHook hook(at, halt);
        if (at.nth > 0) tm.machine().fs().set_fault_hook(&hook);
        StopOnScreen screen(tm, at, halt);
        if (!at.text.empty()) tm.machine().keyboard().set_source(&screen);
        // Stays false when work throws. The child leaves by _exit, so the exit handlers and
        // buffered output copied from the test process are not run or written a second time.
        bool ok = false;
        try {
            ok = work(tm);
        } catch (...) {
        }
        ::_exit(ok ? 0 : 1);
    }
    ::close(ready[1]);
    ::close(release[0]);
    ready_ = ready[0];
    release_ = release[1];
}

OtherRun::~OtherRun() { finish(); }

// The parent has closed its own copy of the write end, so a child that ends without halting gives
// end of file (0) here, not an endless wait.
bool OtherRun::stopped() {
    char c = 0;
    ssize_t got = 0;
    do {
        got = ::read(ready_, &c, 1);
    } while (got < 0 && errno == EINTR);
    return got == 1;
}

bool OtherRun::finish() {
    // The destructor calls this again after an explicit finish(); the child can be reaped only
    // once, so the first result is kept.
    if (finished_) return ok_;
    finished_ = true;
    ::close(release_);
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    ::close(ready_);
    // A child ended by a signal has no exit status and counts as failed.
    ok_ = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return ok_;
}

}  // namespace reliability
