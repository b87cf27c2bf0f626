// Stand-in of the launcher Zobl.EXE, which lies outside the system: it takes back the return
// token, shows a menu of the system's programs and chain-starts the one chosen with the launch
// token created before; "Ende" (or Esc) leaves to the shell.
#pragma once

#include <string>
#include <vector>

namespace outside::zobl {

struct Entry {
    char hot;
    const char* label;    // UTF-8, shown in CP437
    const char* program;  // the name the chain start uses; nullptr for "Ende"
};
// The menu in its order.
const std::vector<Entry>& entries();

void main(const std::vector<std::string>& args);

}  // namespace outside::zobl
