// How a program ends: returning from its main, ending to DOS, or a chain start of the next
// program in its place. Ending and chaining unwind the program (every file is closed first), and
// the runner of the terminal side or the test side carries the end out.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// A program's entry: its command-line words (without the program name).
using ProgramMain = std::function<void(const std::vector<std::string>& args)>;

// Thrown to end the program to DOS (the shell).
struct ProgramExit {
    int code = 0;
    std::string message;  // a line for standard error once the terminal is given back; may be empty
};

// Thrown to end the program and start another in its place.
struct ChainStart {
    std::string name;       // as the program named it ("Zobl.EXE")
    std::string host_path;  // what the program host found
};

// Ends the program to DOS with the exit code. Every channel and handle is closed first. A
// non-empty `message` is written as one line on standard error after the terminal is given
// back (on the test side it is the outcome's message).
[[noreturn]] void end_to_dos(int code = 0, std::string_view message = {});
// Chain start: when the program host finds `name`, closes every channel and handle and ends the
// program with the start of that program in its place (does not return). Returns false, having
// changed nothing, when there is no such program.
bool chain_start(std::string_view name);
// Whether a chain start of `name` would find the program (the programs' "does ZOBL.EXE exist"
// tests).
bool program_exists(std::string_view name);

// Thrown by a test key script when the program waits for a key the script does not have.
struct KeyScriptExhausted {
    std::string what;
};

class Machine;

// How a run ended.
struct RunOutcome {
    enum class End { Returned, ToDos, Chain, FatalError, ScriptExhausted };
    End end = End::Returned;
    int exit_code = 0;
    std::string chain_name;  // Chain: as the program named it
    std::string chain_path;  // Chain: the host path found
    int error = 0;           // FatalError: the run-time error number
    std::string message;     // FatalError, ScriptExhausted: what happened; ToDos: the line for standard error
};

// Runs a program's main on the machine (made the running machine for the call) and tells how it
// ended. Every channel and handle is closed afterwards. A run-time error that no trap took is
// shown on the console ("Run-time error 53: File not found") before the program ends.
RunOutcome run_program(Machine& m, const ProgramMain& main, const std::vector<std::string>& args);

}  // namespace platform
