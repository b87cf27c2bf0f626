// The rearrangement program's file picker road and window stack, run by hand (not a test):
//   build/bench/rearrange_bench [N]
// 1. A directory of N (default 10 000) data files read with READDIR at detail level 4 (size,
//    date, time, attributes) and put in name order with IDXSORT, against `ls -l` of the same
//    folder with its output sorted by name (LC_ALL=C), which stats every file the same way.
// 2. A shadowed window over the whole screen opened and closed on this program's window stack
//    against the retrieval program's (lowlevel/fenster.h).
// Prints the times and their ratios (below 1: faster), best of 5.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <span>
#include <string>
#include <vector>

#include "lowlevel/fenster.h"
#include "platform/testing/test_machine.h"
#include "rearrange/fenster.h"
#include "rearrange/low.h"
#include "rearrange/readdir.h"

namespace {

double seconds_since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

template <class F>
double best_of(int runs, F&& f) {
    double best = 1e9;
    for (int k = 0; k < runs; ++k) {
        const auto t0 = std::chrono::steady_clock::now();
        f();
        best = std::min(best, seconds_since(t0));
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    const long n = argc > 1 ? std::atol(argv[1]) : 10000;
    platform::testing::TestMachine tm;
    for (long i = 0; i < n; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "D%07ld.100", (i * 7919) % 10000000);
        std::ofstream(tm.path(name)) << "x";
    }

    std::int16_t count = 0;
    const double ours = best_of(5, [&] {
        std::vector<std::string> list;
        std::int16_t status = 0, err = 0;
        rearrange::READDIR(list, "C", "\\", "*.*", "999", 32, status, err, count, 4);
        std::vector<std::int16_t> index(list.size());
        rearrange::IDXSORT(std::span<const std::string>(list).subspan(1), index, static_cast<std::int16_t>(count - 1), 0);
    });
    const std::string cmd = "cd '" + tm.folder().string() + "' && LC_ALL=C ls -l | LC_ALL=C sort -k9 > /dev/null";
    const double ls = best_of(5, [&] {
        if (std::system(cmd.c_str()) != 0) std::exit(1);
    });
    std::cout << "READDIR + IDXSORT of " << count << " files: " << ours << " s; ls -l | sort: " << ls
              << " s; ratio " << ours / ls << "\n";

    constexpr int kWindows = 10000;
    const double stack = best_of(5, [&] {
        for (int k = 0; k < kWindows; ++k) {
            rearrange::FENSTER(0, 1, 2, 1, 1, 24, 78, 0x70, 0x70, 201, 32);
            rearrange::FENSTER(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
        }
    });
    const double retrieval = best_of(5, [&] {
        for (int k = 0; k < kWindows; ++k) {
            lowlevel::FENSTER(0, 1, 2, 1, 1, 24, 78, 0x70, 0x70, 201, 32);
            lowlevel::FENSTER(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
        }
    });
    std::cout << kWindows << " full-screen shadowed windows opened and closed: " << stack << " s; the retrieval stack: "
              << retrieval << " s; ratio " << stack / retrieval << "\n";
    return 0;
}
