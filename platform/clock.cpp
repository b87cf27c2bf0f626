/*
 * Converts between civil dates and day numbers and supplies the time of day from the host or from
 * a simulated clock. Both clocks provide now() and monotonic(); the time-of-day seconds and the
 * tick count are derived from now(), so they follow whichever clock is in use. The simulated clock
 * keeps a start date and the seconds elapsed since, and computes the date anew on each call.
 */
#include "platform/clock.h"

#include <chrono>
#include <cmath>
#include <ctime>
#include <thread>

namespace platform {

long days_from_civil(int y, int m, int d) {
    // The year is counted from March, so that the leap day falls at its end; January and February
    // belong to the year before.
    y -= m <= 2;
    const long era = (y >= 0 ? y : y - 399) / 400;
    const long yoe = y - era * 400;
    const long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // A 400-year era has 146097 days. For 1 January 1970 the era is 4 and doe 135080, so 584388 +
    // 135080 - 719468 = 0.
    return era * 146097 + doe - 719468;
}

void civil_from_days(long z, int& y, int& m, int& d) {
    z += 719468;
    // The offset makes the division round down for days before the era start, too.
    const long era = (z >= 0 ? z : z - 146096) / 146097;
    const long doe = z - era * 146097;
    const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

double Clock::seconds_since_midnight() {
    const DateTime t = now();
    return t.hour * 3600.0 + t.minute * 60.0 + t.second + t.hundredths / 100.0;
}

std::uint32_t Clock::bios_ticks() {
    // The fraction is dropped: one o'clock is 3600 * 18.2065, giving 65543. The count falls back
    // to 0 at midnight.
    return static_cast<std::uint32_t>(seconds_since_midnight() * kTicksPerSecond);
}

DateTime RealClock::now() {
    using namespace std::chrono;
    const auto tp = system_clock::now();
    const std::time_t tt = system_clock::to_time_t(tp);
    std::tm tm{};
    localtime_r(&tt, &tm);
    // 987 milliseconds become 98 hundredths, cut and not rounded.
    const auto cs = duration_cast<milliseconds>(tp.time_since_epoch()).count() % 1000 / 10;
    return DateTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour,
                    tm.tm_min,         tm.tm_sec,      static_cast<int>(cs)};
}

double RealClock::monotonic() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void RealClock::sleep(double seconds) {
    if (seconds <= 0) return;
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

VirtualClock::VirtualClock(DateTime start) : start_(start) {}

void VirtualClock::set(DateTime t) {
    start_ = t;
    // This also sets monotonic() back to 0, so a wait must not be under way.
    elapsed_ = 0;
}

DateTime VirtualClock::now() {
    const double base = start_.hour * 3600.0 + start_.minute * 60.0 + start_.second +
                        start_.hundredths / 100.0;
    const double total = base + elapsed_;
    // From 23:59:59, two seconds later total is 86401, which gives one day and second 1 of it.
    long days = static_cast<long>(std::floor(total / 86400.0));
    double sod = total - days * 86400.0;
    long d0 = days_from_civil(start_.year, start_.month, start_.day) + days;
    DateTime t;
    civil_from_days(d0, t.year, t.month, t.day);
    // The small addend keeps a value just under a whole hundredth, left by floating-point error,
    // from dropping to the one before.
    const long cs = static_cast<long>(std::floor(sod * 100.0 + 1e-6));
    t.hour = static_cast<int>(cs / 360000);
    t.minute = static_cast<int>(cs / 6000 % 60);
    t.second = static_cast<int>(cs / 100 % 60);
    t.hundredths = static_cast<int>(cs % 100);
    return t;
}

}  // namespace platform
