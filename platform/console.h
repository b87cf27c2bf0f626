// The programs' ordinary text output: cursor-placed text in the current colour (LOCATE, COLOR,
// PRINT, CLS), written into video memory, with the console position that the next output uses
// and that the BIOS cursor follows; and the line typed at that position (LINE INPUT).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

class Keyboard;
class Video;

class Console {
public:
    explicit Console(Video& v) : video_(v) {}

    // Row 1-25, column 1-80; other values are clamped.
    void locate(int row, int col);
    // Colour state by the attribute rule: background * 16 + (fg AND 15) + (fg AND 16) * 8.
    void color(int fg, int bg);
    std::uint8_t attribute() const { return attr_; }
    void set_attribute(std::uint8_t a) { attr_ = a; }
    // Writes the text at the console position and moves on; past column 80 it goes on in the
    // next row, past row 24 rows 1 to 24 scroll up. With `newline` the position moves to
    // column 1 of the next row afterwards.
    void print(std::string_view text, bool newline = true);
    // Clears the whole screen in the current colour; the position becomes row 1, column 1.
    void cls();
    // LINE INPUT from the keyboard at the console position: typed characters are echoed in the
    // current colour up to the end of the row (further ones are refused), Backspace takes the
    // last one back, a key of character 13 (whatever its scan code) ends the line; extended and
    // other control keys are ignored. Returns the line (CP437) without the Enter; with
    // `newline` the position then moves to column 1 of the next row, as after print.
    std::string line_input(Keyboard& kb, bool newline = true);
    int row() const { return row_; }  // CSRLIN
    int col() const { return col_; }  // POS(0)
    // Sets the position without output (the video routines record it there).
    void set_position(int row, int col);
    // The function-key label line on row 25 (KEY ON / KEY OFF); off, row 25 stays the program's.
    void set_key_line(bool on) { key_line_ = on; }
    bool key_line() const { return key_line_; }

private:
    void place_cursor();
    void scroll_up();

    Video& video_;
    int row_ = 1, col_ = 1;
    std::uint8_t attr_ = 0x07;
    bool key_line_ = false;
};

}  // namespace platform
