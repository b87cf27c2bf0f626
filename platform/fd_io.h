// Writing to a non-blocking host descriptor of a device (printer, print-command pipe, serial
// port) with a time limit; shared by the printer and serial-port sides of the platform.
#pragma once

#include <string_view>

namespace platform {

// Writes every byte to the non-blocking descriptor `fd`, waiting (poll) while it takes no more.
// Returns 0, the errno of a failed write, or ETIMEDOUT when no byte could be written for
// `time_limit` seconds (the limit starts again after each byte that goes out).
int write_all(int fd, std::string_view bytes, double time_limit);

}  // namespace platform
