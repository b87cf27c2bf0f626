// Index builder against the sqlite3 command-line shell, run by hand (not a test):
//   build/bench/indexbuilder_bench [N]
// Generates a demo archive of N (default 1 000 000) records of 100 bytes with one index on
// NAME (20 bytes) and DATUM (10 bytes, right-aligned), and times a full build by QAZP with the
// machine's default memory (the engine gets 8 block buffers) and with a pool big enough for 32.
// The sqlite3 shell gets the same keys (as the builder cuts them) in a tab-separated file and
// builds an index on (key, recno) in two ways, each one shell run: rows imported into a table
// that has the index already (the index kept up to date row by row, as the builder keeps its
// B-tree), and rows imported first with the index created afterwards (a sorted bulk build).
// Prints the times and the ratios builder / sqlite3 (below 1: the builder is faster).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "formats/qazx.h"
#include "indexbuilder/qazm1.h"
#include "indexengine/idxcheck.h"
#include "indexengine/idxfile.h"
#include "outside/mkarchiv/producers.h"
#include "platform/testing/test_machine.h"

namespace {

double seconds_since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

const std::vector<indexengine::KeyField> kFields = {{20, 21, false}, {10, 71, true}};

// One full build on a fresh machine; returns its time, or a negative number on failure.
double builder_run(long records, long pool, const std::filesystem::path& keys_out) {
    platform::testing::TestMachine::Options o;
    o.settings["DOS_MEM_POOL"] = std::to_string(pool);
    platform::testing::TestMachine tm(o);
    producers::make_demo_archive(tm.folder('C'), static_cast<std::uint64_t>(records), 7);
    tm.write_file("ARCHIV/DEMO.I01/DEMO.I01",
                  indexengine::new_index_bytes(30, false, indexengine::make_keydesc(kFields, false)));
    tm.write_file("QAZX.QZ1", formats::write_hand_off("C:\\ARCHIV\\DEMO    .MSK", "C:\\ARCHIV\\DEMO    .100", 1,
                                                      formats::CountForm::LeadingBlank));
    tm.write_file("QUARN.QZ1", "");
    const auto t0 = std::chrono::steady_clock::now();
    const platform::RunOutcome out = tm.run(indexbuilder::program(indexbuilder::kQAZP));
    const double t = seconds_since(t0);
    if (out.end != platform::RunOutcome::End::Chain) {
        std::cerr << "builder run failed: " << out.message << "\n";
        return -1;
    }
    // The files of the index (250000 keys each, the delivered limit) hold every record once.
    long entries = 0;
    std::ofstream f;
    if (!keys_out.empty()) f.open(keys_out, std::ios::binary);
    for (int file = 1; file <= 99; ++file) {
        char name[40];
        std::snprintf(name, sizeof name, "ARCHIV/DEMO.I01/DEMO.I%02d", file);
        if (!tm.exists(name)) break;
        const auto r = indexengine::check_index_bytes(tm.read_file(name), !keys_out.empty());
        if (!r.ok()) {
            std::cerr << name << " is not sound\n";
            return -1;
        }
        entries += r.entries;
        for (const auto& [k, rn] : r.keys) f << k << '\t' << rn << '\n';
    }
    if (entries != records) {
        std::cerr << "index not complete: " << entries << " entries\n";
        return -1;
    }
    return t;
}

}  // namespace

int main(int argc, char** argv) {
    const long n = argc > 1 ? std::atol(argv[1]) : 1000000;
    const auto dir = std::filesystem::temp_directory_path() / ("indexbuilder-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto keys = dir / "keys.tsv";

    const double b8 = builder_run(n, 0, keys);
    const double b32 = builder_run(n, 32 * 4096 + 8192 - 40960, {});
    if (b8 < 0 || b32 < 0) return 1;

    const std::string table = "CREATE TABLE k(key TEXT, recno INTEGER);\n";
    const std::string index = "CREATE INDEX k_key ON k(key, recno);\n";
    const std::string import = ".import '" + keys.string() + "' k\n";
    const auto shell = [&](const std::string& name, const std::string& script) {
        const auto sql = dir / (name + ".sql");
        std::ofstream(sql) << ".separator \"\\t\"\n" << script;
        const auto t0 = std::chrono::steady_clock::now();
        const std::string cmd = "sqlite3 '" + (dir / (name + ".db")).string() + "' < '" + sql.string() + "'";
        if (std::system(cmd.c_str()) != 0) {
            std::cerr << "failed: " << cmd << "\n";
            std::exit(1);
        }
        return seconds_since(t0);
    };
    const double rows = shell("rows", table + index + import);
    const double bulk = shell("bulk", table + import + index);
    std::filesystem::remove_all(dir);

    std::printf("records: %ld of 100 bytes, key of 30 bytes (NAME + DATUM), equal keys allowed\n", n);
    std::printf("builder (QAZP), 8 block buffers:            %.3f s\n", b8);
    std::printf("builder (QAZP), 32 block buffers:           %.3f s\n", b32);
    std::printf("sqlite3, rows into an indexed table:        %.3f s\n", rows);
    std::printf("sqlite3, rows imported, then CREATE INDEX:  %.3f s\n", bulk);
    std::printf("ratio builder/sqlite3, row by row: %.2f (8 buffers), %.2f (32 buffers)\n", b8 / rows, b32 / rows);
    std::printf("ratio builder/sqlite3, bulk index: %.2f (8 buffers), %.2f (32 buffers)\n", b8 / bulk, b32 / bulk);
    return 0;
}
