#include "platform/terminal/runner.h"
#include "retrieval/rcf.h"

int main(int argc, char** argv) { return platform::terminal::run(argc, argv, retrieval::main); }
