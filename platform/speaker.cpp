#include "platform/clock.h"
#include "platform/devices.h"

namespace platform {

namespace {
class SilentSpeaker final : public Speaker {
public:
    void tone(int, double) override {}
};

// Rings the terminal bell for a tone, at most a few times a second so that a run of tones is
// one ring.
class BellSpeaker final : public Speaker {
public:
    explicit BellSpeaker(std::function<void()> bell) : bell_(std::move(bell)) {}
    void tone(int hz, double) override {
        if (hz <= 0 || !bell_) return;
        const double t = clock_.monotonic();
        if (t - last_ < 0.25) return;
        last_ = t;
        bell_();
    }

private:
    std::function<void()> bell_;
    RealClock clock_;
    double last_ = -1.0;
};
}  // namespace

std::unique_ptr<Speaker> make_speaker(const Settings& s, std::function<void()> bell) {
    if (s.get_or("DOS_SPEAKER", "bell") == "off") return std::make_unique<SilentSpeaker>();
    return std::make_unique<BellSpeaker>(std::move(bell));
}

}  // namespace platform
