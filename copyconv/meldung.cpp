// BASIS7's message box and menu.
#include <algorithm>
#include <functional>
#include <iterator>

#include "copyconv/basis7.h"
#include "copyconv/basis7_intern.h"
#include "copyconv/bild.h"
#include "copyconv/zeichen.h"
#include "formats/text.h"
#include "platform/machine.h"

namespace copyconv {

using namespace basis7;

namespace {

// Ends each message line rather than separating lines, so "A▒B▒C" gives the two lines A and B and
// the C after the last end mark is dropped.
constexpr char kLineEnd = "▒"_cp.bytes[0];
constexpr auto kDividerLeft = "├"_cp, kDividerRight = "┤"_cp;
constexpr auto kHinweis = "┤ Hinweis ├"_cp;
constexpr auto kWarnung = "┤ Warnung ├"_cp;
constexpr auto kFehler = "┤ FEHLER ├"_cp;

std::int16_t s16(int v) { return static_cast<std::int16_t>(v); }

std::vector<std::string> message_lines(std::string_view text) {
    std::vector<std::string> lines;
    for (std::size_t at = 0;;) {
        const std::size_t end = text.find(kLineEnd, at);
        if (end == std::string_view::npos) return lines;
        lines.emplace_back(text.substr(at, end - at));
        at = end + 1;
    }
}

// An unlisted letter leaves the line as it stands, except that an empty line becomes one blank.
std::string aligned(std::string line, char how, int width, char fill) {
    switch (how) {
        case 'L': {
            // On a line of blanks the search gives npos, which the min turns into the whole
            // length, so the line is emptied before it is filled.
            line.erase(0, std::min(line.find_first_not_of(' '), line.size()));
            line.resize(static_cast<std::size_t>(width), fill);
            return line;
        }
        case 'R': {
            // npos + 1 wraps to 0, so a line of blanks is emptied here too.
            line.erase(std::min(line.find_last_not_of(' ') + 1, line.size()));
            return formats::right_aligned(line, static_cast<std::size_t>(width), fill);
        }
        case 'Z': return ZENTRIER(line, s16(width), std::string_view(&fill, 1));
        default: return line.empty() ? std::string(" ") : line;
    }
}

// The answer of a box without answer keys: the key pressed within `seconds` (0: the next key),
// or nothing.
std::string timed_answer(std::int16_t seconds) {
    if (seconds <= 0) return key_text(next_key());
    platform::Machine& m = platform::machine();
    m.present(true);
    const double until = m.base_clock().monotonic() + seconds;
    // Once the time is up, the empty string tells the caller that no key came.
    while (m.base_clock().monotonic() < until)
        if (const auto k = m.keyboard().read_nowait()) return key_text(*k);
    return "";
}

}  // namespace

// `kind` works both ways: "1" to "3" on entry picks a fixed title, and on return it holds the
// answer. The first character of `mode` is the alignment, the rest are the answer keys. Without a
// fixed title the first line of the text stands in the frame as the title; the last line is the
// prompt in either case. A text without a complete line shows no box and leaves `kind` as it was.
void MELDFENSTER(std::string_view colours, std::string_view text, std::string_view mode, std::int16_t seconds,
                 std::int16_t shadow, std::string& kind) {
    std::vector<std::string> lines = message_lines(text);
    if (lines.empty()) return;
    const int sr = shadow != 0 ? 1 : 0, sc = shadow != 0 ? 2 : 0;
    // The saved rectangle must fit the screen: rows for the lines and two frame rows plus the
    // shadow and the saved row below it, columns for the text, frame, fill and shadow columns.
    const std::size_t most_lines = static_cast<std::size_t>(22 - sr);
    // Drops lines from before the last one, because that one is the prompt. Of 25 lines without a
    // shadow, 1 to 21 and 25 remain.
    if (lines.size() > most_lines) lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(most_lines) - 1, lines.end() - 1);
    const int n = static_cast<int>(lines.size());
    int width = 0;
    for (const std::string& l : lines) width = std::max(width, static_cast<int>(l.size()));
    // This limit (75, or 71 with a shadow) keeps the rightmost column allowed for `x` below at 1
    // or more.
    width = std::min(width, 75 - 2 * sc);

