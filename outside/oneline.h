// Stand-ins of the outside programs Tesk.EXE, Gorv.EXE and WUM.EXE: a one-line screen naming
// the program, a key, and back to the launcher.
#pragma once

#include <string>
#include <vector>

namespace outside {

namespace tesk {
void main(const std::vector<std::string>& args);
}
namespace gorv {
void main(const std::vector<std::string>& args);
}
namespace wum {
void main(const std::vector<std::string>& args);
}

}  // namespace outside
