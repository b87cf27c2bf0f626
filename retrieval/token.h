// Unit TOKEN: the retrieval program's side of the start-up handshake with the launcher: the
// launch token it takes at start, the exit-mode file, and the way out (AUSGANG) with the return
// token and the chain start of the launcher, or the end to DOS; and the exit path that deletes
// the result files first. Every token is taken in the folder the program was started in.
#pragma once

#include <string>
#include <string_view>

#include "formats/tokens.h"

namespace retrieval {

using formats::kExitModeFile;
using formats::kLaunchToken;
using formats::kReturnToken;
inline constexpr std::string_view kLauncher = "zobl.exe";

// The current drive and directory as a folder to put a name after: "C:\" or "C:\DATA\".
std::string current_folder();

// Whether the launch token is in the folder; it is deleted when it is.
bool take_launch_token(std::string_view folder);
// Whether the exit-mode file is in the folder.
bool exit_mode_file(std::string_view folder);

// Leaves the program: to DOS (the screen cleared) when `to_dos`, else with the empty return
// token created in the start folder (on channel 99) and the launcher started in the program's
// place; when the launcher cannot be found the program ends to DOS. Every file is closed. It
// runs at most once: called again (its own step failed and the trap left the program), it
// starts the launcher without the return token, or ends to DOS.
[[noreturn]] void AUSGANG(bool to_dos);

// Deletes the result files: as many numbers from 001 up as files match the result path less its
// last 7 characters + "*.SUC"; a number that does not exist is passed over.
void delete_result_files(std::string_view result_path);

// The exit path: the result files deleted, then AUSGANG with the exit mode of the session.
[[noreturn]] void exit_path();

}  // namespace retrieval
