/*
 * Draws the emulated text screen with curses, rewriting just the changed cells as long as valid_
 * holds. present() compares cells, cursor and adapter kind with what it remembers from the last
 * pass; whatever disturbs the picture clears valid_, so that the next pass writes each cell again.
 * On a terminal that is too small a message takes the screen's place, and message_ records that.
 */
#include "platform/terminal/presenter.h"

#include <cstring>
#include <string>

#include <curses.h>

#include "platform/terminal/look.h"

namespace platform::terminal {

TerminalPresenter::TerminalPresenter(std::shared_ptr<Session> s) : session_(std::move(s)) {}

bool TerminalPresenter::too_small() const {
    return session_->height() < Video::kRows || session_->width() < Video::kColumns;
}

short TerminalPresenter::pair_of(int fg, int bg) {
    // One slot per colour combination, with 0 for none yet: foreground 7 on background 1 is slot 7
    // * 16 + 1 = 113. A pair is made on first use and then kept.
    const int index = (fg & 15) * 16 + (bg & 15);
    if (pairs_[static_cast<std::size_t>(index)] == 0) {
        if (next_pair_ >= COLOR_PAIRS) return 0;  // out of pairs: the terminal's default
        init_pair(next_pair_, static_cast<short>(fg), static_cast<short>(bg));
        pairs_[static_cast<std::size_t>(index)] = next_pair_++;
    }
    return pairs_[static_cast<std::size_t>(index)];
}

void TerminalPresenter::show_too_small() {
    erase();
    const std::string size = "It has " + std::to_string(session_->width()) + " x " +
                             std::to_string(session_->height()) + "; please make it larger.";
    mvaddnstr(0, 0, kTooSmall, session_->width());
    if (session_->height() > 1) mvaddnstr(1, 0, size.c_str(), session_->width());
    curs_set(0);
    wnoutrefresh(stdscr);
    doupdate();
    message_ = true;
    valid_ = false;
}

void TerminalPresenter::redraw() {
    valid_ = false;
    // Makes curses repaint the whole terminal at the next update instead of relying on its record
    // of what is there, which a size change can spoil.
    clearok(curscr, TRUE);
    if (video_) present(*video_);
}

void TerminalPresenter::present(const Video& v) {
    if (!session_->ok()) return;
    video_ = &v;
    if (session_->take_resize()) {
        valid_ = false;
        clearok(curscr, TRUE);
    }
    if (too_small()) {
        // While message_ is set, valid_ means that the message is current. A size change clears
        // it, so the text is written again with the new measurements.
        if (!message_ || !valid_) show_too_small();
        valid_ = true;  // the message stands until the next size change
        return;
    }
    // The message has overwritten the picture that last_ describes, so comparing with last_ would
    // leave cells blank.
    if (message_) {
        erase();
        message_ = false;
        valid_ = false;
    }
    const bool mono = v.monochrome();
    // The same attribute byte looks different on the other adapter, so a comparison of bytes alone
    // would miss the change.
    if (mono != last_mono_) valid_ = false;
    last_mono_ = mono;

    const std::uint8_t* p = v.shown();
    const Video::CursorPos pos = v.cursor(mono ? 0 : v.active_page());
    const CursorLook cl = cursor_look(v.cursor_start(), v.cursor_end());
    const bool visible =
        cl != CursorLook::Hidden && pos.row0 < Video::kRows && pos.col0 < Video::kColumns;
    // Nothing changed since the last time (a program waiting for a key): nothing to send.
    const Shown now{visible, cl, pos.row0, pos.col0};
    if (valid_ && now == shown_ && std::memcmp(last_.data(), p, Video::kScreenBytes) == 0) return;
    const int colours = session_->colours();
    for (int i = 0; i < Video::kRows * Video::kColumns; ++i) {
        const std::uint8_t ch = p[2 * i];
        const std::uint8_t at = p[2 * i + 1];
        if (valid_ && last_[2 * i] == ch && last_[2 * i + 1] == at) continue;
        const CellLook look = look_of(at, mono, colours);
        wchar_t text[2] = {look.invisible ? L' ' : static_cast<wchar_t>(glyph_of(ch)), 0};
        attr_t a = A_NORMAL;
        if (look.bold) a |= A_BOLD;
        if (look.blink) a |= A_BLINK;
        if (look.underline) a |= A_UNDERLINE;
        if (look.reverse) a |= A_REVERSE;
        const short pair = colours > 0 ? pair_of(look.fg, look.bg) : 0;
        cchar_t cc;
        setcchar(&cc, text, a, pair, nullptr);
        mvwadd_wch(stdscr, i / Video::kColumns, i % Video::kColumns, &cc);
    }
    std::memcpy(last_.data(), p, Video::kScreenBytes);
    valid_ = true;
    shown_ = now;

    // This has to follow the cell loop: mvwadd_wch moves the curses position, and doupdate leaves
    // the terminal's cursor where wmove last put it.
    if (visible) {
        curs_set(cl == CursorLook::Block ? 2 : 1);
        wmove(stdscr, pos.row0, pos.col0);
    } else {
        curs_set(0);
    }
    wnoutrefresh(stdscr);
    doupdate();
    const int style = cl == CursorLook::Block ? 1 : 3;
    // The style is sent only when it differs from the last one sent and the cursor shows; hiding
    // the cursor leaves the remembered style as it is.
    if (visible && style != last_cursor_style_) {
        session_->set_cursor_style(style);
        last_cursor_style_ = style;
    }
}

}  // namespace platform::terminal
