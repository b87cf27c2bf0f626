// The terminal side of a program's run: every program's main() is
//   int main(int argc, char** argv) { return platform::terminal::run(argc, argv, ns::main); }
// It builds the machine from the environment on this terminal, takes over the state the
// previous program of a chain left, runs the program and carries out its end: back to the shell
// with its exit code, or the chain start of the next program in this process's place.
#pragma once

#include "platform/program.h"

namespace platform::terminal {

int run(int argc, char** argv, const ProgramMain& main);

}  // namespace platform::terminal
