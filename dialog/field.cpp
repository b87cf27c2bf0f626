/*
 * Edits one fixed-width text on the screen, key by key. edit_field prepares a working copy
 * (template, counter step, alignment) and either just displays it or runs the key loop, where an
 * Editor changes that copy through a reference and keeps the cursor and insert mode. Keys that end
 * input pass through end_with, which stores the key's name and how the cursor is to be reported.
 * Only after the loop is the text aligned again, compared with the original and handed back to the
 * caller.
 */
#include "dialog/field.h"

#include <algorithm>
#include <cstdlib>

#include "platform/keys.h"
#include "platform/machine.h"
#include "dialog/screen.h"

namespace dialog {

namespace {

constexpr char kInput = '\xFE';  // ■: an input position of a template
constexpr std::uint8_t kEditing = 0x70, kDone = 0x30;

// Scan codes of the keys the editor knows.
enum Scan : std::uint8_t {
    F1 = 59, F2 = 60, F3 = 61, F4 = 62, F5 = 63, F6 = 64, F7 = 65, F8 = 66, F9 = 67, F10 = 68,
    Home = 71, Up = 72, PgUp = 73, Left = 75, Right = 77, End = 79, Down = 80, PgDn = 81, Ins = 82, Del = 83,
    ShiftF1 = 84, CtrlF1 = 94, AltF1 = 104, AltF10 = 113, CtrlPgDn = 118, CtrlPgUp = 132,
};

// Key 10 is named by '0', so one character stands for each function key in an exit-key list.
char last_of(int n) { return n == 10 ? '0' : static_cast<char>('0' + n); }

// Positions count from 1, and 0 means "no such position". The text is the caller's string, changed
// in place and never in length. In template mode the template must be as long as the text;
// otherwise it is empty and not looked at.
class Editor {
public:
    Editor(std::int16_t row, std::int16_t column, std::string& work, std::string_view templ, bool template_mode)
        : row_(row), column_(column), w_(work), templ_(templ), tmode_(template_mode) {}

    int width() const { return static_cast<int>(w_.size()); }
    int pos = 1;
    bool insert = false;

    void show(std::uint8_t attr) const { put_text(row_, column_, w_, attr); }
    void place() const { show_cursor(row_, column_ + pos - 1, insert ? 3 : 6, 7); }

    // Refusing positions outside the field lets run_of() stop at both edges. In the template
    // "■■.■■" the runs are 1 to 2 and 4 to 5, and next_input(2) gives 4.
    bool input_at(int p) const { return p >= 1 && p <= width() && templ_[static_cast<std::size_t>(p - 1)] == kInput; }
    int next_input(int p) const {
        for (int q = p + 1; q <= width(); ++q)
            if (input_at(q)) return q;
        return 0;
    }
    int prev_input(int p) const {
        for (int q = p - 1; q >= 1; --q)
            if (input_at(q)) return q;
        return 0;
    }
    int first_input() const { return next_input(0); }
    int last_input() const { return prev_input(width() + 1); }
    // The run of input positions holding p: [first, last].
    std::pair<int, int> run_of(int p) const {
        int a = p, b = p;
        while (input_at(a - 1)) --a;
        while (input_at(b + 1)) ++b;
        return {a, b};
    }

    char& at(int p) { return w_[static_cast<std::size_t>(p - 1)]; }

    // Removes the character at p; the rest up to `last` moves left and a blank enters there.
    void remove(int p, int last) {
        // With last = 4, removing position 2 turns "abcd" into "acd ".
        for (int q = p; q < last; ++q) at(q) = at(q + 1);
        at(last) = ' ';
    }
    // Inserts c at p; the characters up to `last` move right, the one at `last` is lost.
    void insert_at(int p, int last, char c) {
        // Goes from the right so that each character is copied before it is overwritten: x at
        // position 2 of "abcd" gives "axbc".
        for (int q = last; q > p; --q) at(q) = at(q - 1);
        at(p) = c;
    }

