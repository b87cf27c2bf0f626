// The copy program run whole on a folder of the host, for bench/zelb_copy.sh (run by hand): the
// folder becomes drive C:, its PNAME.QZ1 names the data file, and the keys copy all of SOURCE's
// records (one range) into the new file TARGET beside it, then leave the program. Prints the
// seconds the run took.
//   zelb_copy_bench FOLDER SOURCE TARGET RECORDS       (SOURCE and TARGET as 8-character names)
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "copyconv/zelb.h"
#include "platform/keys.h"
#include "platform/testing/test_machine.h"

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: zelb_copy_bench FOLDER SOURCE TARGET RECORDS\n");
        return 2;
    }
    namespace keys = platform::keys;
    using platform::testing::type;
    platform::testing::TestMachine::Options o;
    o.settings["DOS_DRIVES"] = std::string("C=") + argv[1];
    platform::testing::TestMachine tm(o);
    std::ofstream(std::string(argv[1]) + "/QUARN.QZ1");  // the launch token
    const auto enter = [&](std::string_view text) {
        tm.keys(type(text));
        if (text.size() < 8) tm.keys(keys::Enter);
    };
    tm.keys(keys::Enter, keys::Enter);
    enter(argv[2]);
    enter("1");
    enter(argv[4]);
    tm.keys(keys::F1, keys::Enter);
    enter(argv[3]);
    tm.keys(platform::testing::wait_text(2, 22, "Sauvegarde/copie/interclas./conversion"), keys::Esc);
    const auto t0 = std::chrono::steady_clock::now();
    const platform::RunOutcome out = tm.run([](const std::vector<std::string>& a) { copyconv::run(a, 4); });
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (out.end != platform::RunOutcome::End::Chain || !tm.script().done()) {
        std::fprintf(stderr, "the copy did not run to its end: %s\n", out.message.c_str());
        return 1;
    }
    std::printf("%.3f\n", seconds);
    return 0;
}
