// The conversion table editor: the frame UMWFRAME, the list of the 99 rows UMWEDIT, the row
// editor ROWEDIT that the list engine calls for the current row (length, source start, target
// start, and the constant text of a row without a source range), and the help box HLPCOLS.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "rearrange/filesel.h"
#include "rearrange/umwtable.h"

namespace rearrange {

// The 60-character list line of a row: number, length, source from and to, flag, arrow,
// target from and to, each under its heading of the frame.
std::string list_line(const UMWTABLE& t, int row);

// The frame: 19 lines of 64 columns from row 4, column 8, black on light grey.
void UMWFRAME(std::string_view name);

// Runs the list of the rows inside the frame: result "f5" when the user left it (Escape, F5),
// "f2" when F2 ended it on a row that passes its check. Every change is in the table at once.
void UMWEDIT(UMWTABLE& t, const FILESET& fileset, std::string& result);

// The row editor on the bar's row (the list engine's argument order); `key` the name of the key
// that ended the editing, "f2" handed back as " 60". Nothing when the list identifier is empty.
void ROWEDIT(UMWTABLE& t, const FILESET& fileset, std::string_view id, std::int16_t row, std::int16_t first,
             std::int16_t row_again, std::int16_t last, std::int16_t& index, std::vector<std::string>& lines,
             std::vector<std::int16_t>& marks, std::string& key);

// The help box of the editor.
void HLPCOLS();

}  // namespace rearrange
