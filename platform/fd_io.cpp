/*
 * Pushes bytes out with repeated writes and polls between them while the descriptor takes no more.
 * Progress renews the deadline, so the limit bounds a stall and not the whole transfer.
 */
#include "platform/fd_io.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>

namespace platform {

int write_all(int fd, std::string_view bytes, double time_limit) {
    using Clock = std::chrono::steady_clock;
    const auto limit = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(time_limit));
    auto deadline = Clock::now() + limit;
    bool waited = false;
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(n));
            deadline = Clock::now() + limit;
            waited = false;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        // Only "no room now" leads on to waiting; a write that returns 0 is treated the same way.
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return errno;
        const auto left = deadline - Clock::now();
        // Tested after the write, so even a limit of 0 gets one try.
        if (left <= Clock::duration::zero()) return ETIMEDOUT;
        // Rounding up keeps a rest of 0.4 ms from becoming a poll of 0 ms, and the cap of 100 ms
        // makes the write be retried regularly even if poll reports nothing.
        const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
        pollfd p{fd, POLLOUT, 0};
        const int r = ::poll(&p, 1, static_cast<int>(std::clamp<long long>(ms, 1, 100)));
        if (r < 0 && errno != EINTR) return errno;
        // A driver without poll support (the parallel-port printer) reports ready at once:
        // pace the repeated tries.
        if (r > 0 && waited) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        waited = true;
    }
    return 0;
}

}  // namespace platform