    const std::uint8_t box = colour_at(colours, 0), lit = colour_at(colours, 1);
    const bool has_kind = kind.size() == 1 && kind[0] >= '1' && kind[0] <= '3';
    if (!mode.empty()) {
        std::string how(1, mode[0]);
        GROSSTAB(how, "");
        // The last line is left out, since it is centred as the prompt further down.
        for (int i = 0; i + 1 < n; ++i) {
            // A first line that serves as title is filled with the frame's rule, so that the top
            // edge runs on beside it.
            const char fill = i == 0 && !has_kind ? static_cast<char>(kHorizontal) : ' ';
            lines[static_cast<std::size_t>(i)] = aligned(lines[static_cast<std::size_t>(i)], how[0], width, fill);
        }
    }
    // Alignment is skipped for an empty `mode` and does not cut under an unlisted letter, so lines
    // longer than the box are cut here.
    for (std::string& l : lines)
        if (static_cast<int>(l.size()) > width) l.resize(static_cast<std::size_t>(width));

    // The box opens at the cursor, moved left or up as far as it needs to fit: with width 20 and a
    // shadow, a cursor in column 70 gives 76 - 20 - 4 = 52.
    const int x = std::max(1, std::min(cursor_column(), 76 - width - 2 * sc));
    const int y = std::max(1, std::min(cursor_row(), 23 - n - sr));
    FENSTSTAPEL(0, 1, s16(x), s16(y), s16(width + 2), s16(n + 2), box, 1, ' ', shadow);

    std::string title = lines[0];
    if (has_kind) {
        const std::string_view kTitles[] = {kHinweis, kWarnung, kFehler};
        const int k = kind[0] - '1';
        if (k == 0) TONAUS(1000, 1);
        if (k == 1) TONAUS(1500, 2);
        if (k == 2) {
            TONAUS(1300, 2);
            TONAUS(1300, 2);
        }
        const char rule = static_cast<char>(kHorizontal);
        title = ZENTRIER(kTitles[k], s16(width), std::string_view(&rule, 1));
    }
    put(y, x + 2, title, box);
    // `i` is the row below the top edge and shows line i - 1. Without a fixed title the first line
    // is already in the frame, so the loop starts at 2 and row 1 stays free.
    for (int i = has_kind ? 1 : 2; i < n; ++i) {
        const std::string& l = lines[static_cast<std::size_t>(i - 1)];
        // One "@" anywhere makes the whole line a divider, and its text is not shown. The divider
        // starts one column before the text and is two wider, so its ends fall on both sides of
        // the text area.
        if (l.find('@') != std::string::npos)
            put(y + i, x + 1,
                std::string(kDividerLeft) + std::string(static_cast<std::size_t>(width), static_cast<char>(kHorizontal)) +
                    std::string(kDividerRight),
                box);
        else
            put(y + i, x + 2, l, box);
    }
    const std::string prompt = ZENTRIER(lines.back(), s16(width), " ");
    put(y + n, x + 2, prompt, box);

    const std::string_view answers = mode.size() > 1 ? mode.substr(1) : std::string_view();
    // Lights the first place in the prompt where each answer key stands, compared exactly. A key
    // missing from the prompt is not lit but is still passed on as an answer.
    for (const char a : answers)
        if (const std::size_t at = prompt.find(a); at != std::string::npos)
            put(y + n, x + 2 + static_cast<int>(at), std::string_view(&prompt[at], 1), lit);
    // `seconds` counts only for a box without answer keys. The answer is taken before the window
    // opened above is closed again.
    kind = answers.empty() ? timed_answer(seconds) : TASTWAHL(answers);
    FENSTZU();
}

// ---- the menu ---------------------------------------------------------------------------------

