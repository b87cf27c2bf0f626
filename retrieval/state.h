// Unit RCF's program-wide variables of the retrieval program, one object per run (reached
// through state()): what its start-up sets and its dialogs, traps and tests read and write.
// Members start with the values the start-up gives them; the start-up still runs FARBTAB.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace retrieval {

// A colour pair and its attribute.
struct Colour {
    std::int16_t fg = 0, bg = 0;
    std::uint8_t attr = 0;
};

// The colour table (filled by FARBTAB).
struct ColourTable {
    Colour main;          // frame, fill and rules of the main screen
    Colour window_frame;  // frames of lists and windows; fill of windows
    Colour bar;           // current line of a list
    Colour line;          // ordinary list line; frame of windows
    Colour title;
    Colour footer;
    Colour arrows;        // scroll arrows
};

// The table as FARBTAB fills it.
ColourTable standard_colours();

struct State {
    // Status word of the last dialog, error trap or test: "OK", "ABBRUCH", "PRN ABBRUCH".
    std::string status = "OK";
    ColourTable colours = standard_colours();
    // The settings every message box of the program receives: tone code, row, column.
    std::int16_t message_tone = 1, message_row = 17, message_column = 10;
    // How long a message box without answer keys stays, in seconds.
    float message_pause = 2.0f;
    // Items of the missing-file menu (MELDTEXTE sets 1 to 3; element 0, the title, is written
    // before each use).
    std::vector<std::string> missing_file_items = std::vector<std::string>(4);
    // The place number shown in the printer trap's title (0: no place recorded).
    std::int16_t printer_place = 0;
    // The program's way out (AUSGANG: return token and launcher, or DOS); the internal-error
    // trap goes there. Without one it ends to DOS.
    std::function<void()> exit_path;
};

State& state();

}  // namespace retrieval
