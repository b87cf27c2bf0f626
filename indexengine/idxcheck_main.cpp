// idxcheck: checks an index file from the shell.
//   idxcheck [-q] FILE     -q leaves out the keys
// Exit status 0 for a sound file, 1 for a broken, unfinished or unreadable one, 2 for a usage
// error or a DOS_* setting that cannot be used.
#include <iostream>
#include <string>

#include "indexengine/idxcheck.h"
#include "indexengine/toolhost.h"

int main(int argc, char** argv) {
    bool quiet = false;
    std::string file;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "-q") quiet = true;
        else if (a == "-h" || a == "--help") {
            std::cout << "usage: idxcheck [-q] FILE\n"
                         "Reads an index file block by block and reports its header, its keys in order\n"
                         "(left out with -q) and every broken rule: order of pairs, fill of nodes, zero\n"
                         "tails, child pointers, balance, the free chain. A file marked as being built\n"
                         "(its writer did not finish it) is unfinished. Exit status 0 when the file is\n"
                         "sound, 1 when it is broken, unfinished or cannot be read.\n";
            return 0;
        } else if (file.empty()) file = a;
        else {
            std::cerr << "idxcheck: one file only\n";
            return 2;
        }
    }
    if (file.empty()) {
        std::cerr << "usage: idxcheck [-q] FILE\n";
        return 2;
    }
    const indexengine::ToolHost host = indexengine::tool_host(file);
    if (!host.error.empty()) {
        std::cerr << "idxcheck: " << host.error << "\n";
        return host.setting ? 2 : 1;
    }
    const indexengine::CheckReport r = indexengine::check_index(host.dos_name, !quiet);
    std::cout << file << "\n";
    indexengine::print_report(std::cout, r, !quiet);
    return r.ok() ? 0 : 1;
}
