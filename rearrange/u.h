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
// The number of index directories beside the target, as the run's index test counts them.
std::int16_t index_count(const Program& p, std::string_view target);
// An indexed target whose record length is not the project mask's: its indexes could not be
// brought up to date, so nothing is written into it (true, after the message).
bool refuse_other_length(const Program& p, std::string_view target);
// The hand-off file for the index builder: the mask, the target and the first record to index.
// false when it could not be written (the trap's box given up).
bool write_hand_off_file(const Program& p, std::string_view target, std::int64_t first_record);
// The launch token and the index builder in this program's place; returns when it cannot be
// started (the token removed again).
void start_builder();

// Leaves the program to DOS or to the launcher; does not return.
[[noreturn]] void UMWEXIT(std::string_view start_mode, std::string_view exit_mode);

}  // namespace rearrange
