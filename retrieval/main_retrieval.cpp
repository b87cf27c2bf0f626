// The retrieval program for the customer variant of its build constant ARCHIV_KUNDE ("KUNDE04"
// unless the build says otherwise).
#include "platform/terminal/runner.h"
#include "retrieval/rcf.h"
#include "retrieval/variant.h"

#ifndef ARCHIV_KUNDE
#define ARCHIV_KUNDE "KUNDE04"
#endif

namespace {
constexpr int kBuildVariant = retrieval::variant_of(ARCHIV_KUNDE);
static_assert(retrieval::has_device_word(kBuildVariant), "customer variant without device word");
}  // namespace

int main(int argc, char** argv) {
    return platform::terminal::run(argc, argv,
                                   [](const std::vector<std::string>& args) { retrieval::run(args, kBuildVariant); });
}
