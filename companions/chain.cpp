#include "companions/chain.h"

#include <string>

#include "platform/machine.h"
#include "platform/program.h"

namespace companions {

void start_program(std::string_view name) {
    platform::chain_start(name);  // returns only when there is no such program
    platform::end_to_dos(1, "the next program " + std::string(name) + " is not there");
}

void pause(double seconds) { platform::machine().clock().sleep(seconds); }

}  // namespace companions
