// The small files of the start-up handshake between the programs, all in the current folder of
// the program that looks for them; each is empty, only its presence counts:
//
//   | file         | made by                             | taken by                           |
//   |--------------|-------------------------------------|------------------------------------|
//   | Quarn.QZ1    | a program, before it starts one     | the started program (deletes it):  |
//   |              | that takes it                       | the retrieval program, ZELB, the   |
//   |              |                                     | builders, the rearrangement program|
//   | Pellum.QZ1   | a program, before it starts the     | the launcher (and the run-merge    |
//   |              | launcher                            | program, which requires it)        |
//   | EXE-EXEP.QZ1 | outside the system                  | nobody: its presence changes how   |
//   |              |                                     | the programs end (each says how)   |
#pragma once

#include <string_view>

namespace formats {

inline constexpr std::string_view kLaunchToken = "Quarn.QZ1";
inline constexpr std::string_view kReturnToken = "Pellum.QZ1";
inline constexpr std::string_view kExitModeFile = "EXE-EXEP.QZ1";

// The end of a program that requires the launch token and was started without it: every file
// closed, the screen untouched, exit status 1 and one line on standard error saying that the
// program is started from the launcher.
[[noreturn]] void end_without_launch_token();

}  // namespace formats
