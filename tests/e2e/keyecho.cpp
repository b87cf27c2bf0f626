// Shows the BIOS key word of every key it gets, one per line ("key 3F00"), so that a script can
// check what the terminal decoder makes of keys sent to a real terminal; "q" ends it.
#include <cstdio>

#include "platform/machine.h"
#include "platform/terminal/runner.h"

namespace {
void keyecho(const std::vector<std::string>&) {
    auto& con = platform::machine().console();
    con.cls();
    con.print("keyecho ready");
    for (;;) {
        const platform::Key k = platform::machine().keyboard().wait();
        char line[16];
        std::snprintf(line, sizeof line, "key %04X", k.word());
        con.print(line);
        if (k.ascii == 'q') platform::end_to_dos(0);
    }
}
}  // namespace

int main(int argc, char** argv) { return platform::terminal::run(argc, argv, keyecho); }
