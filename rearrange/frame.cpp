/*
 * Draws the main screen's frame, top line and status line, and supplies the text and scroll
 * helpers for other screens. NULRAHM and STARAHM share base_frame and differ in the status line
 * they add. Drawing order matters throughout: the frame fills its inside, separators go over it,
 * and texts go over both. Text output goes through COLPRINT with rows and columns from 1, while
 * scrolling and the printer test go through INTCALL. VERTLINE remembers its last known joint set
 * between calls.
 */
#include "rearrange/frame.h"

#include <algorithm>
#include <array>

#include "dialog/screen.h"
#include "lowlevel/video.h"
#include "platform/cp437.h"
#include "platform/machine.h"
#include "rearrange/intcall.h"
#include "rearrange/state.h"

namespace rearrange {

using namespace platform::literals;

namespace {

// Read by RAHMSPEC as an inner area of rows 2 to 24 and columns 2 to 79, a blank fill, and rules
// on rows 3 and 23. With its edges the frame takes the whole 25 by 80 screen.
constexpr auto kMainFrame = "┌:02:02:24:79: :├03:├23"_cp;
constexpr auto kDataLength = "Data length:     "_cp;
constexpr auto kUnknownLength = " ???"_cp;
constexpr auto kPrinter = "Drucker:      "_cp;
constexpr auto kPunch = "Stanzer:       "_cp;
// Rules across a frame (left joint, piece, right joint) and VERTLINE's joint sets (top joint,
// vertical, bottom joint).
constexpr auto kRuleSingle = "├─┤"_cp, kRuleDoubleBar = "╞═╡"_cp, kRuleDoubleSide = "╟─╢"_cp, kRuleDouble = "╠═╣"_cp;
// The first character of each set is the key VERTLINE looks up; the code page 437 encoding makes
// every piece a single byte.
constexpr auto kJointsDouble = "╦║╩"_cp, kJointsSingleBar = "╤│╧"_cp, kJointsSingle = "┬│┴"_cp,
               kJointsDoubleBar = "╥║╨"_cp;

// An empty text gives a zero byte, which matches no joint set.
char byte_of(std::string_view s) { return s.empty() ? '\0' : s[0]; }
std::int16_t i16(int v) { return static_cast<std::int16_t>(v); }

void print(int column, int row, const Colour& c, std::string_view text) {
    lowlevel::COLPRINT(i16(column), i16(row), c.fg, c.bg, text);
}

// A rule across a frame: its left joint, `width` pieces and its right joint.
std::string rule(std::string_view pieces, int width) {
    // For width 78 the result has 80 characters, the joints falling on the two frame edges.
    std::string r(1, pieces[0]);
    r.append(static_cast<std::size_t>(std::max(width, 0)), pieces[1]);
    r.push_back(pieces[2]);
    return r;
}

// The pieces of VERTLINE (top joint, vertical, bottom joint) of the last call that knew its joint.
struct VertPieces {
    std::string pieces;
};

// First two characters, "│", last 12 characters.
std::string frame_name(std::string_view text) {
    std::string s(text.substr(0, 2));
    s += std::string_view("│"_cp);
    s += text.substr(text.size() > 12 ? text.size() - 12 : 0);
    return s;
}

// Shared by SCRUP and SCRDOWN, which differ in the BIOS function number alone.
void scroll(std::int16_t function, std::int16_t top, std::int16_t left, std::int16_t bottom, std::int16_t right,
            std::int16_t count, std::int16_t attribute) {
    IntArgs a = service(0x10, function);
    a.al = count;
    a.bh = attribute;
    a.ch = top;
    a.cl = left;
    a.dh = bottom;
    a.dl = right;
    INTCALL(a);
}

}  // namespace

// The frame, the separators of the top line and its texts.
static void base_frame(std::string_view left, std::string_view right, std::string_view centre) {
    // Must come first, because its fill would wipe out the separators and texts. The separators
    // then run from the top edge on row 1 to the rule on row 3, replacing the line characters
    // there with joints.
    RAHMSPEC(kMainFrame);
    VERTLINE(1, 3, 4, "┬"_cp, 0, 3);
    VERTLINE(1, 3, 17, "╥"_cp, 0, 3);
    VERTLINE(1, 3, 64, "╥"_cp, 0, 3);
    VERTLINE(1, 3, 67, "┬"_cp, 0, 3);
    RAHMTEXT(left, right, centre);
}

std::string_view main_frame() { return kMainFrame; }

void RAHMSPEC(std::string_view description) {
    // Offsets here count from 0. The digits are taken from fixed places, so numbers below 10 need
    // their leading zero.
    const State& s = state();
    const int top = dialog::pair_at(description, 2), left = dialog::pair_at(description, 5);
    const int bottom = dialog::pair_at(description, 8), right = dialog::pair_at(description, 11);
    const char fill = description.size() > 14 ? description[14] : ' ';
    lowlevel::BOXDRAW(i16(top), i16(left), i16(bottom), i16(right), static_cast<std::uint8_t>(byte_of(description)),
                      s.COLTAB[0].attr, static_cast<std::uint8_t>(fill), s.COLTAB[1].attr);
    if (description.size() <= 16) return;
    const int width = right - left + 1;
    const std::array<std::string_view, 4> rules{kRuleSingle, kRuleDoubleBar, kRuleDoubleSide, kRuleDouble};
    // In the main frame the groups start at offsets 16 and 20, giving rows 3 and 23; the last
    // group may lack its colon.
    for (std::size_t at = 16; at < description.size(); at += 4) {
        const char c = description[at];
        const int row = dialog::pair_at(description, at + 1);
        const auto known = std::find_if(rules.begin(), rules.end(), [c](std::string_view r) { return r[0] == c; });
        // A rule with joints starts one column further left than a repeated character, since it
        // also covers both frame edges.
        if (known != rules.end()) print(left - 1, row, s.COLTAB[0], rule(*known, width));
        else print(left, row, s.COLTAB[0], std::string(static_cast<std::size_t>(std::max(width, 0)), c));
    }
}

void VERTLINE(std::int16_t top, std::int16_t bottom, std::int16_t column, std::string_view joint, std::int16_t fg,
              std::int16_t bg) {
    const std::array<std::string_view, 4> sets{kJointsDouble, kJointsSingleBar, kJointsSingle, kJointsDoubleBar};
    std::string& pieces = platform::machine().run_state<VertPieces>().pieces;
    const char j = byte_of(joint);
    if (const auto known = std::find_if(sets.begin(), sets.end(), [j](std::string_view p) { return p[0] == j; });
        known != sets.end())
        pieces = std::string(*known);
    // Nothing is drawn until some call has named a known joint.
    if (pieces.empty()) return;
    // Clamping keeps the line on the screen. For rows 1 to 3 the joints go to rows 1 and 3 and a
    // single vertical to row 2.
    const int t = std::clamp<int>(top, 1, 24), b = std::clamp<int>(bottom, 2, 25), c = std::clamp<int>(column, 2, 79);
    lowlevel::COLPRINT(i16(c), i16(t), fg, bg, pieces.substr(0, 1));
    for (int r = t + 1; r < b; ++r) lowlevel::COLPRINT(i16(c), i16(r), fg, bg, pieces.substr(1, 1));
    lowlevel::COLPRINT(i16(c), i16(b), fg, bg, pieces.substr(2, 1));
}

// The file names are written last and win where an overlong centre text reaches them. A centre
// text of up to 44 characters, columns 18 to 61, leaves the separators at 17 and 64 untouched.
void RAHMTEXT(std::string_view left, std::string_view right, std::string_view centre) {
    std::int16_t column = 0;
    SHOWCENT(2, 14, 4, centre, column);
    lowlevel::COLPRINT(2, 2, 0, 3, frame_name(left));
    lowlevel::COLPRINT(65, 2, 0, 3, frame_name(right));
}

void NULRAHM(std::string_view left, std::string_view right, std::string_view centre, std::int16_t datalength) {
    base_frame(left, right, centre);
    NULSTAT(datalength);
}

void NULSTAT(std::int16_t datalength) {
    // The label's trailing blanks run over column 44 and clear the old number, so it has to be
    // written before the new one.
    lowlevel::COLPRINT(30, 24, 0, 3, kDataLength);
    if (datalength > 0) {
        // Four blanks in front guarantee enough characters for the cut: 492 gives "    492", of
        // which " 492" is printed.
        const std::string n = "    " + std::to_string(datalength);
        lowlevel::COLPRINT(44, 24, 14, 4, n.substr(n.size() - 4));
    } else {
        lowlevel::COLPRINT(44, 24, 0, 3, kUnknownLength);
    }
}

void ISPRINT(std::string& answer, std::int16_t& ready) {
    // The registers start cleared, so DX is 0 and names the first printer.
    IntArgs a = service(0x17, 0x02);
    INTCALL(a);
    // 90h means selected and not busy. The comparison is exact: with the paper-out bit added the
    // status is B0h and the answer "NEIN", as it is for a missing printer, whose status INTCALL
    // gives as 0.
    const bool yes = (a.ah & 0xFF) == 0x90;
    answer = yes ? "JA" : "NEIN";
    ready = yes ? -1 : 0;
}

void STATLINE(std::string& printer, std::string_view punch, std::int16_t datalength, std::string_view mode) {
    std::int16_t ready = 0;
    ISPRINT(printer, ready);
    lowlevel::COLPRINT(2, 24, 0, 3, kPrinter);
    lowlevel::COLPRINT(11, 24, 14, 4, printer);
    // In other modes the punch field is not written, and whatever stands there remains.
    if (mode == "NORMAL") {
        lowlevel::COLPRINT(16, 24, 0, 3, kPunch);
        lowlevel::COLPRINT(25, 24, 14, 4, punch);
    }
    NULSTAT(datalength);
}

void STARAHM(std::string_view left, std::string_view right, std::string_view centre, std::string& printer,
             std::string_view punch, std::int16_t datalength, std::string_view mode) {
    base_frame(left, right, centre);
    STATLINE(printer, punch, datalength, mode);
}

void SHOWCENT(std::int16_t row, std::int16_t fg, std::int16_t bg, std::string_view text, std::int16_t& column) {
    const int len = static_cast<int>(text.size());
    // A text of 36 characters starts at column 22. One of 78 would start at column 1 and cover the
    // frame's left edge; column 2 fits it exactly between the edges.
    column = i16(len == 78 ? 2 : std::max((80 - len) / 2, 1));
    lowlevel::COLPRINT(column, row, fg, bg, text);
}

void SHC(std::int16_t left, std::int16_t row, std::int16_t fg, std::int16_t bg, std::int16_t width,
         std::string_view text) {
    const int len = static_cast<int>(text.size());
    // With left 10, width 30 and 11 characters, d is 19 and the text starts at column 19. A text
    // as wide as the field or wider starts at left + 1.
    int d = width - len;
    if (d < 1) d = 2;
    lowlevel::COLPRINT(i16(len >= 80 ? 1 : left + d / 2), row, fg, bg, text);
}

void CENTSTR(std::string_view text, std::int16_t width, std::string& result) { result = dialog::centred(text, width); }

void TRIM(std::string_view text, std::string& result, std::string_view alignment, std::string_view fill,
          std::int16_t& width) {
    // The cap keeps the length from turning negative in 16 bits. The width stays in the caller's
    // variable, so using that variable again for another text aligns to the first text's length
    // unless it is reset to 0.
    if (width == 0) width = static_cast<std::int16_t>(std::min<std::size_t>(text.size(), 32767));
    result = dialog::aligned(text, alignment, fill, width);
}

void DELAY(float seconds) { dialog::wait_seconds(seconds); }

void DELKEYS() { dialog::key_labels_off(); }

void SCRUP(std::int16_t top, std::int16_t left, std::int16_t bottom, std::int16_t right, std::int16_t count,
           std::int16_t attribute) {
    scroll(0x06, top, left, bottom, right, count, attribute);
}

void SCRDOWN(std::int16_t top, std::int16_t left, std::int16_t bottom, std::int16_t right, std::int16_t count,
             std::int16_t attribute) {
    scroll(0x07, top, left, bottom, right, count, attribute);
}

}  // namespace rearrange
