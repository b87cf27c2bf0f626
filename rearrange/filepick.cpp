/*
 * Lets the user choose a file from a directory listing shown in a framed box. FILEPICK reads the
 * listing, sorts an index over it, sizes the box and opens it with POSBOX, then passes the arrow
 * keys to a PickList that scrolls and repaints the rows. The outcome comes back as a path and a
 * result word, with an empty path when nothing was chosen. POSBOX leaves its window open, so the
 * caller has to close it through FENSTER.
 */
#include "rearrange/filepick.h"

#include <algorithm>
#include <vector>

#include "dialog/screen.h"
#include "lowlevel/video.h"
#include "platform/cp437.h"
#include "platform/keys.h"
#include "platform/machine.h"
#include "rearrange/fenster.h"
#include "rearrange/frame.h"
#include "rearrange/low.h"
#include "rearrange/meldung.h"
#include "rearrange/readdir.h"

namespace rearrange {

using namespace platform::literals;

namespace {

constexpr std::uint8_t kEntry = 0x70, kCurrent = 0x0F, kTitle = 0x4E;
constexpr char kRuleDouble = static_cast<char>(205), kArrowUp = 24, kArrowDown = 25;
constexpr std::uint8_t kScanUp = 72, kScanDown = 80, kScanF5 = 63;

std::int16_t i16(int v) { return static_cast<std::int16_t>(v); }

// The least list width for each kind of listing; FILEPICK widens it when the searched path is
// longer.
int width_of_kind(std::int16_t kind) {
    switch (kind) {
    case 0: return 15;
    case 1: return 25;
    case 3: return 44;
    case 4: return 46;
    default: return 34;
    }
}

// The PC speaker's standard beep.
void beep() { platform::machine().sound(800, 0.25 * platform::kTicksPerSecond); }

// The list in its box: the entries in display order, the current one and the row it stands on.
struct PickList {
    // Held by reference, so the vector must outlive the list and keep its entries in place.
    const std::vector<std::string>& lines;
    std::vector<std::int16_t> order;  // order[k]: the entry shown k-th (from 1)
    int count = 0, visible = 0, row = 0, column = 0, width = 0;
    int current = 1, at = 1;  // the current entry, and its list row (1 to visible)

    // List row 1 stands two rows below the title, as the upper rule lies between them.
    void draw(int entry, int list_row, std::uint8_t attr) const {
        std::string text;
        CENTSTR(lines[static_cast<std::size_t>(order[static_cast<std::size_t>(entry)])], i16(width), text);
        dialog::put_text(row + 1 + list_row, column, text, attr);
    }
    // Fills the whole rule with one character, so a row of arrows means that more entries lie in
    // that direction.
    void rule(int r, char c) const { dialog::put_repeat(r, column, static_cast<std::uint8_t>(c), width, kEntry); }
    int rule_above() const { return row + 1; }
    int rule_below() const { return row + visible + 2; }
    // The list area for the BIOS scroll, which counts rows and columns from 0.
    void scroll(bool up) const {
        // With row 5, column 10, width 34 and 10 visible rows, the list covers rows 7 to 16 and
        // columns 10 to 43, which is 6 to 15 and 9 to 42 counted from 0.
        const std::int16_t top = i16(row + 1), left = i16(column - 1), bottom = i16(row + visible), right = i16(column + width - 2);
        if (up) SCRUP(top, left, bottom, right, 1, kEntry);
        else SCRDOWN(top, left, bottom, right, 1, kEntry);
    }

