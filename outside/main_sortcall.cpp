/*
 * Hands the command line and sortcall's entry function to the terminal runner.
 */
#include "outside/sortcall.h"
#include "platform/terminal/runner.h"

int main(int argc, char** argv) { return platform::terminal::run(argc, argv, outside::sortcall::main); }
