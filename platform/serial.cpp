// The serial ports COM1-COM4: tty devices in raw mode, opened for one use and closed after it.
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>

#include "platform/devices.h"
#include "platform/doserr.h"
#include "platform/fd_io.h"
#include "platform/serial_termios.h"

namespace platform {

namespace {

struct Speed {
    long rate;
    speed_t constant;
};
// Rates must match an entry exactly: 9600 passes, 9601 does not. The parser and apply_com_settings
// both look here, so a new entry is accepted by both.
constexpr Speed kSpeeds[] = {{110, B110},     {150, B150},     {300, B300},   {600, B600},
                             {1200, B1200},   {2400, B2400},   {4800, B4800}, {9600, B9600},
                             {19200, B19200}, {38400, B38400}, {57600, B57600},
                             {115200, B115200}};

const Speed* find_speed(long rate) {
    for (const Speed& s : kSpeeds)
        if (s.rate == rate) return &s;
    return nullptr;
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

// A single character item from `allowed` (compared upper-cased); 0 for anything else.
char one_of(std::string_view item, std::string_view allowed) {
    // An empty or longer item gives 0, which can't clash with a valid result because the digits
    // come back as characters, '1' and not 1.
    if (item.size() != 1) return 0;
    const char c = upper(item[0]);
    return allowed.find(c) != std::string_view::npos ? c : 0;
}

// Owns the descriptor from construction until the destructor closes it. Copying is deleted because
// a second copy would close the same descriptor again.
class TtyPort final : public SerialPort {
public:
    TtyPort(int fd, double time_limit) : fd_(fd), time_limit_(time_limit) {}
    ~TtyPort() override { ::close(fd_); }
    TtyPort(const TtyPort&) = delete;
    TtyPort& operator=(const TtyPort&) = delete;

    int write(std::string_view bytes) override {
        // Only ETIMEDOUT from write_all becomes DeviceTimeout; other nonzero results become
        // DeviceIOError.
        const int r = write_all(fd_, bytes, time_limit_);
        if (r == 0) return 0;
        return r == ETIMEDOUT ? rterr::DeviceTimeout : rterr::DeviceIOError;
    }

    std::string read_available() override {
        std::string out;
        char buf[4096];
        // Drains the input queue without waiting: open() sets O_NONBLOCK, so an empty queue ends
        // the loop. A read error other than EINTR ends it too, and the caller gets the bytes
        // collected so far with no sign of the error.
        for (;;) {
            const ssize_t n = ::read(fd_, buf, sizeof buf);
            if (n > 0) {
                out.append(buf, static_cast<std::size_t>(n));
            } else if (n < 0 && errno == EINTR) {
                continue;
            } else {
                return out;
            }
        }
    }

    std::size_t waiting() override {
        int n = 0;
        if (::ioctl(fd_, FIONREAD, &n) != 0 || n < 0) return 0;
        return static_cast<std::size_t>(n);
    }

private:
    int fd_;
    double time_limit_;
};

}  // namespace

// Needs a port and exactly four items, with blanks allowed around each: "com2: 9600, e, 7, 1"
// gives port 2, speed 9600, parity 'E', 7 data bits and 1 stop bit. Anything else gives nullopt.
std::optional<ComSettings> parse_com_settings(std::string_view line) {
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    const std::string_view port = trim(line.substr(0, colon));
    if (port.size() != 4 || upper(port[0]) != 'C' || upper(port[1]) != 'O' ||
        upper(port[2]) != 'M' || port[3] < '1' || port[3] > '4')
        return std::nullopt;
    std::string_view items[4];
    std::string_view rest = line.substr(colon + 1);
    for (int i = 0; i < 4; ++i) {
        const std::size_t comma = rest.find(',');
        // The first three items must be followed by a comma and the fourth must not, so both
        // "9600,N,8" and "9600,N,8,1,X" are refused.
        if ((comma == std::string_view::npos) != (i == 3)) return std::nullopt;
        items[i] = trim(rest.substr(0, comma));
        if (comma != std::string_view::npos) rest = rest.substr(comma + 1);
    }
    ComSettings cs;
    cs.port = port[3] - '0';
    const std::string_view speed = items[0];
    const auto [end, ec] = std::from_chars(speed.data(), speed.data() + speed.size(), cs.speed);
    // from_chars stops quietly at the first non-digit, so the end check is what refuses "9600x";
    // ec catches a number too large for the field.
    if (speed.empty() || speed.front() == '-' || speed.front() == '+' || ec != std::errc() ||
        end != speed.data() + speed.size() || !find_speed(cs.speed))
        return std::nullopt;
    const char parity = one_of(items[1], "NEOSM");
    const char data = one_of(items[2], "5678");
    const char stop = one_of(items[3], "12");
    if (!parity || !data || !stop) return std::nullopt;
    cs.parity = parity;
    cs.data_bits = data - '0';
    cs.stop_bits = stop - '0';
    return cs;
}

bool apply_com_settings(termios& t, const ComSettings& cs) {
    const Speed* speed = find_speed(cs.speed);
    if (!speed || cs.data_bits < 5 || cs.data_bits > 8 || (cs.stop_bits != 1 && cs.stop_bits != 2))
        return false;
    // All changes go to a copy, so each failure return leaves the caller's `t` as it was.
    termios n = t;
    cfmakeraw(&n);
    // With XON/XOFF handling left on, those two control bytes would be taken out of binary data.
    n.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY | INPCK);
    // CSIZE is a field of several bits, so the old size must be cleared before the new one is ORed
    // in; otherwise CS7 over CS8 would stay CS8.
    tcflag_t clear = CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS;
#ifdef CMSPAR
    clear |= CMSPAR;
#endif
    n.c_cflag &= ~clear;
    constexpr tcflag_t sizes[] = {CS5, CS6, CS7, CS8};
    // CLOCAL ignores the modem control lines and CREAD enables the receiver. The range check above
    // keeps the index valid: 7 data bits picks sizes[2], CS7.
    n.c_cflag |= CLOCAL | CREAD | sizes[cs.data_bits - 5];
    if (cs.stop_bits == 2) n.c_cflag |= CSTOPB;
    switch (cs.parity) {
    case 'N':
        break;
    case 'E':
        n.c_cflag |= PARENB;
        break;
    case 'O':
        n.c_cflag |= PARENB | PARODD;
        break;
#ifdef CMSPAR
    // Stick parity: the parity bit always 1 (mark) or always 0 (space).
    case 'M':
        n.c_cflag |= PARENB | CMSPAR | PARODD;
        break;
    case 'S':
        n.c_cflag |= PARENB | CMSPAR;
        break;
#endif
    // Where CMSPAR is not defined, 'M' and 'S' end here although the parser accepts them, and
    // open() then reports DeviceIOError.
    default:
        return false;
    }
    n.c_cc[VMIN] = 0;
    n.c_cc[VTIME] = 0;
    if (cfsetispeed(&n, speed->constant) != 0 || cfsetospeed(&n, speed->constant) != 0)
        return false;
    t = n;
    return true;
}

SerialPorts::SerialPorts(const Settings& s, double time_limit) : time_limit_(time_limit) {
    // An unset or empty DOS_COM1 to DOS_COM4 leaves no map entry, which open() reports as
    // DeviceUnavailable.
    for (int n = 1; n <= 4; ++n) {
        const std::string device = s.get_or("DOS_COM" + std::to_string(n), "");
        if (!device.empty()) devices_[n] = device;
    }
}

std::unique_ptr<SerialPort> SerialPorts::open(const ComSettings& cs, int& err) {
    err = 0;
    const auto it = devices_.find(cs.port);
    if (it == devices_.end()) {
        err = rterr::DeviceUnavailable;
        return nullptr;
    }
    // O_NONBLOCK keeps the open from waiting for a carrier, and O_NOCTTY keeps the device from
    // becoming the controlling terminal.
    const int fd = ::open(it->second.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        err = rterr::DeviceIOError;
        return nullptr;
    }
    termios t{};
    // No TtyPort owns the descriptor yet, so a failure in any of these steps must close it here.
    if (::tcgetattr(fd, &t) != 0 || !apply_com_settings(t, cs) ||
        ::tcsetattr(fd, TCSANOW, &t) != 0) {
        ::close(fd);
        err = rterr::DeviceIOError;
        return nullptr;
    }
    return std::make_unique<TtyPort>(fd, time_limit_);
}

}  // namespace platform
