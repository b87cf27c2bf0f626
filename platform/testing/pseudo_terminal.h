// The test side's stand-in for a serial device: a pseudo-terminal whose device end a serial port
// opens (DOS_COMn names it) while the test reads and writes the other end. The test keeps a
// descriptor of the device end too, so the terminal lives on between the port's opens and
// nothing sent is lost.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform::testing {

class PseudoTerminal {
public:
    // Throws std::runtime_error when no pseudo-terminal can be had.
    PseudoTerminal();
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    // The device end's path, for DOS_COMn.
    const std::string& path() const { return slave_path_; }
    // The test's own descriptor of the device end (to read the terminal settings a port set).
    int device_fd() const { return slave_; }
    // What the device received: reads until `n` bytes came (or 2 s passed), then takes whatever
    // else follows within 50 ms.
    std::string received(std::size_t n);
    // The device sends the bytes; false when they could not all be written.
    bool answer(std::string_view bytes);

private:
    int master_ = -1;
    int slave_ = -1;
    std::string slave_path_;
};

}  // namespace platform::testing
