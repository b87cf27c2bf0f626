/*
 * Runs a program's main on a machine and turns the way it ended into a RunOutcome. Ending to DOS
 * and chaining are exceptions that unwind the program's own frames until run_program catches them.
 * Channels are closed before the file handles, because closing a channel may still write its
 * collected output through its handle.
 */
#include "platform/program.h"

#include "platform/machine.h"

namespace platform {

void end_to_dos(int code, std::string_view message) {
    Machine& m = machine();
    m.rt().close_all();
    m.fs().close_all();
    throw ProgramExit{code, std::string(message)};
}

bool chain_start(std::string_view name) {
    Machine& m = machine();
    // The lookup comes before the closing, so that a false return leaves the caller's files open.
    auto found = m.host().find_program(name);
    if (!found) return false;
    m.rt().close_all();
    m.fs().close_all();
    throw ChainStart{std::string(name), *found};
}

bool program_exists(std::string_view name) { return machine().host().find_program(name).has_value(); }

}  // namespace platform

namespace platform {

RunOutcome run_program(Machine& m, const ProgramMain& main, const std::vector<std::string>& args) {
    MachineScope scope(m);
    m.drop_run_state();
    const Memory::RunMark memory_at_start = m.memory().begin_run();
    RunOutcome out;
    try {
        main(args);
        m.rt().close_all();  // output still collected is written now, and may fail
        out.end = RunOutcome::End::Returned;
    } catch (const ProgramExit& e) {
        out.end = RunOutcome::End::ToDos;
        out.exit_code = e.code;
        out.message = e.message;
    } catch (const ChainStart& c) {
        out.end = RunOutcome::End::Chain;
        out.chain_name = c.name;
        out.chain_path = c.host_path;
    } catch (const FatalRuntimeError& e) {
        out.end = RunOutcome::End::FatalError;
        out.error = e.number();
        out.exit_code = 1;
        out.message = "Run-time error " + std::to_string(e.number()) + ": " + e.what();
        m.console().color(7, 0);
        m.console().print("");
        m.console().print(out.message);
    } catch (const KeyScriptExhausted& e) {
        out.end = RunOutcome::End::ScriptExhausted;
        out.message = e.what;
    }
    // Closes what a fatal error or an exhausted key script left open; after the other ends it
    // finds no open channel.
    m.rt().close_all();
    m.fs().close_all();
    m.drop_run_state();
    m.memory().end_run(memory_at_start);
    return out;
}

}  // namespace platform
