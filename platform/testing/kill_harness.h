// The kill harness of the tests: a piece of work run in a forked child process that kills itself
// (SIGKILL) just before its k-th host write through the DOS file layer, the way kill -9 or a
// power switch ends a program at that moment.
//
// Contract:
// - `work` runs in the child on a copy of the caller's memory: it uses the machine and the host
//   folders the caller set up. The files are shared with the caller, the memory is not: what the
//   work keeps in memory (its buffers, the file layer's disk cache) dies with the child, and the
//   files keep what the writes before the k-th one left in them.
// - Writes are the FsOp::Write calls of the file layer `fs` (every file, every program that the
//   work runs on that machine), counted from 1; the child's fault hook on `fs` is the harness's.
// - The child never returns into the caller's code: it ends with _exit (exit code 0 when `work`
//   returned, 2 when it threw), so no destructor of the caller's objects runs twice.
// - A run with kill_at = 0 only counts: its `writes` is the number a clean run makes, from
//   which the kill points of the following runs are drawn.
#pragma once

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <string_view>

#include "platform/dosfs.h"

namespace platform::testing {

struct ChildEnd {
    bool killed = false;  // ended by the kill before write `kill_at`
    int exit_code = -1;   // when it ended by itself
    long writes = 0;      // host writes made (known when it ended by itself)
};

ChildEnd run_killed(DosFs& fs, const std::function<void()>& work, long kill_at = 0);

// Kill points drawn at random from 1 to a clean run's count of writes, reproducibly: the seed is
// the setting ARCHIV_KILL_SEED of the environment when it is set, else taken from the clock; it
// is printed on standard error with `what`, so that a failing run can be replayed.
class KillPoints {
public:
    explicit KillPoints(std::string_view what);
    std::uint64_t seed() const { return seed_; }
    long next(long writes);  // 1 to writes (1 when writes < 1)

private:
    std::uint64_t seed_;
    std::mt19937_64 rng_;
};

}  // namespace platform::testing
