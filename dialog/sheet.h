// The dialog core's titled window: a shadowed, double-framed window opened from a layout of four
// two-digit numbers, with a centred title and footer each set off by a rule. The retrieval
// program's FENSTERBLATT and the rearrangement program's SHEET are parameter sets of it (their
// window stack and colours).
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

namespace dialog {

struct SheetLook {
    std::uint8_t fill = 0x70, frame = 0x70, rule = 0x70, title = 0x4E, footer = 0x4E;
    // Opens a window with a shadow on the window stack: its outer rectangle (frame included),
    // the fill and frame attributes, a double frame.
    std::function<void(int top, int left, int bottom, int right, std::uint8_t fill, std::uint8_t frame)> open;
};

// layout: first inner row, first inner column, inner width, inner height, two digits each (a
// pair that is no number counts 0). The width grows to the title's and the footer's length,
// but the window keeps to the screen: a width or height reaching past it is cut, and so are the
// title and footer.
void open_sheet(std::string_view layout, std::string_view title, std::string_view footer, const SheetLook& look);

}  // namespace dialog