    // Cursor moves; in template mode only onto input positions.
    void left() {
        if (tmode_) {
            if (int q = prev_input(pos)) pos = q;
        } else if (pos > 1) {
            --pos;
        }
    }
    void right() {
        if (tmode_) {
            if (int q = next_input(pos)) pos = q;
        } else if (pos < width()) {
            ++pos;
        }
    }
    void home() { pos = tmode_ ? std::max(first_input(), 1) : 1; }
    void end() { pos = tmode_ ? std::max(last_input(), 1) : std::max(width(), 1); }

    void del() {
        if (width() == 0) return;
        // In a template only the cursor's own run closes up, so the fixed characters keep their
        // places.
        remove(pos, tmode_ ? run_of(pos).second : width());
    }
    // Without a template this removes the character left of the cursor and does nothing at
    // position 1. In a template the first input position loses its own character, with a tone; the
    // start of a later run loses its own character and the cursor goes back to the run before;
    // elsewhere the character to the left goes.
    void backspace() {
        if (width() == 0) return;
        if (!tmode_) {
            if (pos > 1) {
                remove(pos - 1, width());
                --pos;
            }
            return;
        }
        const auto [a, b] = run_of(pos);
        if (pos == first_input()) {
            remove(pos, b);
            platform::machine().sound(4500, 1);
        } else if (pos == a) {
            remove(pos, b);
            left();
        } else {
            remove(pos - 1, b);
            --pos;
        }
    }

