/*
 * Edits a line of text on the screen: EINGABE2 hands the work to the dialog core, while EINGABE3
 * runs its own key loop. That loop keeps a working copy of the text in a Scroller, which holds the
 * cursor position and the window offset. A key either changes this state, after which window and
 * cursor are redrawn, or ends the loop with a key name. The caller's text is replaced only after
 * the loop, and its length stays the same.
 */
#include "rearrange/eingabe.h"

#include <algorithm>

#include "dialog/field.h"
#include "dialog/screen.h"
#include "platform/keys.h"

namespace rearrange {

void EINGABE2(std::int16_t row, std::int16_t column, std::int16_t& cursor, std::string_view format, std::int16_t step,
              std::string& value, std::string_view templ, std::string& allowed, std::string_view exitkeys,
              std::string_view /*reserved*/, std::string_view autoexit, std::string& key, std::string& change) {
    dialog::FieldOptions options;
    options.navigation_resets_cursor = true;
    dialog::edit_field(row, column, cursor, format, step, value, templ, allowed, exitkeys, autoexit, key, change,
                       options);
}

namespace {

constexpr std::uint8_t kText = 0x70, kCounterOff = 0x30;
constexpr char kArrowLeft = 27, kArrowRight = 26;
constexpr std::string_view kS2 = "123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ ";

// Edits the string it is given by reference, which must outlive it. Positions and offset count
// from 1, and each edit keeps the length, so the scrolling flag is worked out once in the
// constructor.
class Scroller {
public:
    Scroller(std::string& text, int width, int step) : w_(text), width_(width), step_(std::max(step, 1)) {
        scrolling_ = width_ > 0 && length() > width_;
    }
    int length() const { return static_cast<int>(w_.size()); }
    bool scrolling() const { return scrolling_; }
    int pos = 1, offset = 1;
    bool insert = false;

    // The characters the window shows.
    std::string_view shown() const {
        const std::string_view t(w_);
        return scrolling_ ? t.substr(static_cast<std::size_t>(offset - 1), static_cast<std::size_t>(width_)) : t;
    }
    bool at_start() const { return offset == 1; }
    bool at_end() const { return offset + width_ - 1 >= length(); }

