// The terminal's key decoder: bytes typed into a terminal (control bytes, escape sequences of
// xterm-style terminals, tmux, the Linux console and rxvt, UTF-8 text) become BIOS keys. It is
// pure: bytes and their arrival time in, keys out; a lone Esc is delivered once kEscWait has
// passed without a following byte. Unknown sequences are dropped whole.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/keys.h"

namespace platform::terminal {

class KeyDecoder {
public:
    // How long an Esc (or an unfinished sequence) waits for its next byte.
    static constexpr double kEscWait = 0.05;

    // With the built-in table of escape sequences.
    KeyDecoder();

    // Adds a sequence that begins with Esc, unless the table already holds it (the built-in
    // meaning wins where a terminal description numbers its keys otherwise). Used for the
    // running terminal's key strings.
    void add(std::string_view sequence, Key k);
    // The key of a complete escape sequence in the table.
    std::optional<Key> lookup(std::string_view sequence) const;

    // Bytes that arrived at `now` (seconds on a monotonic count). Keys they complete are
    // appended to `out`; so is a waiting Esc whose time ran out before these bytes came.
    void feed(std::string_view bytes, double now, std::vector<Key>& out);
    // Resolves what has waited kEscWait since its last byte: a lone Esc becomes Esc, Esc and a
    // character an Alt key, an unfinished sequence or character is dropped.
    void expire(double now, std::vector<Key>& out);
    // Whether bytes wait for more, and until when (the time at which expire() resolves them).
    bool waiting() const { return !pending_.empty(); }
    double deadline() const { return last_ + kEscWait; }

private:
    void decode(bool final, std::vector<Key>& out);

    std::map<std::string, Key, std::less<>> table_;
    std::string pending_;
    double last_ = 0;
};

// Decodes a whole byte string as if it had been typed at once and then left alone.
std::vector<Key> decode_all(std::string_view bytes, const KeyDecoder& table = KeyDecoder());

// The key of a terminfo function-key capability kf1..kf60: F1-F12, then Shift, Ctrl,
// Ctrl+Shift (given as Ctrl) and Alt F1-F12; Key{} for another number.
Key function_key_of_terminfo(int n);

}  // namespace platform::terminal
