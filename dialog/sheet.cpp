/*
 * Unpacks a layout string, clamps the window to the 80 by 25 screen, opens it through the look's
 * callback and then draws title and footer inside it.
 */
#include "dialog/sheet.h"

#include <algorithm>
#include <string>

#include "dialog/screen.h"

namespace dialog {

void open_sheet(std::string_view layout, std::string_view title, std::string_view footer, const SheetLook& look) {
    const int r = pair_at(layout, 0), c = pair_at(layout, 2);
    int w = pair_at(layout, 4), h = pair_at(layout, 6);
    w = std::max({w, static_cast<int>(title.size()), static_cast<int>(footer.size())});
    // An inner column of 70 leaves a width of at most 10, so the right frame lands on column 80 at
    // most.
    w = std::min(w, 80 - c);
    h = std::min(h, 25 - r);
    title = title.substr(0, static_cast<std::size_t>(std::max(w, 0)));
    footer = footer.substr(0, static_cast<std::size_t>(std::max(w, 0)));
    look.open(r - 1, c - 1, r + h, c + w, look.fill, look.frame);
    if (!title.empty()) {
        put_text(r, c, centred(title, w), look.title);
        put_text(r + 1, c - 1, window_rule(w), look.rule);
    }
    if (!footer.empty()) {
        put_text(r + h - 2, c - 1, window_rule(w), look.rule);
        put_text(r + h - 1, c, centred(footer, w), look.footer);
    }
}

}  // namespace dialog
