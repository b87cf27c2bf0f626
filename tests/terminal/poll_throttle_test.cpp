#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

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

namespace {
// Empty looks of a polling loop as TerminalKeySource makes them, on a wall clock `now` and a
// processor clock `cpu`: `gap` seconds of wall time between looks, of which `cpu_gap` on the
// processor; the wait passes on the wall clock only. Returns the waits.
std::vector<double> cpu_looks(PollThrottle& t, int n, double& now, double& cpu, double gap, double cpu_gap) {
    std::vector<double> waits;
    for (int i = 0; i < n; ++i) {
        now += gap;
        cpu += cpu_gap;
        const double w = t.empty_look(now, t.needs_cpu(now) ? cpu : -1.0);
        waits.push_back(w);
        now += 1e-6 + w;
        cpu += 1e-6;
        t.look_done(now, t.waiting() ? cpu : -1.0);
    }
    return waits;
}
}  // namespace

TEST(PollThrottle, ALoopTakenOffTheProcessorByABusyMachineKeepsWaiting) {
    PollThrottle t;
    double now = 10.0, cpu = 1.0;
    cpu_looks(t, PollThrottle::kRun + 1, now, cpu, 1e-6, 1e-6);
    ASSERT_TRUE(t.waiting());
    // Every look 5 ms late on the wall clock, with no processor time used meanwhile.
    for (double w : cpu_looks(t, 100, now, cpu, 0.005, 1e-6)) EXPECT_GT(w, 0.0);
    // A gap in which the program used the processor is work: the run starts again.
    EXPECT_EQ(cpu_looks(t, 1, now, cpu, 0.005, 0.004)[0], 0.0);
    EXPECT_FALSE(t.waiting());
}

TEST(PollThrottle, WaitsGrowLongerAfterAQuarterSecondAndStayBoundedSoATimedWaitEndsOnTime) {
    PollThrottle t;
    double now = 0.0, cpu = 0.0;
    cpu_looks(t, PollThrottle::kRun, now, cpu, 1e-6, 1e-6);
    const double start = now;
    // A box that stays 3 seconds unless a key comes: the loop looks and reads the clock.
    const double until = start + 3.0;
    std::vector<double> waits;
    while (now < until) waits.push_back(cpu_looks(t, 1, now, cpu, 1e-6, 1e-6)[0]);
    EXPECT_DOUBLE_EQ(waits.front(), PollThrottle::kWait);
    EXPECT_DOUBLE_EQ(waits.back(), PollThrottle::kLongWait);
    EXPECT_TRUE(std::is_sorted(waits.begin(), waits.end()));
    const auto shorter = std::count(waits.begin(), waits.end(), PollThrottle::kWait);
    EXPECT_NEAR(static_cast<double>(shorter) * PollThrottle::kWait, PollThrottle::kPatience, 2 * PollThrottle::kWait);
    EXPECT_EQ(shorter + std::count(waits.begin(), waits.end(), PollThrottle::kLongWait),
              static_cast<long>(waits.size()));
    EXPECT_LE(now - until, PollThrottle::kLongWait + 1e-5);  // the box ends on time
    // A key (work) brings back the short waits after the next run.
    t.work();
    cpu_looks(t, PollThrottle::kRun, now, cpu, 1e-6, 1e-6);
    EXPECT_DOUBLE_EQ(cpu_looks(t, 1, now, cpu, 1e-6, 1e-6)[0], PollThrottle::kWait);
}
