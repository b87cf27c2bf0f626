/*
 * Draws text, frames and a keyboard menu straight into video cells, and handles the handover
 * between programs through empty marker files. The drawing routines build on one another: choose
 * clears the screen, hides the cursor, draws the frame and then writes item rows with put_text. No
 * state is kept here; the bar position lives in the caller's Menu, and screen, files and keys are
 * reached through machine(). A handover writes its marker before the chain start, because a
 * successful start does not come back.
 */
#include "outside/screen.h"

#include <algorithm>

#include "platform/machine.h"
#include "platform/program.h"

namespace outside {

using platform::machine;
using platform::Video;

namespace {
constexpr std::uint8_t kTopLeft = 0xC9, kTopRight = 0xBB, kBottomLeft = 0xC8,
                       kBottomRight = 0xBC, kHorizontal = 0xCD, kVertical = 0xBA;
// The frame takes columns 18 to 62, 45 cells wide.
constexpr int kLeft = 18, kRight = 62;
// Sixteen items give a height of 20, so the frame fills rows 2 to 21 and ends just above the
// message row 22; a seventeenth would run into it.
constexpr int kMaxShown = 16;
}  // namespace

void fill_screen(std::uint8_t attr) { machine().video().clear(attr); }

void put_text(int row, int col, std::string_view text, std::uint8_t attr) {
    Video& v = machine().video();
    // Text that passes the last column is cut off, not wrapped to the next row.
    for (std::size_t i = 0; i < text.size() && col + static_cast<int>(i) <= Video::kColumns; ++i)
        v.put(row, col + static_cast<int>(i), static_cast<std::uint8_t>(text[i]), attr);
}

void put_centred(int row, std::string_view text, std::uint8_t attr) {
    const int len = static_cast<int>(std::min<std::size_t>(text.size(), Video::kColumns));
    // One byte is one cell, so the byte length centres the text: 10 characters start at (80 - 10)
    // / 2 + 1 = 36, with 35 blank columns on either side.
    put_text(row, (Video::kColumns - len) / 2 + 1, text.substr(0, static_cast<std::size_t>(len)), attr);
}

void draw_frame(int top, int left, int bottom, int right, std::uint8_t attr, std::string_view title) {
    Video& v = machine().video();
    for (int r = top; r <= bottom; ++r) {
        for (int c = left; c <= right; ++c) {
            std::uint8_t ch = ' ';
            if (r == top || r == bottom) ch = kHorizontal;
            // Later tests override earlier ones, so the corners have to come last; otherwise they
            // would keep the vertical bar set here.
            if (c == left || c == right) ch = kVertical;
            if (r == top && c == left) ch = kTopLeft;
            if (r == top && c == right) ch = kTopRight;
            if (r == bottom && c == left) ch = kBottomLeft;
            if (r == bottom && c == right) ch = kBottomRight;
            v.put(r, c, ch, attr);
        }
    }
    if (!title.empty()) {
        const int width = right - left + 1;
        // The title is held to the width less two, which leaves both corners standing.
        const int len = std::min(static_cast<int>(title.size()), width - 2);
        put_text(top, left + (width - len) / 2, title.substr(0, static_cast<std::size_t>(len)), attr);
    }
}

void hide_cursor() { machine().video().set_cursor_shape(0x20, 0x07); }

bool file_exists(std::string_view name) {
    std::uint8_t a = 0;
    // A directory of that name counts as absent, and so does a name whose attributes cannot be
    // read.
    return machine().fs().get_attributes(name, a) == platform::DosErr::None &&
           (a & platform::attr::Directory) == 0;
}

bool create_empty(std::string_view name) {
    auto& fs = machine().fs();
    const auto o = fs.create(name);
    if (o.err != platform::DosErr::None) return false;
    fs.close(o.handle);
    return true;
}

void consume(std::string_view name) {
    if (file_exists(name)) machine().fs().remove(name);
}

std::optional<std::string> read_file(std::string_view name) { return machine().fs().read_whole(name); }

bool takes_launch_token(std::string_view program) {
    const std::size_t slash = program.find_last_of("\\/:");
    if (slash != std::string_view::npos) program.remove_prefix(slash + 1);
    // Cutting at the first dot after the path is gone turns "C:\ARCHIV\qaz.exe" into "qaz"; a name
    // without a dot stays whole.
    program = program.substr(0, program.find('.'));
    while (!program.empty() && program.front() == ' ') program.remove_prefix(1);
    while (!program.empty() && program.back() == ' ') program.remove_suffix(1);
    std::string base(program);
    for (char& c : base)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    // The comparison is exact, so entries here must be lower case and carry no path or extension.
    static constexpr std::string_view kTakers[] = {"retrieval", "zelb", "qazm1", "qazwum", "qazp", "qaz", "rearrange"};
    return std::find(std::begin(kTakers), std::end(kTakers), base) != std::end(kTakers);
}

bool launch(std::string_view program) {
    if (!platform::program_exists(program)) return false;
    const bool token = takes_launch_token(program);
    if (token) create_empty(kLaunchToken);
    if (platform::chain_start(program)) return true;  // not reached: the chain start unwinds
    // The start failed, so the token is taken back; left behind, it would be found by a later
    // start that did not create it.
    if (token) consume(kLaunchToken);
    return false;
}

void back_to_launcher() {
    // The launcher is looked for first, so that no return token is written when nobody is there to
    // take it.
    if (platform::program_exists(kLauncher)) {
        create_empty(kReturnToken);
        platform::chain_start(kLauncher);
    }
    fill_screen(0x07);
    machine().console().locate(1, 1);
    platform::end_to_dos(0);
}

int choose(Menu& m, std::string_view message) {
    // Items past the sixteenth are neither drawn nor reachable, by arrow or by hot key.
    const int n = std::min(static_cast<int>(m.items.size()), kMaxShown);
    if (n == 0) return -1;
    // The caller's index may be out of range, for instance after its list shrank; it is used as a
    // subscript below.
    m.selected = std::clamp(m.selected, 0, n - 1);
    const int height = n + 4;
    // The height is the items plus two borders and two blank rows. Ten items give 14, so top is
    // (22 - 1 - 14) / 2 + 2 = 5 and bottom is 18.
    const int top = std::max(2, (kMessageRow - 1 - height) / 2 + 2);
    const int bottom = top + height - 1;

    fill_screen(kScreenAttr);
    hide_cursor();
    draw_frame(top, kLeft, bottom, kRight, kFrameAttr, m.title);
    put_centred(kMessageRow, message, kMessageAttr);
    put_centred(24, m.help, kScreenAttr);

    auto draw_item = [&](int i, bool bar) {
        const std::uint8_t a = bar ? kBarAttr : kFrameAttr;
        std::string line = "  ";
        line += m.items[static_cast<std::size_t>(i)].hot ? m.items[static_cast<std::size_t>(i)].hot : ' ';
        line += "  " + m.items[static_cast<std::size_t>(i)].label;
        // Padding to 41 cells gives the bar the same width on every row and cuts long labels
        // before they reach the right border.
        line.resize(static_cast<std::size_t>(kRight - kLeft - 3), ' ');
        put_text(top + 2 + i, kLeft + 2, line, a);
    };
    for (int i = 0; i < n; ++i) draw_item(i, i == m.selected);

    auto& kb = machine().keyboard();
    for (;;) {
        const platform::Key k = kb.wait();
        int next = m.selected;
        // Esc leaves m.selected where the bar last stood.
        if (k == platform::keys::Esc) return -1;
        if (k == platform::keys::Enter) return m.selected;
        // Adding n before the remainder keeps it from going negative: with ten items, Up from 0
        // gives 9.
        if (k == platform::keys::Up) next = (m.selected + n - 1) % n;
        else if (k == platform::keys::Down) next = (m.selected + 1) % n;
        else if (k == platform::keys::Home || k == platform::keys::PgUp) next = 0;
        else if (k == platform::keys::End || k == platform::keys::PgDn) next = n - 1;
        else if (!k.extended()) {
            char c = static_cast<char>(k.ascii);
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
            for (int i = 0; i < n; ++i) {
                // With a duplicate hot key the first item wins. The index is stored before
                // returning, so a repeated call opens with the bar on that item.
                if (m.items[static_cast<std::size_t>(i)].hot == c) {
                    m.selected = i;
                    return i;
                }
            }
        }
        // Just the two rows that change are redrawn.
        if (next != m.selected) {
            draw_item(m.selected, false);
            m.selected = next;
            draw_item(m.selected, true);
        }
    }
}

}  // namespace outside
