// How fast the data-file producer makes records (the search benchmark needs a file of 1 GB or
// more): generation alone, with the line-feed option, into a sink that keeps nothing.
#include <benchmark/benchmark.h>

#include "formats/mskline.h"
#include "outside/mkarchiv/producers.h"

namespace {

void BM_GenerateDataFile(benchmark::State& state) {
    const formats::MaskFile mask = formats::read_mask(formats::write_mask(producers::parse_field_list(producers::demo_field_list())));
    producers::DataOptions options;
    options.records = static_cast<std::uint64_t>(state.range(0));
    options.line_feed = true;
    std::size_t bytes = 0;
    for (auto _ : state) {
        producers::generate_data(mask, "DEMO    .100", options, [&](std::string_view block) { bytes += block.size(); });
        benchmark::DoNotOptimize(bytes);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_GenerateDataFile)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
