/*
 * Writes text, fills and frames into text-mode video memory and makes tones and waits on the
 * machine's clocks. Screen positions passed in are 1-based, while the cursor is read 0-based.
 * Rectangle attributes, frames, saving and restoring go straight to the lowlevel routines; text
 * and fills touch the cells here when attributes may have to stay. The detected adapter is the
 * only state kept between calls, and the mouse routines report no mouse.
 */
#include "copyconv/bild.h"

#include <algorithm>
#include <cmath>

#include "lowlevel/video.h"
#include "platform/machine.h"

// The old routines timed their transfers to the retrace on a plain colour graphics adapter;
// video memory here never shows snow, so every transfer is plain.

namespace copyconv {

namespace {

// As a colour, this value means that the cells keep the attributes they have.
constexpr std::uint8_t kKeep = 255;

struct VideoState {
    std::int16_t adapter = 0;  // 0 until detected
};

std::uint8_t low(std::int16_t v) { return static_cast<std::uint8_t>(v & 0xFF); }

}  // namespace

// The adapter is asked for once and its code kept in the run state; later calls return the stored
// number.
std::int16_t VIDTYP() {
    VideoState& s = platform::machine().run_state<VideoState>();
    if (s.adapter == 0) {
        switch (platform::machine().video().adapter()) {
            case platform::Adapter::Monochrome: s.adapter = 1; break;
            case platform::Adapter::Cga: s.adapter = 3; break;
            case platform::Adapter::Colour: s.adapter = 7; break;
        }
    }
    return s.adapter;
}

// Starts at the active page's cursor, which is not moved here, so a second call without a cursor
// change overwrites the first text.
void VIDDRUCK(std::string_view text, std::int16_t colour) {
    platform::Video& v = platform::machine().video();
    const auto cur = v.cursor(v.active_page());
    if (colour != kKeep) {
        lowlevel::VIDPRINT(static_cast<std::int16_t>(cur.col0 + 1), static_cast<std::int16_t>(cur.row0 + 1), text,
                           colour);
        return;
    }
    // A cell is two bytes, character first: row0 2, col0 5 on 80 columns gives (2 * 80 + 5) * 2 =
    // 330. Steps of 2 skip the attributes, and long text runs on into the next row.
    std::size_t off = (static_cast<std::size_t>(cur.row0) * v.bios_columns() + cur.col0) * 2;
    for (const char ch : text) {
        if (off + 2 > v.segment_size()) break;
        v.segment()[off] = static_cast<std::uint8_t>(ch);
        off += 2;
    }
}

void VIDFUELL(std::int16_t top, std::int16_t left, std::int16_t bottom, std::int16_t right, std::int16_t colour,
              std::int16_t character) {
    platform::Video& v = platform::machine().video();
    // Clipping keeps the writes on the screen; a rectangle that is inverted or wholly outside
    // leaves the loops empty.
    const int t = std::max<int>(top, 1), b = std::min<int>(bottom, platform::Video::kRows);
    const int l = std::max<int>(left, 1), r = std::min<int>(right, v.bios_columns());
    for (int row = t; row <= b; ++row)
        for (int col = l; col <= r; ++col) {
            std::uint8_t* cell = v.segment() + (static_cast<std::size_t>(row - 1) * v.bios_columns() + (col - 1)) * 2;
            cell[0] = low(character);
            // Only the low byte counts, so -1 keeps the attribute just as 255 does.
            if (low(colour) != kKeep) cell[1] = low(colour);
        }
}

void VIDATTR(std::int16_t top, std::int16_t left, std::int16_t bottom, std::int16_t right, std::int16_t attribute) {
    lowlevel::ATTRRECT(top, left, bottom, right, attribute);
}

void VIDRAHMEN(std::int16_t top, std::int16_t left, std::int16_t bottom, std::int16_t right, std::int16_t style,
               std::int16_t colour) {
    lowlevel::FRAMEDRAW(top, left, bottom, right, style, colour);
}

void VIDSICHER(std::int16_t top, std::int16_t left, std::int16_t bottom, std::int16_t right,
               std::span<std::uint8_t> buffer) {
    lowlevel::SCRSAVE(top, left, bottom, right, buffer);
}

void VIDZURUECK(std::int16_t top, std::int16_t left, std::int16_t bottom, std::int16_t right,
                std::span<const std::uint8_t> buffer) {
    lowlevel::SCRREST(top, left, bottom, right, buffer);
}

void MAUSINIT(std::int16_t& present) { present = 0; }

void MAUSSTAT(std::int16_t& x, std::int16_t& y, std::int16_t& buttons) { x = y = buttons = 0; }

void MAUSEIN() {}
void MAUSAUS() {}

void TONAUS(std::int16_t frequency, std::int16_t duration) {
    // The unsigned reading lets frequencies above 32767, which arrive as negative numbers, pass
    // this test.
    if (static_cast<std::uint16_t>(frequency) < 37) return;
    platform::machine().sound(static_cast<std::uint16_t>(frequency), duration > 0 ? duration : 0);
}

// Waits for `count` tick changes, so the first wait may be shorter than a full tick; zero or less
// returns at once.
void TICKWART(std::int16_t count) {
    platform::Machine& m = platform::machine();
    bool first = true;
    for (int k = 0; k < count; ++k) {
        const std::uint8_t start = static_cast<std::uint8_t>(m.base_clock().bios_ticks());
        // Testing for a difference, not for a larger value, also ends the wait when the byte wraps
        // from 255 to 0.
        while (static_cast<std::uint8_t>(m.base_clock().bios_ticks()) == start) {
            // The time left to the next tick, by the clock's own count; the loop checks again.
            const double now = m.base_clock().seconds_since_midnight() * platform::kTicksPerSecond;
            // At 100.25 ticks, 0.75 of a tick is left, converted to seconds; the 1 ms minimum
            // below prevents near-zero sleeps.
            const double left = (std::floor(now) + 1 - now) / platform::kTicksPerSecond;
            // The first sleep goes through the machine's clock, which shows the screen first.
            (first ? m.clock() : m.base_clock()).sleep(std::max(left, 0.001));
            first = false;
        }
    }
}

void MIKROWART(std::int16_t microseconds) {
    const auto us = static_cast<std::uint16_t>(microseconds);
    // Read as unsigned, every negative argument is above the limit too (-1 becomes 65535) and
    // returns without waiting.
    if (us > 27500) return;
    platform::machine().clock().sleep(us / 1e6);
}

}  // namespace copyconv
