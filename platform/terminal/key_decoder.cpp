#include "platform/terminal/key_decoder.h"

#include <string>

#include "platform/cp437.h"

namespace platform::terminal {

namespace {

constexpr char kEsc = '\x1B';
constexpr Key kCtrlIns{0, 0x92};
constexpr Key kCtrlDel{0, 0x93};
constexpr Key kAltBackspace{0, 0x0E};
constexpr Key kAltEnter{0, 0x1C};
constexpr Key kAltTab{0, 0xA5};
constexpr Key kNone{};

// xterm modifier parameter m (2..8): m - 1 holds Shift (1), Alt (2) and Ctrl (4). Where
// several are held the BIOS gives Alt before Ctrl before Shift.
constexpr int kShift = 1, kAlt = 2, kCtrl = 4;

Key function_key(int n, int mods) {
    if (mods & kAlt) return keys::AltF(n);
    if (mods & kCtrl) return keys::CtrlF(n);
    if (mods & kShift) return keys::ShiftF(n);
    return keys::F(n);
}

// Cursor keys: Shift gives the plain key, Ctrl its Ctrl form where the BIOS has one, Alt none.
Key cursor_key(Key plain, Key ctrl, int mods) {
    if (mods & kAlt) return kNone;
    if (mods & kCtrl) return ctrl;
    return plain;
}

struct CursorFinal {
    char final;
    Key plain, ctrl;
};
constexpr CursorFinal kCursorFinals[] = {
    {'A', keys::Up, keys::CtrlUp},     {'B', keys::Down, keys::CtrlDown},
    {'C', keys::Right, keys::CtrlRight}, {'D', keys::Left, keys::CtrlLeft},
    {'H', keys::Home, keys::CtrlHome}, {'F', keys::End, keys::CtrlEnd},
};

struct TildeKey {
    int number;
    Key plain, ctrl;
};
// ESC [ n ~ : 1 and 4 are the Linux console's Home and End, 7 and 8 rxvt's.
constexpr TildeKey kTildeKeys[] = {
    {1, keys::Home, keys::CtrlHome}, {2, keys::Ins, kCtrlIns},      {3, keys::Del, kCtrlDel},
    {4, keys::End, keys::CtrlEnd},   {5, keys::PgUp, keys::CtrlPgUp}, {6, keys::PgDn, keys::CtrlPgDn},
    {7, keys::Home, keys::CtrlHome}, {8, keys::End, keys::CtrlEnd},
};

// ESC [ n ~ numbers of F1..F12 (F1-F4 as vt220 and rxvt send them).
constexpr int kFunctionNumbers[12] = {11, 12, 13, 14, 15, 17, 18, 19, 20, 21, 23, 24};
// The Linux console's Shift+F1..F8 (its F13..F20).
constexpr int kLinuxShiftFunctionNumbers[8] = {25, 26, 28, 29, 31, 32, 33, 34};

std::string esc(std::string_view rest) { return std::string(1, kEsc) + std::string(rest); }

std::optional<Key> some(Key k) {
    if (k == kNone) return std::nullopt;
    return k;
}

// Length of a UTF-8 sequence from its first byte; 0 for a byte that cannot begin one.
int utf8_length(unsigned char b) {
    if (b >= 0xC2 && b <= 0xDF) return 2;
    if (b >= 0xE0 && b <= 0xEF) return 3;
    if (b >= 0xF0 && b <= 0xF4) return 4;
    return 0;
}

std::optional<Key> control_byte(unsigned char c) {
    switch (c) {
        case 13: case 10: return keys::Enter;
        case 127: case 8: return keys::Backspace;
        case 9: return keys::Tab;
        case 0: return Key{0, 0x03};  // Ctrl+Space, Ctrl+@
        case 28: return Key{28, 0x2B};
        case 29: return Key{29, 0x1B};
        case 30: return Key{30, 0x07};
        case 31: return Key{31, 0x0C};
        default: break;
    }
    if (c >= 1 && c <= 26) return keys::ctrl(static_cast<char>('a' + c - 1));
    return char_key(c);
}

// Length of the escape sequence at b (b[0] Esc, b[1] '[' or 'O'): > 0 complete, 0 unfinished,
// < 0 malformed (that many bytes are dropped; the offending byte begins the next key).
int sequence_length(std::string_view b) {
    if (b[1] == '[') {
        if (b.size() < 3) return 0;
        if (b[2] == '[') return b.size() >= 4 ? 4 : 0;  // Linux console F1-F5
        for (std::size_t i = 2; i < b.size(); ++i) {
            const auto c = static_cast<unsigned char>(b[i]);
            if (c == '$' || (c >= 0x40 && c <= 0x7E)) return static_cast<int>(i + 1);
            if (c < 0x20 || c > 0x3F) return -static_cast<int>(i);
        }
        return 0;
    }
    for (std::size_t i = 2; i < b.size(); ++i) {  // SS3: ESC O [digits ;] final
        const auto c = static_cast<unsigned char>(b[i]);
        if ((c >= '0' && c <= '9') || c == ';') continue;
        if (c >= 0x40 && c <= 0x7E) return static_cast<int>(i + 1);
        return -static_cast<int>(i);
    }
    return 0;
}

struct Parsed {
    std::size_t consumed = 0;  // 0: wait for more bytes
    std::optional<Key> key;
};

}  // namespace

Key function_key_of_terminfo(int n) {
    if (n >= 1 && n <= 12) return keys::F(n);
    if (n >= 13 && n <= 24) return keys::ShiftF(n - 12);
    if (n >= 25 && n <= 36) return keys::CtrlF(n - 24);
    if (n >= 37 && n <= 48) return keys::CtrlF(n - 36);
    if (n >= 49 && n <= 60) return keys::AltF(n - 48);
    return kNone;
}

KeyDecoder::KeyDecoder() {
    auto put = [this](const std::string& seq, Key k) {
        if (!(k == kNone)) table_.emplace(seq, k);
    };
    for (const auto& c : kCursorFinals) {
        put(esc("[") + c.final, c.plain);
        put(esc("O") + c.final, c.plain);
        for (int m = 2; m <= 8; ++m)
            put(esc("[1;") + std::to_string(m) + c.final, cursor_key(c.plain, c.ctrl, m - 1));
    }
    for (const auto& t : kTildeKeys) {
        const std::string n = std::to_string(t.number);
        put(esc("[") + n + "~", t.plain);
        for (int m = 2; m <= 8; ++m)
            put(esc("[") + n + ";" + std::to_string(m) + "~", cursor_key(t.plain, t.ctrl, m - 1));
        put(esc("[") + n + "^", t.ctrl);   // rxvt Ctrl
        put(esc("[") + n + "$", t.plain);  // rxvt Shift
        put(esc("[") + n + "@", t.ctrl);   // rxvt Ctrl+Shift
    }
    for (int f = 1; f <= 12; ++f) {
        const std::string n = std::to_string(kFunctionNumbers[f - 1]);
        put(esc("[") + n + "~", keys::F(f));
        for (int m = 2; m <= 8; ++m)
            put(esc("[") + n + ";" + std::to_string(m) + "~", function_key(f, m - 1));
        put(esc("[") + n + "^", keys::CtrlF(f));  // rxvt Ctrl
    }
    for (int f = 1; f <= 4; ++f) {
        const char final = static_cast<char>('P' + f - 1);
        put(esc("O") + final, keys::F(f));
        for (int m = 2; m <= 8; ++m) {
            put(esc("[1;") + std::to_string(m) + final, function_key(f, m - 1));
            put(esc("O") + std::to_string(m) + final, function_key(f, m - 1));
        }
    }
    put(esc("[23$"), keys::ShiftF(11));  // rxvt; its Shift+F1..F10 clash with F11/F12 and the
    put(esc("[24$"), keys::ShiftF(12));  // Linux console's forms and are not taken
    for (int f = 1; f <= 5; ++f) put(esc("[[") + static_cast<char>('A' + f - 1), keys::F(f));
    for (int f = 1; f <= 8; ++f)
        put(esc("[") + std::to_string(kLinuxShiftFunctionNumbers[f - 1]) + "~", keys::ShiftF(f));
    put(esc("[Z"), keys::ShiftTab);
    // rxvt Shift+arrows (plain) and Ctrl+arrows.
    const Key plain[4] = {keys::Up, keys::Down, keys::Right, keys::Left};
    const Key ctrl[4] = {keys::CtrlUp, keys::CtrlDown, keys::CtrlRight, keys::CtrlLeft};
    for (int i = 0; i < 4; ++i) {
        put(esc("[") + static_cast<char>('a' + i), plain[i]);
        put(esc("O") + static_cast<char>('a' + i), ctrl[i]);
    }
    // Keypad in application mode.
    put(esc("OM"), keys::Enter);
    const std::string_view pad = "*+,-./";
    for (std::size_t i = 0; i < pad.size(); ++i)
        put(esc("O") + static_cast<char>('j' + i), char_key(static_cast<std::uint8_t>(pad[i])));
    for (int d = 0; d <= 9; ++d)
        put(esc("O") + static_cast<char>('p' + d), char_key(static_cast<std::uint8_t>('0' + d)));
    // Alt with Backspace, Enter and Tab.
    put(esc("\x7F"), kAltBackspace);
    put(esc("\x08"), kAltBackspace);
    put(esc("\r"), kAltEnter);
    put(esc("\t"), kAltTab);
}

void KeyDecoder::add(std::string_view sequence, Key k) {
    if (sequence.size() < 2 || sequence[0] != kEsc || k == kNone) return;
    table_.emplace(std::string(sequence), k);
}

std::optional<Key> KeyDecoder::lookup(std::string_view sequence) const {
    auto it = table_.find(sequence);
    if (it == table_.end()) return std::nullopt;
    return it->second;
}

void KeyDecoder::feed(std::string_view bytes, double now, std::vector<Key>& out) {
    expire(now, out);
    pending_ += bytes;
    last_ = now;
    decode(false, out);
}

void KeyDecoder::expire(double now, std::vector<Key>& out) {
    if (!pending_.empty() && now - last_ >= kEscWait) decode(true, out);
}

void KeyDecoder::decode(bool final, std::vector<Key>& out) {
    while (!pending_.empty()) {
        const std::string_view b = pending_;
        const auto b0 = static_cast<unsigned char>(b[0]);
        Parsed p;
        if (b0 == kEsc) {
            if (b.size() == 1) {
                if (final) p = {1, keys::Esc};
            } else if (b[1] == kEsc) {
                p = {1, keys::Esc};  // the second Esc begins the next key
            } else if (b[1] == '[' || b[1] == 'O') {
                const int n = sequence_length(b);
                if (n > 0) {
                    p = {static_cast<std::size_t>(n), lookup(b.substr(0, static_cast<std::size_t>(n)))};
                } else if (n < 0) {
                    p = {static_cast<std::size_t>(-n), std::nullopt};
                } else if (final) {
                    // Esc and '[' or 'O' alone were Alt with that character.
                    p = {b.size(), b.size() == 2 ? some(keys::alt(b[1])) : std::nullopt};
                }
            } else if (static_cast<unsigned char>(b[1]) >= 0x80) {
                // Alt with a UTF-8 character: no BIOS key; dropped whole.
                const int len = utf8_length(static_cast<unsigned char>(b[1]));
                const std::size_t need = 1 + static_cast<std::size_t>(len > 0 ? len : 1);
                if (b.size() >= need) p = {need, std::nullopt};
                else if (final) p = {b.size(), std::nullopt};
            } else if (auto k = lookup(b.substr(0, 2))) {
                p = {2, k};
            } else {
                p = {2, some(keys::alt(b[1]))};
            }
        } else if (b0 < 0x80) {
            p = {1, control_byte(b0)};
        } else {
            const int len = utf8_length(b0);
            if (len == 0) {
                p = {1, std::nullopt};
            } else {
                // Continuation bytes that have arrived must be 10xxxxxx; a bad one ends the
                // broken character there.
                std::size_t have = 1;
                while (have < b.size() && have < static_cast<std::size_t>(len) &&
                       (static_cast<unsigned char>(b[have]) & 0xC0) == 0x80)
                    ++have;
                if (have == static_cast<std::size_t>(len)) {
                    std::size_t i = 0;
                    const long cp = cp437::decode_utf8(b.substr(0, have), i);
                    const int byte = cp < 0 ? -1 : cp437::from_unicode(static_cast<char32_t>(cp));
                    std::optional<Key> k;
                    if (byte >= 0x80) k = char_key(static_cast<std::uint8_t>(byte));
                    // Glyph characters of the control bytes (such as the paragraph sign)
                    // come as their byte with no scan code, as typed on the keypad with Alt.
                    else if (byte > 0) k = Key{static_cast<std::uint8_t>(byte), 0};
                    p = {have, k};
                } else if (have < b.size() || final) {
                    p = {have, std::nullopt};
                }
            }
        }
        if (p.consumed == 0) break;  // wait for more bytes
        if (p.key) out.push_back(*p.key);
        pending_.erase(0, p.consumed);
    }
}

std::vector<Key> decode_all(std::string_view bytes, const KeyDecoder& table) {
    KeyDecoder d = table;
    std::vector<Key> out;
    d.feed(bytes, 0.0, out);
    d.expire(1e9, out);
    return out;
}

}  // namespace platform::terminal
