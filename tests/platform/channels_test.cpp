// The run-time system's file channels: fixed-record files, sequential text, binary files, and the
// error numbers they raise under a trap and without one.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "platform/testing/test_machine.h"

using namespace platform;
using namespace platform::testing;

namespace {

// Fixture whose TestMachine is built anew for each test, so files, open channels and traps do not
// carry over from one test to the next.
class Channels : public ::testing::Test {
protected:
    Runtime& rt() { return tm.machine().rt(); }
    DosFs& fs() { return tm.machine().fs(); }

    // Runs `op` under a trap that answers Next and returns the error numbers the trap saw.
    std::vector<int> errors_of(const std::function<void()>& op) {
        // The trap holds a reference to this local vector, which is why the trap has to be cleared
        // before the function returns. An operation that raises twice leaves two entries, in the
        // order raised.
        std::vector<int> seen;
        rt().set_trap([&](int n) {
            seen.push_back(n);
            return Runtime::Resume::Next;
        });
        op();
        rt().clear_trap();
        return seen;
    }
    // Gives only the first number the trap saw, or 0 when the operation raised nothing. A check
    // that needs the whole sequence has to use errors_of.
    int error_of(const std::function<void()>& op) {
        const auto seen = errors_of(op);
        return seen.empty() ? 0 : seen.front();
    }

    TestMachine tm;
};

}  // namespace

TEST_F(Channels, ARandomFileIsCreatedOnOpenAndItsFieldsRoundTrip) {
    rt().open_random(1, "DATA.030", 30);
    ASSERT_TRUE(rt().is_open(1));
    EXPECT_TRUE(tm.exists("DATA.030"));
    EXPECT_EQ(rt().lof(1), 0);
    // The widths add up to 2+6+6+6+10 = 30, exactly the record length given to open_random. A
    // larger sum is refused with error 50.
    const int widths[] = {2, 6, 6, 6, 10};
    rt().field(1, widths);
    // One blank fills the two-byte field, since a short value is padded on the right with spaces.
    rt().lset(1, 1, " ");
    rt().lset(1, 2, "00002A");
    // The 23 characters are cut to the field's ten, leaving "MUELLER-LO".
    rt().lset(1, 5, "MUELLER-LONGER-THAN-TEN");
    rt().put(1, 1);
    // The record buffer survives put, so only the changed field is set again. Record 3 therefore
    // still carries "00002A" in field 2, which is checked after reopening.
    rt().lset(1, 5, "SCHMIDT");
    rt().put(1, 3);  // record 2 stays zeros
    EXPECT_EQ(rt().loc(1), 3);
    // Three records of 30 bytes, although only records 1 and 3 were put.
    EXPECT_EQ(rt().lof(1), 90);
    rt().close(1);
    const std::string bytes = tm.read_file("DATA.030");
    ASSERT_EQ(bytes.size(), 90u);
    // Fields 3 and 4 were not set and stay zero bytes, 6+6 = 12 of them, between the number and
    // the name.
    EXPECT_EQ(bytes.substr(0, 30), std::string("  00002A") + std::string(12, '\0') + "MUELLER-LO");
    EXPECT_EQ(bytes.substr(30, 30), std::string(30, '\0'));

    // The lower-case name has to reach the file created as DATA.030, so names are matched without
    // regard to case.
    rt().open_random(2, "data.030", 30);
    rt().field(2, widths);
    rt().get(2, 3);
    EXPECT_EQ(rt().field_value(2, 5), "SCHMIDT   ");
    EXPECT_EQ(rt().field_value(2, 2), "00002A");
    rt().get(2, 1);
    EXPECT_EQ(rt().field_value(2, 5), "MUELLER-LO");
    rt().get(2);  // the next one: record 2
    EXPECT_EQ(rt().record(2), std::string(30, '\0'));
    EXPECT_FALSE(rt().eof(2));
    // Reading beyond the last record raises no error. Only eof tells the caller that the zeros did
    // not come from the file.
    rt().get(2, 7);  // past the end: zeros
    EXPECT_EQ(rt().record(2), std::string(30, '\0'));
    EXPECT_TRUE(rt().eof(2));
    // Record numbers are 32-bit: record 70000 lies beyond 2 MB.
    rt().record(2).assign(30, 'z');
    // Record 70000 does not fit a 16-bit number and starts at byte 69999 * 30 = 2,099,970. The put
    // extends the file up to it.
    rt().put(2, 70000);
    EXPECT_EQ(rt().lof(2), 70000LL * 30);
    // On a random channel seek counts records, and the next get without a number reads the one
    // chosen here.
    rt().seek(2, 70000);
    rt().get(2);
    EXPECT_EQ(rt().field_value(2, 1), "zz");
    rt().close_all();
    EXPECT_FALSE(rt().is_open(2));
}

