/*
 * Keeps one curses screen for the process and passes size changes from the signal handler to
 * normal code through a flag and a pipe. The flag says that a change is pending; the pipe's byte
 * wakes a poll. closed_ and chained_ record how far the terminal has been given up: after
 * close_for_chain the curses screen still exists, so close_to_shell can finish the work if the
 * next program does not start.
 */
#include "platform/terminal/session.h"

#include <fcntl.h>
#include <langinfo.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <curses.h>
#include <term.h>
// term.h names capabilities by macros; these clash with ordinary names.
#undef bell
#undef columns
#undef lines

#include "platform/terminal/key_decoder.h"

namespace platform::terminal {

namespace {

volatile sig_atomic_t g_resized = 0;
int g_resize_pipe[2] = {-1, -1};

// Runs in signal context, so it keeps to a flag and write, both allowed there, and restores errno
// for the code it interrupted.
extern "C" void on_sigwinch(int) {
    g_resized = 1;
    if (g_resize_pipe[1] >= 0) {
        const int saved = errno;
        const char b = 1;
        [[maybe_unused]] auto n = ::write(g_resize_pipe[1], &b, 1);
        errno = saved;
    }
}

void drain_resize_pipe() {
    char buf[64];
    // The pipe is non-blocking, so an empty one makes read return -1 and ends the loop.
    while (::read(g_resize_pipe[0], buf, sizeof buf) > 0) {
    }
}

// Wide characters need a UTF-8 locale; the terminal is taken to be UTF-8.
void use_utf8_locale() {
    std::setlocale(LC_ALL, "");
    const char* cs = nl_langinfo(CODESET);
    if (cs && (std::strcmp(cs, "UTF-8") == 0 || std::strcmp(cs, "utf8") == 0)) return;
    if (!std::setlocale(LC_CTYPE, "C.UTF-8")) std::setlocale(LC_CTYPE, "C.utf8");
}

const char* string_cap(const char* name) {
    const char* s = tigetstr(const_cast<char*>(name));
    if (s == nullptr || s == reinterpret_cast<const char*>(-1)) return nullptr;
    return s;
}

SCREEN* g_screen = nullptr;

}  // namespace

std::shared_ptr<Session> Session::open(std::string& why) {
    if (!::isatty(0) || !::isatty(1)) {
        why = "standard input and output must be a terminal";
        return nullptr;
    }
    use_utf8_locale();
    g_screen = newterm(nullptr, stdout, stdin);
    if (!g_screen) {
        const char* term = std::getenv("TERM");
        why = std::string("cannot use the terminal type \"") + (term ? term : "") + "\"";
        return nullptr;
    }
    std::shared_ptr<Session> s(new Session());
    // In raw mode Ctrl-C and Ctrl-S arrive as bytes instead of raising a signal or stopping
    // output, and with keypad off curses does not translate escape sequences, which are left to
    // the key decoder.
    raw();
    noecho();
    nonl();
    keypad(stdscr, FALSE);
    meta(stdscr, TRUE);
    intrflush(stdscr, FALSE);
    leaveok(stdscr, FALSE);
    scrollok(stdscr, FALSE);
    // The previous program of a chain may have left the cursor in any state: start from a known
    // one, so that the first screen sets the cursor it needs.
    curs_set(0);
    if (has_colors() && start_color() == OK) s->colours_ = COLORS >= 16 ? 16 : (COLORS >= 8 ? 8 : 0);

    // Made once per process and closed on exec. Non-blocking matters for the write end too: a full
    // pipe must not hang the signal handler.
    if (g_resize_pipe[0] < 0 && ::pipe2(g_resize_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        g_resize_pipe[0] = g_resize_pipe[1] = -1;
    struct sigaction sa {};
    sa.sa_handler = on_sigwinch;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    ::sigaction(SIGWINCH, &sa, nullptr);
    g_resized = 1;  // take the size as it is now at the first look
    return s;
}

Session::~Session() { close_to_shell(); }

int Session::resize_fd() const { return g_resize_pipe[0]; }

bool Session::take_resize() {
    if (closed_ || !g_resized) return false;
    // Cleared before the size is read, so that a change arriving in between sets it again and is
    // not lost.
    g_resized = 0;
    if (g_resize_pipe[0] >= 0) drain_resize_pipe();
    struct winsize ws {};
    if (::ioctl(1, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
        if (ws.ws_row != LINES || ws.ws_col != COLS) resize_term(ws.ws_row, ws.ws_col);
    }
    // True even when the size proved the same or unreadable, so the caller redraws in full.
    return true;
}

int Session::height() const { return LINES; }
int Session::width() const { return COLS; }

void Session::bell() {
    if (!closed_) beep();
}

std::vector<std::pair<std::string, Key>> Session::key_strings() const {
    std::vector<std::pair<std::string, Key>> out;
    auto take = [&out](const char* cap, Key k) {
        if (const char* s = string_cap(cap)) out.emplace_back(s, k);
    };
    take("kcuu1", keys::Up);
    take("kcud1", keys::Down);
    take("kcub1", keys::Left);
    take("kcuf1", keys::Right);
    take("khome", keys::Home);
    take("kend", keys::End);
    take("kpp", keys::PgUp);
    take("knp", keys::PgDn);
    take("kich1", keys::Ins);
    take("kdch1", keys::Del);
    take("kcbt", keys::ShiftTab);
    take("kent", keys::Enter);
    // ncurses' names for the xterm-style Ctrl forms.
    take("kUP5", keys::CtrlUp);
    take("kDN5", keys::CtrlDown);
    take("kLFT5", keys::CtrlLeft);
    take("kRIT5", keys::CtrlRight);
    take("kHOM5", keys::CtrlHome);
    take("kEND5", keys::CtrlEnd);
    take("kPRV5", keys::CtrlPgUp);
    take("kNXT5", keys::CtrlPgDn);
    for (int n = 1; n <= 60; ++n) {
        const std::string cap = "kf" + std::to_string(n);
        take(cap.c_str(), function_key_of_terminfo(n));
    }
    return out;
}

void Session::put_cap(const char* s) {
    if (!s) return;
    tputs(s, 1, [](int c) { return std::putchar(c); });
    std::fflush(stdout);
}

void Session::set_cursor_style(int dec_style) {
    if (closed_) return;
    if (const char* ss = string_cap("Ss")) put_cap(tiparm(ss, dec_style));
}

void Session::close_to_shell() {
    // Lets through a first close and the one after close_for_chain; repeated calls, the
    // destructor's among them, do nothing.
    if (closed_ && !chained_) return;
    closed_ = true;
    chained_ = false;
    // Needs the terminal description, which delscreen frees, so it comes first.
    put_cap(string_cap("Se"));
    curs_set(1);
    endwin();
    delscreen(g_screen);
    g_screen = nullptr;
    std::fflush(stdout);
}

void Session::close_for_chain() {
    if (closed_) return;
    closed_ = true;
    chained_ = true;
    put_cap(string_cap("Se"));
    // Unlike endwin, this restores only the terminal modes and does not switch back to the shell's
    // screen.
    reset_shell_mode();
}

}  // namespace platform::terminal
