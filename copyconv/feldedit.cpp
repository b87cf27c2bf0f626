// BASIS7's field editor, key names and key choice.
#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "copyconv/basis7.h"
#include "copyconv/basis7_intern.h"
#include "copyconv/bild.h"
#include "copyconv/zeichen.h"
#include "platform/machine.h"

namespace copyconv {

using namespace basis7;

namespace {

constexpr std::string_view kDigits = "0123456789";
constexpr std::string_view kNumeric = "0123456789+-*=/.,<>$%()^";
constexpr std::uint8_t kTab = 9, kBackspace = 8;

// A function key: its group (0 plain, 1 Shift, 2 Ctrl, 3 Alt) and number 1 to 12.
struct FunctionKey {
    int group = 0, number = 0;
};

std::optional<FunctionKey> function_key(int code) {
    static constexpr std::array<int, 4> kFirst = {59, 84, 94, 104};   // F1 .. F10 of each group
    static constexpr std::array<int, 4> kEleventh = {133, 135, 137, 139};
    for (int g = 0; g < 4; ++g) {
        if (code >= kFirst[g] && code < kFirst[g] + 10) return FunctionKey{g, code - kFirst[g] + 1};
        if (code == kEleventh[g] || code == kEleventh[g] + 1) return FunctionKey{g, code - kEleventh[g] + 11};
    }
    return std::nullopt;
}

// Whether the function-key list names the key: "1" to "9", "0" F10, "ß" F11, "?" F12, each
// group's characters after its letter ("S", "C", "A"). The lookup is SUCHVOR's, so F12's "?"
// matches any listed key of its group.
bool listed(std::string_view list, FunctionKey f) {
    std::array<std::string, 4> groups;
    int g = 0;
    for (const char c : list) {
        if (c == 'S') g = 1;
        else if (c == 'C') g = 2;
        else if (c == 'A') g = 3;
        else groups[static_cast<std::size_t>(g)] += c;
    }
    static constexpr auto kChar = "1234567890ß?"_cp;
    const char c = kChar.bytes[f.number - 1];
    return SUCHVOR(1, groups[static_cast<std::size_t>(f.group)], std::string_view(&c, 1)) > 0;
}

bool class_allows(char cls, char ch) {
    switch (cls) {
        case 'x':
        case ' ':
        case '!': return true;
        case 'y': return kLetters.view().find(ch) != std::string_view::npos;
        case '9': return kNumeric.find(ch) != std::string_view::npos;
        case '0': return kDigits.find(ch) != std::string_view::npos;
        default: return false;
    }
}

char upper(char ch) {
    std::string c(1, ch);
    GROSSTAB(c, kUmlautPairs);
    return c[0];
}

struct EditOptions {
    bool clear = false, dot = false, no_end = false, insert = false;
    char align = 0, fill = ' ';
};

EditOptions parse(std::string_view o) {
    EditOptions e;
    for (std::size_t i = 0; i < o.size(); ++i) {
        switch (o[i]) {
            case 'R':
            case 'L':
                e.align = o[i];
                if (i + 1 < o.size()) e.fill = o[++i];
                break;
            case 'K': e.clear = true; break;
            case 'P': e.dot = true; break;
            case 'C': e.no_end = true; break;
            case 'I': e.insert = true; break;
            default: break;
        }
    }
    return e;
}

// The field: its text and mask of one width, and the starting text its locked positions keep.
// Positions count from 1.
class Field {
public:
    Field(std::string& text, std::string_view mask) : text_(text), mask_(mask) {
        const std::size_t w = std::max(text.size(), mask_.size());
        mask_.resize(w, 'x');
        text_.resize(w, ' ');
        start_ = text_;
    }
    int width() const { return static_cast<int>(text_.size()); }
    bool editable(int p) const { return p >= 1 && p <= width() && static_cast<std::uint8_t>(mask_[p - 1]) != kLocked; }
    char cls(int p) const { return mask_[static_cast<std::size_t>(p - 1)]; }
    // The first editable position at or after p, or at or before it; 0 when there is none.
    int forwards(int p) const {
        for (int q = std::max(p, 1); q <= width(); ++q)
            if (editable(q)) return q;
        return 0;
    }
    int backwards(int p) const {
        for (int q = std::min(p, width()); q >= 1; --q)
            if (editable(q)) return q;
        return 0;
    }
    int nearest(int p) const { return forwards(p) ? forwards(p) : backwards(p); }