TEST_F(Channels, SequentialOutputAppendAndInput) {
    // Old content, longer than nothing, shows that open_output empties an existing file while
    // open_append further down keeps it.
    tm.write_file("OUT.TXT", "old content that goes");
    rt().open_output(1, "OUT.TXT");
    rt().print(1, "erste Zeile");
    // The false argument leaves out the line end, so the next print continues the same line.
    rt().print(1, "zwei", false);
    rt().print(1, "te");
    // 13 bytes for the first line with its CR LF, 4 for "zwei" and 4 for "te" with CR LF make 21,
    // counted before the channel is closed.
    EXPECT_EQ(rt().lof(1), 21);  // what is collected counts
    rt().close(1);
    EXPECT_EQ(tm.read_file("OUT.TXT"), "erste Zeile\r\nzweite\r\n");
    rt().open_append(1, "OUT.TXT");
    rt().print(1, "dritte");
    rt().close(1);
    tm.write_file("Z.TXT", std::string("a\r\n") + '\x1A');
    rt().open_append(1, "Z.TXT");  // continues in the place of the end mark
    rt().print(1, "b");
    rt().close(1);
    EXPECT_EQ(tm.read_file("Z.TXT"), "a\r\nb\r\n");
    rt().open_append(2, "NEW.TXT");  // APPEND creates
    rt().write_bytes(2, "x");
    rt().close(2);
    EXPECT_EQ(tm.read_file("NEW.TXT"), "x");
    rt().open_input(3, "out.txt");
    EXPECT_EQ(rt().line_input(3), "erste Zeile");
    // Taking four characters leaves the rest of "zweite" in place, so the following line_input
    // returns only "te".
    EXPECT_EQ(rt().input_chars(3, 4), "zwei");
    EXPECT_EQ(rt().line_input(3), "te");
    EXPECT_EQ(rt().line_input(3), "dritte");
    // The end is reported as soon as the last line has been taken; no failing read is needed
    // first. That is what lets a loop on eof stop without raising 62.
    EXPECT_TRUE(rt().eof(3));
    EXPECT_EQ(error_of([&] { rt().line_input(3); }), 62);
    rt().close(3);
    rt().close(3);  // closing a closed channel is no error
}

TEST_F(Channels, LineInputEndsAtCrLfOrLfAndTheFileEndsAtByte26) {
    tm.write_file("T.TXT", std::string("one\r\ntwo\nthree\r\n\r\nlast line") + '\x1A' + "after the end\r\n");
    rt().open_input(1, "T.TXT");
    std::vector<std::string> lines;
    while (!rt().eof(1)) lines.push_back(rt().line_input(1));
    // The bare CR LF yields an empty string, and the last line is delivered although byte 26 ends
    // it instead of a line end.
    EXPECT_EQ(lines, (std::vector<std::string>{"one", "two", "three", "", "last line"}));
    EXPECT_EQ(error_of([&] { rt().line_input(1); }), 62);
    EXPECT_EQ(error_of([&] { rt().input_chars(1, 1); }), 62);
    rt().close(1);
    // A binary channel reads past byte 26.
    rt().open_binary(2, "T.TXT");
    // Positions count from 1. The lines before take 5+4+7+2 = 18 bytes, so "last line" starts at
    // 19 and its word "line" at 24.
    rt().seek(2, 24);
    EXPECT_EQ(rt().input_chars(2, 6), std::string("line") + '\x1A' + "a");
    rt().close(2);
}

