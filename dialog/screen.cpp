/*
 * Holds the screen, keyboard and text helpers the dialogs are built from. Output goes through
 * put_text, which clips to the screen, so callers may pass positions partly outside it. Rows and
 * columns count from 1 here. The text helpers treat one byte as one screen column and clamp
 * negative widths to 0 before building a string.
 */
#include "dialog/screen.h"

#include <algorithm>

#include "formats/text.h"
#include "lowlevel/keyboard.h"
#include "lowlevel/video.h"
#include "platform/machine.h"

namespace dialog {

namespace {
constexpr int kRows = platform::Video::kRows;
constexpr int kColumns = platform::Video::kColumns;
}  // namespace

void put_text(int row, int column, std::string_view text, std::uint8_t attribute) {
    if (row < 1 || row > kRows || column > kColumns || text.empty()) return;
    if (column < 1) {
        // Cuts off the part left of the screen: "abc" at column 0 leaves "bc" at column 1.
        const std::size_t drop = static_cast<std::size_t>(1 - column);
        if (drop >= text.size()) return;
        text.remove_prefix(drop);
        column = 1;
    }
    text = text.substr(0, static_cast<std::size_t>(kColumns - column + 1));
    lowlevel::VIDPRINT(static_cast<std::int16_t>(column), static_cast<std::int16_t>(row), text, attribute);
}

void put_repeat(int row, int column, std::uint8_t ch, int count, std::uint8_t attribute) {
    if (count > 0) put_text(row, column, std::string(static_cast<std::size_t>(count), static_cast<char>(ch)), attribute);
}

void show_cursor(int row, int column, int start, int end) {
    platform::Video& v = platform::machine().video();
    // The video interface counts from 0, hence the - 1 after clamping.
    v.set_cursor(0, std::clamp(row, 1, kRows) - 1, std::clamp(column, 1, kColumns) - 1);
    v.set_cursor_shape(static_cast<std::uint8_t>(start), static_cast<std::uint8_t>(end));
}

// Bit 5 of the start line, 0x20, switches the cursor off on PC text hardware.
void hide_cursor() { platform::machine().video().set_cursor_shape(0x20, 0); }

// Blocks until a key arrives. Extended keys come with ASCII 0, so both values must be 0 for "no
// key".
platform::Key poll_key() {
    for (;;) {
        std::int16_t ascii = 0, scan = 0, left = 0, right = 0;
        lowlevel::KEYPOLL(0, ascii, scan, left, right);
        if (ascii != 0 || scan != 0)
            return platform::Key{static_cast<std::uint8_t>(ascii), static_cast<std::uint8_t>(scan)};
    }
}

// Bit 4 of the foreground moves to the blink bit: fg 30 on bg 1 gives 16 + 14 + 128 = 158.
std::uint8_t attribute_of(int fg, int bg) {
    return static_cast<std::uint8_t>(bg * 16 + (fg & 15) + (fg & 16) * 8);
}

std::string centred(std::string_view text, int width) {
    std::string out(static_cast<std::size_t>(std::max(width, 0)), ' ');
    const int len = static_cast<int>(text.size());
    // Text that is too long is not cut; the result is all blanks.
    if (len > width) return out;
    const int at = len >= width - 1 ? 0 : (width - len) / 2;
    out.replace(static_cast<std::size_t>(at), text.size(), text);
    return out;
}

void wait_seconds(double seconds) {
    if (seconds > 0) platform::machine().clock().wait(seconds);
}

void key_labels_off() { platform::machine().console().set_key_line(false); }

int longest(std::span<const std::string> texts) {
    std::size_t n = 0;
    for (const std::string& t : texts) n = std::max(n, t.size());
    return static_cast<int>(n);
}

// Reads leading digits and stops at the first other character, so "-1!" gives -1 and text without
// digits gives 0. Blanks are skipped even between digits: "1 2" gives 12.
long number_of(std::string_view text) {
    std::size_t i = 0;
    auto skip = [&] {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    };
    skip();
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    long n = 0;
    for (skip(); i < text.size() && text[i] >= '0' && text[i] <= '9'; skip()) {
        // Past this size further digits are read but not added, which keeps n from overflowing.
        if (n < 100000000000L) n = n * 10 + (text[i] - '0');
        ++i;
    }
    return negative ? -n : n;
}

// A number that is not negative gets a leading blank in place of the sign: 5 becomes " 5".
std::string number_text(long n) { return (n < 0 ? "-" : " ") + std::to_string(n < 0 ? -n : n); }

// Reads back one field of a layout written with two_digits; a position past the end gives 0.
int pair_at(std::string_view text, std::size_t at) {
    return at < text.size() ? static_cast<int>(number_of(text.substr(at, 2))) : 0;
}

// Clamping keeps every field two characters wide, so the fields after it stay in place: 120
// becomes "99".
std::string two_digits(int n) {
    n = std::clamp(n, 0, 99);
    return {static_cast<char>('0' + n / 10), static_cast<char>('0' + n % 10)};
}

std::string window_rule(int width) {
    std::string r("\xC7");                                            // ╟
    r.append(static_cast<std::size_t>(std::max(width, 0)), '\xC4');   // ─
    r.push_back('\xB6');                                              // ╢
    return r;
}

// The result is exactly width characters, so writing it also overwrites whatever longer text stood
// there.
std::string fit(std::string_view text, int width) {
    std::string out(text.substr(0, static_cast<std::size_t>(std::max(width, 0))));
    out.resize(static_cast<std::size_t>(std::max(width, 0)), ' ');
    return out;
}

std::string aligned(std::string_view text, std::string_view alignment, std::string_view fill, int width) {
    // Without a positive width the text's own length is used, blanks included.
    const std::size_t w = width > 0 ? static_cast<std::size_t>(width) : text.size();
    const char f = fill.empty() ? ' ' : fill[0];
    std::string out(w, f);
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return out;
    if (alignment == "R") {
        const std::size_t last = text.find_last_not_of(' ');
        return formats::right_aligned(text.substr(first, last - first + 1), w, f);
    }
    if (alignment == "L") {
        // Only leading blanks go; trailing ones are copied over the fill: "ab  " in width 6 with
        // fill "." gives "ab  ..".
        const std::string_view t = text.substr(first);
        std::copy_n(t.begin(), std::min(t.size(), w), out.begin());
    }
    return out;
}

}  // namespace dialog
