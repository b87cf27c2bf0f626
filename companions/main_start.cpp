/*
 * Runs the START main under the terminal runner and returns its result.
 */
#include "companions/start.h"
#include "platform/terminal/runner.h"

int main(int argc, char** argv) { return platform::terminal::run(argc, argv, companions::start::main); }
