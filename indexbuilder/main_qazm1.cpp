/*
 * Runs the QAZM1 build as a program in the terminal.
 */
#include "indexbuilder/qazm1.h"
#include "platform/terminal/runner.h"

int main(int argc, char** argv) { return platform::terminal::run(argc, argv, indexbuilder::program(indexbuilder::kQAZM1)); }
