// Keys from a real terminal (a pseudo-terminal standing in for the user's): a program that polls
// the keyboard in a loop waits in the terminal between its looks, and still takes a typed key
// with its next look.
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <thread>

#include "platform/keyboard.h"
#include "platform/terminal/key_source.h"
#include "platform/terminal/session.h"

using namespace platform;
using namespace platform::terminal;

namespace {
// Standard input and output on the slave side of a new pseudo-terminal of 80 x 25 for the
// fixture's life; `master` is the user's side.
class PseudoTerminal : public ::testing::Test {
protected:
    void SetUp() override {
        winsize ws{25, 80, 0, 0};
        ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, &ws), 0);
        saved_in_ = ::dup(0);
        saved_out_ = ::dup(1);
        ::dup2(slave, 0);
        ::dup2(slave, 1);
        ::setenv("TERM", "xterm", 1);
    }
    void TearDown() override {
        ::dup2(saved_in_, 0);
        ::dup2(saved_out_, 1);
        ::close(saved_in_);
        ::close(saved_out_);
        ::close(slave);
        ::close(master);
    }
    int master = -1;
    int slave = -1;

private:
    int saved_in_ = -1;
    int saved_out_ = -1;
};
}  // namespace

TEST_F(PseudoTerminal, AProgramPollingInALoopWaitsInTheTerminalAndALookTakesAKeyTypedMeanwhile) {
    std::string why;
    const std::shared_ptr<Session> session = Session::open(why);
    ASSERT_TRUE(session) << why;
    {
        TerminalKeySource source(session);
        Keyboard kb;
        kb.set_source(&source);
        // A loop like a menu's that asks for a key without waiting, again and again, while the
        // user types a key a little later.
        std::thread typist([this] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            ASSERT_EQ(::write(master, "a", 1), 1);
        });
        std::optional<Key> k;
        bool waited = false;
        int looks = 0;
        for (; looks < 500 && !k; ++looks) {
            waited = source.waiting();
            k = kb.read_nowait();
        }
        typist.join();
        ASSERT_TRUE(k) << "no key after " << looks << " looks";
        EXPECT_EQ(k->ascii, 'a');
        EXPECT_TRUE(waited);  // the key came during a look that waited for it
        EXPECT_GT(looks, PollThrottle::kRun);
        EXPECT_FALSE(source.waiting());  // the key ends the run: the next looks do not wait
        EXPECT_FALSE(kb.read_nowait());
    }
    session->close_to_shell();
}
