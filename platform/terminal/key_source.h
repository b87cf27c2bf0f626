// Keys from the terminal: bytes read from standard input without blocking, decoded and put
// into the BIOS keyboard buffer (a full buffer loses the key and rings the bell, as the BIOS
// did). A program that waits by polling in a tight loop is slowed to a short wait per poll, so
// that it does not burn a processor; a long job that polls between blocks of work is not.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "platform/keyboard.h"
#include "platform/terminal/key_decoder.h"
#include "platform/terminal/session.h"
#include "platform/video.h"

namespace platform::terminal {

class TerminalPresenter;

// Decides how long an empty look at the keyboard may wait for input. Only a run of many empty
// looks in quick succession, with no other work between them, waits; a wait ends at once when
// input comes, so a key is taken as soon as it is typed, and it is short enough that a program
// timing something by the clock between its looks (a box that stays some seconds) is at most
// kLongWait late.
class PollThrottle {
public:
    static constexpr int kRun = 200;              // empty looks before waiting starts
    // At most this long between the end of one look and the start of the next within a run:
    // a polling loop takes a microsecond or two, any real work between looks takes longer.
    static constexpr double kQuick = 20e-6;
    static constexpr double kWait = 0.002;        // how long each further empty look may wait,
    static constexpr double kLongWait = 0.020;    // and after kPatience of waiting looks
    static constexpr double kPatience = 0.25;

    // Whether an empty look beginning at `now` needs the processor time the program has used
    // (cpu_seconds()) to tell its gap: only in a run that waits, after a gap longer than kQuick.
    // A loop that was taken off the processor by a busy machine has used none meanwhile and is
    // still polling; a program that has worked since has used it.
    bool needs_cpu(double now) const { return run_ > kRun && last_end_ >= 0 && now - last_end_ > kQuick; }
    // An empty look begins at `now` (cpu: the processor time then, < 0 when not needed); returns
    // how long it may wait for input.
    double empty_look(double now, double cpu = -1.0);
    // The look ended at `now` (after its wait); cpu as for empty_look, wanted when waiting().
    void look_done(double now, double cpu = -1.0) {
        last_end_ = now;
        last_cpu_ = cpu;
    }
    // Something other than looking happened (a key, a file operation, a changed screen).
    void work() {
        run_ = 0;
        waiting_since_ = -1.0;
    }
    int run() const { return run_; }
    // Whether the next empty look in the run waits (and so needs no look without waiting first).
    bool waiting() const { return run_ >= kRun; }

    // Whether a look without waiting that begins at `now` asks the terminal for input: not within
    // kQuiet of the last one that did, which finds only what the keyboard buffer holds. Asking
    // costs a system call, and a job that looks for a key after every small piece of work (a
    // record) would spend more time asking than working; a key so reaches the buffer at most
    // kQuiet later.
    static constexpr double kQuiet = 0.001;
    bool ask_terminal(double now) {
        if (last_asked_ >= 0 && now - last_asked_ < kQuiet) return false;
        last_asked_ = now;
        return true;
    }

private:
    int run_ = 0;
    double last_end_ = -1.0;
    double last_cpu_ = -1.0;
    double last_asked_ = -1.0;
    double waiting_since_ = -1.0;
};

// The processor time the calling thread has used, in seconds.
double cpu_seconds();

class TerminalKeySource final : public KeySource {
public:
    explicit TerminalKeySource(std::shared_ptr<Session> s);
    void pump(Keyboard& kb, bool block) override;

    // The screen whose changes count as work, and the presenter that redraws it after a size
    // change while the program waits.
    void watch(const Video& v, TerminalPresenter* p) {
        video_ = &v;
        presenter_ = p;
    }
    // Called for each file operation: the program is working, not waiting.
    void note_work() { throttle_.work(); }
    KeyDecoder& decoder() { return decoder_; }
    // Whether the next empty look waits for input (a program is polling in a loop).
    bool waiting() const { return throttle_.waiting(); }

private:
    // Reads what is there (waiting up to `timeout` seconds for it; < 0 without limit) and puts
    // the keys into the buffer; true when a key went in.
    bool take_input(Keyboard& kb, double timeout);
    bool screen_changed();

    std::shared_ptr<Session> session_;
    KeyDecoder decoder_;
    PollThrottle throttle_;
    const Video* video_ = nullptr;
    TerminalPresenter* presenter_ = nullptr;
    std::array<std::uint8_t, Video::kScreenBytes> snapshot_{};
    bool input_closed_ = false;
};

}  // namespace platform::terminal
