/*
 * Builds the machine from its parts, wires them together and keeps track of which machine is
 * current. Key polls and file work reach the presenter through idle hooks and sleeps reach it
 * through a wrapping clock, so the screen is refreshed without the program asking for it.
 */
#include "platform/machine.h"

#include <stdexcept>

namespace platform {

namespace {
// Set and restored only by MachineScope; null means that no machine is running.
Machine* g_current = nullptr;
}

Machine& machine() {
    if (!g_current) throw std::logic_error("no machine is running");
    return *g_current;
}

bool has_machine() { return g_current != nullptr; }

// The earlier machine is remembered and put back at the end, so nested scopes must end in the
// reverse order of their start.
MachineScope::MachineScope(Machine& m) : previous_(g_current) { g_current = &m; }
MachineScope::~MachineScope() { g_current = previous_; }

// Sleeping repaints the terminal first, so that what the program drew is seen during the wait.
class Machine::PresentingClock final : public Clock {
public:
    PresentingClock(Machine& m, Clock& base) : m_(m), base_(base) {}
    DateTime now() override { return base_.now(); }
    double monotonic() override { return base_.monotonic(); }
    void sleep(double seconds) override {
        // Forced, because a repaint skipped by the rate limit would stay unseen for the whole
        // sleep.
        m_.present(true);
        base_.sleep(seconds);
    }

private:
    Machine& m_;
    Clock& base_;
};

// Members are initialised in the order of their declaration, not of this list. settings_ is
// declared before memory_, ems_ and serial_, which read it, and video_ before console_, so that
// order must be kept.
Machine::Machine(Parts parts)
    : settings_(std::move(parts.settings)),
      base_clock_(parts.clock ? std::move(parts.clock) : std::make_unique<RealClock>()),
      keys_(std::move(parts.keys)),
      presenter_(std::move(parts.presenter)),
      speaker_(std::move(parts.speaker)),
      host_(std::move(parts.host)),
      memory_(settings_.get_long("DOS_MEM_FREE", 327680), settings_.get_long("DOS_MEM_POOL", 0)),
      console_(video_),
      ems_(static_cast<int>(settings_.get_long("DOS_EMS_PAGES", 256))),
      serial_(settings_) {
    if (!host_) throw std::logic_error("a machine needs a program host");
    // Wraps the base clock, which stays available for timing without repaints.
    clock_ = std::make_unique<PresentingClock>(*this, *base_clock_);
    video_.set_adapter(adapter_from_setting(settings_.get_or("DOS_ADAPTER", "colour")).value_or(Adapter::Colour));
    keyboard_.set_source(keys_.get());
    keyboard_.set_idle_hook([this](bool waiting) { present(waiting); });
    if (!speaker_) {
        speaker_ = make_speaker(settings_, [this] {
            if (presenter_) presenter_->bell();
        });
    }
    fs_ = std::make_unique<DosFs>(settings_, parts.start_folder);
    fs_->set_idle_hook([this] { present(false); });
    printers_[0] = std::make_unique<Printer>(settings_.get_or("DOS_LPT1", "pipe:lp -o raw"));
    printers_[1] = std::make_unique<Printer>(settings_.get_or("DOS_LPT2", ""));
    printers_[2] = std::make_unique<Printer>(settings_.get_or("DOS_LPT3", ""));
    // Made last, when the files, printers and clock of the machine it receives exist.
    runtime_ = std::make_unique<Runtime>(*this);
}

Machine::~Machine() = default;

std::size_t Machine::next_run_state_id() {
    // The counter is shared by the whole process, so a type has the same index in every machine.
    static std::size_t next = 0;
    return next++;
}

Printer* Machine::printer(int n) {
    if (n < 1 || n > 3) return nullptr;
    return printers_[n - 1].get();
}

void Machine::sound(int hz, double ticks) {
    const double seconds = ticks / kTicksPerSecond;
    if (speaker_) speaker_->tone(hz, seconds);
    // The sleep makes the time pass even without a speaker.
    clock().sleep(seconds);
}

void Machine::present(bool now) {
    if (!presenter_) return;
    const double t = base_clock_->monotonic();
    // A negative last_present_ means nothing was shown yet, so the first call paints. After that
    // an unforced call 20 ms after the last repaint is skipped, and one after 40 ms paints.
    if (!now && last_present_ >= 0 && t - last_present_ < 1.0 / 30.0) return;
    last_present_ = t;
    presenter_->present(video_);
}

}  // namespace platform