    // Types c; returns true when typing ran past the end with automatic exit.
    bool type(char c, bool autoexit) {
        // In an empty field pos is still 1, a position that does not exist.
        if (width() == 0) return false;
        if (tmode_) {
            const int b = run_of(pos).second;
            if (insert) insert_at(pos, b, c);
            else at(pos) = c;
            // Moves on over fixed characters to the next run. At the last input position the
            // cursor stays, and only overwriting can end the input there, never inserting.
            if (int q = next_input(pos)) pos = q;
            else if (!insert && autoexit) return true;
            return false;
        }
        if (insert) {
            insert_at(pos, width(), c);
            if (pos < width()) ++pos;
            return false;
        }
        at(pos) = c;
        if (pos < width()) ++pos;
        else if (autoexit) return true;
        return false;
    }

private:
    std::int16_t row_, column_;
    std::string& w_;
    std::string_view templ_;
    bool tmode_;
};

// The blanks at the right end moved to the front, as blanks ("B") or as zeros ("N").
void align_right(std::string& w, char fill) {
    // "12  " becomes "  12" with "B" and "0012" with "N"; a blank field becomes all zeros with
    // "N".
    if (fill != 'B' && fill != 'N') return;
    const std::size_t kept = w.find_last_not_of(' ') + 1;  // npos + 1 == 0 for all blanks
    w = std::string(w.size() - kept, fill == 'N' ? '0' : ' ') + w.substr(0, kept);
}

}  // namespace

// An empty `allowed` counts as "a3", so an empty result can only mean that the text is itself a
// literal set and has to be kept.
std::string_view allowed_set_of(std::string_view allowed) {
    if (allowed == "n1") return "1234567890 .,+-";
    if (allowed == "n2") return "1234567890";
    if (allowed == "a1") return "ABCDEFGHIJKLMNOPQRSTUVWXYZ abcdefghijklmnopqrstuvwxyz";
    if (allowed == "a2")
        return "ABCDEFGHIJKLMNOPQRSTUVWXYZ abcdefghijklmnopqrstuvwxyz1234567890!$%&/()=?*+#,.-;:_<>@";
    if (allowed == "a3" || allowed.empty()) return "ABCDEFGHIJKLMNOPQRSTUVWXYZ abcdefghijklmnopqrstuvwxyz1234567890";
    if (allowed == "a4") return "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz1234567890";
    if (allowed == "s1") return "!$%&/()=?*+#,.-;:_<>@";
    return {};
}

// A section letter holds until the next one: "120S3A4" gives plain "120" (F1, F2, F10), shift "3"
// and alt "4". Keys before any letter are plain.
ExitKeys::ExitKeys(std::string_view list) {
    std::string* section = &plain;
    for (const char c : list) {
        if (c == 'S') section = &shift;
        else if (c == 'A') section = &alt;
        else if (c == 'C') section = &ctrl;
        else section->push_back(c);
    }
}

void edit_field(std::int16_t row, std::int16_t column, std::int16_t& cursor, std::string_view format, std::int16_t step,
                std::string& value, std::string_view templ, std::string& allowed, std::string_view exitkeys,
                std::string_view autoexit, std::string& key, std::string& change, const FieldOptions& options) {
    key.clear();
    change.clear();
    // Taken before any preparation, so a counter step or an inserted fixed character also counts
    // as a change, even when the user types nothing.
    const std::string original = value;
    std::string work = value;
    const int width = static_cast<int>(work.size());
    const auto fmt = [&](std::size_t i) { return i < format.size() ? format[i] : ' '; };
    const bool right_aligned = fmt(0) == 'R';
    bool tmode = false;
    int start = 1;

    // Display only (255) leaves the allowed set as passed and ignores the template.
    if (cursor != 255) {
        if (const std::string_view set = allowed_set_of(allowed); !set.empty()) allowed = std::string(set);
        start = cursor == 0 ? 1 : cursor;
        if (static_cast<int>(templ.size()) == width && width > 0) {
            if (templ.find(kInput) != std::string_view::npos) {
                // The fixed characters replace whatever the value holds at their places; only the
                // input positions keep the value.
                for (int p = 0; p < width; ++p)
                    if (templ[static_cast<std::size_t>(p)] != kInput) work[static_cast<std::size_t>(p)] = templ[static_cast<std::size_t>(p)];
                tmode = true;
            } else {
                // A template without input positions leaves nothing to edit: its text becomes the
                // value and the field is only displayed.
                work = templ;
                cursor = 255;
            }
        }
    }

    if (!tmode) {
        if (fmt(2) == 'Z' && step != 0) {
            // The sign is dropped, and a number too long for the field starts again at 1: in a
            // field of 3, 999 with step 1 gives 1000 and so "1". With step -1, 0 gives 1.
            const std::string n = std::to_string(std::labs(number_of(work) + step));
            work = static_cast<int>(n.size()) > width ? fit("1", width) : fit(n, width);
        }
        if (right_aligned && (fmt(1) == 'B' || fmt(1) == 'N')) {
            // The fill is taken off so that typing works on left-aligned text: "0042" with "N" is
            // edited as "42  ", and align_right() brings back "0042" at the end.
            const std::size_t lead = work.find_first_not_of(fmt(1) == 'B' ? ' ' : '0');
            work = fit(lead == std::string::npos ? std::string() : work.substr(lead), width);
        }
    }

    // Reached with 255 passed in or set above for a template without input positions. The prepared
    // text is still handed back, so a counter advances here too.
    if (cursor == 255) {
        if (right_aligned && !tmode) align_right(work, fmt(1));
        value = work;
        put_text(row, column, work, kDone);
        return;
    }

    Editor ed(row, column, work, tmode ? templ : std::string_view(), tmode);
    // The start position, kept within the field; in template mode on an input position.
    ed.pos = std::clamp(start, 1, std::max(width, 1));
    // A start on a fixed character goes to the first input position of the field, not to the
    // nearest one.
    if (tmode && !ed.input_at(ed.pos)) ed.pos = ed.first_input();
    // What F4 puts into the field: blanks at the input positions, with the fixed characters of a
    // template kept.
    const std::string blank_image = tmode ? [&] {
        std::string b(templ);
        std::replace(b.begin(), b.end(), kInput, ' ');
        return b;
    }() : std::string(static_cast<std::size_t>(width), ' ');
    const ExitKeys exits(exitkeys);
    const bool autoexit_on = autoexit == "1";

    // How the cursor is reported: the position reached, 0, or, for navigation keys, whichever of
    // the two the options choose.
    enum class Out { Position, Zero, Navigation };
    Out out = Out::Position;
    bool done = false;
    auto end_with = [&](std::string name, Out o) {
        key = std::move(name);
        out = o;
        done = true;
    };
    // A function key ends input only when its section of the exit-key list names it.
    auto function_key = [&](std::string_view prefix, const std::string& section, int n) {
        // With '3' in the shift section, Shift-F3 ends the input as "sf3"; a key not listed does
        // nothing.
        if (section.find(last_of(n)) != std::string::npos) end_with(std::string(prefix) + std::to_string(n), Out::Position);
    };

    ed.show(kEditing);
    ed.place();
    while (!done) {
        const platform::Key k = poll_key();
        if (k.extended()) {
            const std::uint8_t s = k.scan;
            switch (s) {
            case F1: case F2: case F3: case F6: case F9: case F10: function_key("f", exits.plain, s - F1 + 1); break;
            case F4:
                work = blank_image;
                ed.home();
                break;
            case F5:
                if (exits.plain.find('5') != std::string::npos) end_with("f5", Out::Zero);
                break;
            case F7: case Left: ed.left(); break;
            case F8: case Right: ed.right(); break;
            case Home: ed.home(); break;
            case End: ed.end(); break;
            case Ins: ed.insert = !ed.insert; break;
            case Del: ed.del(); break;
            // The navigation keys and Enter end the input whether or not the exit-key list names
            // anything.
            case Up: end_with("cu", Out::Navigation); break;
            case Down: end_with("cd", Out::Navigation); break;
            case PgUp: end_with("pu", Out::Navigation); break;
            case PgDn: end_with("pd", Out::Navigation); break;
            case CtrlPgUp: end_with("cpu", Out::Navigation); break;
            case CtrlPgDn: end_with("cpd", Out::Navigation); break;
            default:
                // Each group is ten consecutive codes, so the distance from its first code gives
                // the key's number: scan code 86 is 86 - 84 + 1 = 3, Shift-F3.
                if (s >= ShiftF1 && s < CtrlF1) function_key("sf", exits.shift, s - ShiftF1 + 1);
                else if (s >= CtrlF1 && s < AltF1) function_key("cf", exits.ctrl, s - CtrlF1 + 1);
                else if (s >= AltF1 && s <= AltF10) function_key("af", exits.alt, s - AltF1 + 1);
                break;  // any other extended key is ignored
            }
        } else if (k.ascii == 13) {
            end_with("cr", Out::Navigation);
        } else if (k.ascii == 27) {
            // Escape acts as F5 and, like it, is ignored unless the list names '5'.
            if (exits.plain.find('5') != std::string::npos) end_with("f5", Out::Zero);
        } else if (k.ascii == 8) {
            ed.backspace();
        } else if (allowed.find(static_cast<char>(k.ascii)) != std::string::npos) {
            // Characters outside the allowed set never get here and leave the field as it is. "ub"
            // is reported only after the last character has been stored.
            if (ed.type(static_cast<char>(k.ascii), autoexit_on)) end_with("ub", Out::Zero);
        }
        if (!done) {
            ed.show(kEditing);
            ed.place();
        }
    }

    // Must come before the comparison below: the text was left-aligned for editing, and an
    // untouched "0042" would otherwise count as changed.
    if (right_aligned && !tmode) align_right(work, fmt(1));
    put_text(row, column, work, kDone);
    hide_cursor();
    if (work != original) change = "change";
    if (out == Out::Zero || (out == Out::Navigation && options.navigation_resets_cursor)) cursor = 0;
    else cursor = static_cast<std::int16_t>(ed.pos);
    // The text is handed back whichever key ended the input, so a caller that treats "f5" as a
    // cancel has to keep the old value itself.
    value = work;
}

}  // namespace dialog
