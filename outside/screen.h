// What the stand-ins of the outside programs share: a few drawing routines on video memory, the
// empty token files of the start-up handshake, a framed menu chosen with the arrows and Enter or
// a hot key, and the way back to the launcher.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/tokens.h"

namespace outside {

// ---- screen (rows and columns from 1; texts are CP437 bytes) --------------------------------
void fill_screen(std::uint8_t attr);
void put_text(int row, int col, std::string_view text, std::uint8_t attr);
void put_centred(int row, std::string_view text, std::uint8_t attr);
// A double-line frame on the rectangle, filled inside with blanks; a title centred on its top.
void draw_frame(int top, int left, int bottom, int right, std::uint8_t attr,
                std::string_view title = {});
void hide_cursor();

// ---- token files in the current directory -------------------------------------------------
bool file_exists(std::string_view name);
// Creates the file empty (or empties it); false when that fails.
bool create_empty(std::string_view name);
// Deletes the file when it is there.
void consume(std::string_view name);
// The whole file, or nothing when it cannot be read.
std::optional<std::string> read_file(std::string_view name);

using formats::kLaunchToken;
using formats::kReturnToken;
inline constexpr std::string_view kLauncher = "Zobl.EXE";

// Whether the program takes the launch token at its start: the retrieval program, ZELB, the four
// index-builder builds and the rearrangement program, named with or without a path and an
// extension, in any case ("ZELB.EXE", "C:\ARCHIV\qaz.exe", "retrieval").
bool takes_launch_token(std::string_view program);
// Chain-starts a program, with the launch token created before when the program takes it (no
// other program would remove it); false, and no token, when the program is not there.
bool launch(std::string_view program);
// Back to the launcher: the return token, then the chain start of Zobl.EXE; when the launcher
// is not there, the program ends to DOS.
[[noreturn]] void back_to_launcher();

// ---- framed menu ----------------------------------------------------------------------------
struct MenuItem {
    char hot = 0;       // hot key (upper case or digit), 0 for none
    std::string label;  // CP437
};

struct Menu {
    std::string title;  // CP437
    std::vector<MenuItem> items;
    std::string help;   // bottom line, CP437
    int selected = 0;
};

// Draws the menu (with `message` on the line below the frame, blank when empty) and waits for
// a choice: the index of the item chosen by Enter or its hot key, or -1 for Esc.
int choose(Menu& m, std::string_view message);

// Row of the message line and the menu's colours, for the tests.
inline constexpr int kMessageRow = 22;
inline constexpr std::uint8_t kScreenAttr = 0x17;
inline constexpr std::uint8_t kFrameAttr = 0x1F;
inline constexpr std::uint8_t kBarAttr = 0x70;
inline constexpr std::uint8_t kMessageAttr = 0x1E;

}  // namespace outside
