// A headless machine with a generated data file C:\ARCHIV\DATA.100 and its sort.inf, runs of the
// sort and the run-merge program, and an independent check of a sorted file: its records are
// the input's records, each once, and its key sequence is that of the input sorted by
// std::stable_sort with a comparator of the test's own.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "formats/sortinf.h"
#include "platform/testing/test_machine.h"

namespace sorttest {

using platform::testing::TestMachine;
using RunEnd = platform::RunOutcome::End;

inline constexpr std::string_view kData = "ARCHIV/DATA.100";     // host path below drive C
inline constexpr std::string_view kDataDos = "C:\\ARCHIV\\DATA.100";
inline constexpr int kL = 100;

// A key as the test writes it into sort.inf.
struct Key {
    int column;
    int length;
    std::string direction;
};

// Fails operations on host files whose path contains `part`: the calls of `op` after the first
// `after`; with `short_write` a write is cut short (a full disk) instead of failing.
class Fault final : public platform::FaultHook {
public:
    Fault(platform::FsOp op, std::string part, platform::DosErr err, int after = 0, bool short_write = false)
        : op_(op), part_(std::move(part)), err_(err), after_(after), short_(short_write) {}
    platform::DosErr before(platform::FsOp op, const std::string& host_path, std::uint32_t& count) override;
    int hits = 0;

private:
    platform::FsOp op_;
    std::string part_;
    platform::DosErr err_;
    int after_;
    bool short_;
    int seen_ = 0;
};

class Archive {
public:
    explicit Archive(TestMachine::Options o = {});

    TestMachine tm;

    // n records of kL bytes: header with record number i, then at 21 a word of three letters of
    // a small alphabet (many ties), at 24 four digits, at 28 a running text; the end record.
    static std::string generate(int n, unsigned seed = 7);
    static std::string record(int i, std::string_view data_part);
    static std::string end_record();
    void write_data(std::string_view bytes) const { tm.write_file(kData, bytes); }
    std::string data() const { return tm.read_file(kData); }

    void request(const std::vector<Key>& keys, std::string_view path = kDataDos, int L = kL) const;
    std::string sort_inf() const { return tm.read_file("sort.inf"); }

    platform::RunOutcome sort();
    platform::RunOutcome merge();
    // The sort and, when it chains to it, the merge; the outcomes in order.
    std::vector<platform::RunOutcome> sort_and_merge();

    // Files left beside the data file (the temporaries of either program).
    std::vector<std::string> leftovers() const;
};

// The records of a file (without its end record).
std::vector<std::string> records_of(std::string_view file, int L = kL);
// The key string of a record by the keys (parts one after another).
std::string key_of(std::string_view record, const std::vector<Key>& keys);
// The input's records sorted by the keys, stably, by a comparator of the test's own.
std::vector<std::string> expected_order(std::string_view file, const std::vector<Key>& keys, int L = kL);
// Whether `sorted` holds the records of `input`, each once, in the keys' order (equal keys in
// any order), closed by the input's end record.
::testing::AssertionResult sorted_by(std::string_view sorted, std::string_view input, const std::vector<Key>& keys,
                                     int L = kL);

// Row text of the screen (UTF-8), from a column on; as many cells as `like` has characters.
std::string at(TestMachine& tm, int row, int column, int length);
std::string at(TestMachine& tm, int row, int column, std::string_view like);

}  // namespace sorttest
