// Index engine against SQLite through its C API, run by hand (not a test):
//   build/bench/indexengine_bench [N [ROUNDS [engine]]]
// Inserts N (default 1 000 000) random 20-byte keys into a new index with the full cache of 32
// buffers (the close included), then seeks each (first key equal or greater). SQLite gets the
// same keys into a WITHOUT ROWID table on (key, record number) with a 16 MB page cache and no
// journal, in one transaction (the commit included), then selects the first row at or after
// each key, through prepared statements. Each side runs ROUNDS times (default 3), alternating,
// and the best time of each counts. Prints the times, their ratios (below 1: the engine is
// faster) and a digest of the index file, the same for every build that writes the same bytes.
// With "engine" as the third argument only the engine runs (for a profiler).
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "indexengine/engine.h"
#include "platform/testing/test_machine.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

struct Times {
    double insert = 1e9;
    double seek = 1e9;
    void keep_best(double i, double s) {
        insert = std::min(insert, i);
        seek = std::min(seek, s);
    }
};

[[noreturn]] void fail(const std::string& what) {
    std::cerr << what << "\n";
    std::exit(1);
}

std::uint64_t fnv1a_file(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::uint64_t h = 1469598103934665603ull;
    for (std::istreambuf_iterator<char> it(in), end; it != end; ++it)
        h = (h ^ static_cast<unsigned char>(*it)) * 1099511628211ull;
    return h;
}

Times run_engine(const std::vector<std::string>& keys, platform::testing::TestMachine& tm, std::uint64_t& digest,
                 std::uintmax_t& size) {
    std::filesystem::remove(tm.path("BENCH.I01"));
    indexengine::IndexEngine eng;
    std::int16_t h = 0, err = 0, unique = 1, keylen = 20;
    auto t0 = Clock::now();
    eng.IDXOPEN(h, err, "BENCH.I01", 0, unique, "", keylen, 0, 2);
    for (std::size_t i = 0; i < keys.size() && err == 0; ++i) eng.IDXINSERT(h, err, keys[i], static_cast<std::int32_t>(i + 1));
    if (err == 0) eng.IDXCLOSE(h, err);
    const double insert = seconds_since(t0);
    if (err != 0) fail("engine error " + std::to_string(err));
    t0 = Clock::now();
    eng.IDXOPEN(h, err, "BENCH.I01", 0, unique, "", keylen, 0, 0);
    std::size_t found = 0;
    std::string k(20, ' ');
    for (std::size_t i = 0; i < keys.size(); ++i) {
        k = keys[i];
        std::int32_t recno = 0;
        eng.IDXSEEK(h, err, k, recno, 0);
        found += err == 0 && recno == static_cast<std::int32_t>(i + 1);
    }
    eng.IDXCLOSE(h, err);
    const double seek = seconds_since(t0);
    if (found != keys.size()) fail("engine found " + std::to_string(found) + " keys again");
    digest = fnv1a_file(tm.path("BENCH.I01"));
    size = std::filesystem::file_size(tm.path("BENCH.I01"));
    Times t;
    t.keep_best(insert, seek);
    return t;
}

void exec(sqlite3* db, const char* sql) {
    char* msg = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &msg) != SQLITE_OK) fail(std::string("sqlite: ") + (msg ? msg : sql));
}

Times run_sqlite(const std::vector<std::string>& keys, const std::filesystem::path& file) {
    std::filesystem::remove(file);
    sqlite3* db = nullptr;
    auto t0 = Clock::now();
    if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) fail("sqlite3_open");
    exec(db, "PRAGMA cache_size = -16384; PRAGMA journal_mode = OFF;");
    exec(db, "CREATE TABLE k(key BLOB NOT NULL, recno INTEGER NOT NULL, PRIMARY KEY(key, recno)) WITHOUT ROWID;");
    exec(db, "BEGIN;");
    sqlite3_stmt* ins = nullptr;
    if (sqlite3_prepare_v2(db, "INSERT INTO k VALUES(?1, ?2)", -1, &ins, nullptr) != SQLITE_OK) fail("prepare insert");
    for (std::size_t i = 0; i < keys.size(); ++i) {
        sqlite3_bind_blob(ins, 1, keys[i].data(), 20, SQLITE_STATIC);
        sqlite3_bind_int64(ins, 2, static_cast<sqlite3_int64>(i + 1));
        if (sqlite3_step(ins) != SQLITE_DONE) fail("sqlite insert");
        sqlite3_reset(ins);
    }
    sqlite3_finalize(ins);
    exec(db, "COMMIT;");
    sqlite3_close(db);
    const double insert = seconds_since(t0);

    t0 = Clock::now();
    if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) fail("sqlite3_open");
    exec(db, "PRAGMA cache_size = -16384; PRAGMA journal_mode = OFF;");
    sqlite3_stmt* sel = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT key, recno FROM k WHERE key >= ?1 ORDER BY key, recno LIMIT 1", -1, &sel,
                           nullptr) != SQLITE_OK)
        fail("prepare select");
    std::size_t found = 0;
    std::string k(20, ' ');
    for (std::size_t i = 0; i < keys.size(); ++i) {
        sqlite3_bind_blob(sel, 1, keys[i].data(), 20, SQLITE_STATIC);
        if (sqlite3_step(sel) == SQLITE_ROW) {
            std::memcpy(k.data(), sqlite3_column_blob(sel, 0), 20);
            found += sqlite3_column_int64(sel, 1) == static_cast<sqlite3_int64>(i + 1);
        }
        sqlite3_reset(sel);
    }
    sqlite3_finalize(sel);
    sqlite3_close(db);
    const double seek = seconds_since(t0);
    if (found != keys.size()) fail("sqlite found " + std::to_string(found) + " keys again");
    Times t;
    t.keep_best(insert, seek);
    return t;
}

}  // namespace

int main(int argc, char** argv) {
    const long n = argc > 1 ? std::atol(argv[1]) : 1000000;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    const bool engine_only = argc > 3 && std::string(argv[3]) == "engine";
    std::mt19937_64 rng(20240601);
    const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::vector<std::string> keys(static_cast<std::size_t>(n));
    for (auto& k : keys) {
        k.resize(20);
        for (char& c : k) c = alphabet[rng() % 36];
    }
    platform::testing::TestMachine::Options o;
    o.settings["DOS_MEM_POOL"] = std::to_string(8192 + 32 * 4096);
    platform::testing::TestMachine tm(o);
    const auto db = tm.folder('C') / "bench.db";

    Times engine, sqlite;
    std::uint64_t digest = 0;
    std::uintmax_t size = 0;
    for (int r = 0; r < rounds; ++r) {
        const Times e = run_engine(keys, tm, digest, size);
        engine.keep_best(e.insert, e.seek);
        if (engine_only) continue;
        const Times s = run_sqlite(keys, db);
        sqlite.keep_best(s.insert, s.seek);
    }
    std::printf("keys: %ld random keys of 20 bytes, best of %d rounds; index file %ju bytes, digest %016llx\n", n,
                rounds, size, static_cast<unsigned long long>(digest));
    std::printf("engine: insert %.3f s, seek %.3f s\n", engine.insert, engine.seek);
    if (engine_only) return 0;
    std::printf("sqlite: insert %.3f s, seek %.3f s (SQLite %s)\n", sqlite.insert, sqlite.seek, sqlite3_libversion());
    std::printf("ratio engine/sqlite: insert %.2f, seek %.2f\n", engine.insert / sqlite.insert, engine.seek / sqlite.seek);
    return 0;
}
