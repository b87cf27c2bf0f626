// The copy, merge and conversion program for the customer variant of its build constant
// ARCHIV_KUNDE ("KUNDE04" unless the build says otherwise).
#include "copyconv/zelb.h"
#include "platform/terminal/runner.h"

#ifndef ARCHIV_KUNDE
#define ARCHIV_KUNDE "KUNDE04"
#endif

namespace {
constexpr int kBuildVariant = copyconv::variant_of(ARCHIV_KUNDE);
}  // namespace

int main(int argc, char** argv) {
    return platform::terminal::run(argc, argv,
                                   [](const std::vector<std::string>& args) { copyconv::run(args, kBuildVariant); });
}
