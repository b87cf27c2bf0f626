// The rearrangement program's conversion run over a data file on the host, for
// bench/rearrange_run.sh (run by hand): the folder becomes drive C:, and the table of two rows
// (NAME, 20 bytes from 1 to 1; ORT, 15 bytes from 36 to 21) builds a new target of the same
// record length, as the run does in the program (its window, its counter, a key looked for
// after every record). Prints the time and the records written.
//   rearrange_run_bench FOLDER SOURCE.EXT TARGET.EXT
#include <chrono>
#include <cstdio>
#include <string>

#include "formats/pname.h"
#include "platform/testing/test_machine.h"
#include "rearrange/state.h"
#include "rearrange/umwrun.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: rearrange_run_bench FOLDER SOURCE.EXT TARGET.EXT\n");
        return 2;
    }
    platform::testing::TestMachine::Options o;
    o.settings["DOS_DRIVES"] = std::string("C=") + argv[1];
    platform::testing::TestMachine tm(o);
    // No key script: the run's look at the keyboard after each record finds nothing, as on a
    // terminal where nobody types.
    tm.machine().keyboard().set_source(nullptr);
    rearrange::INIFARB();
    const auto dos = [](const char* name) { return formats::mend_path_form(std::string("C:\\") + name).value(); };

    rearrange::FILESET f;
    f[1] = f[5] = "C";
    f[2] = f[6] = "\\";
    f[4] = dos(argv[2]);
    f[8] = dos(argv[3]);
    f[3] = f[4].substr(f[4].size() - 12);
    f[7] = f[8].substr(f[8].size() - 12);
    f[10] = f[4].substr(f[4].size() - 3);
    f[11] = f[8].substr(f[8].size() - 3);
    rearrange::UMWTABLE t;
    rearrange::reset_at_start(t);
    const auto row = [&](int n, const char* length, const char* from, const char* to) {
        const auto i = static_cast<std::size_t>(n);
        t.length[i] = length;
        t.source_from[i] = from;
        t.target_from[i] = to;
        rearrange::derive_source_to(t, n);
        rearrange::derive_target_to(t, n);
    };
    row(1, "020", "001", "001");
    row(2, "015", "036", "021");

    std::string result;
    rearrange::RunReport report;
    const auto t0 = std::chrono::steady_clock::now();
    rearrange::UMWRUN(f, t, result, rearrange::TargetMode::New, report);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (result != "OK") {
        std::fprintf(stderr, "the run ended with %s\n", result.c_str());
        return 1;
    }
    std::printf("%.3f %lld\n", seconds, static_cast<long long>(report.converted));
    return 0;
}
