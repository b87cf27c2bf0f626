// A machine without a screen or keyboard, for tools run from the shell (producers of input files,
// checkers): real clock, drives from DOS_DRIVES or C: = the working folder, no chain starts.
// Throws UnusableSetting when a setting cannot be used.
#pragma once

#include <memory>
#include <string>

#include "platform/machine.h"

namespace platform {

std::unique_ptr<Machine> make_headless_machine(const std::string& start_folder);

}  // namespace platform
