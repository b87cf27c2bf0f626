/*
 * Runs the run-merge program, sortmerge::velkorpa::main, through the terminal runner.
 */
#include "platform/terminal/runner.h"
#include "sortmerge/velkorpa.h"

int main(int argc, char** argv) { return platform::terminal::run(argc, argv, sortmerge::velkorpa::main); }
