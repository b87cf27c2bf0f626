// The copy program's text export or import run whole on a folder of the host, for
// bench/zelb_convert.sh (run by hand): the folder becomes drive C:, its PNAME.QZ1 names the data
// file, and the keys export SOURCE (a data file) into the new text TARGET.CR1, or import SOURCE.CR1
// into the new data file TARGET, then leave the program. Prints the seconds the run took.
//   zelb_convert_bench FOLDER export|import SOURCE TARGET RECORDS   (names of up to 8 characters)
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/zelb_run.h"

int main(int argc, char** argv) {
    const std::string way = argc == 6 ? argv[2] : "";
    if (way != "export" && way != "import") {
        std::fprintf(stderr, "usage: zelb_convert_bench FOLDER export|import SOURCE TARGET RECORDS\n");
        return 2;
    }
    namespace keys = platform::keys;
    using platform::testing::type;
    platform::testing::TestMachine tm(zelb_bench::on_folder(argv[1]));
    const std::string source = argv[3], target = argv[4];
    if (way == "export") {
        tm.keys(keys::Down, keys::Enter, keys::Enter, type(source), keys::Enter, keys::Enter, type(target));
        if (target.size() < 8) tm.keys(keys::Enter);
        tm.keys(type("CR1"), keys::Enter);
    } else {
        tm.keys(keys::Down, keys::Down, keys::Enter, keys::Enter, type(source), keys::Enter, keys::Enter, keys::Enter,
                type(target), keys::Enter);
    }
    // A look at the keyboard for every record; then the menu again.
    tm.keys(platform::testing::idle(std::atoi(argv[5]) + 1000));
    return zelb_bench::timed_run(tm, "the conversion");
}
