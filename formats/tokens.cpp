/*
 * Builds its message from kLaunchToken, so the text follows the constant, and ends with exit
 * status 1.
 */
#include "formats/tokens.h"

#include <string>

#include "platform/program.h"

namespace formats {

void end_without_launch_token() {
    platform::end_to_dos(1, "this program is started from the launcher (the launch token " + std::string(kLaunchToken) +
                                " is missing in the current folder)");
}

}  // namespace formats