TEST_F(Channels, LinesLongerThanTheReadAheadAndLineEndsAcrossIt) {
    // With 16383 characters the CR is byte 16384 and the LF byte 16385, so a 16 KB block ends
    // between the two. The second line spans several such blocks.
    const std::string a(16383, 'a'), b(40000, 'b');
    tm.write_file("LONG.TXT", a + "\r\n" + b + "\n" + "end");
    rt().open_input(1, "LONG.TXT");
    EXPECT_EQ(rt().line_input(1), a);
    EXPECT_EQ(rt().line_input(1), b);
    EXPECT_EQ(rt().line_input(1), "end");
    EXPECT_TRUE(rt().eof(1));
    // On a sequential channel loc counts blocks of 128 bytes. The 6 stands for CR LF, LF and
    // "end", so 56389 / 128 gives 440.
    EXPECT_EQ(rt().loc(1), static_cast<std::int64_t>(a.size() + b.size() + 6) / 128);
    rt().close(1);
}

TEST_F(Channels, BinaryChannelsReadAndWriteAtThePosition) {
    rt().open_binary(1, "B.DAT");
    rt().write_bytes(1, "0123456789");
    // Position 3 is the third byte, the character "2". Reading two bytes then leaves loc at 4, the
    // last byte read.
    rt().seek(1, 3);
    EXPECT_EQ(rt().input_chars(1, 2), "23");
    EXPECT_EQ(rt().loc(1), 4);
    // Reads and writes share one position: "XY" replaces bytes 5 and 6, the next read gives "6",
    // and the length stays 10.
    rt().write_bytes(1, "XY");
    EXPECT_EQ(rt().input_chars(1, 1), "6");
    EXPECT_EQ(rt().lof(1), 10);
    // Only "789" is left, so asking for five characters raises 62.
    EXPECT_EQ(error_of([&] { rt().input_chars(1, 5); }), 62);
    rt().close(1);
    EXPECT_EQ(tm.read_file("B.DAT"), "0123XY6789");
}

TEST_F(Channels, FreeFileGivesTheLowestFreeChannel) {
    EXPECT_EQ(rt().freefile(), 1);
    rt().open_random(1, "A.010", 10);
    // Channel 2 is left out on purpose: the answer has to be the gap, not the number after the
    // highest open channel.
    rt().open_random(3, "B.010", 10);
    EXPECT_EQ(rt().freefile(), 2);
}

