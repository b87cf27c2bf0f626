// The sort program or the run-merge program, whole, on a folder of the host (drive C:, the
// current directory), for bench/sortmerge.sh (run by hand): sort.inf and the data file lie in the
// folder; DOS_MEM_FREE and DOS_EMS_PAGES come from the environment. Prints the program's time in
// seconds and how it ended.
//   sortmerge_bench sort|merge FOLDER
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/testing/test_machine.h"
#include "sortmerge/qmp.h"
#include "sortmerge/velkorpa.h"

int main(int argc, char** argv) {
    const std::string mode = argc == 3 ? argv[1] : "";
    if (mode != "sort" && mode != "merge") {
        std::fprintf(stderr, "usage: sortmerge_bench sort|merge FOLDER\n");
        return 2;
    }
    platform::testing::TestMachine::Options o;
    o.settings["DOS_DRIVES"] = std::string("C=") + argv[2];
    for (const char* name : {"DOS_MEM_FREE", "DOS_EMS_PAGES"})
        if (const char* v = std::getenv(name)) o.settings[name] = v;
    platform::testing::TestMachine tm(o);
    tm.keys(platform::testing::idle(1 << 30));  // looks for Escape find none
    const auto t0 = std::chrono::steady_clock::now();
    const platform::RunOutcome out = tm.run(mode == "sort" ? sortmerge::qmp::main : sortmerge::velkorpa::main);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (out.end != platform::RunOutcome::End::Chain) {
        std::fprintf(stderr, "the %s program did not end as it should: %s\n%s\n", mode.c_str(), out.message.c_str(),
                     tm.screen_utf8().c_str());
        return 1;
    }
    std::printf("%.3f %s\n", seconds, out.chain_name.c_str());
    return 0;
}