namespace {

// What the menu keeps from one return to the next call, for the whole run.
struct MenuMemory {
    std::int16_t selection = -1;  // none yet
    // The bar's place in the grid, counted from 0: the row, and the column as a distance in
    // characters, which is divided by the column width when it is read back.
    int bar_row = 0, bar_offset = 0;
};

constexpr std::uint8_t kUp = 72, kDown = 80, kLeft = 75, kRight = 77, kHome = 71, kEnd = 79;

std::string four_digits(int n) { return formats::right_aligned(std::to_string(n), 4, '0'); }

// The view and bar of one menu. Items count from 1 (element 0 is not shown) and fill the grid
// column by column; `top` is the item in the first cell and `sel` the one under the bar. Movements
// change only these two numbers and keep `sel` in view; drawing is a separate step. Items and
// flags are held by reference, so they must outlive the object.
class Menu {
public:
    // Needs at least one real item, because the width of item 1 becomes that of every column. The
    // cursor's position at this moment becomes the grid's upper left corner.
    Menu(int columns, int rows, std::vector<std::string>& items, const std::vector<std::int16_t>& flags,
         std::string_view colours, std::string_view marks)
        : cols_(std::max(columns, 1)), rows_(std::max(rows, 1)), items_(items), flags_(flags),
          n_(static_cast<int>(items.size()) - 1), width_(static_cast<int>(items[1].size())),
          row0_(cursor_row()), col0_(cursor_column()), bar_(colour_at(colours, 0)), item_(colour_at(colours, 1)),
          locked_(colour_at(colours, 2)) {
        // Both characters are needed, the toggle key and then the mark. Otherwise the toggle stays
        // a blank and the blank key just moves the bar down.
        if (marks.size() >= 2) {
            toggle = marks[0];
            mark_ = marks[1];
            has_marks_ = true;
        }
    }

    int cells() const { return cols_ * rows_; }
    int last() const { return std::min(top + cells() - 1, n_); }
    // An item beyond the end of a shorter flag list is selectable.
    bool locked(int i) const { return static_cast<std::size_t>(i) < flags_.size() && flags_[static_cast<std::size_t>(i)] == -1; }
    int column_width() const { return width_ + 1; }

    // Places the view from a selection and the bar's place in the grid; a place that does not
    // fit puts the bar in the grid's first cell.
    void place(int selection, int bar_row, int bar_column) {
        // With 3 rows, selection 8 and the bar in row 1, column 1, `top` is 8 - 3 - 1 = 4.
        sel = std::clamp(selection, 1, n_);
        top = sel - bar_column * rows_ - bar_row;
        if (bar_row < 0 || bar_row >= rows_ || bar_column < 0 || bar_column >= cols_ || top < 1) top = sel;
    }
    // Scrolls no further than needed: with 6 cells and `top` 1, selection 9 gives `top` 4.
    void show_selection() {
        if (sel < top) top = sel;
        if (sel > top + cells() - 1) top = sel - cells() + 1;
    }
    // Off an unselectable item: forwards to the next selectable one, else backwards.
    void settle() {
        if (!locked(sel)) return;
        for (int i = sel + 1; i <= n_; ++i)
            if (!locked(i)) return void((sel = i, show_selection()));
        // When every item is locked, the bar stays on its locked item.
        for (int i = sel - 1; i >= 1; --i)
            if (!locked(i)) return void((sel = i, show_selection()));
    }

    void draw_item(int i, bool with_bar) const {
        const int idx = i - top;
        std::uint8_t a = locked(i) ? locked_ : item_;
        // On a locked item the bar takes the high half of the locked colour as its low half, so
        // 0x70 becomes 0x07.
        if (with_bar) a = locked(i) ? static_cast<std::uint8_t>((locked_ >> 4) & 0x0F) : bar_;
        std::string t = items_[static_cast<std::size_t>(i)];
        t.resize(static_cast<std::size_t>(width_), ' ');
        put(row0_ + idx % rows_, col0_ + (idx / rows_) * column_width(), t, a);
    }
    void draw_items() const {
        for (int i = top; i <= last(); ++i) draw_item(i, false);
    }

