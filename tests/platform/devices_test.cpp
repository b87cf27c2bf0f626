// The printer ports (file, device, print command) and the serial ports (on a pseudo-terminal).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>

#include "platform/devices.h"
#include "platform/serial_termios.h"
#include "platform/testing/pseudo_terminal.h"

using namespace platform;
using platform::testing::PseudoTerminal;
using namespace std::string_literals;
namespace fs = std::filesystem;

namespace {

// A folder of its own for a test, removed with its content at the end of the scope, also when an
// assertion leaves the test early.
class TempFolder {
public:
    TempFolder() {
        // mkdtemp replaces the six X in place, so the template must be a writable string.
        std::string tmpl = (fs::temp_directory_path() / "archiv-dev-XXXXXX").string();
        if (!::mkdtemp(tmpl.data())) throw std::runtime_error("cannot create a temporary folder");
        path_ = tmpl;
    }
    ~TempFolder() {
        std::error_code ec;
        // A test may have locked a subfolder, which would keep remove_all from emptying it, so the
        // owner's rights are restored first. The error_code forms keep the destructor from
        // throwing.
        fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
        for (const auto& e : fs::recursive_directory_iterator(path_, ec))
            if (e.is_directory(ec)) fs::permissions(e.path(), fs::perms::owner_all,
                                                    fs::perm_options::add, ec);
        fs::remove_all(path_, ec);
    }
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }

private:
    fs::path path_;
};

// A file that cannot be opened reads as an empty string, so a comparison with non-empty content
// also shows that the file exists.
std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// All 256 byte values in ascending order, to reveal a byte that is dropped, translated or taken as
// an end.
std::string every_byte() {
    std::string s;
    for (int i = 0; i < 256; ++i) s += static_cast<char>(i);
    return s;
}

// ---- printer ----------------------------------------------------------------------------

TEST(Printer, UnmappedOrMalformedMappingIsNotConnected) {
    // The list holds no mapping, one without a scheme, schemes without a target, a capitalised
    // scheme and an unknown one. Scheme names are therefore matched exactly, in lower case.
    for (const char* m : {"", "lp -o raw", "file:", "pipe:", "device:", "File:/tmp/x", "tcp:host"}) {
        SCOPED_TRACE(m);
        Printer p(m);
        EXPECT_EQ(p.status(), Printer::kNotConnected);
        EXPECT_EQ(p.write("x"), 68);
        EXPECT_FALSE(p.job_open());
        // Ending a job when none is open counts as success.
        EXPECT_EQ(p.end_job(), 0);
    }
}

TEST(Printer, FileIsReadyWithoutCreatingItAndEachJobIsAppendedByteForByte) {
    TempFolder dir;
    const std::string out = dir / "LPT1.out";
    Printer p("file:" + out);
    EXPECT_EQ(p.status(), 0x90);
    EXPECT_FALSE(fs::exists(out)) << "asking for the status created the file";

    // The literal is split after \x1b because C is a hex digit and would otherwise be read as part
    // of the escape.
    const std::string job1 = "\x1b" "C" "\x48" "\x0f" + every_byte() + "\r\n\x0c";
    // The job goes out in two writes, which must join without anything added between them.
    EXPECT_EQ(p.write(job1.substr(0, 10)), 0);
    EXPECT_TRUE(p.job_open());
    EXPECT_EQ(p.status(), 0x90);
    EXPECT_EQ(p.write(job1.substr(10)), 0);
    EXPECT_EQ(p.end_job(), 0);
    EXPECT_FALSE(p.job_open());
    EXPECT_EQ(slurp(out), job1);

    EXPECT_EQ(p.status(), 0x90);
    // The explicit length of 13 is needed because the text contains a zero byte, where a plain C
    // string would end.
    EXPECT_EQ(p.write(std::string("second\0job\r\n\x0c", 13)), 0);
    EXPECT_EQ(p.end_job(), 0);
    // The second job follows the first in the same file; starting a job does not truncate it.
    EXPECT_EQ(slurp(out), job1 + std::string("second\0job\r\n\x0c", 13));
}

