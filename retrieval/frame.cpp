/*
 * Draws the main screen and its windows and offers small text, tone and wait helpers. BILDRAHMEN
 * builds the screen from the outside in: frame and rules, separators, header, then the status row,
 * which asks the printer for its state. The drawing routines take their colours from the table in
 * the program state, so FARBTAB has to fill it before any of them runs. FENSTERBLATT and FENSTERZU
 * work as a pair on the window layer below.
 */
#include "retrieval/frame.h"

#include <algorithm>

#include "lowlevel/dir.h"
#include "lowlevel/fenster.h"
#include "lowlevel/video.h"
#include "platform/cp437.h"
#include "platform/machine.h"
#include "dialog/screen.h"
#include "dialog/sheet.h"
#include "retrieval/state.h"

namespace retrieval {

using namespace platform::literals;

namespace {

// RAHMENBOX reads this by position: inner rows 2 to 24, inner columns 2 to 79, a blank as fill,
// and rules in rows 3 and 23. Each sign must stay one byte wide, or the offsets shift.
constexpr auto kMainDescriptor = "┌:02:02:24:79: :├03:├23"_cp;
constexpr auto kPrinter = "Imprim.:"_cp;
constexpr auto kDataLength = "Long. données:      "_cp;
constexpr auto kPrinterReady = "Oui "_cp;
constexpr auto kPrinterNotReady = "Non "_cp;
constexpr auto kUnknownLength = " ???"_cp;

std::uint8_t byte_of(std::string_view s) { return s.empty() ? 0 : static_cast<std::uint8_t>(s[0]); }
// A position past the end gives 0, so a descriptor cut short does not read outside the text.
int two_digits(std::string_view s, std::size_t at) {
    return at < s.size() ? static_cast<int>(dialog::number_of(s.substr(at, 2))) : 0;
}

Colour colour(std::int16_t fg, std::int16_t bg) {
    std::int16_t a = 0;
    FARBATTR(fg, bg, a);
    return Colour{fg, bg, static_cast<std::uint8_t>(a)};
}

// First two characters, "│", last 12 characters: a path as the header shows it.
std::string header_name(std::string_view path) {
    // The cut counts characters, not path parts. A path of 12 or fewer is repeated whole:
    // "C:AB.MSK" gives "C:│C:AB.MSK".
    std::string s(path.substr(0, 2));
    s += std::string_view("│"_cp);
    s += path.substr(path.size() > 12 ? path.size() - 12 : 0);
    return s;
}

}  // namespace

// Each pair is foreground, then background. The title's 14 on 4 becomes 4 * 16 + 14 = 78.
ColourTable standard_colours() {
    ColourTable t;
    t.main = colour(0, 3);
    t.window_frame = colour(0, 7);
    t.bar = colour(7, 0);
    t.line = colour(0, 7);
    t.title = colour(14, 4);
    t.footer = colour(14, 4);
    t.arrows = colour(15, 7);
    return t;
}

std::string_view main_descriptor() { return kMainDescriptor; }

void FARBTAB() { state().colours = standard_colours(); }

void FARBATTR(std::int16_t fg, std::int16_t bg, std::int16_t& attr) { attr = dialog::attribute_of(fg, bg); }

void RAHMENBOX(std::string_view descriptor) {
    const Colour& m = state().colours.main;
    const int top = two_digits(descriptor, 2), left = two_digits(descriptor, 5);
    const int bottom = two_digits(descriptor, 8), right = two_digits(descriptor, 11);
    const std::uint8_t fill = descriptor.size() > 14 ? static_cast<std::uint8_t>(descriptor[14]) : ' ';
    lowlevel::BOXDRAW(static_cast<std::int16_t>(top), static_cast<std::int16_t>(left), static_cast<std::int16_t>(bottom),
                      static_cast<std::int16_t>(right), byte_of(descriptor), m.attr, fill, m.attr);
    // The rule starts one column left of the inner area, so that its joints fall on the frame's
    // sides. For the main screen 79 - 2 + 1 = 78 dashes and two joints fill columns 1 to 80.
    const int w = right - left + 1;
    std::string rule(std::string_view("├"_cp));
    rule.append(static_cast<std::size_t>(std::max(w, 0)), "─"_cp.bytes[0]);
    rule += std::string_view("┤"_cp);
    // Groups are four characters long with the row at the second and third. In the main descriptor
    // they start at 16 and 20 and give rows 3 and 23; the last group needs no closing colon.
    for (std::size_t at = 16; at < descriptor.size(); at += 4) dialog::put_text(two_digits(descriptor, at + 1), left - 1, rule, m.attr);
}

void TRENNLINIE(std::int16_t top, std::int16_t bottom, std::int16_t column, std::string_view style, std::int16_t fg,
                std::int16_t bg) {
    std::uint8_t t, mid, b;
    if (style.substr(0, 1) == "┬"_cp.view()) {
        t = byte_of("┬"_cp), mid = byte_of("│"_cp), b = byte_of("┴"_cp);
    } else if (style.substr(0, 1) == "╥"_cp.view()) {
        t = byte_of("╥"_cp), mid = byte_of("║"_cp), b = byte_of("╨"_cp);
    } else {
        return;
    }
    const std::uint8_t a = dialog::attribute_of(fg, bg);
    dialog::put_repeat(top, column, t, 1, a);
    // Only the rows between the joints are filled; from 1 to 3 that is row 2 alone.
    for (int r = top + 1; r < bottom; ++r) dialog::put_repeat(r, column, mid, 1, a);
    dialog::put_repeat(bottom, column, b, 1, a);
}

void KOPFLEISTE(std::string_view maskpath, std::string_view datapath, std::string_view title) {
    const ColourTable& c = state().colours;
    std::int16_t column = 0;
    // The title goes first, so the two file names overwrite it where a long title reaches their
    // columns. The start column is not needed here.
    ZENTRDRUCK(2, c.title.fg, c.title.bg, title, column);
    dialog::put_text(2, 2, header_name(maskpath), c.main.attr);
    dialog::put_text(2, 65, header_name(datapath), c.main.attr);
}

void STATUSZEILE(std::string& printerstate, std::int16_t reclen, std::int16_t /*unused*/) {
    const ColourTable& c = state().colours;
    dialog::put_text(24, 2, kPrinter, c.main.attr);
    std::int16_t ready = 0;
    DRUCKBEREIT(printerstate, ready);
    dialog::put_text(24, 11, printerstate, c.title.attr);
    // The label ends in six blanks that clear columns 31 to 36, so no digit of an earlier length
    // remains when the number is written over them.
    dialog::put_text(24, 17, kDataLength, c.main.attr);
    if (reclen > 0) {
        // Right-aligned to four places: 80 is shown as "  80". A five-digit length is not cut.
        std::string n = std::to_string(reclen);
        dialog::put_text(24, 31, std::string(n.size() < 4 ? 4 - n.size() : 0, ' ') + n, c.title.attr);
    } else {
        dialog::put_text(24, 31, kUnknownLength, c.main.attr);
    }
}

void BILDRAHMEN(std::string_view maskpath, std::string_view datapath, std::string_view title, std::string& printerstate,
                std::int16_t reclen, std::int16_t unused) {
    // The frame must come first because its fill covers the whole inner area. The separators
    // follow, as their joints replace characters of the top edge and of the rule in row 3.
    RAHMENBOX(main_descriptor());
    const Colour& m = state().colours.main;
    TRENNLINIE(1, 3, 4, "┬"_cp, m.fg, m.bg);
    TRENNLINIE(1, 3, 17, "╥"_cp, m.fg, m.bg);
    TRENNLINIE(1, 3, 64, "╥"_cp, m.fg, m.bg);
    TRENNLINIE(1, 3, 67, "┬"_cp, m.fg, m.bg);
    KOPFLEISTE(maskpath, datapath, title);
    STATUSZEILE(printerstate, reclen, unused);
}

void FENSTERBLATT(std::string_view layout, std::string_view title, std::string_view footer) {
    const ColourTable& c = state().colours;
    dialog::SheetLook look;
    look.fill = c.window_frame.attr;
    look.frame = c.line.attr;
    look.rule = c.window_frame.attr;
    look.title = c.title.attr;
    look.footer = c.footer.attr;
    // open_sheet works out the window's rectangle from the layout and calls this to put it up,
    // which keeps the window under the same FENSTER layer that FENSTERZU closes from.
    look.open = [](int top, int left, int bottom, int right, std::uint8_t fill, std::uint8_t frame) {
        lowlevel::FENSTER(0, 1, 2, static_cast<std::int16_t>(top), static_cast<std::int16_t>(left),
                          static_cast<std::int16_t>(bottom), static_cast<std::int16_t>(right), fill, frame, 201, 32);
    };
    dialog::open_sheet(layout, title, footer, look);
}

// The zero in the second place, where opening passes 1, makes this the closing call.
void FENSTERZU() { lowlevel::FENSTER(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0); }

void ZENTRDRUCK(std::int16_t row, std::int16_t fg, std::int16_t bg, std::string_view text, std::int16_t& column) {
    // The division drops the remainder: 15 characters give (80 - 15) / 2 = 32, leaving the odd
    // blank on the right.
    column = static_cast<std::int16_t>((80 - static_cast<int>(text.size())) / 2);
    dialog::put_text(row, column, text, dialog::attribute_of(fg, bg));
}

void ZENTRFELD(std::string_view text, std::int16_t width, std::string& out) { out = dialog::centred(text, width); }

void PIEPS(std::int16_t code) {
    platform::Machine& m = platform::machine();
    if (code == 1) {
        m.sound(200, 0.99);
    } else if (code == 3) {
        m.sound(1000, 1.99);
        m.sound(1500, 1.99);
    }
}

void WARTEZEIT(float seconds) { dialog::wait_seconds(seconds); }

void TASTENAUS() { dialog::key_labels_off(); }

std::int16_t LEERTEST(std::string_view text) {
    // An empty text finds no other character either and so also counts as blank.
    return text.find_first_not_of(' ') == std::string_view::npos ? -1 : 0;
}

void MAXLAENGE(std::span<const std::string> texts, std::int16_t& maxlen) {
    maxlen = static_cast<std::int16_t>(dialog::longest(texts));
}

void DRUCKBEREIT(std::string& state, std::int16_t& ready) {
    lowlevel::PRNREADY(1, ready);
    // Anything but -1 counts as not ready. Both words are four characters wide, so one fully
    // covers the other on the status row.
    state = ready == -1 ? std::string(kPrinterReady) : std::string(kPrinterNotReady);
}

}  // namespace retrieval