    // After every change: the locked positions as they started.
    void settle() {
        for (int p = 1; p <= width(); ++p)
            if (!editable(p)) text_[static_cast<std::size_t>(p - 1)] = start_[static_cast<std::size_t>(p - 1)];
    }
    void upper_case_marked() {
        for (int p = 1; p <= width(); ++p)
            if (cls(p) == '!') text_[static_cast<std::size_t>(p - 1)] = upper(text_[static_cast<std::size_t>(p - 1)]);
    }
    void set(std::string t) {
        text_ = std::move(t);
        settle();
    }
    void clear() { set(std::string(text_.size(), ' ')); }
    // Stores ch at p, in insert mode moving the characters from p on one editable position to
    // the right (the last one lost).
    void store(int p, char ch, bool insert) {
        if (insert) {
            const std::vector<int> e = editable_from(p);
            for (std::size_t j = e.size(); j-- > 1;) at(e[j]) = at(e[j - 1]);
        }
        at(p) = ch;
        settle();
    }
    // Deletes at p: the characters after it move one editable position to the left, the last
    // editable position becomes a blank.
    void remove(int p) {
        const std::vector<int> e = editable_from(p);
        for (std::size_t j = 0; j + 1 < e.size(); ++j) at(e[j]) = at(e[j + 1]);
        if (!e.empty()) at(e.back()) = ' ';
        settle();
    }
    // The dot rule: the part before the field's dot moved against it (its trailing blanks to the
    // front); the position after the dot, or 0 when the field holds no dot.
    int close_up_to_dot() {
        const std::size_t dot = text_.find('.');
        if (dot == std::string::npos) return 0;
        const std::string part = text_.substr(0, dot);
        const std::size_t kept = part.find_last_not_of(' ') + 1;  // npos + 1 == 0
        set(std::string(dot - kept, ' ') + part.substr(0, kept) + text_.substr(dot));
        return static_cast<int>(dot) + 2;
    }
    // Whether "." typed at the cursor goes through the dot rule: the field holds no dot, or one
    // that is neither first nor last.
    bool dot_rule_applies() const {
        const std::size_t dot = text_.find('.');
        return dot == std::string::npos || (dot > 0 && static_cast<int>(dot) + 1 < width());
    }
private:
    char& at(int p) { return text_[static_cast<std::size_t>(p - 1)]; }
    std::vector<int> editable_from(int p) const {
        std::vector<int> e;
        for (int q = p; q <= width(); ++q)
            if (editable(q)) e.push_back(q);
        return e;
    }

