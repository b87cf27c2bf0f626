/*
 * Carries the handshake at start and end through small files whose presence alone is the message.
 * At start the launch token is consumed, while the exit-mode file is only looked for. At the end
 * the result files go first, then control passes to the launcher or to DOS. The session's leaving
 * flag keeps a failed token step from being tried a second time.
 */
#include "retrieval/token.h"

#include <utility>

#include "formats/text.h"
#include "lowlevel/dir.h"
#include "platform/machine.h"
#include "platform/program.h"
#include "retrieval/session.h"
#include "retrieval/traps.h"

namespace retrieval {

namespace {

std::string in_folder(std::string_view folder, std::string_view name) { return std::string(folder) + std::string(name); }

[[noreturn]] void to_dos() {
    platform::Machine& m = platform::machine();
    m.console().color(7, 0);
    m.console().cls();
    platform::end_to_dos(0);
}

}  // namespace

std::string current_folder() {
    std::string drive(1, ' ');
    lowlevel::DRVLETTER(drive);
    std::string dir = lowlevel::DIRCUR("");
    // Adds the backslash only where it is absent, so that a name can follow directly: "\DATA"
    // becomes "\DATA\", while "\" stays.
    if (dir.empty() || dir.back() != '\\') dir += '\\';
    return drive + ":" + dir;
}

bool take_launch_token(std::string_view folder) {
    const std::string token = in_folder(folder, kLaunchToken);
    if (lowlevel::FILETEST(token) == 0) return false;
    std::int16_t err = 0;
    lowlevel::FILEKILL(token, err);
    return true;
}

bool exit_mode_file(std::string_view folder) { return lowlevel::FILETEST(in_folder(folder, kExitModeFile)) != 0; }

void AUSGANG(bool to_dos_mode) {
    platform::Machine& m = platform::machine();
    Session& s = session();
    // The way out is gone at most once: when its own step failed and the trap sends the program
    // here again, it leaves without that step (the launcher without the return token).
    const bool again = std::exchange(s.leaving, true);
    // The launcher is looked for before the token is written, so a missing launcher leads to DOS
    // without a token.
    if (!to_dos_mode && platform::program_exists(kLauncher)) {
        if (!again) {
            m.rt().open_output(99, in_folder(s.start_folder, kReturnToken));
            m.rt().close(99);
        }
        m.rt().close_all();
        platform::chain_start(kLauncher);
    }
    m.rt().close_all();
    to_dos();
}

void delete_result_files(std::string_view result_path) {
    // The 7 characters cut off below are three digits and ".SUC"; for a shorter path, such as an
    // empty one, size() - 7 would wrap around.
    if (result_path.size() < 7) return;
    const std::string stem(result_path.substr(0, result_path.size() - 7));
    const std::int16_t n = lowlevel::FILEMATCHES(stem + "*.SUC");
    for (int i = 1; i <= n; ++i) {
        const std::string name = stem + formats::right_aligned(std::to_string(i), 3, '0') + ".SUC";
        if (lowlevel::FILETEST(name) == 0) continue;
        std::int16_t err = 0;
        lowlevel::FILEKILL(name, err);
    }
}

void exit_path() {
    // Set before the deletion, so that a run-time error there already reaches internal_error_trap.
    install_internal_error_trap();
    const Session& s = session();
    delete_result_files(s.result_path);
    AUSGANG(s.exit_to_dos);
}

}  // namespace retrieval
