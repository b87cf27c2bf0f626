// Index engine against the sqlite3 command-line shell, run by hand (not a test):
//   build/bench/indexengine_bench [N]
// Inserts N (default 1 000 000) random 20-byte keys into a new index with the full cache of 32
// buffers, then seeks each; the sqlite3 shell inserts the same keys in one transaction into a
// table with an index, then selects each. Prints the times and their ratios (below 1: faster).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "indexengine/engine.h"
#include "platform/testing/test_machine.h"

namespace {

double seconds_since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Waits for the command to end, so the time includes starting the shell and reading its script. A
// non-zero status ends the whole benchmark, so no ratio is printed from a failed run.
double run_shell(const std::string& cmd) {
    const auto t0 = std::chrono::steady_clock::now();
    if (std::system(cmd.c_str()) != 0) {
        std::cerr << "failed: " << cmd << "\n";
        std::exit(1);
    }
    return seconds_since(t0);
}

}  // namespace

int main(int argc, char** argv) {
    const long n = argc > 1 ? std::atol(argv[1]) : 1000000;
    // The fixed seed gives the same keys in every run, which keeps the times of two runs
    // comparable.
    std::mt19937_64 rng(20240601);
    const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::vector<std::string> keys(static_cast<std::size_t>(n));
    for (auto& k : keys) {
        k.resize(20);
        // The remainder runs from 0 to 35 and so never picks the string's closing zero byte. With
        // letters and digits only, the keys can stand between SQL quotes without escaping.
        for (char& c : k) c = alphabet[rng() % 36];
    }

    // ---- the engine -------------------------------------------------------------------------
    platform::testing::TestMachine::Options o;
    // Comes to 8192 + 131,072 = 139,264, with 4096 for each of the 32 buffers.
    o.settings["DOS_MEM_POOL"] = std::to_string(8192 + 32 * 4096);
    platform::testing::TestMachine tm(o);
    indexengine::IndexEngine eng;
    std::int16_t h = 0, err = 0, unique = 0, keylen = 20;
    auto t0 = std::chrono::steady_clock::now();
    eng.IDXOPEN(h, err, "BENCH.I01", 0, unique, "", keylen, 0, 2);
    // Record numbers start at 1, as in the SQL script below. The loop stops at the first error,
    // and the close is then skipped so that err still holds the failing code for the message.
    for (long i = 0; i < n && err == 0; ++i) eng.IDXINSERT(h, err, keys[static_cast<std::size_t>(i)], static_cast<std::int32_t>(i + 1));
    if (err == 0) eng.IDXCLOSE(h, err);
    const double e_insert = seconds_since(t0);
    if (err != 0) {
        std::cerr << "engine error " << err << "\n";
        return 1;
    }
    // The seek time starts with opening the finished index again and ends with closing it.
    t0 = std::chrono::steady_clock::now();
    eng.IDXOPEN(h, err, "BENCH.I01", 0, unique, "", keylen, 0, 0);
    long found = 0;
    for (long i = 0; i < n; ++i) {
        // The seek gets a copy, so the result can be compared with the untouched original: a key
        // counts as found only if err is 0 and k equals it.
        std::string k = keys[static_cast<std::size_t>(i)];
        std::int32_t recno = 0;
        eng.IDXSEEK(h, err, k, recno, 0);
        found += err == 0 && k == keys[static_cast<std::size_t>(i)];
    }
    eng.IDXCLOSE(h, err);
    const double e_seek = seconds_since(t0);
    const auto size = std::filesystem::file_size(tm.path("BENCH.I01"));

    // ---- the sqlite3 shell --------------------------------------------------------------------
    const auto dir = tm.folder('C');
    {
        // Both scripts are written outside the timing. The streams close at the end of this block,
        // which puts their last buffered lines on disk before the shell reads them.
        std::ofstream ins(dir / "insert.sql");
        // Without BEGIN and COMMIT, each INSERT would be a transaction of its own, and the time
        // would mostly measure commits.
        ins << "CREATE TABLE k(key TEXT, recno INTEGER);\nCREATE INDEX k_key ON k(key);\nBEGIN;\n";
        for (long i = 0; i < n; ++i) ins << "INSERT INTO k VALUES('" << keys[static_cast<std::size_t>(i)] << "'," << i + 1 << ");\n";
        ins << "COMMIT;\n";
        std::ofstream sel(dir / "select.sql");
        for (long i = 0; i < n; ++i) sel << "SELECT recno FROM k WHERE key='" << keys[static_cast<std::size_t>(i)] << "';\n";
    }
    const std::string db = (dir / "bench.db").string();
    // Has to run before the selects, which read the database it creates.
    const double s_insert = run_shell("sqlite3 '" + db + "' < '" + (dir / "insert.sql").string() + "'");
    const double s_seek = run_shell("sqlite3 '" + db + "' < '" + (dir / "select.sql").string() + "' > /dev/null");

    std::printf("keys: %ld random keys of 20 bytes; index file %llu bytes; %ld found again\n", n,
                static_cast<unsigned long long>(size), found);
    std::printf("engine:  insert %.3f s, seek %.3f s\n", e_insert, e_seek);
    std::printf("sqlite3: insert %.3f s, seek %.3f s\n", s_insert, s_seek);
    // The last ratio divides the sums and is no average of the other two: 2 s and 1 s against 4 s
    // and 1 s give 0.50 and 1.00, but 0.60 together.
    std::printf("ratio engine/sqlite3: insert %.2f, seek %.2f, insert+seek %.2f\n", e_insert / s_insert,
                e_seek / s_seek, (e_insert + e_seek) / (s_insert + s_seek));
    // A key not found again makes the exit status 1, though the times are still printed.
    return found == n ? 0 : 1;
}
