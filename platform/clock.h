// Time: the time of day and date that the programs show and compare, the BIOS tick count, a
// monotonic count for waits, and sleeping. The real clock reads the host; the virtual clock of
// the tests only moves when the program sleeps or polls, so waits and tones cost no time there.
#pragma once

#include <cstdint>

namespace platform {

struct DateTime {
    int year = 1980, month = 1, day = 1;
    int hour = 0, minute = 0, second = 0;
    int hundredths = 0;
};

inline constexpr double kTicksPerSecond = 1193182.0 / 65536.0;  // 18.2065 BIOS ticks a second

class Clock {
public:
    virtual ~Clock() = default;
    // Local date and time of day.
    virtual DateTime now() = 0;
    // Seconds since an arbitrary start, never going back; what every wait measures.
    virtual double monotonic() = 0;
    // Lets `seconds` pass (at once on the virtual clock). Zero or less returns at once.
    virtual void sleep(double seconds) = 0;

    // Seconds since midnight with hundredths (TIMER).
    double seconds_since_midnight();
    // BIOS tick count since midnight (0040:006C).
    std::uint32_t bios_ticks();
    // Waits `seconds` measured on the monotonic count.
    void wait(double seconds) { sleep(seconds); }
};

class RealClock final : public Clock {
public:
    DateTime now() override;
    double monotonic() override;
    void sleep(double seconds) override;
};

class VirtualClock final : public Clock {
public:
    explicit VirtualClock(DateTime start = DateTime{1995, 3, 2, 10, 0, 0, 0});
    DateTime now() override;
    double monotonic() override { return elapsed_; }
    void sleep(double seconds) override { advance(seconds); }
    void advance(double seconds) {
        if (seconds > 0) elapsed_ += seconds;
    }
    void set(DateTime t);

private:
    DateTime start_;
    double elapsed_ = 0;
};

// Days since 1 January 1970 of a civil date, and back; used by the clocks and the file layer.
long days_from_civil(int y, int m, int d);
void civil_from_days(long z, int& y, int& m, int& d);

}  // namespace platform
