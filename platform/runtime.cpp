/*
 * Builds the run-time error exceptions and puts an error number to the installed trap, making it
 * fatal when there is no trap or the trap is already running.
 */
#include "platform/runtime.h"

#include <string>

namespace platform {

RuntimeError::RuntimeError(int number)
    : std::runtime_error("run-time error " + std::to_string(number)), number_(number) {}

FatalRuntimeError::FatalRuntimeError(int number)
    : std::runtime_error(std::string(runtime_error_text(number))), number_(number) {}

void Runtime::raise(int number) { throw RuntimeError(number); }

Runtime::Resume Runtime::handle(int number) {
    last_error_ = number;
    if (!trap_ || in_trap_) throw FatalRuntimeError(number);
    in_trap_ = true;
    Resume r;
    try {
        r = trap_(number);
    } catch (const RuntimeError& e) {
        in_trap_ = false;
        throw FatalRuntimeError(e.number());
    } catch (...) {
        // The flag is cleared on this way out too; left set, it would make later errors fatal.
        in_trap_ = false;
        throw;
    }
    in_trap_ = false;
    return r;
}

}  // namespace platform
