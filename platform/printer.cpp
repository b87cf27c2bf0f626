// The printer ports: a print job goes to a file (appended), to a character device, or to the
// standard input of a print command. The mapping and the status bytes are in devices.h.
#include <fcntl.h>
#include <linux/lp.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "platform/devices.h"
#include "platform/doserr.h"
#include "platform/fd_io.h"

extern char** environ;

namespace platform {

namespace {

enum class Kind { None, File, Device, Pipe };

constexpr int kWriteFlags = O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK;

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// The program a shell command starts: its first word.
std::string first_word(std::string_view command) {
    std::size_t i = 0;
    while (i < command.size() && is_blank(command[i])) ++i;
    std::size_t j = i;
    while (j < command.size() && !is_blank(command[j]) &&
           std::string_view(";|&<>()").find(command[j]) == std::string_view::npos)
        ++j;
    return std::string(command.substr(i, j - i));
}

bool is_executable(const std::string& path) {
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           ::faccessat(AT_FDCWD, path.c_str(), X_OK, AT_EACCESS) == 0;
}

// Whether the program that the command names first is there (searched on PATH when the name
// holds no "/").
bool program_found(std::string_view command) {
    const std::string name = first_word(command);
    if (name.empty()) return false;
    if (name.find('/') != std::string::npos) return is_executable(name);
    const char* env = std::getenv("PATH");
    std::string_view path = env ? env : "/usr/local/bin:/usr/bin:/bin";
    for (;;) {
        const std::size_t end = path.find(':');
        const std::string_view dir = path.substr(0, end);
        std::string candidate(dir.empty() ? std::string_view(".") : dir);
        candidate += '/';
        candidate += name;
        if (is_executable(candidate)) return true;
        if (end == std::string_view::npos) return false;
        path.remove_prefix(end + 1);
    }
}

// Whether a job could append to the file, without creating it: an existing file is opened
// (and closed again, unwritten); for a missing one its folder must let the program create
// files in it.
bool file_ready(const std::string& path) {
    const int fd = ::open(path.c_str(), kWriteFlags | O_APPEND);
    if (fd >= 0) {
        ::close(fd);
        return true;
    }
    if (errno != ENOENT) return false;
    const std::size_t slash = path.rfind('/');
    const std::string dir =
        slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    struct stat st{};
    return ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
           ::faccessat(AT_FDCWD, dir.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

// A device that opens is ready unless a printer driver behind it (parallel port or USB
// printer, LPGETSTATUS) reports paper out, off-line or an error.
std::uint8_t device_status(const std::string& path) {
    const int fd = ::open(path.c_str(), kWriteFlags);
    if (fd < 0) {
        if (errno == EBUSY) return Printer::kBusy;
        if (errno == ENOSPC) return Printer::kPaperOut;
        return Printer::kOffline;
    }
    std::uint8_t result = Printer::kReady;
    int st = 0;
    if (::ioctl(fd, LPGETSTATUS, &st) == 0) {
        if (st & LP_POUTPA)
            result = Printer::kPaperOut;
        else if (!(st & LP_PSELECD) || !(st & LP_PERRORP))
            result = Printer::kOffline;
    }
    ::close(fd);
    return result;
}

// Holds SIGPIPE blocked for its life, so that writing into a pipe whose reader has gone gives
// EPIPE instead of ending the program; a SIGPIPE raised meanwhile is taken off again.
class SigpipeBlock {
public:
    SigpipeBlock() {
        sigemptyset(&pipe_);
        sigaddset(&pipe_, SIGPIPE);
        sigset_t pending;
        sigpending(&pending);
        was_pending_ = sigismember(&pending, SIGPIPE) == 1;
        pthread_sigmask(SIG_BLOCK, &pipe_, &old_);
    }
    ~SigpipeBlock() {
        sigset_t pending;
        sigpending(&pending);
        if (!was_pending_ && sigismember(&pending, SIGPIPE) == 1) {
            const timespec zero{};
            while (sigtimedwait(&pipe_, nullptr, &zero) < 0 && errno == EINTR) {
            }
        }
        pthread_sigmask(SIG_SETMASK, &old_, nullptr);
    }
    SigpipeBlock(const SigpipeBlock&) = delete;
    SigpipeBlock& operator=(const SigpipeBlock&) = delete;

private:
    sigset_t pipe_;
    sigset_t old_;
    bool was_pending_ = false;
};

}  // namespace

struct Printer::Impl {
    Kind kind = Kind::None;
    std::string where;  // path or command
    double time_limit = 10.0;
    int fd = -1;
    pid_t child = -1;
    std::vector<pid_t> stragglers;  // commands that outlived the time limit

    int open_job();
    int start_command();
    int wait_command();
    int close_job();
    void reap_stragglers();
};

int Printer::Impl::open_job() {
    switch (kind) {
    case Kind::None:
        return rterr::DeviceUnavailable;
    case Kind::File:
        fd = ::open(where.c_str(), kWriteFlags | O_APPEND | O_CREAT, 0666);
        return fd >= 0 ? 0 : rterr::DeviceIOError;
    case Kind::Device:
        fd = ::open(where.c_str(), kWriteFlags);
        if (fd >= 0) return 0;
        if (errno == ENOENT || errno == ENXIO || errno == ENODEV) return rterr::DeviceUnavailable;
        if (errno == ENOSPC) return rterr::OutOfPaper;
        if (errno == EBUSY) return rterr::DeviceTimeout;
        return rterr::DeviceIOError;
    case Kind::Pipe:
        if (!program_found(where)) return rterr::DeviceUnavailable;
        return start_command();
    }
    return rterr::DeviceUnavailable;
}

// Runs the command by /bin/sh -c with the read end of a pipe as its standard input, its output
// discarded and no other descriptor; the write end (non-blocking) becomes the job.
int Printer::Impl::start_command() {
    int p[2];
    if (::pipe2(p, O_CLOEXEC) != 0) return rterr::DeviceIOError;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, p[0], 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    // The command inherits no other descriptor: a file the program holds (with its share-mode
    // lock) stays the program's alone.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t defaults, none;
    sigemptyset(&defaults);
    for (int sig : {SIGPIPE, SIGINT, SIGQUIT}) sigaddset(&defaults, sig);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    std::string sh = "sh", dash_c = "-c", command = where;
    char* argv[] = {sh.data(), dash_c.data(), command.data(), nullptr};
    pid_t pid = -1;
    const int rc = ::posix_spawn(&pid, "/bin/sh", &actions, &attr, argv, environ);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    ::close(p[0]);
    if (rc != 0 || ::fcntl(p[1], F_SETFL, O_NONBLOCK) != 0) {
        ::close(p[1]);
        if (rc == 0) {
            child = pid;
            wait_command();
        }
        return rterr::DeviceIOError;
    }
    fd = p[1];
    child = pid;
    return 0;
}

// Waits up to the time limit for the command: 0 when it exits with status 0, 25 for another
// status or a signal, 24 when it is still running (it is then reaped later).
int Printer::Impl::wait_command() {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                             std::chrono::duration<double>(time_limit));
    const pid_t pid = child;
    child = -1;
    for (;;) {
        int st = 0;
        const pid_t r = ::waitpid(pid, &st, WNOHANG);
        if (r == pid) return WIFEXITED(st) && WEXITSTATUS(st) == 0 ? 0 : rterr::DeviceFault;
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) return 0;  // reaped elsewhere: its outcome is not known
        if (Clock::now() >= deadline) {
            stragglers.push_back(pid);
            return rterr::DeviceTimeout;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

int Printer::Impl::close_job() {
    if (fd < 0) return 0;
    int rc = ::close(fd) != 0 && errno != EINTR ? rterr::DeviceIOError : 0;
    fd = -1;
    if (child > 0) {
        const int w = wait_command();
        if (rc == 0) rc = w;
    }
    return rc;
}

void Printer::Impl::reap_stragglers() {
    std::erase_if(stragglers, [](pid_t pid) {
        int st = 0;
        return ::waitpid(pid, &st, WNOHANG) != 0;
    });
}

Printer::Printer(std::string mapping, double time_limit)
    : mapping_(std::move(mapping)), impl_(std::make_unique<Impl>()) {
    impl_->time_limit = time_limit;
    const std::string_view m = mapping_;
    static constexpr std::pair<std::string_view, Kind> kinds[] = {
        {"file:", Kind::File}, {"device:", Kind::Device}, {"pipe:", Kind::Pipe}};
    for (const auto& [prefix, kind] : kinds) {
        if (m.starts_with(prefix) && m.size() > prefix.size()) {
            impl_->kind = kind;
            impl_->where = std::string(m.substr(prefix.size()));
        }
    }
}

Printer::~Printer() {
    impl_->close_job();
    impl_->reap_stragglers();
}

std::uint8_t Printer::status() {
    if (impl_->fd >= 0) return kReady;
    switch (impl_->kind) {
    case Kind::None:
        return kNotConnected;
    case Kind::File:
        return file_ready(impl_->where) ? kReady : kOffline;
    case Kind::Device:
        return device_status(impl_->where);
    case Kind::Pipe:
        return program_found(impl_->where) ? kReady : kOffline;
    }
    return kNotConnected;
}

int Printer::write(std::string_view bytes) {
    impl_->reap_stragglers();
    if (impl_->fd < 0) {
        if (const int e = impl_->open_job()) return e;
    }
    int r = 0;
    {
        const SigpipeBlock block;
        r = write_all(impl_->fd, bytes, impl_->time_limit);
    }
    switch (r) {
    case 0:
        return 0;
    case ETIMEDOUT:
        return rterr::DeviceTimeout;
    case EPIPE:
        // The reader has gone: this job is over.
        impl_->close_job();
        return rterr::DeviceFault;
    case ENOSPC:
        return impl_->kind == Kind::Device ? rterr::OutOfPaper : rterr::DeviceIOError;
    default:
        return rterr::DeviceIOError;
    }
}

int Printer::end_job() { return impl_->close_job(); }

bool Printer::job_open() const { return impl_->fd >= 0; }

}  // namespace platform
