// The kill harness: a clean child counts its writes; a killed one leaves the files as the writes
// before the kill point left them, and its memory (the disk cache included) is lost.
#include <gtest/gtest.h>

#include "platform/testing/kill_harness.h"
#include "platform/testing/test_machine.h"

using namespace platform;
using namespace platform::testing;

namespace {

// Five writes of one byte each: "abcde".
void five_writes(std::string_view name) {
    DosFs& fs = machine().fs();
    const auto f = fs.create(name);
    for (char c : std::string("abcde")) fs.write(f.handle, &c, 1);
    fs.close(f.handle);
}

TEST(KillHarness, CountsACleanRunAndKillsBeforeTheKthWrite) {
    TestMachine tm;
    const ChildEnd clean = run_killed(tm.machine().fs(), [] { five_writes("K.TXT"); });
    EXPECT_FALSE(clean.killed);
    EXPECT_EQ(clean.status, 0);
    EXPECT_EQ(clean.writes, 5);
    EXPECT_EQ(tm.read_file("K.TXT"), "abcde");
    for (long k = 1; k <= 5; ++k) {
        const ChildEnd end = run_killed(tm.machine().fs(), [] { five_writes("K.TXT"); }, k);
        EXPECT_TRUE(end.killed) << k;
        EXPECT_EQ(tm.read_file("K.TXT"), std::string("abcde").substr(0, static_cast<std::size_t>(k - 1))) << k;
    }
    EXPECT_EQ(run_killed(tm.machine().fs(), [] { throw 1; }).status, 2);
}

TEST(KillHarness, WhatOnlyTheDiskCacheHeldIsLost) {
    TestMachine tm;
    tm.write_file("C.DAT", std::string(8192, 'o'));
    const auto work = [] {
        DosFs& fs = machine().fs();
        const auto f = fs.open("C.DAT", 2, 0);
        fs.enable_block_cache(f.handle, 4096);
        const std::string block(4096, 'n');
        fs.write(f.handle, block.data(), 4096);  // held by the cache
        fs.write(f.handle, block.data(), 4096);
        fs.close(f.handle);
    };
    EXPECT_TRUE(run_killed(tm.machine().fs(), work, 2).killed);
    EXPECT_EQ(tm.read_file("C.DAT"), std::string(8192, 'o'));
    EXPECT_FALSE(run_killed(tm.machine().fs(), work).killed);
    EXPECT_EQ(tm.read_file("C.DAT"), std::string(8192, 'n'));
}

TEST(KillHarness, KillPointsLieWithinTheCleanCount) {
    KillPoints points("self-test");
    for (int i = 0; i < 100; ++i) {
        const long k = points.next(7);
        EXPECT_GE(k, 1);
        EXPECT_LE(k, 7);
    }
    EXPECT_EQ(points.next(0), 1);
}

}  // namespace
