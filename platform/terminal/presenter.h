// The terminal presenter: the shown page of video memory drawn at the top-left of the terminal
// through ncursesw, redrawing only the cells that changed since the last time, with the BIOS
// cursor; a terminal smaller than 80x25 gets a message until it is made larger.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "platform/machine.h"
#include "platform/terminal/look.h"
#include "platform/terminal/session.h"

namespace platform::terminal {

class TerminalPresenter final : public Presenter {
public:
    explicit TerminalPresenter(std::shared_ptr<Session> s);
    void present(const Video& v) override;
    void bell() override { session_->bell(); }
    // Draws the last presented screen again (after a size change while the program waits).
    void redraw();
    // Whether the terminal is too small for the screen.
    bool too_small() const;

    static constexpr const char* kTooSmall = "This program needs a terminal of 80 x 25 or larger.";

private:
    short pair_of(int fg, int bg);
    void show_too_small();

    std::shared_ptr<Session> session_;
    std::array<std::uint8_t, Video::kScreenBytes> last_{};
    // The cursor as last shown.
    struct Shown {
        bool visible = false;
        CursorLook look = CursorLook::Hidden;
        int row = -1;
        int col = -1;
        bool operator==(const Shown&) const = default;
    };
    Shown shown_;
    const Video* video_ = nullptr;
    bool valid_ = false;      // last_ is what the terminal shows
    bool last_mono_ = false;
    bool message_ = false;    // the too-small message is shown
    int last_cursor_style_ = -1;
    std::array<short, 256> pairs_{};
    short next_pair_ = 1;
};

}  // namespace platform::terminal
