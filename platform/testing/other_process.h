// Other programs for tests, as forked child processes on the test machine's drives: one that
// runs a piece of work and is killed (SIGKILL) just before one of its host writes, and one that
// only holds a file open through a DOS file layer of its own until it is let go. The child works
// on its copy of the test machine; the parent's machine, key script included, is left as it was.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <functional>
#include <string>

#include "platform/dosfs.h"
#include "platform/testing/test_machine.h"

namespace platform::testing {

// Kills the process just before its k-th write (counted from 1) to a host file that `counts`
// accepts; with `cut_to` below 1 that write is first made with only that share of its bytes, and
// the process is killed before its next host operation of any kind (a kill in the middle of a
// write). k = 0 kills nothing and only counts.
class KillBeforeWrite final : public FaultHook {
public:
    KillBeforeWrite(int k, double cut_to, std::function<bool(const std::string& host_path)> counts)
        : k_(k), cut_to_(cut_to), counts_(std::move(counts)) {}
    DosErr before(FsOp op, const std::string& host_path, std::uint32_t& count) override {
        if (dying_) ::raise(SIGKILL);
        if (op != FsOp::Write || count == 0 || !counts_(host_path)) return DosErr::None;
        if (++writes_ != k_) return DosErr::None;
        if (cut_to_ >= 1) ::raise(SIGKILL);
        count = static_cast<std::uint32_t>(count * cut_to_);
        dying_ = true;
        return DosErr::None;
    }
    int writes() const { return writes_; }

private:
    int k_;
    double cut_to_;
    std::function<bool(const std::string&)> counts_;
    int writes_ = 0;
    bool dying_ = false;
};

struct ChildEnd {
    bool killed = false;  // ended by SIGKILL
    int status = -1;      // the exit status otherwise
};

// Runs `work` in a forked child with `hook` on the file layer of its copy of `tm`; the child
// ends with the status `work` returns. The parent waits for it.
inline ChildEnd run_in_child(TestMachine& tm, FaultHook* hook, const std::function<int()>& work) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        tm.machine().fs().set_fault_hook(hook);
        ::_exit(work());
    }
    ChildEnd end;
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return end;
    end.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    if (WIFEXITED(status)) end.status = WEXITSTATUS(status);
    return end;
}

// A file held open by another process (access and share codes as DosFs::open takes them) from
// the constructor to the destructor. held() tells whether the open succeeded.
class FileHolder {
public:
    FileHolder(TestMachine& tm, const std::string& path, int access, int share) {
        int ready[2], release[2];
        if (::pipe(ready) != 0 || ::pipe(release) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(ready[0]);
            ::close(release[1]);
            DosFs fs(tm.machine().settings(), tm.folder('C').string());
            const char ok = fs.open(path, access, share).err == DosErr::None ? 'y' : 'n';
            if (::write(ready[1], &ok, 1) != 1) ::_exit(1);
            char c = 0;
            while (::read(release[0], &c, 1) > 0) {
            }
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(release[0]);
        release_ = release[1];
        char ok = 'n';
        if (pid_ > 0 && ::read(ready[0], &ok, 1) == 1) held_ = ok == 'y';
        ::close(ready[0]);
    }
    ~FileHolder() {
        if (release_ >= 0) ::close(release_);
        if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
    }
    FileHolder(const FileHolder&) = delete;
    FileHolder& operator=(const FileHolder&) = delete;
    bool held() const { return held_; }

private:
    pid_t pid_ = -1;
    int release_ = -1;
    bool held_ = false;
};

}  // namespace platform::testing
