// Speed of the routines that run on every record of a search: WILDFIND for each term and
// UPCASEX for each record, over 100-byte and 1000-byte records as the retrieval program's scan
// feeds them (records upper-cased, terms upper-cased). The records of one run fill 1 MB, so they
// stay in the cache as the records of a block just read do.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "lowlevel/strings.h"
#include "platform/cp437.h"

using namespace platform::literals;

namespace {

constexpr std::size_t kBytes = 1 << 20;

std::vector<std::string> make_records(std::size_t length, bool upper) {
    const std::size_t count = kBytes / length;
    static const char* words[] = {"MUELLER", "MEIER", "SCHMIDT", "ZUERICH", "BERN", "GENF", "AKTE", "VERTRAG",
                                  "RECHNUNG", "DOSSIER", "1995", "03", "PROTOKOLL", "BRIEF", "ARCHIV", "KASSETTE",
                                  "FACH", "BILD", "NOTIZ", "LAUSANNE", "BASEL", "GRAF", "ANTRAG", "MAEDCHEN"};
    std::mt19937 rng(42);
    std::vector<std::string> out;
    for (std::size_t r = 0; r < count; ++r) {
        std::string s;
        while (s.size() < length) {
            s += words[rng() % std::size(words)];
            s += ' ';
        }
        s.resize(length);
        s.shrink_to_fit();
        if (!upper)
            for (char& c : s)
                if (c >= 'A' && c <= 'Z' && rng() % 2) c = static_cast<char>(c | 0x20);
        out.push_back(std::move(s));
    }
    return out;
}

void run_wildfind(benchmark::State& state, std::size_t length, const char* term, bool upper) {
    const auto records = make_records(length, upper);
    const std::string pattern = term;
    std::int64_t hits = 0;
    for (auto _ : state) {
        for (const auto& r : records) hits += lowlevel::WILDFIND(1, r, pattern) != 0;
        benchmark::DoNotOptimize(hits);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * records.size() * length));
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * records.size()));
    state.counters["hit_rate"] =
        static_cast<double>(hits) / static_cast<double>(state.iterations() * records.size());
}

// The machine's own reference: memchr for a byte no record holds, record by record.
void memchr_reference(benchmark::State& state, std::size_t length) {
    const auto records = make_records(length, true);
    std::int64_t hits = 0;
    for (auto _ : state) {
        for (const auto& r : records) hits += std::memchr(r.data(), '#', r.size()) != nullptr;
        benchmark::DoNotOptimize(hits);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * records.size() * length));
}

void upcasex(benchmark::State& state, std::size_t length) {
    auto records = make_records(length, false);
    const std::string pairs = "äÄöÖüÜ"_cp;
    for (auto _ : state) {
        for (auto& r : records) lowlevel::UPCASEX(r, pairs);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * records.size() * length));
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * records.size()));
}

}  // namespace

// A term that no record holds: every byte is looked at.
BENCHMARK_CAPTURE(run_wildfind, absent_100, 100, "LUZERN", true);
BENCHMARK_CAPTURE(run_wildfind, absent_1000, 1000, "LUZERN", true);
// A term starting with a frequent letter, and one with "?" first and inside.
BENCHMARK_CAPTURE(run_wildfind, frequent_letter_100, 100, "AKTEN", true);
BENCHMARK_CAPTURE(run_wildfind, wildcards_100, 100, "?E?ER ", true);
// A term that many records hold, and a digit term.
BENCHMARK_CAPTURE(run_wildfind, present_100, 100, "ZUERICH", true);
BENCHMARK_CAPTURE(run_wildfind, digits_1000, 1000, "1996", true);
// Records in mixed case: the folding on both sides.
BENCHMARK_CAPTURE(run_wildfind, mixed_case_absent_100, 100, "luzern", false);
BENCHMARK_CAPTURE(memchr_reference, records_100, 100);
BENCHMARK_CAPTURE(memchr_reference, records_1000, 1000);
BENCHMARK_CAPTURE(upcasex, records_100, 100);
BENCHMARK_CAPTURE(upcasex, records_1000, 1000);

BENCHMARK_MAIN();
