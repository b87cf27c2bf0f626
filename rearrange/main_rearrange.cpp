// The field rearrangement program.
#include "platform/terminal/runner.h"
#include "rearrange/u.h"

int main(int argc, char** argv) { return platform::terminal::run(argc, argv, rearrange::main); }
