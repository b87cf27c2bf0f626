// Shows the BIOS key word of every key it gets, one per line ("key 3F00"), so that a script can
// check what the terminal decoder makes of keys sent to a real terminal; "q" ends it, "e" ends it
// with a run-time error (it opens a file that is not there). "c" makes
// the directory SUB, changes to it, types "xy" into the keyboard buffer and chain-starts
// KEYECHO.EXE, whose start line tells the directory and the keys that were waiting.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/machine.h"
#include "platform/terminal/runner.h"

namespace {
void keyecho(const std::vector<std::string>&) {
    auto& m = platform::machine();
    auto& con = m.console();
    con.print("keyecho ready in C:\\" + m.fs().current_dir() + ", keys waiting " +
              std::to_string(m.keyboard().size()));
    for (;;) {
        const platform::Key k = m.keyboard().wait();
        char line[16];
        std::snprintf(line, sizeof line, "key %04X", k.word());
        con.print(line);
        if (k.ascii == 'q') platform::end_to_dos(0);
        if (k.ascii == 'e') m.rt().open_input(1, "MISSING.TXT");
        if (k.ascii == 'c') {
            m.fs().mkdir("SUB");
            m.fs().chdir("SUB");
            const std::vector<platform::Key> typed{platform::char_key('x'), platform::char_key('y')};
            m.keyboard().stuff(typed);
            if (!platform::chain_start("KEYECHO.EXE")) con.print("no KEYECHO.EXE");
        }
    }
}
}  // namespace

int main(int argc, char** argv) { return platform::terminal::run(argc, argv, keyecho); }
