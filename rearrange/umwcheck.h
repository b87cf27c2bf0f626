// The checks of a conversion table against the record lengths of the selection: ROWCHECK for
// the row being edited (it names the field to correct), UMWCHECK for the whole table before a
// run (it lists every error found in a text window, TEXTWIN).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "rearrange/filesel.h"
#include "rearrange/umwtable.h"

namespace rearrange {

// "OK", "FEHLER IN LEN", "FEHLER IN QVON" or "FEHLER IN ZVON" (after "Données trop longueur").
void ROWCHECK(std::int16_t row, const FILESET& fileset, const UMWTABLE& t, std::string& result);

// "OK", "NULL ELEM" (no used row; nothing else shown) or "FEHLER IN TAB" (after the list of
// errors). Filled rows after the used ones (after an empty row 1 too) are named first ("Lignes
// après le N° nnn ignorées"): they are not run.
void UMWCHECK(const FILESET& fileset, const UMWTABLE& t, std::string& result);

// The error list's lines for the selection and table, and the error count of its header: the
// rows' entries (not the total length's), set to 10 once a row starts with 9 or more (the list
// holds every entry up to then): the check's result without showing it. The window shows the
// entries listed, up to 10, where that count is 0.
struct TableErrors {
    std::vector<std::string> lines;
    int count = 0;
};
TableErrors table_errors(const FILESET& fileset, const UMWTABLE& t);

// A text window from (top, left) to (top + height, left + width): the header on its second row,
// the footer on its second-last, height - 4 lines from element `first` (each from its character
// `first` on, cut or padded to width - 2) from row top + 3 in attribute 1; then one key.
void TEXTWIN(std::span<const std::string> lines, std::string_view header, std::string_view footer, std::int16_t top,
             std::int16_t left, std::int16_t width, std::int16_t height, std::int16_t attr1, std::int16_t attr2,
             std::int16_t first);

}  // namespace rearrange
