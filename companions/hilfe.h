// HILFE: clears away the work files the system's programs leave in the current directory (the
// file C.ODE, the project file and every file of the work directory ARBEIT), tests the
// directory USER, and starts the next program: Tesk.EXE when no work is pending (the marker
// BMD.BMD deleted first), else the menu program. Files it cannot delete are named on the screen
// and count as pending work. It takes no command line and no launch token.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace companions::hilfe {

inline constexpr std::string_view kNextProgram = "Tesk.EXE";
inline constexpr std::string_view kMenu = "mirk.exe";
// Where the notes of files left stand (one a row from here down), and how long they stay.
inline constexpr int kNoteRow = 10, kNoteColumn = 5;
inline constexpr double kNoteSeconds = 2.0;

// The patterns of the two directories below the current one of the current drive: drive letter,
// ":", the directory as DIRCUR gives it ("\" alone in the root adds nothing), then "\ARBEIT\*.*"
// and "\USER\*.*" ("C:\ARCHIV\ARBEIT\*.*", "C:\ARBEIT\*.*").
std::string work_pattern(char drive, std::string_view dircur, std::string_view directory);

void main(const std::vector<std::string>& args);

}  // namespace companions::hilfe
