// Unit ZELB: the copy, merge and conversion program's main line: the customer variant and what it
// selects, the start-up (launch token, working directory, drive letters, exit word, project
// file), the program frame every screen draws first, the main menu and the end of the program.
// The program-wide state lives in the running program's state (one per run), so that a test runs
// any variant.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/variant.h"
#include "platform/cp437.h"

namespace copyconv {

// ---- customer variant ------------------------------------------------------------------------
// The customer-variant build constant of this build; the executable may be built with another
// (the CMake setting ARCHIV_KUNDE). The variant is the number its last two characters form.
inline constexpr std::string_view KUNDE04 = "KUNDE04";
using formats::variant_of;

// What a variant selects; a variant outside 1 to 10 selects nothing (4 menu items).
struct VariantSettings {
    bool index_check = false;    // copies and imports look for the target's index directories
    std::string_view option_word;  // "LO", "FI" or "RF"; "RF" also copies the location files
    bool hexadecimal = false;    // the text import numbers records in hexadecimal
    bool header_status = false;  // the text import writes the status " 1"
    bool kind_texts = false;     // "GQZ" files and the extension "DAT" in place of "QZ" and "CR1"
    int menu_items = 4;          // 4, or 6 in variants 8 and 10
};
VariantSettings variant_settings(int variant);

// The main menu's items of a variant, [1] to [4] or [6] ([0] is not used).
std::vector<std::string> menu_items(int variant);

// ---- the program's state ---------------------------------------------------------------------
struct Zelb {
    int variant = 0;
    VariantSettings settings;
    std::string start_folder;   // the current drive and directory at start, "C:\ARCHIV\"; the tokens and QAZX.QZ1 lie there
    std::string exit_word;      // "DOS" or "Zobl"
    std::string working_dir;    // where the dialogues' file fields start, "C:\ARCHIV\" or "C:\"
    std::string drive_letters;  // the drives that exist, upper case and then lower case
    std::string mask_path, data_path;  // path form: drive, ":", directory, 12-character name
    bool path_mode = false;     // F2 in the main menu: file fields open the file picker
    std::vector<std::string> menu;
};
Zelb& zelb();

inline constexpr std::string_view kVersion = "11.00  4.0  ";

// The character classes of the field editor's allowed characters.
namespace classes {
using namespace platform::literals;
inline constexpr std::string_view kDigits = "1234567890";
inline constexpr auto kFileName = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ1234567890-_$%&~"_cp;
}  // namespace classes

// ---- the program -----------------------------------------------------------------------------
// The program built for the customer variant of the build constant; tests run others.
void run(const std::vector<std::string>& args, int variant);

// The project file's two paths as ZELB takes them from its bytes: two items (an item ends at a
// comma or a line end; blanks, empty lines and a leading quote's quotes are skipped as a BASIC
// INPUT # does), the mask path first. A missing item gives the demo default in the working
// directory ("DEMO    .MSK", "DEMO    .100"); a data path that was read and is not the mark
// "-:--------.---" makes its drive and directory the working directory. `sound` tells whether
// both paths pass the project-line rule and the path form, and the data path's extension gives a
// record length of 21 to 999.
struct ProjectPaths {
    std::string mask_path, data_path, working_dir;
    bool sound = false;
};
ProjectPaths read_project_paths(std::string_view bytes, std::string_view working_dir);
// The items of a small text file as a BASIC INPUT # reads them (used for the project file and
// the location parameter file).
std::vector<std::string> input_items(std::string_view bytes);

// Reads PNAME.QZ1 in the current directory: "OK", or "ESC" after a message box when it is
// missing, too large or names paths the program cannot use.
void PNAMELESEN(std::string& working_dir, std::string& mask_path, std::string& data_path, std::string& result);

// The program frame: header band with the mask's and the data file's drive and name and the
// title, the body, the footer with the version text.
void KOPFZEILE(std::string_view mask_path, std::string_view data_path, std::string_view title,
               std::string_view version);

// Ends the program: the return token and the launcher in its place, or to DOS when the launcher
// is missing. Does not return.
[[noreturn]] void PROGENDE(std::string_view exit_word);

}  // namespace copyconv
