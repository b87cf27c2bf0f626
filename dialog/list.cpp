/*
 * Runs a framed, scrolling list on the text screen, and a choice menu on top of it. run_list
 * builds a List from a vector of text parameters; its constructor settles the box geometry once,
 * then run opens the save window, draws the box and hands control to act, the key loop. Drawing
 * and movement share sel_, the current item, and top_, the number of items scrolled off above.
 * run_menu packs its arguments into the same parameter vector, calls the list routine it is given
 * and turns the number that comes back into the text of the choice.
 */
#include "dialog/list.h"

#include <algorithm>
#include <sstream>

#include "lowlevel/strings.h"
#include "lowlevel/video.h"
#include "platform/machine.h"
#include "dialog/screen.h"

namespace dialog {

namespace {

using platform::Key;

constexpr std::uint8_t kShadow = 8;
constexpr std::uint8_t kArrowUp = 24, kArrowDown = 25;
// act() handles these scan codes itself before it tests the ending keys, so with this default no
// extended key ends the list. They still count for a row editor's numeric key name: "71" returns
// 10071 unless one of the look's name lists holds it.
constexpr std::string_view kDefaultEndKeys = " 63 71 79 73 81 72 80";
constexpr std::uint8_t kScanF5 = 63, kScanHome = 71, kScanEnd = 79, kScanPgUp = 73, kScanPgDn = 81,
                       kScanUp = 72, kScanDown = 80;

// Frame pieces of a frame style: the sides and corners of the frame, and the rule across it.
struct Pieces {
    std::uint8_t side, left_joint, rule, right_joint, top_left, top_right, bottom_left, bottom_right, across;
};

Pieces pieces_of(long style) {
    switch (style) {
    case 0: return {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
    case 1: return {179, 195, 196, 180, 218, 191, 192, 217, 196};  // │ ├ ─ ┤ ┌ ┐ └ ┘ ─
    case 2: return {186, 199, 196, 182, 201, 187, 200, 188, 205};  // ║ ╟ ─ ╢ ╔ ╗ ╚ ╝ ═
    // Any other style is itself the character code of every piece, cut to one byte: style 219
    // draws the whole frame with character 219.
    default: {
        const auto c = static_cast<std::uint8_t>(style & 0xFF);
        return {c, c, c, c, c, c, c, c, c};
    }
    }
}

// A missing parameter reads as empty text, which number_of turns into 0, so a short parameter
// vector is accepted.
std::string param(const std::vector<std::string>& p, std::size_t i) { return i < p.size() ? p[i] : std::string(); }

// Hot keys: digits, capital letters and the three capital umlauts of the character set.
bool hot_key_char(std::uint8_t c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || c == 0x99 || c == 0x9A || c == 0x8E;
}
// Has to run before hot_key_char, which refuses small letters.
std::uint8_t fold_hot(std::uint8_t c) {
    switch (c) {
    case 0x81: return 0x9A;  // ü
    case 0x84: return 0x8E;  // ä
    case 0x94: return 0x99;  // ö
    default: return lowlevel::fold_az(c);
    }
}

// Holds references to the caller's items, marks and look, so all three must outlive it. n_ is
// counted once in the constructor: a row editor may change the text of items, but must not shrink
// the vector below n_ + 1 elements, or item() would index past its end.
class List {
public:
    List(std::vector<std::string>& items, std::vector<std::int16_t>& marks, const std::vector<std::string>& params,
         const ListLook& look)
        : items_(items), marks_(marks), look_(look) {
        width_ = static_cast<int>(number_of(param(params, 1)));
        x_ = static_cast<int>(number_of(param(params, 2)));
        // A column out of range falls back to 1, not to the nearest bound: 78 opens at column 1.
        if (x_ < 2 || x_ > 77) x_ = 1;
        y_ = static_cast<int>(number_of(param(params, 3)));
        if (y_ < 2 || y_ > 23) y_ = 1;
        height_ = std::min<int>(static_cast<int>(number_of(param(params, 4))), 24);
        title_ = param(params, 5);
        footer_ = param(params, 6);
        style_ = number_of(param(params, 7));
        shadow_ = number_of(param(params, 8)) != 0;
        choose_at_once_ = number_of(param(params, 9)) == 1;
        callback_ = number_of(param(params, 10)) != 0;
        id_ = param(params, 11);
        hot_column_ = static_cast<int>(number_of(param(params, 12)));
        std::istringstream keys(param(params, 13).empty() ? std::string(kDefaultEndKeys) : param(params, 13));
        for (std::string w; keys >> w;) end_keys_.push_back(number_of(w));
        stays_ = number_of(param(params, 14)) != 0;

        // Item 0 is not a line, so counting starts at size - 1 and trailing empty items are taken
        // off; an empty item in the middle stays. An empty vector gives -1, which is lifted to 0.
        // This must come before layout(), which caps the visible rows at n_.
        n_ = static_cast<int>(items_.size()) - 1;
        while (n_ > 0 && items_[static_cast<std::size_t>(n_)].empty()) --n_;
        n_ = std::max(n_, 0);
        layout();
    }

    int count() const { return n_; }

    // The list's key loop; returns the selection.
    int run(int start, const RowEditor& editor) {
        sel_ = start < 1 || start > n_ ? 1 : start;
        // Puts a start item beyond the first page on the last visible row: item 15 with 10 rows
        // gives top_ 5 and shows items 6 to 15.
        top_ = sel_ > visible_ ? sel_ - visible_ : 0;
        // The saved area has to cover everything draw_box paints, including the shadow's extra row
        // and two extra columns, or parts of it would stay on the screen after closing.
        if (!stays_) look_.window.open(y_, x_, y_ + height_ - 1 + (shadow_ ? 1 : 0), x_ + width_ + 1 + (shadow_ ? 2 : 0));
        draw_box();
        draw_page();
        int result = act(editor);
        if (!stays_) look_.window.close();
        return result;
    }

private:
    // Turns the requested height into visible item rows, then derives the height back from them,
    // so a short list gets a small box. With 20 items, height 18, row 10, frame, title and footer,
    // fixed is 6 and 12 rows remain; 10 + 12 + 6 - 1 = 27 passes row 25, so visible_ drops to 10
    // and height_ to 16.
    void layout() {
        // The box keeps to the screen: columns x..x+w+1 and rows y..y+h-1.
        width_ = std::clamp(width_, 1, 79 - x_);
        title_ = title_.substr(0, static_cast<std::size_t>(width_));
        footer_ = footer_.substr(0, static_cast<std::size_t>(width_));
        frame_rows_ = style_ != 0 ? 1 : 0;
        title_rows_ = title_.empty() ? 0 : 1;
        footer_rows_ = footer_.empty() ? 0 : 1;
        // Each part costs two rows: the frame its top and bottom, the title and the footer a text
        // row and a rule.
        const int fixed = 2 * (frame_rows_ + title_rows_ + footer_rows_);
        visible_ = height_ - fixed;
        if (visible_ > n_) visible_ = n_;
        if (y_ + visible_ + fixed - 1 > 25) visible_ = 25 - y_ + 1 - fixed;
        visible_ = std::max(visible_, 1);
        height_ = visible_ + fixed;
        arrows_ = visible_ < n_;
        first_row_ = y_ + frame_rows_ + 2 * title_rows_;
    }

    // Without a kind_of function any nonzero mark is a separator, so locked lines exist only where
    // the look supplies one.
    LineKind kind(int i) const {
        const std::int16_t m = i >= 0 && static_cast<std::size_t>(i) < marks_.size() ? marks_[static_cast<std::size_t>(i)] : 0;
        return look_.kind_of ? look_.kind_of(m) : (m == 0 ? LineKind::Item : LineKind::Separator);
    }
    bool selectable(int i) const { return i >= 1 && i <= n_ && kind(i) == LineKind::Item; }
    const std::string& item(int i) const { return items_[static_cast<std::size_t>(i)]; }

    // Spans the text width plus both side columns, so it must be written from x_ for the joints to
    // land on the frame's sides.
    std::string rule() const {
        const Pieces p = pieces_of(style_);
        std::string r(1, static_cast<char>(p.left_joint));
        r.append(static_cast<std::size_t>(width_), static_cast<char>(p.rule));
        r.push_back(static_cast<char>(p.right_joint));
        return r;
    }

    void draw_box() {
        const Pieces p = pieces_of(style_);
        const ListColours& c = look_.colours;
        const int bottom = y_ + height_ - 1, right = x_ + width_ + 1;
        if (frame_rows_) {
            std::string top(1, static_cast<char>(p.top_left)), low(1, static_cast<char>(p.bottom_left));
            top.append(static_cast<std::size_t>(width_), static_cast<char>(p.across));
            low.append(static_cast<std::size_t>(width_), static_cast<char>(p.across));
            top.push_back(static_cast<char>(p.top_right));
            low.push_back(static_cast<char>(p.bottom_right));
            put_text(y_, x_, top, c.frame);
            put_text(bottom, x_, low, c.frame);
        }
        for (int r = y_ + frame_rows_; r <= bottom - frame_rows_; ++r) {
            put_text(r, x_, std::string(1, static_cast<char>(p.side)), c.frame);
            put_text(r, right, std::string(1, static_cast<char>(p.side)), c.frame);
        }
        // A title starts half its length left of the middle: width 20 and 7 letters give 10 - 3 =
        // 7 leading blanks. layout() has cut both texts to width_, so the number of blanks cannot
        // go negative.
        const int lead = width_ / 2;
        if (title_rows_) {
            put_text(y_ + frame_rows_, x_ + 1, fit(std::string(static_cast<std::size_t>(lead - static_cast<int>(title_.size()) / 2), ' ') + title_, width_), c.title);
            put_text(y_ + frame_rows_ + 1, x_, rule(), c.frame);
        }
        if (footer_rows_) {
            put_text(bottom - frame_rows_, x_ + 1, fit(std::string(static_cast<std::size_t>(lead - static_cast<int>(footer_.size()) / 2), ' ') + footer_, width_), c.footer);
            put_text(bottom - frame_rows_ - 1, x_, rule(), c.frame);
        }
        if (shadow_) {
            // Two strips make the shadow: two columns to the right starting one row down, and one
            // row below starting two columns in.
            lowlevel::ATTRRECT(static_cast<std::int16_t>(y_ + 1), static_cast<std::int16_t>(right + 1),
                               static_cast<std::int16_t>(bottom + 1), static_cast<std::int16_t>(right + 2), kShadow);
            lowlevel::ATTRRECT(static_cast<std::int16_t>(bottom + 1), static_cast<std::int16_t>(x_ + 2),
                               static_cast<std::int16_t>(bottom + 1), static_cast<std::int16_t>(right + 2), kShadow);
        }
    }

    void draw_line(int i, bool bar) {
        const int row = first_row_ + (i - top_ - 1);
        const ListColours& c = look_.colours;
        const LineKind k = kind(i);
        // A separator looks the same with and without the bar.
        if (k == LineKind::Separator) {
            put_text(row, x_, rule(), c.frame);
            return;
        }
        // The sides are written again because a separator shown on this row before scrolling has
        // put its joints there.
        const std::string side(1, static_cast<char>(pieces_of(style_).side));
        put_text(row, x_, side, c.frame);
        put_text(row, x_ + width_ + 1, side, c.frame);
        const std::uint8_t a = k == LineKind::Locked ? (bar ? c.locked_bar : c.locked) : (bar ? c.bar : c.item);
        put_text(row, x_ + 1, fit(item(i), width_), a);
    }

    // Draws every line without the bar; act() adds it at the start of its next pass.
    void draw_page() {
        for (int i = top_ + 1; i <= top_ + visible_; ++i) draw_line(i, false);
        if (!arrows_) return;
        const Pieces p = pieces_of(style_);
        const ListColours& c = look_.colours;
        const int right = x_ + width_ + 1;
        // The arrows take the place of the right-hand corners, so a corner piece must be put back
        // once nothing is left in that direction.
        if (top_ > 0) put_text(y_, right, std::string(1, static_cast<char>(kArrowUp)), c.arrow);
        else put_text(y_, right, std::string(1, static_cast<char>(p.top_right)), c.frame);
        if (top_ + visible_ < n_) put_text(y_ + height_ - 1, right, std::string(1, static_cast<char>(kArrowDown)), c.arrow);
        else put_text(y_ + height_ - 1, right, std::string(1, static_cast<char>(p.bottom_right)), c.frame);
    }

    // Changes top_ by the least that makes item i visible: with top_ 5 and 10 rows, item 16 gives
    // 6 and item 3 gives 2.
    void scroll_to(int i) {
        if (i <= top_) top_ = i - 1;
        else if (i > top_ + visible_) top_ = i - visible_;
    }

    // The selectable item after (step 1) or before (step -1) the current one, wrapping at the
    // ends; the current item when there is none.
    int neighbour(int step) const {
        int i = sel_;
        // n_ steps go round once and end on sel_ itself, so the loop finishes even when no other
        // line can be chosen.
        for (int k = 0; k < n_; ++k) {
            i += step;
            if (i > n_) i = 1;
            if (i < 1) i = n_;
            if (selectable(i)) return i;
        }
        return sel_;
    }

    void move(int step) {
        const int to = neighbour(step);
        // Starting from the page's edge brings separators before the first choice into view as
        // well; scroll_to then corrects top_ if the item lies further on.
        if (step > 0 && to < sel_) top_ = 0;                      // wrapped to the first page
        if (step < 0 && to > sel_) top_ = n_ - visible_;          // wrapped to the last page
        sel_ = to;
        scroll_to(sel_);
    }

    // Keeps the bar on its screen row: from top_ 0 and item 4, new_top 10 gives item 14. If that
    // item cannot be chosen, neither the page nor the bar moves.
    void page(int new_top) {
        const int row = sel_ - top_;
        if (selectable(new_top + row)) {
            top_ = new_top;
            sel_ = new_top + row;
        }
    }

    int hot_search(std::uint8_t key) const {
        // The hot column counts from 1. An item shorter than that never matches, and column 0,
        // which an empty parameter gives, turns hot keys off.
        auto matches = [&](int i) {
            const std::string& t = item(i);
            return selectable(i) && hot_column_ >= 1 && static_cast<std::size_t>(hot_column_) <= t.size() &&
                   lowlevel::fold_az(static_cast<std::uint8_t>(t[static_cast<std::size_t>(hot_column_ - 1)])) == key;
        };
        // The search begins on the current item, so a key that fits it finds it again instead of
        // the next match. Items before the start are tried last.
        const int from = look_.hot_search_restarts_from_last && sel_ == n_ ? 1 : sel_;
        for (int i = from; i <= n_; ++i)
            if (matches(i)) return i;
        if (from > 1)
            for (int i = 1; i < from; ++i)
                if (matches(i)) return i;
        return 0;
    }

    bool listed(long code) const { return std::find(end_keys_.begin(), end_keys_.end(), code) != end_keys_.end(); }
    static bool named(const std::vector<std::string_view>& names, const std::string& key) {
        return std::find(names.begin(), names.end(), key) != names.end();
    }

    // Each pass shows the bar, takes a key name from the editor or else a key from the keyboard,
    // removes the bar and acts on the input. The branches are tried in order, so a key claimed by
    // an earlier one never reaches the ending-key tests.
    int act(const RowEditor& editor) {
        for (;;) {
            draw_line(sel_, true);
            std::string name;
            if (callback_ && editor && kind(sel_) == LineKind::Item) {
                std::int16_t index = static_cast<std::int16_t>(sel_);
                const int row = first_row_ + (sel_ - top_ - 1);
                editor(id_, static_cast<std::int16_t>(row), static_cast<std::int16_t>(x_ + 1), static_cast<std::int16_t>(row),
                       static_cast<std::int16_t>(x_ + width_), index, items_, marks_, name);
                // An index outside 1 to n_ is ignored. A valid one moves the bar before the
                // returned key name is acted on, so "pd" pages from the new item.
                if (index >= 1 && index <= n_ && index != sel_) {
                    draw_line(sel_, false);
                    sel_ = index;
                    scroll_to(sel_);
                    draw_page();
                }
            }
            // The blank is only a filler for when the editor gave a name; the tests below look at
            // the key only if the name is empty.
            Key key{' ', 0};
            if (name.empty()) key = poll_key();
            draw_line(sel_, false);

            const bool ext = name.empty() && key.extended();
            // Ordinary keys lose their scan code here, so an 8 from the number pad, which shares
            // code 72 with Up, counts as a hot key.
            const std::uint8_t scan = ext ? key.scan : 0;
            if (name.empty() && key.ascii == 13) {
                // Home, End, the start item or the editor can leave the bar on a line that cannot
                // be chosen; Enter then only beeps.
                if (selectable(sel_)) return sel_;
                platform::machine().sound(100, 1);
            } else if ((name.empty() && key.ascii == 27) || scan == kScanF5 || name == "f5") {
                return 0;
            } else if (name.empty() && !ext) {
                const std::uint8_t c = fold_hot(key.ascii);
                if (hot_key_char(c)) {
                    if (const int found = hot_search(c)) {
                        if (choose_at_once_) return found;
                        sel_ = found;
                        scroll_to(sel_);
                    }
                }
            } else if (scan == kScanUp || named(look_.up_names, name)) {
                move(-1);
            } else if (scan == kScanDown || named(look_.down_names, name)) {
                move(1);
            } else if (scan == kScanPgUp || name == "pu") {
                if (top_ > 0) page(std::max(0, top_ - visible_));
            } else if (scan == kScanPgDn || name == "pd") {
                // With 25 items and 10 rows, top_ goes from 0 to 10, then to 15, because only 5
                // items remain below; the last page is always full.
                page(n_ - (top_ + visible_) < visible_ ? n_ - visible_ : top_ + visible_);
            } else if (scan == kScanHome || named(look_.home_names, name)) {
                sel_ = 1;
                top_ = 0;
            } else if (scan == kScanEnd || named(look_.end_names, name)) {
                sel_ = n_;
                top_ = n_ - visible_;
            } else if (ext && listed(scan)) {
                // The offset keeps codes apart from item numbers; run_menu takes any result above
                // 1000 for an ending key.
                return 10000 + scan;
            } else if (!name.empty() && number_of(name) > 0 && listed(number_of(name))) {
                return 10000 + static_cast<int>(number_of(name));
            }
            draw_page();
        }
    }

    std::vector<std::string>& items_;
    std::vector<std::int16_t>& marks_;
    const ListLook& look_;
    int width_ = 0, x_ = 1, y_ = 1, height_ = 0;
    std::string title_, footer_, id_;
    long style_ = 0;
    bool shadow_ = false, choose_at_once_ = false, callback_ = false, stays_ = false, arrows_ = false;
    int hot_column_ = 0;
    std::vector<long> end_keys_;
    int n_ = 0, visible_ = 0, frame_rows_ = 0, title_rows_ = 0, footer_rows_ = 0, first_row_ = 0;
    // top_ stays within 0 to n_ - visible_; item i is on screen while top_ < i <= top_ + visible_.
    int sel_ = 1, top_ = 0;
};

}  // namespace

void run_list(std::vector<std::string>& items, std::vector<std::int16_t>& marks, const std::vector<std::string>& params,
              std::int16_t& selection, const ListLook& look, const RowEditor& editor) {
    hide_cursor();
    List list(items, marks, params, look);
    // Returns before any window opens, since run() relies on at least one item.
    if (list.count() == 0) {
        if (look.empty_gives_leave) selection = 0;
        return;
    }
    selection = static_cast<std::int16_t>(list.run(selection, editor));
}

void run_menu(std::vector<std::string>& items, std::int16_t column, std::int16_t row, std::string& selection,
              std::string_view framestyle, std::string_view shadow, std::string_view hotcolumn,
              std::string_view hotselect, const ListRoutine& list) {
    // Makes items[0] and items[last] exist; a single element serves as both title and footer.
    if (items.empty()) items.emplace_back();
    const std::size_t last = items.size() - 1;
    std::vector<std::string> params(21);
    params[0] = "-1!";
    params[1] = std::to_string(longest(items) + 2);
    params[2] = std::to_string(column);
    params[3] = std::to_string(row);
    params[4] = "18";
    params[5] = items[0];
    params[6] = items[last];
    params[7] = framestyle;
    params[8] = shadow;
    params[9] = hotselect;
    params[10] = "0";
    params[11] = "zmenu";
    params[12] = hotcolumn;
    const std::string footer = items[last];
    // Once emptied, the footer is a trailing empty item, which List does not count, so it is not
    // offered as a choice. Its text is already in params and goes back into the caller's vector
    // after the loop.
    if (last > 0) items[last].clear();
    std::vector<std::int16_t> marks(items.size(), 0);
    const auto start = static_cast<std::int16_t>(number_of(selection));
    std::int16_t chosen = start;
    do {
        // Reset on each round, so the list reopens on the preselected item and not on the ending
        // code.
        chosen = start;
        list(items, marks, params, chosen);
    } while (chosen > 1000);
    items[last] = footer;
    selection = chosen <= 0 || static_cast<std::size_t>(chosen) >= items.size() ? std::string("f5")
                                                                                 : items[static_cast<std::size_t>(chosen)];
}

}  // namespace dialog
