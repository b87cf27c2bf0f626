/*
 * Runs the HILFE main under the terminal runner, whose result becomes the exit status.
 */
#include "companions/hilfe.h"
#include "platform/terminal/runner.h"

int main(int argc, char** argv) { return platform::terminal::run(argc, argv, companions::hilfe::main); }
