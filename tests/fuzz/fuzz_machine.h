// What the fuzz targets share: one test machine per process, an input written as a file of its
// drive, and a reader run as one small program whose user answers every wait with Escape.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/testing/test_machine.h"

namespace fuzz {

// The input as bytes.
inline std::string_view bytes_of(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// The test machine of this process (drive C on a temporary folder), made on first use and kept
// for every input: its files are written afresh by each target.
platform::testing::TestMachine& machine();

// From now on in this process the user presses Escape only when the program waits for a key; a
// program that merely looks whether one is waiting finds none (so a job that Escape would stop
// runs to its end).
void escape_only_when_waited_for();

// Writes a file of drive C (a host path relative to the drive's folder).
void put(std::string_view rel, std::string_view bytes);

// How a run may end besides returning: a routine that refuses bad input by leaving the program
// (a message, then the program's own way out) ends it to DOS or with a chain start.
enum class Ends { Return, OrLeave };

// Runs `body` as one run of a program on the machine: the program-wide state fresh, no error
// trap, every file closed afterwards. Every wait for a key is answered with Escape. A run-time
// error that no trap took, an end the caller did not allow, or more than a few hundred keys
// asked for is a finding: what happened goes to standard error and the process aborts, so that
// libFuzzer keeps the input.
void run(std::string_view what, const std::function<void()>& body, Ends ends = Ends::Return);

// A broken expectation of a target: the text to standard error, then abort.
[[noreturn]] void finding(std::string_view what);

}  // namespace fuzz
