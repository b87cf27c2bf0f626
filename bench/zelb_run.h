// What the copy program's benchmarks share: the test machine on a folder of the host as drive C:,
// and the timed run of the program (variant 4) over the keys queued on it, back to the main
// menu and out with Esc.
#pragma once

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "copyconv/zelb.h"
#include "platform/keys.h"
#include "platform/testing/test_machine.h"

namespace zelb_bench {

// The machine's settings: FOLDER as drive C:. The launch token is laid in FOLDER.
inline platform::testing::TestMachine::Options on_folder(const std::string& folder) {
    platform::testing::TestMachine::Options o;
    o.settings["DOS_DRIVES"] = "C=" + folder;
    std::ofstream(folder + "/QUARN.QZ1");
    return o;
}

// Runs the program after the keys already queued; prints the seconds it took and returns 0, or
// says on standard error that WHAT did not run to its end and returns 1.
inline int timed_run(platform::testing::TestMachine& tm, const char* what) {
    tm.keys(platform::testing::wait_text(2, 22, "Sauvegarde/copie/interclas./conversion"), platform::keys::Esc);
    const auto t0 = std::chrono::steady_clock::now();
    const platform::RunOutcome out = tm.run([](const std::vector<std::string>& a) { copyconv::run(a, 4); });
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (out.end != platform::RunOutcome::End::Chain || !tm.script().done()) {
        std::fprintf(stderr, "%s did not run to its end: %s\n", what, out.message.c_str());
        return 1;
    }
    std::printf("%.3f\n", seconds);
    return 0;
}

}  // namespace zelb_bench
