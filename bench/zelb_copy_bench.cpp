// The copy program run whole on a folder of the host, for bench/zelb_copy.sh (run by hand): the
// folder becomes drive C:, its PNAME.QZ1 names the data file, and the keys copy all of SOURCE's
// records (one range) into the new file TARGET beside it, then leave the program. Prints the
// seconds the run took.
//   zelb_copy_bench FOLDER SOURCE TARGET RECORDS       (SOURCE and TARGET as 8-character names)
#include <cstdio>
#include <string>
#include <string_view>

#include "bench/zelb_run.h"

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: zelb_copy_bench FOLDER SOURCE TARGET RECORDS\n");
        return 2;
    }
    namespace keys = platform::keys;
    using platform::testing::type;
    platform::testing::TestMachine tm(zelb_bench::on_folder(argv[1]));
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
    return zelb_bench::timed_run(tm, "the copy");
}
