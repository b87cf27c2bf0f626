// The rearrangement program's library state and its start-up tables: the colour table COLTAB
// with the eight named colour slots (INIFARB, FARBCODE), the file-status table FSTATTAB
// (INIFSTA) and the texts of the "file not found" menu (INIMENU). The state belongs to the
// running program (one per run) and starts empty, as the program's variables did: the start-up
// fills it. The colours are this program's own table and slots (the retrieval program's
// FARBTAB fills another table, by role).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace rearrange {

// A colour pair and its attribute (FARBCODE's rule).
struct Colour {
    std::int16_t fg = 0, bg = 0;
    std::uint8_t attr = 0;
};
// The pair with its attribute.
Colour colour(std::int16_t fg, std::int16_t bg);

struct FileStatus {
    std::string number;  // " 1" .. " 20"
    std::string status;  // 65 characters: "NICHT BENUTZT", "FILE CLOSED" or a path, padded
};

struct State {
    std::array<Colour, 21> COLTAB{};  // entries 0 to 20
    // Frame pieces, rules and list frames, the fill of sheets; the selection bar; list items and
    // the frame of sheets; titles; footers; scroll arrows; items that cannot be chosen; the bar
    // on such an item.
    Colour CFRAME, CBAR, CITEM, CTITLE, CFOOT, CARROW, CLOCK, CLOCKBAR;
    std::array<FileStatus, 21> FSTATTAB{};  // file numbers 1 to 20
    std::array<std::string, 4> not_found_menu{};
};

// The running program's state.
State& state();

// attribute = background * 16 + (foreground AND 15) + (foreground AND 16) * 8.
void FARBCODE(std::int16_t fg, std::int16_t bg, std::int16_t& attr);

// COLTAB entries 0 to 6 and the colour slots: frames, sheets and items black on light grey, the
// bar light grey on black, titles and footers yellow on red, arrows white on light grey, items
// that cannot be chosen red on light grey and their bar light red on light grey; entries 0 and
// 1 black on cyan (30h).
void INIFARB();
// Every file number 1 to 20: its number with a leading blank and the status "NICHT BENUTZT".
void INIFSTA();
// The menu " Datei nicht gefunden ", "    1  Neu anlegen    ", "    2    Abbrechen    ", "".
void INIMENU();

// A file-status text: the text cut or padded with blanks to 65 characters.
std::string file_status_text(std::string_view text);

}  // namespace rearrange