    void up() {
        if (at == 1 && current > 1) {
            // The highlight is taken off before the scroll, which would otherwise carry it along
            // to the next row.
            draw(current, at, kEntry);
            scroll(false);
            --current;
            draw(current, at, kCurrent);
            if (current == 1) {
                rule(rule_above(), kRuleDouble);
                if (visible < count) rule(rule_below(), kArrowDown);
            }
            return;
        }
        // Entry and row move together, so their difference stays the number of entries scrolled
        // off the top. On the first entry both stay at 1 and the row is only repainted.
        draw(current, at, kEntry);
        current = std::max(current - 1, 1);
        at = std::max(at - 1, 1);
        draw(current, at, kCurrent);
    }
    void down() {
        // Scrolls only from the bottom row while entries remain. With 12 entries and 10 rows, the
        // step from entry 10 to 11 puts arrows in the upper rule, and the step to 12 turns the
        // lower rule double.
        if (at == visible && current < count) {
            draw(current, at, kEntry);
            scroll(true);
            ++current;
            draw(current, at, kCurrent);
            if (current == count && count > visible) rule(rule_below(), kRuleDouble);
            if (current > visible) rule(rule_above(), kArrowUp);
            return;
        }
        draw(current, at, kEntry);
        current = std::min(current + 1, count);
        at = std::min(at + 1, visible);
        draw(current, at, kCurrent);
    }
};

}  // namespace

void POSBOX(std::string_view layout, std::string_view title, std::string_view footer, std::int16_t attr1,
            std::int16_t attr2, std::int16_t attr3) {
    // The layout holds four pairs of digits: row, column, width and height of the inside.
    // "05103414" gives row 5, column 10, width 34 and height 14, with frame corners at (4, 9) and
    // (19, 44).
    const int r = dialog::pair_at(layout, 0), c = dialog::pair_at(layout, 2);
    int w = dialog::pair_at(layout, 4);
    const int h = dialog::pair_at(layout, 6);
    w = std::max({w, static_cast<int>(title.size()), static_cast<int>(footer.size())});
    FENSTER(0, 1, 2, i16(r - 1), i16(c - 1), i16(r + h), i16(c + w), attr2, attr1, 218, 32);
    // The rule is two characters wider than the inside and starts one column to the left, so that
    // its ends join the frame.
    const std::string rule =
        std::string("├"_cp) + std::string(static_cast<std::size_t>(w), std::string_view("─"_cp)[0]) + std::string("┤"_cp);
    if (!title.empty()) {
        dialog::put_text(r, c, dialog::centred(title, w), static_cast<std::uint8_t>(attr3));
        dialog::put_text(r + 1, c - 1, rule, static_cast<std::uint8_t>(attr1));
    }
    if (!footer.empty()) {
        dialog::put_text(r + h - 2, c - 1, rule, static_cast<std::uint8_t>(attr1));
        dialog::put_text(r + h - 1, c, dialog::centred(footer, w), static_cast<std::uint8_t>(attr3));
    }
}

void FILEPICK(std::string_view drive, std::string_view directory, std::string_view mask, std::string_view filter,
              std::string& path, std::string& result, std::string_view position, std::int16_t kind,
              std::int16_t attrmask) {
    std::vector<std::string> lines;
    std::int16_t status = 0, err = 0, count = 0;
    for (;;) {
        lines.clear();
        READDIR(lines, drive, directory, mask, filter, attrmask, status, err, count, kind);
        // Status 3 or 4 brings up the error message, and the answer "1" reads the directory again.
        // Another answer gives up before a box is open, so there is nothing to close.
        if (status != 3 && status != 4) break;
        std::string answer;
        DOSERRM("", err, answer);
        if (answer != "1") {
            path.clear();
            result = "ABBRUCH";
            return;
        }
    }
    // A status other than 1 counts as an empty list.
    if (status != 1) count = 0;
    // Entries are numbered from 1, so the highest usable index is one below the size. An empty
    // vector gives -1, which is raised to 0 below.
    count = i16(std::min<int>(count, static_cast<int>(lines.size()) - 1));

    // One slot more than the count, because slot 0 is unused.
    PickList list{lines, std::vector<std::int16_t>(static_cast<std::size_t>(std::max<int>(count, 0)) + 1, 0)};
    list.count = std::max<int>(count, 0);
    if (list.count > 1) IDXSORT(lines, list.order, count, 0);
    else if (list.count == 1) list.order[1] = 1;

    const std::string searched = std::string(drive) + ":" + std::string(directory) + std::string(mask);
    list.width = std::max(width_of_kind(kind), static_cast<int>(searched.size()));
    list.visible = list.count <= 1 ? 1 : std::min(list.count, 10);
    // The height is the visible rows plus four for title, footer and their two rules: 7 entries
    // give 11, and 25 entries give 14.
    const int height = list.count <= 1 ? 5 : list.count <= 10 ? list.count + 4 : 14;
    list.row = dialog::pair_at(position, 0);
    list.column = dialog::pair_at(position, 2);
    // The title shows the first two characters of the mask followed by the filter, or by "MSK"
    // without one, so "*.*" appears as "*.MSK".
    const std::string title = std::string(drive) + ":" + std::string(directory) + std::string(mask.substr(0, 2)) +
                              (filter.empty() ? std::string("MSK") : std::string(filter));
    POSBOX(std::string(position) + dialog::two_digits(list.width) + dialog::two_digits(height), title,
           "            Esc= Fin             ", kEntry, kEntry, kTitle);

    // Level 0 with mode 0 closes the top-most window, and the zero corners restore the rectangle
    // saved when it was opened.
    const auto close = [&] { FENSTER(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0); };
    if (list.count == 0) {
        std::string text;
        CENTSTR("AUCUN FICHIER TROUVE  ", i16(list.width), text);
        dialog::put_text(list.row + 2, list.column, text, kEntry);
        beep();
        path.clear();
        result = "VERZ LEER";
        // Holds the message on the screen before the box is taken away.
        DELAY(1);
        close();
        return;
    }
    for (int k = 1; k <= list.visible; ++k) list.draw(k, k, kEntry);
    if (list.visible < list.count) list.rule(list.rule_below(), kArrowDown);
    list.draw(1, 1, kCurrent);

    for (;;) {
        const platform::Key key = dialog::poll_key();
        if (key.extended() && key.scan == kScanUp) {
            list.up();
        } else if (key.extended() && key.scan == kScanDown) {
            list.down();
        } else if (key.ascii == 27 || (key.extended() && key.scan == kScanF5)) {
            // Escape and F5 give the same result.
            path.clear();
            result = "f5";
            break;
        } else if (key.ascii == 13) {
            // The current number goes through the sort index to find the entry itself.
            const std::string& line = lines[static_cast<std::size_t>(list.order[static_cast<std::size_t>(list.current)])];
            // The first 12 characters have room for an 8.3 file name; the rest of the entry is
            // left out. The directory is joined as it stands, so it must bring its own closing
            // separator.
            path = std::string(drive) + ":" + std::string(directory) + line.substr(0, 12);
            result = "ALT";
            break;
        }
    }
    close();
}

}  // namespace rearrange