    std::string& text_;
    std::string mask_;
    std::string start_;
};

}  // namespace

std::string TASTNAME(std::int16_t code) {
    const auto f = function_key(code);
    if (!f) return "";
    static constexpr std::array<std::string_view, 4> kPrefix = {"f", "sf", "cf", "af"};
    return std::string(kPrefix[static_cast<std::size_t>(f->group)]) + std::to_string(f->number);
}

std::string TASTWAHL(std::string_view allowed) {
    const std::string set = std::string(allowed) + static_cast<char>(kEsc);
    for (;;) {
        std::string key = key_text(next_key());
        GROSSTAB(key, kUmlautPairs);
        if (SUCHVOR(1, set, key) > 0) return key;
    }
}

void FELDEDIT(std::string_view colours, std::string& text, std::string_view mask, std::string_view options,
              std::string_view allowed, std::string_view fkeys, std::int16_t& cursor, std::string& key) {
    key.clear();
    const EditOptions opt = parse(options);
    const std::uint8_t editing = colour_at(colours, 0), after = colour_at(colours, 1);
    Field f(text, mask);
    const std::size_t w = static_cast<std::size_t>(f.width());
    if (opt.align == 'R') {
        const std::size_t b = text.find_first_not_of(opt.fill);
        std::string t = b == std::string::npos ? std::string() : text.substr(b);
        t.resize(w, ' ');
        f.set(t);
    } else if (opt.align == 'L') {
        const std::size_t e = text.find_last_not_of(opt.fill);
        const std::string t = e == std::string::npos ? std::string() : text.substr(0, e + 1);
        f.set(std::string(w - t.size(), ' ') + t);
    }
    f.upper_case_marked();

    platform::Video& v = platform::machine().video();
    const int row = cursor_row(), column = cursor_column();
    int pos = cursor < 1 ? 1 : cursor;
    auto finish = [&](std::string name) {
        key = std::move(name);
        const std::string fill(1, opt.fill);
        if (opt.align == 'R') f.set(RECHTSBUND(text, static_cast<std::int16_t>(w), fill));
        else if (opt.align == 'L') f.set(LINKSBUND(text, static_cast<std::int16_t>(w), fill));
        cursor = static_cast<std::int16_t>(pos);
        v.set_cursor_shape(0x20, 0);
        put(row, column, text, after);
    };
    if (f.forwards(1) == 0) return finish("ret");
    if (pos > f.width()) {
        put(row, column, text, editing);
        return finish("ret");
    }
    pos = f.nearest(pos);
    bool insert = opt.insert, clear_pending = opt.clear;
    for (;;) {
        put(row, column, text, editing);
        v.set_cursor(0, row - 1, std::min(column + pos - 1, v.bios_columns()) - 1);
        v.set_cursor_shape(insert ? 5 : 9, 10);
        const platform::Key k = next_key();
        if (k.ascii == kTab) continue;
        if (k.ascii == kEsc) return finish("esc");
        if (k.ascii == kEnter) return finish("ret");
        if (k.ascii == 0) {
            switch (k.scan) {
                case 72: return finish("cu");
                case 80: return finish("cd");
                case 73: return finish("pup");
                case 81: return finish("pdn");
                case 132: return finish("cpu");
                case 118: return finish("cpd");
                case 115: return finish("ccl");
                case 116: return finish("ccr");
                case 71: pos = f.forwards(1); break;
                case 79: pos = f.backwards(f.width()); break;
                case 77:
                    if (f.forwards(pos + 1)) pos = f.forwards(pos + 1);
                    else if (!opt.no_end) return finish("");
                    break;
                case 75:
                    if (pos > 1 && f.backwards(pos - 1)) pos = f.backwards(pos - 1);
                    break;
                case 82: insert = !insert; break;
                case 83: f.remove(pos); break;
                default:
                    if (const auto fk = function_key(k.scan); fk && listed(fkeys, *fk)) return finish(TASTNAME(k.scan));
                    break;
            }
        } else if (k.ascii == kBackspace) {
            if (const int q = pos > 1 ? f.backwards(pos - 1) : 0) {
                pos = q;
                f.remove(pos);
            }
        } else {
            const char ch = static_cast<char>(k.ascii);
            if (!allowed.empty() && SUCHVOR(1, allowed, std::string_view(&ch, 1)) == 0) {
                TONAUS(1000, 2);
            } else {
                if (clear_pending) f.clear();
                if (opt.dot && ch == '.' && f.dot_rule_applies()) {
                    if (const int after_dot = f.close_up_to_dot()) pos = after_dot;
                } else if (class_allows(f.cls(pos), ch)) {
                    f.store(pos, f.cls(pos) == '!' ? upper(ch) : ch, insert);
                    if (f.forwards(pos + 1)) pos = f.forwards(pos + 1);
                    else if (!opt.no_end) return finish("");
                }
            }
        }
        clear_pending = false;
        pos = f.nearest(pos);
    }
}

}  // namespace copyconv
