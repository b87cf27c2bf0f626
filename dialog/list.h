// The dialog core's list engine and choice menu: a framed, scrolling list with a highlight bar,
// hot keys, separator lines, scroll arrows, extra ending keys and an optional row editor that
// the bar hands each line to; and the vertical menu built on it. The retrieval program's
// LISTWAHL / WAHLMENU and the rearrangement program's twins are parameter sets of these
// (colours, mark kinds, the key names a row editor may return, the window stack they save on).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace dialog {

// Attributes of a list's parts.
struct ListColours {
    std::uint8_t frame = 0x70;       // frame, rules and separator lines
    std::uint8_t item = 0x70;        // an ordinary line
    std::uint8_t bar = 0x07;         // the current line
    std::uint8_t locked = 0x70;      // a line shown that cannot be chosen
    std::uint8_t locked_bar = 0x07;  // the bar on such a line
    std::uint8_t title = 0x4E;
    std::uint8_t footer = 0x4E;
    std::uint8_t arrow = 0x7F;       // scroll arrows
};

enum class LineKind { Item, Locked, Separator };

// The window stack a list saves the screen under its box on (a save-only window).
struct SaveWindow {
    std::function<void(int top, int left, int bottom, int right)> open;
    std::function<void()> close;
};

// The row editor of a list in callback mode: gets the list identifier, the bar's row, the first
// and last text column, the current item (it may change it), the items (it may change the
// current one) and the marks, and returns the name of the key that ended its editing in `key`
// ("" lets the list read a key itself).
using RowEditor = std::function<void(std::string_view id, std::int16_t row, std::int16_t first_column,
                                     std::int16_t row_again, std::int16_t last_column, std::int16_t& index,
                                     std::vector<std::string>& items, std::vector<std::int16_t>& marks,
                                     std::string& key)>;

// What differs between the programs' lists.
struct ListLook {
    ListColours colours;
    LineKind (*kind_of)(std::int16_t mark) = nullptr;
    // Key names from a row editor that move the bar like Up, Down, Home and End.
    std::vector<std::string_view> up_names, down_names, home_names, end_names;
    // Hot-key search: when the current item is the last, start at item 1.
    bool hot_search_restarts_from_last = false;
    // A list without items sets the selection to 0 (else it is left unchanged).
    bool empty_gives_leave = true;
    SaveWindow window;
};

// Runs a list. items: item i at index i from 1 (index 0 is not shown); trailing empty items are
// not listed. marks: by the same index (missing ones count 0). params: the 21-element parameter
// list (1 width, 2 column, 3 row, 4 height, 5 title, 6 footer, 7 frame style, 8 shadow, 9 "1"
// hot keys choose at once, 10 callback mode, 11 list identifier, 12 hot-key column, 13 extra
// ending scan codes, 14 the box stays). selection in: the item the bar starts on; out: the
// chosen item, 0 for leave, 10000 + scan code (or + a row editor's numeric key name) for an
// extra ending key. The box never leaves the screen: a width or height that would reach past it
// is cut.
void run_list(std::vector<std::string>& items, std::vector<std::int16_t>& marks,
              const std::vector<std::string>& params, std::int16_t& selection, const ListLook& look,
              const RowEditor& editor = {});

// The list routine a menu runs on.
using ListRoutine = std::function<void(std::vector<std::string>& items, std::vector<std::int16_t>& marks,
                                       const std::vector<std::string>& params, std::int16_t& selection)>;

// A choice menu: items[0] the title, the last element the footer (each empty for none), the
// elements between the choices. selection in: the number of the item to preselect as text; out:
// the chosen item's text, or "f5" when the menu was left. The list is shown again while it
// reports an ending key (above 1000).
void run_menu(std::vector<std::string>& items, std::int16_t column, std::int16_t row, std::string& selection,
              std::string_view framestyle, std::string_view shadow, std::string_view hotcolumn,
              std::string_view hotselect, const ListRoutine& list);

}  // namespace dialog
