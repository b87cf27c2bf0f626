// What the three companions share: how each ends, by starting the next program in its place.
#pragma once

#include <string_view>

namespace companions {

inline constexpr std::string_view kMenuProgram = "Mirk.EXE";

// Chain-starts the program; when it is not there the companion ends with a line on standard
// error naming it and exit status 1 (the chain cannot go on).
[[noreturn]] void start_program(std::string_view name);

// Lets the time pass on the machine's clock (the screen is shown first).
void pause(double seconds);

}  // namespace companions
