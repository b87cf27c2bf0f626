// The kill harness of the tests: a piece of work run in a forked child process that kills itself
// (SIGKILL) just before one of its host writes through the DOS file layer (or in the middle of
// it), the way kill -9 or a power switch ends a program at that moment.
//
// Contract:
// - The work runs in the child on a copy of the caller's memory: it uses the machine and the
//   host folders the caller set up. The files are shared with the caller, the memory is not:
//   what the work keeps in memory (its buffers, the file layer's disk cache) dies with the
//   child, and the files keep what the writes before the kill left in them.
// - Writes are the FsOp::Write calls of the child's file layer (every file, every program that
//   the work runs on that machine), counted from 1; the child's fault hook is the harness's.
// - The child never returns into the caller's code: it ends with _exit, so no destructor of the
//   caller's objects runs twice.
// - A run that kills at write 0 only counts: its `writes` is the number a clean run makes, from
//   which the kill points of the following runs are drawn (KillPoints).
#pragma once

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <string_view>

#include "platform/dosfs.h"

namespace platform::testing {

class TestMachine;

// Kills the process just before its k-th write (counted from 1) to a host file that `counts`
// accepts (every file when it is empty); with `cut_to` below 1 that write is first made with only
// that share of its bytes, and the process is killed before its next host operation of any kind
// (a kill in the middle of a write). k = 0 kills nothing and only counts.
class KillBeforeWrite final : public FaultHook {
public:
    explicit KillBeforeWrite(long k, double cut_to = 1, std::function<bool(const std::string& host_path)> counts = {})
        : k_(k), cut_to_(cut_to), counts_(std::move(counts)) {}
    DosErr before(FsOp op, const std::string& host_path, std::uint32_t& count) override;
    int writes() const { return static_cast<int>(writes_); }

private:
    long k_;
    double cut_to_;
    std::function<bool(const std::string&)> counts_;
    long writes_ = 0;
    bool dying_ = false;
};

struct ChildEnd {
    bool killed = false;  // ended by SIGKILL
    int status = -1;      // the exit status when it ended by itself
    long writes = 0;      // host writes made (run_killed, when it ended by itself)
};

// Runs `work` in a forked child with `hook` on the file layer of its copy of `tm`; the child
// ends with the status `work` returns. The parent waits for it.
ChildEnd run_in_child(TestMachine& tm, FaultHook* hook, const std::function<int()>& work);

// Runs `work` in a forked child that is killed before its write `kill_at` through `fs`, counting
// every write; the child ends with status 0 when `work` returned, 2 when it threw.
ChildEnd run_killed(DosFs& fs, const std::function<void()>& work, long kill_at = 0);
// The same with the kill point, the cut and the files counted given by `hook`.
ChildEnd run_killed(DosFs& fs, const std::function<void()>& work, KillBeforeWrite& hook);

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
