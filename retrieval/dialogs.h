// Unit RBIB (dialog half): the three shapes every dialog of the retrieval program takes: the
// message box HINWEISBOX, the choice menu WAHLMENU and the list selection LISTWAHL under both,
// with its callback mode that hands each current line to a line editor.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dialog/list.h"

namespace retrieval {

// Shows the lines of `text` (each ended by "#"; a line holding "<" is the answer prompt, drawn
// below a rule as the last line) in a window whose first inner row and column are row and
// column, after the tone `tone` (PIEPS). answerkeys "": the box stays for the message pause;
// "@": until any key; otherwise until one of those keys or Escape, whose character (a-z upper
// case, byte 27 for Escape) goes into answer. The type-ahead is emptied afterwards.
void HINWEISBOX(std::int16_t tone, std::int16_t row, std::int16_t column, std::string_view answerkeys,
                std::string_view title, std::string_view footer, std::string_view text, std::string& answer);

// The choice menu: items[0] the title, the last element the footer (empty for none), the
// elements between the choices. selection in: the number of the item to preselect as text; out:
// the chosen text, or "f5" after Escape or F5. framestyle, shadow, hotcolumn and hotselect are
// elements 7, 8, 12 and 9 of the list's parameter list.
void WAHLMENU(std::vector<std::string>& items, std::int16_t column, std::int16_t row, std::string& selection,
              std::string_view framestyle, std::string_view shadow, std::string_view hotcolumn,
              std::string_view hotselect);

// The list selection (see dialog::run_list for the parameter list). selection in: the item the
// bar starts on; out: the chosen item, 0 for leave (also for a list without items, which draws
// nothing and closes no window), or 10000 + the scan code of an extra ending key. In callback
// mode (element 10) each current line is handed to `editor` (the keyword form's FELDEIN).
void LISTWAHL(std::vector<std::string>& items, std::vector<std::int16_t>& marks, const std::vector<std::string>& params,
              std::int16_t& selection, const dialog::RowEditor& editor = {});

// The look of the program's lists: the colour table, marks 0 selectable and anything else a
// separator line, the window stack.
dialog::ListLook list_look();

}  // namespace retrieval
