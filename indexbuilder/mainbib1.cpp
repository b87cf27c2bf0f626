/*
 * Keeps the colour table in the shared run state and draws the message box with it. At start-up
 * the table is filled from a default set, then settled by a command-line switch, the colour file
 * or a newly written one. The message box measures its text, saves the screen as a window, grows a
 * frame, prints and waits. Windows form a stack, so whatever opens one must see it closed again,
 * in reverse order.
 */
#include "indexbuilder/mainbib1.h"

#include <cmath>

#include "dialog/message.h"
#include "formats/text.h"
#include "indexbuilder/mainbib2.h"
#include "lowlevel/fenster.h"
#include "lowlevel/keyboard.h"
#include "lowlevel/strings.h"
#include "lowlevel/video.h"
#include "platform/cp437.h"
#include "platform/machine.h"

namespace indexbuilder {

using namespace platform::literals;

namespace {

// Entries that no set call names, such as 3 to 9, stay 0, as does the unused slot 0.
constexpr ColourTable make_set(bool c) {
    ColourTable t{};
    auto set = [&t](int from, int to, std::int16_t v) {
        for (int i = from; i <= to; ++i) t[static_cast<std::size_t>(i)] = v;
    };
    set(1, 1, 112);
    set(2, 2, c ? 48 : 7);
    set(10, 11, c ? 48 : 7);
    set(12, 12, c ? 78 : 112);
    set(13, 13, c ? 48 : 7);
    set(14, 14, c ? 48 : 112);
    set(19, 20, 112);
    set(21, 21, c ? 78 : 7);
    set(22, 22, 112);
    set(28, 28, 112);
    set(29, 29, c ? 78 : 7);
    set(30, 30, 112);
    set(31, 31, c ? 15 : 1);
    set(32, 32, c ? 120 : 7);
    set(33, 33, c ? 114 : 15);
    return t;
}

constexpr ColourTable kColourSet = make_set(true);
constexpr ColourTable kMonoSet = make_set(false);

// A value line: blanks, digits with an optional fraction, blanks; nothing else.
std::optional<double> number_line(std::string_view line) {
    std::size_t i = 0;
    while (i < line.size() && line[i] == ' ') ++i;
    const std::size_t digits = i;
    while (i < line.size() && line[i] >= '0' && line[i] <= '9') ++i;
    // At least one digit must come first, so an empty line, "-3" and ".5" are refused, while "12."
    // passes.
    if (i == digits) return std::nullopt;
    if (i < line.size() && line[i] == '.')
        for (++i; i < line.size() && line[i] >= '0' && line[i] <= '9';) ++i;
    for (; i < line.size(); ++i)
        if (line[i] != ' ') return std::nullopt;
    return formats::leading_value(line);
}

// The switch is applied first, because the file is written from the table now in the state.
void write_colours(std::string_view sw) {
    FARBDEF(sw);
    State& s = state();
    s.colour_switch = std::string(sw);
    write_text_file(kColourFile, write_colour_file(sw, s.colours));
}

// The corners are those of the inside; the frame lies one cell further out. The shadow therefore
// takes the two columns r + 2 and r + 3 and the row b + 2.
void draw_box(int top, int left, int bottom, int right) {
    const auto t = static_cast<std::int16_t>(top), l = static_cast<std::int16_t>(left);
    const auto b = static_cast<std::int16_t>(bottom), r = static_cast<std::int16_t>(right);
    lowlevel::BOXDRAW(t, l, b, r, 218, colour(19), 32, colour(20));
    lowlevel::ATTRRECT(t, static_cast<std::int16_t>(r + 2), static_cast<std::int16_t>(b + 2),
                       static_cast<std::int16_t>(r + 3), 8);
    lowlevel::ATTRRECT(static_cast<std::int16_t>(b + 2), static_cast<std::int16_t>(l + 1),
                       static_cast<std::int16_t>(b + 2), static_cast<std::int16_t>(r + 2), 8);
}

// The 1 in the second place opens a window, where FENSTERZU passes 0; each call here needs one
// such close.
void open_save_window(int top, int left, int bottom, int right) {
    lowlevel::FENSTER(0, 1, 0, static_cast<std::int16_t>(top), static_cast<std::int16_t>(left),
                      static_cast<std::int16_t>(bottom), static_cast<std::int16_t>(right), 0, 0, 0, 0);
}

}  // namespace

const ColourTable& colour_set(bool c) { return c ? kColourSet : kMonoSet; }

std::string write_colour_file(std::string_view sw, const ColourTable& values) {
    std::string out(sw);
    out += "\r\n";
    for (int i = 1; i <= kColourValues; ++i) out += " " + std::to_string(values[static_cast<std::size_t>(i)]) + "\r\n";
    return out;
}

// The table is handed over only when every value line has passed, so a bad line never leaves a
// half-read set. Lines after the 37th are ignored.
std::optional<ColourFile> read_colour_file(const std::vector<std::string>& lines) {
    if (lines.size() < kColourValues + 1) return std::nullopt;
    ColourFile f;
    f.sw = lines[0];
    for (int i = 1; i <= kColourValues; ++i) {
        const auto v = number_line(lines[static_cast<std::size_t>(i)]);
        if (!v) return std::nullopt;
        // The range is tested after rounding: 255.4 becomes 255 and passes, 255.5 becomes 256 and
        // is refused.
        const double r = std::nearbyint(*v);
        if (r < 0 || r > 255) return std::nullopt;
        f.values[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(r);
    }
    return f;
}

// A number outside the table gives 0 rather than reading past its end.
std::int16_t colour(int n) {
    return n >= 1 && n <= kColourValues ? state().colours[static_cast<std::size_t>(n)] : 0;
}

void SCRINIT() { state().colours = kMonoSet; }

void FARBDEF(std::string_view sw) {
    if (sw == "/C") state().colours = kColourSet;
    else if (sw == "/M") state().colours = kMonoSet;
}

void FARBINIT(std::string_view command_line) {
    const std::string cl = command_line.empty() ? std::string("  ") : std::string(command_line);
    // "/M" is looked for first, so it wins when both switches are given.
    if (cl.find("/M") != std::string::npos) return write_colours("/M");
    if (cl.find("/C") != std::string::npos) return write_colours("/C");
    std::string status;
    FILEVORH(kColourFile, status);
    if (status != "VORHANDEN") return write_colours("/M");
    // A refused file is left on disk as it is, and the table keeps the set SCRINIT gave it, so
    // SCRINIT must run earlier.
    if (const auto f = read_colour_file(read_text_lines(kColourFile))) {
        state().colour_switch = f->sw;
        state().colours = f->values;
    }
}

void MELDBOX(int kind, int row, int column, std::string_view keys, std::string_view title, std::string_view keepopen,
             std::string_view text, std::string& answer) {
    platform::Machine& m = platform::machine();
    dialog::message_tone(kind);
    // Lines and size.
    const int count = lowlevel::STRCOUNT(text, "#");
    std::vector<std::string_view> lines;
    bool prompt = false;
    // The 2 leaves one blank on either side, as title and lines are printed from column + 1.
    int width = static_cast<int>(title.size()) + 2;
    for (int i = 1; i <= count; ++i) {
        std::int16_t start = 0, length = 0;
        lowlevel::FIELDPOS(text, "#", static_cast<std::int16_t>(i), start, length);
        const std::string_view line = text.substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(length));
        lines.push_back(line);
        prompt = prompt || line.find('<') != std::string_view::npos;
        width = std::max(width, static_cast<int>(line.size()) + 2);
    }
    // The rule above the prompt needs a row of its own, just one however many lines hold "<".
    const int height = count + (prompt ? 1 : 0);

    // Save the screen, then open the box from its centre.
    open_save_window(row - 1, column - 1, row + height + 1, column + width + 2);
    const int r1 = row, r2 = row + height - 1, c1 = column, c2 = column + width;
    const int start_top = r1 + (r2 - r1) / 2, start_bottom = r2 - (r2 - r1) / 2;
    const int start_left = c1 + (c2 - c1) / 2 - 1, start_right = c2 - (c2 - c1) / 2 - 1;
    int top = start_top, bottom = start_bottom, left = start_left, right = start_right;
    // Each box is drawn before the step, so the last right edge drawn is c2 - 1, which gives
    // exactly width inside columns when the sideways growth takes longest. With column 10 and
    // width 20, c2 is 30, left and right both start at 19, and the last box runs from 10 to 29.
    while (top > r1 || bottom < r2 || left > c1 || right < c2) {
        draw_box(top, left, bottom, right);
        if (top > r1) --top;
        if (bottom < r2) ++bottom;
        if (left > c1) --left;
        if (right < c2) ++right;
    }

    // Title and lines.
    if (!title.empty())
        lowlevel::VIDPRINT(static_cast<std::int16_t>(column + 1), static_cast<std::int16_t>(row - 1), title, colour(21));
    int r = row;
    bool rule = false;
    for (const std::string_view line : lines) {
        if (!rule && line.find('<') != std::string_view::npos) {
            rule = true;
            // Two junctions and width dashes join the left frame to the right one.
            const std::string sep = std::string("├"_cp) + std::string(static_cast<std::size_t>(width), '\xC4') +
                                    std::string("┤"_cp);
            lowlevel::VIDPRINT(static_cast<std::int16_t>(column - 1), static_cast<std::int16_t>(r), sep, colour(19));
            ++r;
        }
        if (!line.empty())
            lowlevel::VIDPRINT(static_cast<std::int16_t>(column + 1), static_cast<std::int16_t>(r), line, colour(22));
        ++r;
    }

    // Waiting.
    if (answer.empty()) answer = " ";
    if (keys == "@") {
        std::optional<platform::Key> k;
        while (!(k = m.keyboard().read_nowait())) {
        }
        answer[0] = static_cast<char>(k->ascii);
    } else if (!keys.empty()) {
        std::string allowed(keys);
        // Esc is always accepted, so callers must expect it in answer[0] besides the keys they
        // asked for.
        allowed += '\x1B';
        std::string key(2, ' ');
        lowlevel::KEYWAIT(allowed, key);
        // Only the first character is replaced; a longer answer keeps its tail.
        answer[0] = key[0];
    } else if (keepopen.empty()) {
        m.clock().sleep(2.0);
    }
    // With keepopen the saved screen stays on the stack, and the caller has to call FENSTERZU.
    if (!keepopen.empty()) return;

    // Close: the screen comes back, then a shrinking box is flashed.
    FENSTERZU();
    top = r1, bottom = r2, left = c1, right = c2;
    // The sides close in four columns a step and stop at the centre: a right edge of 30 with start
    // 19 goes 26, 22, 19. Each frame gets its own saved window, closed at once.
    while (top < start_top || bottom > start_bottom || left < start_left || right > start_right) {
        open_save_window(top - 1, left, bottom + 2, right + 2);
        top = std::min(top + 1, start_top);
        bottom = std::max(bottom - 1, start_bottom);
        left = std::min(left + 4, start_left);
        right = std::max(right - 4, start_right);
        draw_box(top, left, bottom, right);
        FENSTERZU();
    }
    // Keys pressed during the closing flash are dropped, so they cannot answer the next box.
    lowlevel::KBFLUSH();
}

void FENSTERZU() { lowlevel::FENSTER(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0); }

void clear_function_keys() { platform::machine().console().set_key_line(false); }

// The length is given in clock ticks, so a quarter of a second is converted.
void BEEP() { platform::machine().sound(800, 0.25 * platform::kTicksPerSecond); }

}  // namespace indexbuilder
