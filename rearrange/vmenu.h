// The rearrangement program's list engine VMENULST and the menu VMENU on it, both the dialog
// core's (dialog/list.h) with this program's look: marks 0 an item, -1 an item shown that cannot
// be chosen, any other value a separator; the colour slots of the state; a row editor may hand
// back "cu", "f6" or "f9" for Up, "cd", "cr", "ub" or "f10" for Down, "home" and "end"; the
// hot-key search starts at item 1 from the last item; a list without items keeps the current
// item; the box is saved on this program's window stack. Also FINDML and the counters INCVAL and
// DECVAL.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dialog/list.h"

namespace rearrange {

// The look of this program's lists (from the colour slots as they stand).
dialog::ListLook list_look();

// items: item i at index i from 1; marks by the same index; params: the 21-element parameter
// list (see dialog::run_list). current in: the item the bar starts on (0 or beyond the last: 1);
// out: the chosen item, 0 for leave, 10000 + the scan code of an extra ending key (or + a row
// editor's numeric key name); unchanged for a list without items, which draws nothing. With
// element 10 on, `hook` (the program's row editor) gets each ordinary current item.
void VMENULST(std::vector<std::string>& items, std::vector<std::int16_t>& marks, const std::vector<std::string>& params,
              std::int16_t& current, const dialog::RowEditor& hook = {});

// items[0] the title, the last element the footer, the elements between the items. selection
// in: the number of the item to preselect as text; out: the chosen item's text, or "f5".
void VMENU(std::vector<std::string>& items, std::int16_t left, std::int16_t top, std::string& selection,
           std::string_view frame, std::string_view shadow, std::string_view hotcolumn, std::string_view atonce);

// The greatest element length (0 for none or all empty).
std::int16_t FINDML(std::span<const std::string> texts);

// Counters within 1 and `maximum`. INCVAL: without wrap +1 while below the maximum; with wrap
// value MOD maximum + 1 (the maximum is followed by 1). DECVAL: without wrap -1 while above 1;
// with wrap maximum - ((maximum - value + 1) MOD maximum) (1 is followed by the maximum). A
// maximum below 1 changes nothing.
void INCVAL(std::int16_t& value, std::int16_t maximum, std::int16_t wrap);
void DECVAL(std::int16_t& value, std::int16_t maximum, std::int16_t wrap);

}  // namespace rearrange