    // Scrolling goes item by item, so at the end of the grid every item shifts by one cell, not by
    // a column.
    void down() {
        if (sel >= n_) return;
        ++sel;
        if (sel > top + cells() - 1) ++top;
    }
    void up() {
        if (sel <= 1) return;
        --sel;
        if (sel < top) --top;
    }
    void home() { sel = top = 1; }
    void end() {
        sel = n_;
        top = std::max(n_ - cells() + 1, 1);
    }
    char hot_key_of(int i) const {
        std::string_view t = items_[static_cast<std::size_t>(i)];
        // Skips the mark and the character after it, otherwise a marked item would answer to the
        // mark instead of its own first letter.
        if (has_marks_ && !t.empty() && t[0] == mark_) t.remove_prefix(std::min<std::size_t>(2, t.size()));
        const std::size_t at = t.find_first_not_of(' ');
        if (at == std::string_view::npos) return 0;
        std::string c(1, t[at]);
        GROSSTAB(c, kUmlautPairs);
        return c[0];
    }
    // Searches behind the bar first and then from item 1, so pressing the same key repeatedly goes
    // round all items with that letter. Locked items match too; `move` steps past them.
    void hot(char typed) {
        std::string key(1, typed);
        GROSSTAB(key, kUmlautPairs);
        for (int i = sel + 1; i <= n_; ++i)
            if (hot_key_of(i) == key[0]) return void((sel = i, show_selection()));
        for (int i = 1; i <= n_; ++i)
            if (hot_key_of(i) == key[0]) return void((sel = i, show_selection()));
    }
    // Writes into the caller's own list, which is how the marks get back to it. The first
    // character of an item is overwritten, so it must be kept free for the mark.
    void toggle_mark() {
        std::string& t = items_[static_cast<std::size_t>(sel)];
        if (has_marks_ && !t.empty()) t[0] = t[0] == mark_ ? ' ' : mark_;
    }

    // Applies a movement; without "W" a movement that leaves the bar on an unselectable item is
    // applied again (`again`, the same movement, or Down after Home and Up after End) as long as
    // it moves the bar, and when no selectable item is reached the bar stays where it was.
    template <class F, class G>
    void move(bool may_rest, F first, G again) {
        const int s0 = sel, t0 = top;
        first();
        if (may_rest) return;
        // The count is needed for hot keys: two locked items with the same letter would pass the
        // bar back and forth without end, and the test for a bar that stands still would not catch
        // it.
        for (int k = 0; k < n_ && locked(sel); ++k) {
            const int before = sel;
            again();
            if (sel == before) break;
        }
        if (locked(sel)) {
            sel = s0;
            top = t0;
        }
    }

    int sel = 1, top = 1;
    char toggle = ' ';

private:
    int cols_, rows_;
    std::vector<std::string>& items_;
    const std::vector<std::int16_t>& flags_;
    int n_, width_, row0_, col0_;
    std::uint8_t bar_, item_, locked_;
    char mark_ = ' ';
    bool has_marks_ = false;
};

// A menu without items: only Escape and the function keys end it.
std::string empty_menu() {
    // Any other key is ignored and the wait goes on.
    for (;;) {
        const platform::Key k = next_key();
        if (k.ascii == kEsc) return "esc";
        if (k.ascii == 0 && !TASTNAME(k.scan).empty()) return TASTNAME(k.scan);
    }
}

}  // namespace

