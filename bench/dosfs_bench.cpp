// The DOS file layer's read path: a data file read in blocks of whole records (as the keyword
// search reads it) should cost about what the host read costs, and text lines come through the
// run-time channel's read-ahead at a comparable rate.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/testing/test_machine.h"

using namespace platform;
using namespace platform::testing;

namespace {

// The data file stays just under this size: whole lines of 100 bytes are added while they fit, so
// 671,088 lines give 67,108,800 bytes, 64 short of 67,108,864.
constexpr std::size_t kFileBytes = 64u << 20;
constexpr std::uint32_t kBlock = 65520;

// Writes the file on the first call and hands the same machine to all three benchmarks. They call
// it ahead of their timing loops, so the writing is not measured, and the flag spares a second
// write when the library calls a benchmark function again.
TestMachine& machine_with_file() {
    static TestMachine tm;
    static bool made = false;
    if (!made) {
        std::string line(98, 'x');
        line += "\r\n";
        std::string data;
        data.reserve(kFileBytes);
        while (data.size() + line.size() <= kFileBytes) data += line;
        tm.write_file("DATA.100", data);
        made = true;
    }
    return tm;
}

void BM_DosFsBlockRead(benchmark::State& state) {
    TestMachine& tm = machine_with_file();
    DosFs& fs = tm.machine().fs();
    std::vector<char> buf(kBlock);
    for (auto _ : state) {
        // Opening anew in each iteration starts the reading at the beginning of the file again, so
        // open and close are part of the measured time.
        const auto o = fs.open("DATA.100", 0, 0);
        std::uint64_t total = 0;
        for (;;) {
            const auto t = fs.read(o.handle, buf.data(), kBlock);
            // A short last block still counts. If the reads fill the buffer, 1024 full blocks are
            // followed by one of 16,320 bytes, then the empty read that ends the loop.
            if (t.done == 0) break;
            total += t.done;
        }
        fs.close(o.handle);
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kFileBytes));
}
BENCHMARK(BM_DosFsBlockRead)->Unit(benchmark::kMillisecond);

// The same reads straight on the host, for comparison.
void BM_HostBlockRead(benchmark::State& state) {
    TestMachine& tm = machine_with_file();
    const std::string path = tm.path("DATA.100").string();
    std::vector<char> buf(kBlock);
    for (auto _ : state) {
        const int fd = ::open(path.c_str(), O_RDONLY);
        std::uint64_t total = 0;
        for (;;) {
            const ssize_t r = ::read(fd, buf.data(), kBlock);
            // Zero is the end of the file and -1 an error; both end the loop before r is cast to
            // unsigned.
            if (r <= 0) break;
            total += static_cast<std::uint64_t>(r);
        }
        ::close(fd);
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kFileBytes));
}
BENCHMARK(BM_HostBlockRead)->Unit(benchmark::kMillisecond);

void BM_ChannelLineInput(benchmark::State& state) {
    TestMachine& tm = machine_with_file();
    Runtime& rt = tm.machine().rt();
    for (auto _ : state) {
        rt.open_input(1, "DATA.100");
        std::size_t lines = 0;
        while (!rt.eof(1)) {
            benchmark::DoNotOptimize(rt.line_input(1));
            ++lines;
        }
        // The channel has to be free again before the next iteration opens it under the same
        // number.
        rt.close(1);
        benchmark::DoNotOptimize(lines);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kFileBytes));
}
BENCHMARK(BM_ChannelLineInput)->Unit(benchmark::kMillisecond);

}  // namespace
