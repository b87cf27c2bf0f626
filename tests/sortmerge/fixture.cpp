/*
 * Builds the data file and sort.inf a test needs, runs the two programs on one headless machine,
 * and judges the result without the programs' own comparison. Sort and merge share that machine,
 * so the files and screen left by the first run are what the second one finds. A test writes data
 * and request before sorting, and merges once the sort has chained to VELKORPA.EXE. The check cuts
 * records by position, sorts the input itself, and compares keys first and whole records second.
 */
#include "fixture.h"

#include <algorithm>
#include <filesystem>
#include <random>

#include "formats/datrec.h"
#include "formats/endrec.h"
#include "platform/cp437.h"
#include "sortmerge/qmp.h"
#include "sortmerge/velkorpa.h"

namespace sorttest {

// Other operations, other paths and writes of no bytes pass through uncounted, so `after_` counts
// matching calls alone. With after 1 the first match succeeds and the second and later ones are
// hit.
platform::DosErr Fault::before(platform::FsOp op, const std::string& host_path, std::uint32_t& count) {
    if (op != op_ || host_path.find(part_) == std::string::npos || (op == platform::FsOp::Write && count == 0))
        return platform::DosErr::None;
    if (++seen_ <= after_) return platform::DosErr::None;
    ++hits;
    // A short write reports no error; the halved count is the sole sign, so the program under test
    // has to compare it with what it asked for.
    if (short_) {
        count /= 2;
        return platform::DosErr::None;
    }
    return err_;
}

Archive::Archive(TestMachine::Options o) : tm(std::move(o)) {}

std::string Archive::record(int i, std::string_view data_part) {
    std::string r = formats::make_header(' ', ' ', formats::format_record_number(static_cast<std::uint32_t>(i)), "", "");
    r += data_part;
    // Blanks fill a short record and a longer one is cut, as records_of relies on the fixed
    // length.
    r.resize(kL, ' ');
    return r;
}

std::string Archive::end_record() { return formats::end_record(formats::endtext::Search, "DATA    .100", kL); }

std::string Archive::generate(int n, unsigned seed) {
    std::mt19937 rng(seed);
    std::string out;
    for (int i = 1; i <= n; ++i) {
        std::string part;
        // Raw engine output without a distribution gives the same file for a seed with every
        // standard library.
        for (int k = 0; k < 3; ++k) part += static_cast<char>("ABCab"[rng() % 5]);
        for (int k = 0; k < 4; ++k) part += static_cast<char>('0' + rng() % 3);
        part += " record " + std::to_string(i);
        out += record(i, part);
    }
    return out + end_record();
}

void Archive::request(const std::vector<Key>& keys, std::string_view path, int L) const {
    std::vector<formats::RequestedKey> r;
    // Keys go in unchecked, so a test can also write a request that the sort must refuse.
    for (const Key& k : keys) r.push_back({k.column, k.length, k.direction});
    tm.write_file("sort.inf", formats::write_sort_request(path, L, r));
}

platform::RunOutcome Archive::sort() { return tm.run(sortmerge::qmp::main); }
platform::RunOutcome Archive::merge() { return tm.run(sortmerge::velkorpa::main); }

std::vector<platform::RunOutcome> Archive::sort_and_merge() {
    std::vector<platform::RunOutcome> out{sort()};
    if (out.back().end == RunEnd::Chain && out.back().chain_name == "VELKORPA.EXE") out.push_back(merge());
    return out;
}

std::vector<std::string> Archive::leftovers() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(tm.path("ARCHIV"))) {
        const std::string name = e.path().filename().string();
        if (name != "DATA.100") names.push_back(name);
    }
    return names;
}

std::vector<std::string> records_of(std::string_view file, int L) {
    std::vector<std::string> out;
    // A record counts only if another whole one follows, which leaves out the end record: 300
    // bytes with L 100 give the records at 0 and 100, and at 200 the test 400 <= 300 fails.
    for (std::size_t at = 0; at + 2 * static_cast<std::size_t>(L) <= file.size(); at += static_cast<std::size_t>(L))
        out.emplace_back(file.substr(at, static_cast<std::size_t>(L)));
    return out;
}

std::string key_of(std::string_view record, const std::vector<Key>& keys) {
    std::string k;
    for (const Key& key : keys) k += record.substr(static_cast<std::size_t>(key.column - 1), static_cast<std::size_t>(key.length));
    return k;
}

namespace {
bool descending(std::string word) {
    // A word of blanks is emptied here, the next line erases from 0, and the result is ascending.
    word.erase(0, word.find_first_not_of(' '));
    word.erase(word.find_last_not_of(' ') + 1);
    std::transform(word.begin(), word.end(), word.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return word == "AB";
}
// Below 0 when a sorts before b; byte strings compare as unsigned characters.
int compare(const std::string& a, const std::string& b, const std::vector<Key>& keys) {
    for (const Key& k : keys) {
        const std::string x = a.substr(static_cast<std::size_t>(k.column - 1), static_cast<std::size_t>(k.length));
        const std::string y = b.substr(static_cast<std::size_t>(k.column - 1), static_cast<std::size_t>(k.length));
        if (x == y) continue;
        const bool less = std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end(),
                                                       [](char p, char q) { return static_cast<unsigned char>(p) < static_cast<unsigned char>(q); });
        // For "A" against "B" under AB, less and descending are both true, so the result is 1 and
        // "A" sorts later.
        return (less != descending(k.direction)) ? -1 : 1;
    }
    return 0;
}
}  // namespace

std::vector<std::string> expected_order(std::string_view file, const std::vector<Key>& keys, int L) {
    std::vector<std::string> r = records_of(file, L);
    std::stable_sort(r.begin(), r.end(), [&](const std::string& a, const std::string& b) { return compare(a, b, keys) < 0; });
    return r;
}

::testing::AssertionResult sorted_by(std::string_view sorted, std::string_view input, const std::vector<Key>& keys, int L) {
    if (sorted.size() != input.size()) return ::testing::AssertionFailure() << "size " << sorted.size() << ", input " << input.size();
    // Each text must hold at least L bytes, or the offset wraps and substr throws.
    if (sorted.substr(sorted.size() - static_cast<std::size_t>(L)) != input.substr(input.size() - static_cast<std::size_t>(L)))
        return ::testing::AssertionFailure() << "the end record is not the input's";
    std::vector<std::string> got = records_of(sorted, L), want = expected_order(input, keys, L);
    // Keys are compared instead of whole records because tied records may stand in another order
    // than stable_sort gives them.
    for (std::size_t i = 0; i < got.size(); ++i)
        if (key_of(got[i], keys) != key_of(want[i], keys))
            return ::testing::AssertionFailure() << "record " << i + 1 << " has key \"" << key_of(got[i], keys) << "\", expected \""
                                                 << key_of(want[i], keys) << "\"";
    // Equal keys alone would miss a tied record written twice in place of its neighbour; comparing
    // both lists as sorted wholes finds it.
    std::sort(got.begin(), got.end());
    std::sort(want.begin(), want.end());
    if (got != want) return ::testing::AssertionFailure() << "the records are not the input's, each once";
    return ::testing::AssertionSuccess();
}

std::string at(TestMachine& tm, int row, int column, int length) {
    return platform::cp437::to_utf8(tm.machine().video().text(row, column, length));
}

std::string at(TestMachine& tm, int row, int column, std::string_view like) {
    // Counts CP437 characters, not UTF-8 bytes: "║" is three bytes but one cell.
    return at(tm, row, column, static_cast<int>(platform::cp437::from_utf8(like).size()));
}

}  // namespace sorttest