TEST_F(Channels, FailuresRaiseTheRunTimeErrorNumbers) {
    tm.write_file("RO.TXT", "read only");
    std::filesystem::permissions(tm.path("RO.TXT"), std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::remove);
    tm.write_file("HELD.TXT", "held");
    // Opening the read-only file for input succeeds. Channel 9 stays open for the rows below that
    // need a channel in use or a text input channel.
    rt().open_input(9, "RO.TXT");
    // This open bypasses the channels, so the conflict shows up as 70. A file held by another
    // channel gives 55 instead.
    const auto held = fs().open("HELD.TXT", 2, 1);  // deny all
    ASSERT_EQ(held.err, DosErr::None);
    struct Case {
        const char* what;
        std::function<void()> op;
        // The rows run in order and some build on earlier ones. The EOF row leaves O.TXT open on
        // channel 2 for the row after it, and channel 4 keeps its 16-byte records for the row
        // whose fields add up to 17.
        int number;
    } cases[] = {
        {"input of a missing file", [&] { rt().open_input(1, "NONE.TXT"); }, 53},
        {"a missing directory", [&] { rt().open_input(1, "C:\\NODIR\\X.TXT"); }, 76},
        {"an unmapped drive", [&] { rt().open_output(1, "Q:\\X.TXT"); }, 76},
        {"a wildcard name", [&] { rt().open_input(1, "*.TXT"); }, 64},
        {"an empty name", [&] { rt().open_random(1, "", 10); }, 64},
        {"channel 0", [&] { rt().open_random(0, "X.010", 10); }, 52},
        {"channel 256", [&] { rt().open_input(256, "RO.TXT"); }, 52},
        {"a channel in use", [&] { rt().open_input(9, "RO.TXT"); }, 55},
        {"GET on a closed channel", [&] { rt().get(5, 1); }, 52},
        {"GET on a text channel", [&] { rt().get(9, 1); }, 54},
        {"PRINT to an input channel", [&] { rt().print(9, "x"); }, 54},
        {"EOF of an output channel", [&] {
             rt().open_output(2, "O.TXT");
             rt().eof(2);
         }, 54},
        {"output to a file open on another channel", [&] { rt().open_output(3, "O.TXT"); }, 55},
        {"writing a read-only file", [&] { rt().open_output(1, "RO.TXT"); }, 75},
        {"a file another open denies", [&] { rt().open_binary(1, "HELD.TXT"); }, 70},
        {"a record number below 0", [&] {
             rt().open_random(4, "R.016", 16);
             rt().get(4, -1);
         }, 63},
        {"fields longer than the record", [&] { rt().field(4, std::vector<int>{10, 7}); }, 50},
        {"INPUT past the end", [&] { rt().input_chars(9, 100); }, 62},
        {"a bad serial settings line", [&] { rt().open_com(6, "COM1:fast"); }, 64},
    };
    // Only the first error counts, so a row with two steps also fails if its opening step raises.
    for (const auto& c : cases) EXPECT_EQ(error_of(c.op), c.number) << c.what;
    // Many rows tried channel 1; a failed open must leave its channel closed, or later rows would
    // get 55 instead of their own number.
    EXPECT_FALSE(rt().is_open(1));
    fs().close(held.handle);
}

TEST_F(Channels, RetryPerformsTheOperationAgainAndNextSkipsIt) {
    std::vector<int> seen;
    rt().set_trap([&](int n) {
        seen.push_back(n);
        // The number is already stored when the trap runs, so a handler can ask for it.
        EXPECT_EQ(rt().last_error(), n);
        if (seen.size() == 1) {
            tm.write_file("LATE.TXT", "now here\r\n");  // the user puts the disk in, then retries
            return Runtime::Resume::Retry;
        }
        return Runtime::Resume::Next;
    });
    rt().open_input(1, "LATE.TXT");
    // A single 53 shows that Retry ran the open again and that the second attempt succeeded.
    EXPECT_EQ(seen, std::vector<int>{53});
    ASSERT_TRUE(rt().is_open(1));
    EXPECT_EQ(rt().line_input(1), "now here");
    rt().open_input(2, "NEVER.TXT");
    EXPECT_FALSE(rt().is_open(2));
    EXPECT_EQ(rt().line_input(2), "");  // answered Next: nothing read
    // The second 53 is the open of NEVER.TXT, and the 52 comes from reading the channel which that
    // skipped open left closed.
    EXPECT_EQ(seen, (std::vector<int>{53, 53, 52}));
}

TEST_F(Channels, WithoutATrapAFailureEndsTheProgram) {
    const auto out = tm.run([&](const std::vector<std::string>&) {
        rt().open_output(1, "KEPT.TXT");
        rt().print(1, "written before the error");
        // No trap is set, so this failure ends the run here and the print after it does not
        // happen.
        rt().open_input(2, "MISSING.TXT");
        rt().print(1, "never");
    });
    EXPECT_EQ(out.end, RunOutcome::End::FatalError);
    EXPECT_EQ(out.error, 53);
    EXPECT_FALSE(rt().is_open(1));
    // The collected line reaches the file although the program did not close the channel: the end
    // of the run closes it, even after a fatal error.
    EXPECT_EQ(tm.read_file("KEPT.TXT"), "written before the error\r\n");
}

