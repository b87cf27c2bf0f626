/*
 * Fills the BIOS keyboard buffer from the terminal through one path, take_input: poll, read,
 * decode, push. pump either repeats it until the buffer holds a key, or makes a single look whose
 * wait the throttle chooses. The throttle, the decoder and the screen snapshot carry state from
 * one call to the next, so each look is judged by those before it.
 */
#include "platform/terminal/key_source.h"

#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/program.h"
#include "platform/terminal/presenter.h"

namespace platform::terminal {

namespace {
double now_seconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}
}  // namespace

double PollThrottle::empty_look(double now, double cpu) {
    // A gap within kQuick by the clock continues the run. Once run_ is past kRun a longer gap does
    // too, if the thread used at most kQuick of processor time in it; a negative reading on either
    // side rules that test out.
    const bool quick = last_end_ >= 0 && (now - last_end_ <= kQuick ||
                                          (run_ > kRun && cpu >= 0 && last_cpu_ >= 0 && cpu - last_cpu_ <= kQuick));
    if (quick) {
        ++run_;
    } else {
        run_ = 1;
        waiting_since_ = -1.0;
    }
    // Looks 1 to 200 of a run return 0. Look 201 is the first that may wait: 2 ms, then 20 ms once
    // 0.25 s have passed since it began.
    if (run_ <= kRun) return 0.0;
    if (waiting_since_ < 0) waiting_since_ = now;
    return now - waiting_since_ >= kPatience ? kLongWait : kWait;
}

double cpu_seconds() {
    timespec ts{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

TerminalKeySource::TerminalKeySource(std::shared_ptr<Session> s) : session_(std::move(s)) {
    for (const auto& [seq, key] : session_->key_strings()) decoder_.add(seq, key);
}

bool TerminalKeySource::screen_changed() {
    return video_ && std::memcmp(snapshot_.data(), video_->shown(), Video::kScreenBytes) != 0;
}

bool TerminalKeySource::take_input(Keyboard& kb, double timeout) {
    pollfd fds[2] = {{session_->input_fd(), POLLIN, 0}, {session_->resize_fd(), POLLIN, 0}};
    const nfds_t n = fds[1].fd >= 0 ? 2 : 1;
    // Rounded up: 0.4 ms cut to 0 would make poll return at once, and the caller would spin until
    // the decoder's deadline.
    const int ms = timeout < 0 ? -1 : static_cast<int>(std::ceil(timeout * 1000.0));
    // poll ignores a negative descriptor; a closed input would otherwise count as ready and end
    // each wait at once.
    if (input_closed_) fds[0].fd = -1;
    const int r = ::poll(fds, n, ms);
    if (session_->take_resize() && presenter_) presenter_->redraw();

    std::vector<Key> ks;
    const double t = now_seconds();
    if (r > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) {
        char buf[256];
        const ssize_t got = ::read(session_->input_fd(), buf, sizeof buf);
        if (got > 0) decoder_.feed(std::string_view(buf, static_cast<std::size_t>(got)), t, ks);
        else if (got == 0 || (errno != EINTR && errno != EAGAIN)) input_closed_ = true;
    }
    // Bytes just fed have restarted the decoder's wait, so this resolves only what was pending
    // when no new byte came.
    decoder_.expire(t, ks);

    bool pushed = false;
    for (const Key k : ks) {
        // Keys typed while the screen cannot be shown are not acted on blind.
        if (presenter_ && presenter_->too_small()) {
            session_->bell();
            continue;
        }
        if (kb.push(k)) pushed = true;
        else session_->bell();
    }
    return pushed;
}

void TerminalKeySource::pump(Keyboard& kb, bool block) {
    if (!block) {
        const double now = now_seconds();
        // In a run that waits, the wait itself finds a key that is there.
        const bool waiting = throttle_.waiting();
        if (!waiting && throttle_.ask_terminal(now) && take_input(kb, 0)) {
            throttle_.work();
            throttle_.look_done(now_seconds());
            return;
        }
        double wait = throttle_.empty_look(now, throttle_.needs_cpu(now) ? cpu_seconds() : -1.0);
        // Saved once per run, at its last look without a wait; the waiting looks compare the
        // screen with this copy.
        if (throttle_.run() == PollThrottle::kRun && video_)
            std::memcpy(snapshot_.data(), video_->shown(), Video::kScreenBytes);
        if (wait > 0 && screen_changed()) {
            throttle_.work();
            wait = 0;
        }
        if (wait > 0 && decoder_.waiting())
            wait = std::min(wait, std::max(0.0, decoder_.deadline() - now_seconds()));
        // A look that was expected to wait skipped the check at the top. If its wait has become 0,
        // the else branch makes up for that.
        if (wait > 0) {
            if (take_input(kb, wait)) throttle_.work();
        } else if (waiting && throttle_.ask_terminal(now) && take_input(kb, 0)) {
            throttle_.work();
        }
        throttle_.look_done(now_seconds(), throttle_.waiting() ? cpu_seconds() : -1.0);
        return;
    }
    throttle_.work();
    // take_input can return without a key, as after a size change or half an escape sequence,
    // hence the loop. Keys already buffered are handed over before a closed input ends the
    // program.
    while (kb.size() == 0) {
        if (input_closed_) end_to_dos(1);  // the terminal has gone
        const double timeout =
            decoder_.waiting() ? std::max(0.0, decoder_.deadline() - now_seconds()) : -1.0;
        take_input(kb, timeout);
    }
}

}  // namespace platform::terminal
