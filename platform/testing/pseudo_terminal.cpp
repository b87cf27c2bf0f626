/*
 * Opens both ends of a pseudo-terminal and plays the serial device on the master end: the test
 * reads there what was written to the device path, and bytes written there arrive on it. A
 * constructor that throws gets no destructor call, so it closes the master itself first.
 */
#include "platform/testing/pseudo_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>

namespace platform::testing {

PseudoTerminal::PseudoTerminal() {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) {
        if (master_ >= 0) ::close(master_);
        throw std::runtime_error("no pseudo-terminal");
    }
    slave_path_ = ::ptsname(master_);
    slave_ = ::open(slave_path_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave_ < 0) {
        ::close(master_);
        throw std::runtime_error("cannot open the pseudo-terminal");
    }
}

PseudoTerminal::~PseudoTerminal() {
    ::close(slave_);
    ::close(master_);
}

std::string PseudoTerminal::received(std::size_t n) {
    using clock = std::chrono::steady_clock;
    std::string got;
    auto deadline = clock::now() + std::chrono::seconds(2);
    for (;;) {
        // From the n-th byte on at most 50 ms remain. The minimum keeps later chunks from pushing
        // the deadline out again, so a steady sender cannot hold the loop open.
        if (got.size() >= n) deadline = std::min(deadline, clock::now() + std::chrono::milliseconds(50));
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now());
        if (left.count() <= 0) return got;
        pollfd p{master_, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
        char buf[256];
        const ssize_t r = ::read(master_, buf, sizeof buf);
        if (r <= 0) return got;
        got.append(buf, static_cast<std::size_t>(r));
    }
}

bool PseudoTerminal::answer(std::string_view bytes) {
    return ::write(master_, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
}

}  // namespace platform::testing
