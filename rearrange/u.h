// Unit U, the main unit of the rearrangement program: its start-up (the launch token, the
// exit-mode file, the current drive and directory, the project file), the main screen and menu
// with its two roads (the file selection, and naming, editing, checking and running a
// conversion table), the hand-off of an indexed target to the index builder, and the way out
// (UMWEXIT) to the launcher or to DOS.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "rearrange/filesel.h"
#include "rearrange/umwrun.h"
#include "rearrange/umwtable.h"

namespace rearrange {

inline constexpr std::string_view kVersion = "11.00";
// The start mode of this build: "EXE" and "EXEP" run the whole start-up, "EXE" also shows a
// closing box; any other value leaves out the tables, the exit-mode test, the drives and the
// project file.
inline constexpr std::string_view kStartMode = "EXEP";
inline constexpr std::string_view kLauncher = "Zobl.EXE";
inline constexpr std::string_view kBuilder = "QAZP.exe";

// The program-wide state of the main unit.
struct Program {
    std::string start_mode{kStartMode};
    std::string exit_mode = "Zobl";  // "DOS" when the exit-mode file was there at start
    std::string working_drive, working_directory;
    std::string data_drive, data_directory;
    std::string mask_path, data_path;
    std::string table_name = "        .UMW";
    std::int16_t run_at_once = 0;
    TargetMode mode = TargetMode::New;  // what the last completed selection decided
    FILESET fileset;
    UMWTABLE table;
    std::vector<std::string> menu;  // title, "  Sélect fichier", "  Réagencement", footer

    // The append flag: -1 when the selection chose to append to the target.
    std::int16_t append_flag() const { return mode == TargetMode::Append ? -1 : 0; }
};

// The program: start-up, then the main loop until it ends.
void main(const std::vector<std::string>& args);

// The start-up steps up to the main loop; ends the program when the launch token is missing or
// the user ends it in the drive's error box.
void start_up(Program& p);
// One pass of the main loop: the main screen, the menu and the chosen road.
void main_pass(Program& p);
// The rearrangement road (table name, load, editor, checks, run and its outcome).
void rearrangement(Program& p);
// After a good run into an indexed target: the hand-off file, the launch token and the builder
// in this program's place. Returns (after its message) when the hand-off cannot be made.
void hand_off(Program& p, const RunReport& report, std::string_view target);

// Leaves the program to DOS or to the launcher; does not return.
[[noreturn]] void UMWEXIT(std::string_view start_mode, std::string_view exit_mode);

}  // namespace rearrange
