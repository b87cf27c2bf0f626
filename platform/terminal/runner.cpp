/*
 * Carries one program from process start to process end: it picks up an inherited handover, checks
 * the settings, opens the terminal, builds the machine around it, runs the program and then either
 * returns an exit code or replaces the process by execv. The order matters because messages on
 * standard error are readable only before the session opens or after it is closed, and each error
 * path keeps to that.
 */
#include "platform/terminal/runner.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "platform/machine.h"
#include "platform/terminal/handover.h"
#include "platform/terminal/key_source.h"
#include "platform/terminal/presenter.h"
#include "platform/terminal/program_host.h"
#include "platform/terminal/session.h"

namespace platform::terminal {

namespace {

std::string program_name(int argc, char** argv) {
    if (argc < 1 || !argv[0]) return "program";
    return std::filesystem::path(argv[0]).filename().string();
}

// Starts the next program in this process's place; returns only when that fails.
int start_next(Machine& m, Session& session, const RunOutcome& out, const std::string& self) {
    // When execv succeeds it never returns and no destructor runs, so what the next program needs
    // is captured and put into the environment first, and the terminal is handed on explicitly.
    const Handover h = capture_handover(m);
    DosFs& fs = m.fs();
    std::string folder;
    const DosFs::Resolved r = fs.resolve(std::string(1, h.drive) + ":\\" + fs.current_dir(h.drive));
    if (r.err == DosErr::None && !r.host.empty()) folder = r.host;
    // Without a drive map, drive C is the folder the first program started in, for the whole
    // chain, however the current directory moves.
    if (!std::getenv("DOS_DRIVES")) {
        const std::string c = fs.drive_folder('C');
        if (!c.empty()) ::setenv("DOS_DRIVES", ("C=" + c).c_str(), 1);
    }
    const int fd = handover_descriptor(encode_handover(h));
    // The descriptor's number travels in the environment as decimal text; when there is no
    // descriptor the start still goes ahead.
    if (fd >= 0) ::setenv(kHandoverVariable, std::to_string(fd).c_str(), 1);

    session.close_for_chain();
    if (!folder.empty() && ::chdir(folder.c_str()) != 0) {
        // The start goes on in the folder the program ran in.
    }
    char* const args[] = {const_cast<char*>(out.chain_path.c_str()), nullptr};
    ::execv(out.chain_path.c_str(), args);
    // Saved at once, because closing the session makes calls that may overwrite errno.
    const int e = errno;
    session.close_to_shell();
    std::fprintf(stderr, "%s: cannot start the program %s (%s): %s\n", self.c_str(),
                 out.chain_name.c_str(), out.chain_path.c_str(), std::strerror(e));
    return 127;
}

}  // namespace

int run(int argc, char** argv, const ProgramMain& main) {
    const std::string self = program_name(argc, argv);
    // Taken before the settings are read, so the variable is not among them.
    const std::optional<std::string> handed = take_inherited_handover();

    std::error_code ec;
    Machine::Parts parts;
    parts.settings = Settings::from_environment();
    parts.start_folder = std::filesystem::current_path(ec).string();
    // A setting the machine cannot use ends the program before it takes the screen.
    if (const std::optional<std::string> unusable = unusable_setting(parts.settings, parts.start_folder)) {
        std::fprintf(stderr, "%s: %s\n", self.c_str(), unusable->c_str());
        return 2;
    }

    std::string why;
    std::shared_ptr<Session> session = Session::open(why);
    if (!session) {
        std::fprintf(stderr, "%s: %s\n", self.c_str(), why.c_str());
        return 1;
    }
    parts.clock = std::make_unique<RealClock>();
    auto keys = std::make_unique<TerminalKeySource>(session);
    auto presenter = std::make_unique<TerminalPresenter>(session);
    // Plain pointers are kept before ownership moves into the parts, since the hook-up below needs
    // the concrete types.
    TerminalKeySource* key_source = keys.get();
    TerminalPresenter* shown = presenter.get();
    parts.keys = std::move(keys);
    parts.presenter = std::move(presenter);
    parts.host = std::make_unique<FolderProgramHost>(FolderProgramHost::folder_from(parts.settings));

    RunOutcome out;
    try {
        Machine m(std::move(parts));
        key_source->watch(m.video(), shown);
        // Each call of the hook ends the run of empty keyboard looks, so that a program busy with
        // files is not slowed as if it were waiting for a key.
        m.fs().set_idle_hook([&m, key_source] {
            key_source->note_work();
            m.present(false);
        });
        // Restored before the first present, so that the first drawing already shows the restored
        // state; a handover that does not decode is passed over and the program starts fresh.
        if (handed)
            if (auto h = decode_handover(*handed)) restore_handover(m, *h);
        m.present(true);

        // Skips the program's own name, and with argc 0 gives an empty list.
        const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
        out = run_program(m, main, args);
        if (out.end == RunOutcome::End::Chain) return start_next(m, *session, out, self);
    } catch (const std::exception& e) {
        session->close_to_shell();
        std::fprintf(stderr, "%s: %s\n", self.c_str(), e.what());
        return 70;
    }
    session->close_to_shell();
    if (out.end == RunOutcome::End::ToDos && !out.message.empty())
        std::fprintf(stderr, "%s: %s\n", self.c_str(), out.message.c_str());
    if (out.end == RunOutcome::End::FatalError) {
        std::fprintf(stderr, "%s: %s\n", self.c_str(), out.message.c_str());
        // A fatal error must not look like success to the shell: code 0 becomes 1, others pass
        // unchanged.
        return out.exit_code != 0 ? out.exit_code : 1;
    }
    return out.exit_code;
}

}  // namespace platform::terminal