    // Once the cursor passes the right edge, the window moves by the step, or by what is left of
    // the text if that is less, so it never runs past the end. With length 12, width 10 and step
    // 5, position 11 leaves 2 characters, and the offset goes from 1 to 3 (window 3 to 12).
    void right() {
        if (pos >= length()) return;
        ++pos;
        if (!scrolling_ || pos <= offset + width_ - 1) return;
        const int remaining = length() - pos + 1;  // from the position to the end, both included
        offset += remaining > step_ ? step_ : remaining;
    }
    // The mirror of right(), stopping at offset 1. With step 5 and offset 11, moving to position
    // 10 gives offset 6; from there, moving to position 5 gives offset 1.
    void left() {
        if (pos <= 1) return;
        --pos;
        if (!scrolling_ || pos >= offset) return;
        if (pos == 1) offset = 1;
        else if (pos > step_) offset -= step_;
        else offset = 1;
    }
    void home() { pos = offset = 1; }
    void end() {
        // An empty text keeps position 1, as positions never fall to 0.
        pos = std::max(length(), 1);
        offset = scrolling_ ? length() - width_ + 1 : 1;
    }
    char& at(int p) { return w_[static_cast<std::size_t>(p - 1)]; }
    // Removes the character at p; the rest moves left and a blank enters at the end.
    void remove(int p) {
        w_.erase(static_cast<std::size_t>(p - 1), 1);
        // Restores the length that the erase shortened.
        w_.push_back(' ');
    }
    // Types c; true when typing ran past the last position with automatic exit.
    bool type(char c, bool autoexit) {
        // Inserting pushes the last character off the end, where it is lost. At the last position
        // the character is simply overwritten.
        if (insert && pos < length()) {
            w_.insert(static_cast<std::size_t>(pos - 1), 1, c);
            w_.pop_back();
        } else {
            at(pos) = c;
        }
        if (pos < length()) {
            right();
            return false;
        }
        // The cursor stays on the last position here, so without automatic exit the next character
        // overwrites this one.
        return !scrolling_ && autoexit;
    }

private:
    std::string& w_;
    int width_, step_;
    bool scrolling_ = false;
};

std::string counter_text(int pos) {
    // Pads to 5 columns, 12 becoming three blanks and "12"; a longer number keeps its last 5
    // digits.
    std::string n = std::to_string(pos);
    return n.size() < 5 ? std::string(5 - n.size(), ' ') + n : n.substr(n.size() - 5);
}

}  // namespace

void EINGABE3(std::int16_t row, std::int16_t column, std::int16_t width, std::int16_t step, std::string& value,
              std::string& allowed, std::string_view exitkeys, std::string_view endnames, std::string& key,
              std::string_view autoexit, std::string& change, std::int16_t counter, std::int16_t crow,
              std::int16_t ccol, std::string_view starttext, std::string_view endtext, std::int16_t arrowattr) {
    key.clear();
    change.clear();
    // The caller's type code is overwritten with its set. A string for which the lookup finds no
    // set stays as the literal set.
    if (allowed == "s2") allowed = std::string(kS2);
    else if (const std::string_view set = dialog::allowed_set_of(allowed); !set.empty()) allowed = std::string(set);
    const dialog::ExitKeys exits(exitkeys);
    const bool autoexit_on = autoexit == "1";
    const auto arrow_attr = static_cast<std::uint8_t>(arrowattr & 0xFF);

    // Editing a copy leaves the original text for the comparison at the end.
    std::string work = value;
    Scroller ed(work, width, step);
    auto show = [&] {
        dialog::put_text(row, column, ed.shown(), kText);
        if (!ed.scrolling()) return;
        if (ed.at_start()) dialog::put_text(crow, ccol - 1, starttext, arrow_attr);
        else dialog::put_text(crow, ccol - 1, std::string(1, kArrowLeft), arrow_attr);
        if (ed.at_end()) dialog::put_text(crow, ccol + 5, endtext, arrow_attr);
        else dialog::put_text(crow, ccol + 5, std::string(1, kArrowRight), arrow_attr);
    };
    auto place = [&] { dialog::show_cursor(row, column + ed.pos - ed.offset, ed.insert ? 3 : 6, 7); };

    if (counter <= 0) dialog::put_repeat(crow, ccol, ' ', 5, kCounterOff);
    show();
    place();

    bool done = false;
    auto end_with = [&](std::string name) {
        key = std::move(name);
        done = true;
    };
    // A function key ends input only when the plain exit list names it.
    auto function_key = [&](int n) {
        // F10 is listed as the digit 0, so that each key takes one character in the exit list.
        if (exits.plain.find(n == 10 ? '0' : static_cast<char>('0' + n)) != std::string::npos)
            end_with("f" + std::to_string(n));
    };
    // A navigation key ends input only when it is one of the ending names.
    auto navigation = [&](std::string_view name) {
        if (endnames.find(name) != std::string_view::npos) end_with(std::string(name));
        else key.clear();
    };

    while (!done) {
        if (counter > 0) dialog::put_text(crow, ccol, counter_text(ed.pos), kText);
        const platform::Key k = dialog::poll_key();
        if (k.extended()) {
            namespace K = platform::keys;
            switch (k.scan) {
            case K::F1.scan: case K::F2.scan: case K::F3.scan: case K::F6.scan: case K::F9.scan: case K::F10.scan:
                // The scan codes of F1 to F10 are consecutive, so the distance from F1 gives the
                // key's number. F4, F7 and F8 are editing keys here and do not end input.
                function_key(k.scan - K::F1.scan + 1);
                break;
            case K::F5.scan:
                if (exits.plain.find('5') != std::string::npos) end_with("f5");
                break;
            case K::F4.scan:
                // Blanks instead of an empty string, to keep the length.
                std::fill(work.begin(), work.end(), ' ');
                ed.home();
                break;
            case K::F7.scan: case K::Left.scan: ed.left(); break;
            case K::F8.scan: case K::Right.scan: ed.right(); break;
            case K::Home.scan: ed.home(); break;
            case K::End.scan: ed.end(); break;
            case K::Ins.scan: ed.insert = !ed.insert; break;
            case K::Del.scan:
                // On an empty text, remove() would still add its blank and make the text one
                // character long.
                if (ed.length() > 0) ed.remove(ed.pos);
                break;
            case K::Up.scan: navigation("cu"); break;
            case K::Down.scan: navigation("cd"); break;
            case K::PgUp.scan: navigation("pu"); break;
            case K::PgDn.scan: navigation("pd"); break;
            case K::CtrlLeft.scan: navigation("ccl"); break;
            case K::CtrlRight.scan: navigation("ccr"); break;
            case K::CtrlHome.scan: navigation("chome"); break;
            case K::CtrlEnd.scan: navigation("cend"); break;
            default: break;  // Shift, Alt and Ctrl function keys and the other extended keys
            }
        } else if (k.ascii == 13) {
            end_with("cr");
        } else if (k.ascii == 27) {
            // Escape reports the same name as F5 but needs no entry in the exit list.
            end_with("f5");
        } else if (k.ascii == 8) {
            if (ed.length() > 0) {
                // Backspace removes the character before the cursor and steps back: "ABC" at
                // position 3 becomes "AC " at position 2. At position 1 it removes the character
                // under the cursor.
                if (ed.pos > 1) {
                    ed.remove(ed.pos - 1);
                    ed.left();
                } else {
                    ed.remove(ed.pos);
                }
            }
        } else if (ed.length() > 0 && allowed.find(static_cast<char>(k.ascii)) != std::string::npos) {
            if (ed.type(static_cast<char>(k.ascii), autoexit_on)) end_with("ub");
        }
        if (!done) {
            show();
            place();
        }
    }

    // Leaves the start of the text on the screen, with the counter at 1 in its idle colour.
    ed.home();
    show();
    if (counter > 0) dialog::put_text(crow, ccol, counter_text(1), kCounterOff);
    dialog::hide_cursor();
    // Compares the contents, so an edit that was undone by hand reports no change. The edited text
    // is handed back whichever key ended input, Escape included.
    if (work != value) change = "change";
    value = work;
}

}  // namespace rearrange
