// Other programs for tests, as forked child processes on the test machine's drives: one that
// runs a piece of work and is killed (SIGKILL) just before one of its host writes (the kill
// harness), and one that only holds a file open through a DOS file layer of its own until it is
// let go. The child works on its copy of the test machine; the parent's machine, key script
// included, is left as it was.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/dosfs.h"
#include "platform/testing/kill_harness.h"
#include "platform/testing/test_machine.h"

namespace platform::testing {

// A file held open by another process (access and share codes as DosFs::open takes them) from
// the constructor to the destructor. held() tells whether the open succeeded. The holder keeps
// none of the files this process has open (a fork would hand it their share locks too).
class FileHolder {
public:
    FileHolder(TestMachine& tm, const std::string& path, int access, int share) {
        int ready[2], release[2];
        if (::pipe(ready) != 0 || ::pipe(release) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(ready[0]);
            ::close(release[1]);
            const unsigned low = static_cast<unsigned>(std::min(ready[1], release[0]));
            const unsigned high = static_cast<unsigned>(std::max(ready[1], release[0]));
            ::close_range(3, low - 1, 0);
            ::close_range(low + 1, high - 1, 0);
            ::close_range(high + 1, ~0U, 0);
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
