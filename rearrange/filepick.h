// The file picker FILEPICK: one file of a directory chosen from a boxed, scrolling list in name
// order (the source data file, an existing conversion table), and the titled box POSBOX it
// and the target name box are drawn in.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace rearrange {

// Lists drive + ":" + directory + mask through the extension filter (READDIR) in a box whose
// inner area starts at `position` ("0705": row 7, column 5), its width by the list kind (0 15,
// 1 25, 2 34, 3 44, 4 46 columns, at least the length of the searched path), 10 rows at most.
// result "ALT" with the chosen path (drive, ":", directory, the 12-character name); "f5"
// (Escape, F5) or "VERZ LEER" (nothing to choose, shown for a second) with an empty path;
// "ABBRUCH" when a directory read error was answered with "end".
void FILEPICK(std::string_view drive, std::string_view directory, std::string_view mask, std::string_view filter,
              std::string& path, std::string& result, std::string_view position, std::int16_t kind,
              std::int16_t attrmask);

// Opens a shadowed, single-framed window from layout (inner row, column, width, height, two digits
// each; the width widened to the title's and the footer's length) with the title and the footer
// centred in attribute 3, each set off by a rule in attribute 1; the inside in attribute 2. The
// caller closes it (FENSTER level 0).
void POSBOX(std::string_view layout, std::string_view title, std::string_view footer, std::int16_t attr1,
            std::int16_t attr2, std::int16_t attr3);

}  // namespace rearrange
