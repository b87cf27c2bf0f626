// The terminal as the programs' screen and keyboard: one ncurses session per process (raw
// input with no translation of keys, no echo), the window size and its changes (SIGWINCH,
// reported through a descriptor that a poll can wait on), the running terminal's key strings,
// and the two ways out: back to the shell, or handed on to a chain-started program.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/keys.h"

namespace platform::terminal {

class Session {
public:
    // Opens the terminal on standard input and output; nothing when they are not a terminal
    // (`why` then says so).
    static std::shared_ptr<Session> open(std::string& why);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    int input_fd() const { return 0; }
    // Becomes readable when the window size changed.
    int resize_fd() const;
    // Takes a pending size change into ncurses; true when there was one.
    bool take_resize();
    int height() const;
    int width() const;
    // Colours the terminal can show: 0, 8, or 16 (terminals with more count as 16).
    int colours() const { return colours_; }
    bool ok() const { return !closed_; }

    void bell();
    // Cursor shape by the DECSCUSR numbers (1 blinking block, 3 blinking underline) where the
    // terminal describes the sequence; otherwise nothing.
    void set_cursor_style(int dec_style);
    // The running terminal's key strings (terminfo) as sequences and their keys.
    std::vector<std::pair<std::string, Key>> key_strings() const;

    // Gives the terminal back to the shell: the screen it had before, modes restored.
    void close_to_shell();
    // Hands the terminal on to the next program: modes restored for it, the screen left as it
    // is so that the next program starts on it. When the start then fails, close_to_shell()
    // still gives the terminal back.
    void close_for_chain();

private:
    Session() = default;
    static void put_cap(const char* s);

    bool closed_ = false;
    bool chained_ = false;
    int colours_ = 0;
};

}  // namespace platform::terminal
