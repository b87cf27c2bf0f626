#include <gtest/gtest.h>

#include "platform/terminal/key_source.h"

using platform::terminal::PollThrottle;

namespace {
// Empty looks `gap` seconds apart, each taking `cost` seconds plus its wait; returns the waits.
std::vector<double> looks(PollThrottle& t, int n, double& now, double gap, double cost = 1e-6) {
    std::vector<double> waits;
    for (int i = 0; i < n; ++i) {
        now += gap;
        const double w = t.empty_look(now);
        waits.push_back(w);
        now += cost + w;
        t.look_done(now);
    }
    return waits;
}
}  // namespace

TEST(PollThrottle, ATightPollingLoopWaitsAfterTwoHundredEmptyLooks) {
    PollThrottle t;
    double now = 100.0;
    const auto first = looks(t, PollThrottle::kRun, now, 1e-6);
    for (double w : first) EXPECT_EQ(w, 0.0);
    const auto then = looks(t, 50, now, 1e-6);
    for (double w : then) EXPECT_DOUBLE_EQ(w, PollThrottle::kWait);  // and it keeps waiting
}

TEST(PollThrottle, AJobThatWorksBetweenLooksIsNeverSlowed) {
    PollThrottle t;
    double now = 0.0;
    // a look every 2 ms, or every 100 microseconds, of work
    for (double w : looks(t, 1000, now, 0.002)) EXPECT_EQ(w, 0.0);
    for (double w : looks(t, 1000, now, 100e-6)) EXPECT_EQ(w, 0.0);
    // a look after each record, with a file operation between them
    for (int i = 0; i < 1000; ++i) {
        EXPECT_EQ(looks(t, 1, now, 1e-6)[0], 0.0);
        t.work();
    }
}

TEST(PollThrottle, AKeyOrWorkStartsTheRunAgain) {
    PollThrottle t;
    double now = 0.0;
    looks(t, PollThrottle::kRun + 5, now, 1e-6);
    EXPECT_GT(t.run(), PollThrottle::kRun);
    t.work();
    for (double w : looks(t, PollThrottle::kRun, now, 1e-6)) EXPECT_EQ(w, 0.0);
}

TEST(PollThrottle, LooksWithinAMillisecondOfAskingTheTerminalFindOnlyTheBuffer) {
    PollThrottle t;
    double now = 5.0;
    int asked = 0;
    // A look after each of 10000 records converted in 5 ms asks about every millisecond.
    for (int i = 0; i < 10000; ++i, now += 0.5e-6) asked += t.ask_terminal(now) ? 1 : 0;
    EXPECT_GE(asked, 5);
    EXPECT_LE(asked, 6);
    // Looks a millisecond or more apart each ask.
    for (int i = 0; i < 100; ++i) {
        now += PollThrottle::kQuiet;
        EXPECT_TRUE(t.ask_terminal(now));
    }
}