TEST(ChannelsOnAFullDisk, OutputThatCannotBeWrittenAtTheEndIsAFatalError) {
    TestMachine::Options o;
    o.settings["DOS_DRIVE_FREE"] = "C=5";
    TestMachine tm(o);
    const auto out = tm.run([&](const std::vector<std::string>&) {
        tm.machine().rt().open_output(1, "T.TXT");
        // The print only collects its 24 bytes. As the program does not close the channel, the
        // full disk is noticed when the run's end writes them out.
        tm.machine().rt().print(1, "longer than five bytes");
    });
    EXPECT_EQ(out.end, RunOutcome::End::FatalError);
    EXPECT_EQ(out.error, 61);
    EXPECT_FALSE(tm.machine().rt().is_open(1));
}

TEST(ChannelsOnAFullDisk, AShortWriteIsDiskFull) {
    TestMachine::Options o;
    o.settings["DOS_DRIVE_FREE"] = "C=40";
    TestMachine tm(o);
    Runtime& rt = tm.machine().rt();
    std::vector<int> seen;
    rt.set_trap([&](int n) {
        seen.push_back(n);
        return Runtime::Resume::Next;
    });
    rt.open_random(1, "R.030", 30);
    rt.record(1).assign(30, 'r');
    rt.put(1, 1);
    // Record 1 used 30 of the 40 free bytes. The part that still fits does not count as success,
    // and 61 is raised.
    rt.put(1, 2);  // only 10 bytes fit
    rt.open_output(2, "T.TXT");
    rt.print(2, "does not fit at all");
    rt.close(2);  // the collected line cannot be written
    // A close that fails to write still frees the channel.
    EXPECT_FALSE(rt.is_open(2));
    // One 61 comes from the second put and one from the close. Opening and printing to T.TXT
    // raised nothing.
    EXPECT_EQ(seen, (std::vector<int>{61, 61}));
}

TEST_F(Channels, LprintSendsLinesToTheFirstPrinter) {
    rt().lprint("erste Zeile");
    rt().lprint("ohne Ende", false);
    // Ends the print job, so the file is read only after the output is complete.
    rt().lprint_end();
    std::ifstream f(tm.folder('C').parent_path() / "LPT1.out", std::ios::binary);
    // The extra parentheses around the first argument keep this from being parsed as a function
    // declaration.
    const std::string printed((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    EXPECT_EQ(printed, "erste Zeile\r\nohne Ende");
}

TEST(ChannelsOnASerialPort, WritesGoOutAndWhatArrivesIsRead) {
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    TestMachine::Options o;
    // The mapping has to be in the options before the machine is built from them.
    o.settings["DOS_COM2"] = ::ptsname(master);
    TestMachine tm(o);
    Runtime& rt = tm.machine().rt();
    rt.open_com(1, "COM2:9600,N,8,2");
    ASSERT_TRUE(rt.is_open(1));
    rt.print(1, "12A45");
    char buf[16] = {};
    pollfd p{master, POLLIN, 0};
    // Waits up to two seconds for output, so that a port sending nothing fails the test instead of
    // blocking the read.
    ASSERT_EQ(::poll(&p, 1, 2000), 1);
    EXPECT_EQ(std::string(buf, static_cast<std::size_t>(::read(master, buf, sizeof buf))), "12A45\r\n");
    // On a serial channel eof means that nothing is waiting at the moment; it turns false again
    // when bytes arrive.
    EXPECT_TRUE(rt.eof(1));
    ASSERT_EQ(::write(master, "OK\r", 3), 3);
    // Arrival takes time, so lof, here the number of waiting bytes, is polled for about a second
    // (200 times 5 ms).
    for (int i = 0; i < 200 && rt.lof(1) < 3; ++i) ::usleep(5000);
    EXPECT_EQ(rt.loc(1), 3);
    EXPECT_EQ(rt.input_chars(1, 2), "OK");
    // Asking for more than has arrived returns what is there, even an empty string, where a file
    // channel would raise 62.
    EXPECT_EQ(rt.input_chars(1, 10), "\r");
    EXPECT_EQ(rt.input_chars(1, 10), "");
    rt.close(1);
    ::close(master);
}
