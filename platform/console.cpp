/*
 * Writes text cell by cell at a remembered position and reads a typed line through the same path.
 * print, cls and line_input share the row, column and colour; the column may stand at 81, which
 * means that the row is full and the wrap is still to come. Each output ends by moving the video
 * cursor to the position.
 */
#include "platform/console.h"

#include <algorithm>
#include <cstring>

#include "platform/keyboard.h"
#include "platform/keys.h"
#include "platform/video.h"

namespace platform {

void Console::locate(int row, int col) {
    row_ = std::clamp(row, 1, Video::kRows);
    col_ = std::clamp(col, 1, Video::kColumns);
    place_cursor();
}

void Console::color(int fg, int bg) {
    // Bit 4 of the foreground moves to bit 7 of the attribute: color(30, 1) gives 16 + 14 + 128 =
    // 0x9E.
    attr_ = static_cast<std::uint8_t>((bg & 7) * 16 + (fg & 15) + (fg & 16) * 8);
}

void Console::set_position(int row, int col) {
    row_ = std::clamp(row, 1, Video::kRows);
    col_ = std::clamp(col, 1, Video::kColumns);
}

void Console::place_cursor() { video_.set_cursor(0, row_ - 1, std::min(col_, Video::kColumns) - 1); }

void Console::scroll_up() {
    std::uint8_t* p = video_.shown_mut();
    const std::size_t row_bytes = Video::kColumns * 2;
    // Rows 2 to 24 move up one and row 25 stays. Source and target overlap, hence memmove.
    std::memmove(p, p + row_bytes, row_bytes * 23);
    std::uint8_t* last = p + row_bytes * 23;
    for (std::size_t i = 0; i < row_bytes; i += 2) {
        last[i] = ' ';
        last[i + 1] = attr_;
    }
}

void Console::print(std::string_view text, bool newline) {
    for (unsigned char c : text) {
        // The wrap waits for a further character, so text that ends exactly in column 80 does not
        // scroll, and a newline after it moves one row, not two. On row 25 the output starts over
        // in the same row.
        if (col_ > Video::kColumns) {
            col_ = 1;
            if (row_ >= 24 && row_ < 25) scroll_up();
            else if (row_ < 25) ++row_;
        }
        video_.put(row_, col_, c, attr_);
        ++col_;
    }
    if (newline) {
        col_ = 1;
        if (row_ == 24) scroll_up();
        else if (row_ < 25) ++row_;
    } else if (col_ > Video::kColumns) {
        // The position stays behind the last column until the next output wraps it.
        col_ = Video::kColumns + 1;
    }
    const int shown_col = std::min(col_, Video::kColumns);
    video_.set_cursor(0, row_ - 1, shown_col - 1);
}

void Console::cls() {
    video_.clear(attr_);
    row_ = 1;
    col_ = 1;
    place_cursor();
}

std::string Console::line_input(Keyboard& kb, bool newline) {
    std::string line;
    place_cursor();
    for (;;) {
        const Key k = kb.wait();
        if (k.ascii == keys::Enter.ascii) break;
        if (k.ascii == keys::Backspace.ascii) {
            // With nothing typed, Backspace must not eat into the text printed before the input.
            if (line.empty()) continue;
            line.pop_back();
            // From a full row, column 81 goes back to 80, the cell of the last character.
            col_ = std::min(col_, Video::kColumns + 1) - 1;
            video_.put(row_, col_, ' ', attr_);
            place_cursor();
        } else if (k.ascii >= 32 && col_ <= Video::kColumns) {
            line += static_cast<char>(k.ascii);
            print(std::string_view(&line.back(), 1), false);
        }
    }
    if (newline) print("");
    return line;
}

}  // namespace platform