// `options` carries the option letters in and the result out: the word for the key that ended the
// menu and the item number in four digits, such as "ret0008". "X" counts only when it stands
// alone; it draws the items and returns without reading a key.
void MENUWAHL(std::int16_t columns, std::int16_t rows, std::vector<std::string>& items,
              const std::vector<std::int16_t>& flags, std::int16_t& selection, std::string_view colours,
              std::string_view marks, std::string& options) {
    const bool only_draw = options == "X";
    const bool return_on_move = !only_draw && options.find('C') != std::string::npos;
    const bool may_rest = !only_draw && options.find('W') != std::string::npos;
    // Without items `selection` is left alone and the number returned is 0000.
    if (items.size() < 2) {
        options = (only_draw ? std::string("X") : empty_menu()) + four_digits(0);
        return;
    }
    MenuMemory& memory = platform::machine().run_state<MenuMemory>();
    Menu m(columns, rows, items, flags, colours, marks);
    const int grid_rows = std::max<int>(rows, 1);
    // The memory is shared by all menus of the run and recognised by the selection number alone.
    // If it matches, the bar comes back in the same cell instead of the first one.
    if (selection == memory.selection) m.place(selection, memory.bar_row, memory.bar_offset / m.column_width());
    else m.place(selection, 0, 0);
    if (!may_rest) m.settle();
    m.draw_items();
    std::string word = "X";
    if (!only_draw) {
        static const std::string kHot = std::string(kLetters) + "0123456789";
        const std::function<void()> down = [&] { m.down(); }, up = [&] { m.up(); };
        // As many steps down as the grid has rows lead to the same row of the next column; near
        // the end the bar stops at the last item.
        const std::function<void()> right = [&] {
            for (int k = 0; k < grid_rows; ++k) m.down();
        };
        const std::function<void()> left = [&] {
            for (int k = 0; k < grid_rows; ++k) m.up();
        };
        // The cursor keys: the word option "C" returns, the movement, and the movement applied
        // again while the bar stands on an unselectable item.
        const struct {
            std::uint8_t scan;
            const char* word;
            std::function<void()> first, again;
        } cursor_keys[] = {{kHome, "home", [&] { m.home(); }, down}, {kEnd, "end", [&] { m.end(); }, up},
                           {kDown, "cd", down, down},                {kUp, "cu", up, up},
                           {kRight, "cr", right, right},             {kLeft, "cl", left, left}};
        for (word.clear(); word.empty();) {
            // The bar is drawn just for the wait and removed after the key, so no bar is left on
            // the screen when the menu returns.
            m.draw_item(m.sel, true);
            const platform::Key k = next_key();
            m.draw_item(m.sel, false);
            const auto cursor = std::find_if(std::begin(cursor_keys), std::end(cursor_keys),
                                             [&](const auto& c) { return k.ascii == 0 && k.scan == c.scan; });
            std::string moved;
            if (k.ascii == kEsc) {
                word = "esc";
            } else if (k.ascii == kEnter) {
                // With "W" the bar can rest on a locked item, where Enter does nothing.
                if (!m.locked(m.sel)) word = "ret";
            } else if (cursor != std::end(cursor_keys)) {
                m.move(may_rest, cursor->first, cursor->again);
                moved = cursor->word;
            } else if (k.ascii != 0 && k.ascii == static_cast<std::uint8_t>(m.toggle)) {
                m.toggle_mark();
                // `moved` stays empty here, so marking an item does not end the menu even with
                // "C".
                m.move(may_rest, down, down);
            } else if (k.ascii == 0 && !TASTNAME(k.scan).empty()) {
                word = TASTNAME(k.scan);
            } else if (k.ascii != 0 && kHot.find(static_cast<char>(k.ascii)) != std::string::npos) {
                const char typed = static_cast<char>(k.ascii);
                // This test comes after the toggle key, so a letter used as the toggle marks the
                // item and does not jump.
                m.move(may_rest, [&] { m.hot(typed); }, [&] { m.hot(typed); });
                moved = std::string(1, typed);
            }
            // The key's word is returned even when the bar could not move, for example "cd" on the
            // last item. The moved view is then not redrawn here; that is left to the next call.
            if (return_on_move && !moved.empty()) word = moved;
            if (word.empty()) m.draw_items();
        }
        const int idx = m.sel - m.top;
        // With 3 rows, column width 21, `top` 4 and `sel` 8, the index is 4, which is kept as row
        // 1 and offset 21. A call that only draws does not change the memory.
        memory = {static_cast<std::int16_t>(m.sel), idx % grid_rows, idx / grid_rows * m.column_width()};
    }
    options = word + four_digits(m.sel);
    // The bar's place is handed back after Escape as well, so the caller must go by the word in
    // `options` to know whether an item was chosen.
    selection = static_cast<std::int16_t>(m.sel);
}

}  // namespace copyconv
