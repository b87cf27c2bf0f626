// Stand-in of the menu program Mirk.EXE, which lies outside the system: it offers the command
// typed ahead into the keyboard buffer (START types one), the entries of the extra-program list
// mehrmen.QZ1, and the way back to the launcher.
#pragma once

#include <string>
#include <vector>

namespace outside::mirk {

void main(const std::vector<std::string>& args);

}  // namespace outside::mirk
