// The dialog core's message box layout: lines of text in a titled window, sized from its longest
// line, with an answer prompt below a rule where a program's message text has one. The
// retrieval program's HINWEISBOX and the rearrangement program's twin are parameter sets of it
// (rows a title and a footer take, the rows above the first line, the prompt rule, the window
// routine); each wraps it with its own tone and wait. The tone table of the rearrangement
// program's and the index builder's boxes is here too.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace dialog {

struct MessageLook {
    // Inner rows that a title and a footer add to the height, and rows added besides the lines.
    int title_rows = 2, footer_rows = 2, extra_rows = 0;
    // Row of the first line, counted from the first inner row, without and with a title.
    int first_line = 0, first_line_titled = 2;
    bool prompt_rule = true;     // a line holding "<" stands below a rule, one row lower
    std::uint8_t text = 0x70;    // attribute of the lines and the rule
    // Opens the window from a layout of four two-digit numbers (first inner row, first inner
    // column, inner width, inner height), with the title and footer.
    std::function<void(std::string_view layout, std::string_view title, std::string_view footer)> open;
};

// The lines of a message text whose lines each end with "#" (text after the last "#" is not a
// line).
std::vector<std::string> message_lines(std::string_view text);

// Opens the box at (row, column), its first inner row and column, and writes the lines: each
// at column + 1, a prompt line (one holding "<") below a rule "╟", "─"..., "╢" drawn from
// column - 1. The window is as wide as the lines + 2, or as a longer title or footer. The box is
// kept to the screen: a width or height that would reach past it is cut (text lines beyond the
// last row are dropped, prompt lines kept; long lines, titles and footers are cut).
void show_message(int row, int column, std::vector<std::string> lines, std::string title, std::string footer,
                  const MessageLook& look);

// The message tone by kind: 1 200 Hz for 0.99 clock ticks; 2 1000 Hz for 1.99; 3 1000 Hz then
// 1500 Hz for 1.99 each; any other kind none.
void message_tone(int kind);

}  // namespace dialog
