/*
 * Runs the sort, sortmerge::qmp::main, through the terminal runner.
 */
#include "platform/terminal/runner.h"
#include "sortmerge/qmp.h"

int main(int argc, char** argv) { return platform::terminal::run(argc, argv, sortmerge::qmp::main); }