TEST(Printer, FileInAFolderThatCannotTakeItIsNotReadyAndStaysUncreated) {
    TempFolder dir;
    // A plain file in the place of a folder makes every path below it impossible, even for root.
    std::ofstream(dir / "plain") << "x";
    fs::create_directory(dir / "locked");
    fs::permissions(dir / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    struct Case {
        std::string path;
        bool needs_permissions;  // root may write anywhere
    };
    const Case cases[] = {{dir / "missing/LPT1.out", false},
                          {dir / "plain/LPT1.out", false},
                          {dir / "locked/LPT1.out", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // Root is not bound by the folder's permissions, so the locked case would not fail for it
        // and is skipped.
        if (c.needs_permissions && ::geteuid() == 0) continue;
        Printer p("file:" + c.path);
        EXPECT_EQ(p.status(), Printer::kOffline);
        // An unusable file gives 57, while an unmapped printer or a missing command gives 68.
        EXPECT_EQ(p.write("x"), 57);
        EXPECT_FALSE(p.job_open());
        std::error_code ec;
        EXPECT_FALSE(fs::exists(c.path, ec));
    }
}

TEST(Printer, PipeHandsTheWholeJobToTheCommandAtTheEndOfTheJob) {
    TempFolder dir;
    const std::string out = dir / "spool";
    Printer p("pipe:cat > '" + out + "'");
    EXPECT_EQ(p.status(), 0x90);
    EXPECT_FALSE(p.job_open());
    // More than a pipe holds, so the writer has to wait for the command.
    std::string big;
    // 1200 * 256 = 307200 bytes, well above the 64 KB a Linux pipe holds by default.
    for (int i = 0; i < 1200; ++i) big += every_byte();
    EXPECT_EQ(p.write("\x1b<"), 0);
    EXPECT_EQ(p.write(big), 0);
    EXPECT_EQ(p.write("\r\n\x0c"), 0);
    EXPECT_EQ(p.end_job(), 0);
    // The file can be compared at once because end_job returns only after the command has
    // finished.
    EXPECT_EQ(slurp(out), "\x1b<" + big + "\r\n\x0c");
}

TEST(Printer, CommandInheritsNoDescriptorOfTheProgram) {
    TempFolder dir;
    // Opened without O_CLOEXEC, so the descriptor would pass to a started command unless the
    // printer prevents it.
    const int held = ::open((dir / "held").c_str(), O_WRONLY | O_CREAT, 0644);  // inheritable
    ASSERT_GE(held, 3);
    const std::string out = dir / "fds";
    // cat first takes the whole job, so the write succeeds. Then the shell, whose process id is
    // $$, looks for the descriptor number among its own.
    Printer p("pipe:cat > /dev/null; if [ -e /proc/$$/fd/" + std::to_string(held) +
              " ]; then echo inherited; else echo closed; fi > '" + out + "'");
    EXPECT_EQ(p.write("x"), 0);
    EXPECT_EQ(p.end_job(), 0);
    ::close(held);
    EXPECT_EQ(slurp(out), "closed\n");
}

TEST(Printer, PipeWhoseProgramIsMissingIsNotReadyAndUnavailable) {
    // A command of blanks only counts as a missing program and is offline, whereas the empty
    // "pipe:" is treated as not connected. status finds this out before a job is started.
    for (const char* m : {"pipe:no-such-print-command-here -o raw", "pipe:/nonexistent/lp",
                          "pipe:   "}) {
        SCOPED_TRACE(m);
        Printer p(m);
        EXPECT_EQ(p.status(), Printer::kOffline);
        EXPECT_EQ(p.write("x"), 68);
        EXPECT_FALSE(p.job_open());
    }
}

TEST(Printer, CommandEndingWithAFailureIsADeviceFaultAtTheEndOfTheJob) {
    Printer p("pipe:cat > /dev/null; exit 3");
    EXPECT_EQ(p.write("page\r\n\x0c"), 0);
    // The command takes all its input, so the write reports no problem; the exit code 3 is known
    // only when the job ends.
    EXPECT_EQ(p.end_job(), 25);
    EXPECT_FALSE(p.job_open());
}

TEST(Printer, CommandThatStopsReadingIsADeviceFaultAndDoesNotKillTheProgram) {
    Printer p("pipe:true");
    // 1 MB is more than the pipe can hold, so the write has to meet the closed end even if the
    // command has not ended when it begins.
    const std::string big(1 << 20, 'x');
    EXPECT_EQ(p.write(big), 25);
    EXPECT_FALSE(p.job_open());
    // The next output starts a new job.
    EXPECT_EQ(p.write(big), 25);
    // Writing to a closed pipe raises SIGPIPE. If the signal were only blocked and left pending,
    // it could strike later, once unblocked.
    sigset_t pending;
    sigpending(&pending);
    EXPECT_FALSE(sigismember(&pending, SIGPIPE));
}

TEST(Printer, CommandThatTakesNothingTimesOutAndTheJobStaysOpen) {
    // The command sleeps far longer than the limit of 0.2 seconds and reads nothing, so the pipe
    // fills and the write gives up with 24.
    Printer p("pipe:sleep 2", 0.2);
    EXPECT_EQ(p.write(std::string(1 << 20, 'x')), 24);
    EXPECT_TRUE(p.job_open());
    // After a timeout the job is still open and has to be ended. That times out as well, but it
    // closes the job.
    EXPECT_EQ(p.end_job(), 24);
    EXPECT_FALSE(p.job_open());
}

TEST(Printer, DeviceIsReadyWhenItOpensAndUnavailableWhenItIsMissing) {
    Printer null("device:/dev/null");
    EXPECT_EQ(null.status(), 0x90);
    EXPECT_EQ(null.write(every_byte()), 0);
    EXPECT_EQ(null.end_job(), 0);

    TempFolder dir;
    Printer missing("device:" + (dir / "lp0"));
    EXPECT_EQ(missing.status(), Printer::kOffline);
    EXPECT_EQ(missing.write("x"), 68);
    // A device mapping must not create a plain file under the missing name, as a file mapping
    // would on its first write.
    EXPECT_FALSE(fs::exists(dir / "lp0"));
}

// ---- serial ports -------------------------------------------------------------------------

TEST(ComSettings, AcceptsOnlyTheFullSettingsLine) {
    struct Good {
        const char* line;
        ComSettings want;
    };
    // Accepted lines may use either letter case and have blanks or tabs around their parts. The
    // parity letter comes back in upper case.
    const Good good[] = {
        {"COM2:9600,N,8,2", {2, 9600, 'N', 8, 2}},
        {"com1:1200,e,7,1", {1, 1200, 'E', 7, 1}},
        {" COM4 : 115200 , O , 5 , 1 ", {4, 115200, 'O', 5, 1}},
        {"\tCOM3:110,s,6,2\t", {3, 110, 'S', 6, 2}},
        {"COM1:19200,M,8,1", {1, 19200, 'M', 8, 1}},
    };
    for (const Good& g : good) {
        SCOPED_TRACE(g.line);
        const auto cs = parse_com_settings(g.line);
        ASSERT_TRUE(cs.has_value());
        EXPECT_EQ(cs->port, g.want.port);
        EXPECT_EQ(cs->speed, g.want.speed);
        EXPECT_EQ(cs->parity, g.want.parity);
        EXPECT_EQ(cs->data_bits, g.want.data_bits);
        EXPECT_EQ(cs->stop_bits, g.want.stop_bits);
    }
    // Near misses: ports outside 1 to 4, speeds not in use such as 9601, signs or blanks inside a
    // number, and missing or surplus parts, down to a single trailing comma.
    for (const char* bad :
         {"", "-", "COM2", "COM2:", "COM2;9600,N,8,2", "LPT1:9600,N,8,1", "COM 2:9600,N,8,2",
          "COM0:9600,N,8,1", "COM5:9600,N,8,1", "COM12:9600,N,8,1", "COM2:9601,N,8,1",
          "COM2:75,N,8,1", "COM2:-9600,N,8,1", "COM2:+9600,N,8,1", "COM2:96 00,N,8,1",
          "COM2:,N,8,1", "COM2:9600,X,8,1", "COM2:9600,NN,8,1", "COM2:9600,,8,1",
          "COM2:9600,N,9,1", "COM2:9600,N,4,1", "COM2:9600,N,8,3", "COM2:9600,N,8,1.5",
          "COM2:9600,N,8", "COM2:9600,N,8,1,RS", "COM2:9600,N,8,2,"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(parse_com_settings(bad).has_value());
    }
}

TEST(ComSettings, TermiosIsRawWithTheAskedSpeedParityAndBits) {
    struct Case {
        const char* line;
        speed_t speed;
        tcflag_t size;
        tcflag_t parity;  // of PARENB | PARODD | CMSPAR
        bool two_stop;
    };
    const Case cases[] = {
        {"COM2:9600,N,8,2", B9600, CS8, 0, true},
        {"COM1:1200,E,7,1", B1200, CS7, PARENB, false},
        {"COM1:300,O,7,2", B300, CS7, PARENB | PARODD, true},
        {"COM1:115200,N,5,1", B115200, CS5, 0, false},
        {"COM1:2400,M,6,1", B2400, CS6, PARENB | PARODD | CMSPAR, false},
        {"COM1:4800,S,8,1", B4800, CS8, PARENB | CMSPAR, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // The starting state is the opposite of what is wanted, so a flag that apply_com_settings
        // fails to clear stays visible.
        termios t{};  // a cooked terminal with flow control
        t.c_iflag = ICRNL | IXON | IXOFF;
        t.c_oflag = OPOST | ONLCR;
        t.c_lflag = ICANON | ECHO | ISIG;
        t.c_cflag = CS8 | CSTOPB | PARENB | CRTSCTS | HUPCL;
        ASSERT_TRUE(apply_com_settings(t, *parse_com_settings(c.line)));
        EXPECT_EQ(cfgetospeed(&t), c.speed);
        EXPECT_EQ(cfgetispeed(&t), c.speed);
        EXPECT_EQ(t.c_cflag & CSIZE, c.size);
        // Mark and space parity both use CMSPAR; PARODD is set for mark and clear for space.
        // Comparing the whole mask also catches a bit left over from the start.
        EXPECT_EQ(t.c_cflag & (PARENB | PARODD | CMSPAR), c.parity);
        EXPECT_EQ((t.c_cflag & CSTOPB) != 0, c.two_stop);
        // CLOCAL ignores the modem lines and CREAD enables the receiver; without them a port could
        // wait for a carrier or deliver nothing.
        EXPECT_EQ(t.c_cflag & (CLOCAL | CREAD), tcflag_t(CLOCAL | CREAD));
        EXPECT_EQ(t.c_cflag & CRTSCTS, 0u);
        EXPECT_EQ(t.c_iflag & (IXON | IXOFF | ICRNL), 0u);
        EXPECT_EQ(t.c_oflag & OPOST, 0u);
        EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG), 0u);
        // With VMIN at 0 a read need not wait for a first byte.
        EXPECT_EQ(t.c_cc[VMIN], 0);
    }
}

// The device: the test holds the pseudo-terminal's other end and a descriptor of the device end,
// so the terminal lives on between the port's opens.
termios settings_of(const PseudoTerminal& pty) {
    termios t{};
    tcgetattr(pty.device_fd(), &t);
    return t;
}

// Maps COM2 to a pseudo-terminal. The SerialPorts object is a member, so it is still there while a
// test uses the port that open returned.
class SerialPortTest : public ::testing::Test {
protected:
    std::unique_ptr<SerialPort> open(const char* line, double time_limit = 10.0) {
        Settings s;
        s.set("DOS_COM2", pty.path());
        ports = std::make_unique<SerialPorts>(s, time_limit);
        // Starts at -1 so that the check for 0 proves the call stored its result.
        int err = -1;
        auto port = ports->open(*parse_com_settings(line), err);
        EXPECT_EQ(err, 0);
        return port;
    }
    PseudoTerminal pty;
    std::unique_ptr<SerialPorts> ports;
};

TEST_F(SerialPortTest, SendsExactlyTheBytesWrittenWithCrLfAsTwoBytes) {
    auto port = open("COM2:9600,N,8,2");
    ASSERT_TRUE(port);
    EXPECT_EQ(port->write("\x12"), 0);
    EXPECT_EQ(port->write("01"), 0);
    EXPECT_EQ(port->write("12"), 0);
    EXPECT_EQ(port->write("A"), 0);
    EXPECT_EQ(port->write("45"), 0);
    EXPECT_EQ(port->write("\r"), 0);
    EXPECT_EQ(pty.received(8), "\x12" "0112A45\r");
    EXPECT_EQ(port->write("12A45\r\n"), 0);
    EXPECT_EQ(pty.received(7), "12A45\r\n");
    // All byte values pass unchanged, so neither line-end translation nor flow control characters
    // may be active.
    EXPECT_EQ(port->write(every_byte()), 0);
    EXPECT_EQ(pty.received(256), every_byte());
}

TEST_F(SerialPortTest, SettingsReachTheTerminal) {
    {
        // The inner scope closes the first port before COM2 is opened again with other settings.
        auto port = open("COM2:9600,N,8,2");
        ASSERT_TRUE(port);
        const termios t = settings_of(pty);
        EXPECT_EQ(cfgetospeed(&t), B9600);
        EXPECT_EQ(cfgetispeed(&t), B9600);
        EXPECT_EQ(t.c_cflag & CSIZE, tcflag_t(CS8));
        EXPECT_EQ(t.c_cflag & (PARENB | PARODD | CMSPAR), 0u);
        EXPECT_NE(t.c_cflag & CSTOPB, 0u);
        EXPECT_NE(t.c_cflag & CLOCAL, 0u);
        EXPECT_EQ(t.c_cflag & CRTSCTS, 0u);
        EXPECT_EQ(t.c_oflag & OPOST, 0u);
        EXPECT_EQ(t.c_iflag & (IXON | IXOFF), 0u);
        EXPECT_EQ(t.c_lflag & (ICANON | ECHO), 0u);
    }
    // A pseudo-terminal always keeps 8 bits without a parity bit (PARENB and CSIZE are its
    // own), so data bits and parity enable are held by the termios table above; the rest
    // reaches it.
    auto port = open("COM2:1200,M,7,1");
    ASSERT_TRUE(port);
    const termios t = settings_of(pty);
    EXPECT_EQ(cfgetospeed(&t), B1200);
    EXPECT_EQ(t.c_cflag & (PARODD | CMSPAR), tcflag_t(PARODD | CMSPAR));
    EXPECT_EQ(t.c_cflag & CSTOPB, 0u);
}

TEST_F(SerialPortTest, ReadsEveryWaitingByteWithoutWaitingForMore) {
    auto port = open("COM2:9600,N,8,2");
    ASSERT_TRUE(port);
    EXPECT_EQ(port->waiting(), 0u);
    EXPECT_EQ(port->read_available(), "");
    // The s suffix keeps the final zero byte, which a plain C string would lose; five bytes are
    // sent.
    ASSERT_TRUE(pty.answer("OK\r\x12\x00"s));
    // The bytes may take a moment to cross the pseudo-terminal, so the count is polled for up to
    // two seconds and the checks after the loop decide.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (port->waiting() < 5 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(port->waiting(), 5u);
    EXPECT_EQ(port->read_available(), "OK\r\x12\x00"s);
    EXPECT_EQ(port->waiting(), 0u);
    EXPECT_EQ(port->read_available(), "");
}

TEST_F(SerialPortTest, DeviceThatTakesNothingTimesOut) {
    auto port = open("COM2:9600,N,8,2", 0.2);
    ASSERT_TRUE(port);
    // Nothing reads the other end, so 1 MB fills the terminal's buffer and the write gives up
    // after the 0.2 seconds set above.
    EXPECT_EQ(port->write(std::string(1 << 20, 'x')), 24);
}

TEST(SerialPorts, UnmappedPortIsUnavailableAndAnUnusableDeviceAnIoError) {
    TempFolder dir;
    Settings s;
    s.set("DOS_COM1", dir / "ttyS0");  // missing
    s.set("DOS_COM3", "/dev/null");    // not a terminal
    SerialPorts ports(s);
    // A port without a mapping gives 68; one mapped to a missing path or to something that is no
    // terminal gives 57.
    const std::pair<const char*, int> cases[] = {
        {"COM2:9600,N,8,2", 68}, {"COM4:9600,N,8,2", 68}, {"COM1:9600,N,8,2", 57},
        {"COM3:9600,N,8,2", 57}};
    for (auto [line, want] : cases) {
        SCOPED_TRACE(line);
        // Reset to 0 for each case, so an open that fails without storing a number is caught.
        int err = 0;
        EXPECT_EQ(ports.open(*parse_com_settings(line), err), nullptr);
        EXPECT_EQ(err, want);
    }
}

}  // namespace
