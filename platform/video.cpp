/*
 * Models the text screen as video memory: cells of a character byte followed by an attribute byte,
 * in one buffer for the monochrome adapter and another, divided into pages, for the rest. Reading,
 * writing and clearing cells go through shown(), which picks the buffer and page on display, so
 * they act on the visible screen only. serialize() and deserialize() carry the whole state, hidden
 * pages included, as one byte string.
 */
#include "platform/video.h"

#include <cstdio>
#include <cstring>

namespace platform {

// Ignores the case of ASCII letters but otherwise needs the exact word: "CGA" matches, while an
// empty or unknown value gives nullopt and leaves the choice to the caller.
std::optional<Adapter> adapter_from_setting(std::string_view value) {
    std::string v(value);
    for (char& c : v)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    if (v == "mono" || v == "monochrome") return Adapter::Monochrome;
    if (v == "cga") return Adapter::Cga;
    if (v == "colour") return Adapter::Colour;
    return std::nullopt;
}

Video::Video() {
    for (std::size_t i = 0; i < colour_.size(); i += 2) {
        colour_[i] = ' ';
        colour_[i + 1] = 0x07;
    }
    for (std::size_t i = 0; i < mono_.size(); i += 2) {
        mono_[i] = ' ';
        mono_[i + 1] = 0x07;
    }
}

std::uint16_t Video::equipment_word() const {
    // Bit 0 diskette present, bits 1 maths coprocessor, 4-5 initial video mode.
    const std::uint16_t video_bits = monochrome() ? 0x30 : 0x20;
    // Gives 0x31 for monochrome (bits 4 and 5 set) and 0x21 otherwise (bit 5 only).
    return static_cast<std::uint16_t>(0x0001 | video_bits);
}

const std::uint8_t* Video::shown() const {
    if (monochrome()) return mono_.data();
    return colour_.data() + static_cast<std::size_t>(active_page_) * kPageBytes;
}

std::uint8_t* Video::shown_mut() { return const_cast<std::uint8_t*>(shown()); }

void Video::set_cursor(int page, int row0, int col0) {
    // The mask wraps the page into 0 to 7, so page 9 addresses the cursor of page 1. Row and
    // column count from 0 here, unlike the cell methods, which count from 1.
    auto& c = cursor_[page & 7];
    c.row0 = static_cast<std::uint8_t>(row0);
    c.col0 = static_cast<std::uint8_t>(col0);
}

std::uint8_t Video::char_at(int row, int col) const {
    if (row < 1 || row > kRows || col < 1 || col > kColumns) return 0;
    // With 80 columns, row 2, column 3 is cell 82 and its character lies at offset 164, the
    // attribute at 165.
    return shown()[((row - 1) * kColumns + (col - 1)) * 2];
}

std::uint8_t Video::attr_at(int row, int col) const {
    if (row < 1 || row > kRows || col < 1 || col > kColumns) return 0;
    return shown()[((row - 1) * kColumns + (col - 1)) * 2 + 1];
}

void Video::put(int row, int col, std::uint8_t ch, std::uint8_t attr) {
    // A position off the screen is dropped without a sign to the caller; it would otherwise write
    // into another row or past the page.
    if (row < 1 || row > kRows || col < 1 || col > kColumns) return;
    std::uint8_t* cell = shown_mut() + ((row - 1) * kColumns + (col - 1)) * 2;
    cell[0] = ch;
    cell[1] = attr;
}

std::string Video::text(int row, int col, int len) const {
    std::string out;
    for (int k = 0; k < len; ++k) {
        const int c = col + k;
        // Text stops at the right edge instead of running on into the next row, so the result can
        // be shorter than `len`. Positions off the screen on the other sides add a zero byte each.
        if (c > kColumns) break;
        out += static_cast<char>(char_at(row, c));
    }
    return out;
}

std::string Video::dump_text(int top, int left, int bottom, int right) const {
    std::string out;
    for (int r = top; r <= bottom; ++r) {
        if (r != top) out += '\n';
        out += text(r, left, right - left + 1);
    }
    return out;
}

std::string Video::dump_attr(int top, int left, int bottom, int right) const {
    std::string out;
    char buf[4];
    for (int r = top; r <= bottom; ++r) {
        if (r != top) out += '\n';
        for (int c = left; c <= right; ++c) {
            // Two hex digits and the closing zero fit the buffer; two cells with attribute 0x07
            // come out as "07 07".
            std::snprintf(buf, sizeof buf, "%02X", attr_at(r, c));
            if (c != left) out += ' ';
            out += buf;
        }
    }
    return out;
}

void Video::clear(std::uint8_t attr) {
    std::uint8_t* p = shown_mut();
    // Covers one screen from the start of the shown page; other pages and the cursor positions
    // stay as they are.
    for (std::size_t i = 0; i < kScreenBytes; i += 2) {
        p[i] = ' ';
        p[i + 1] = attr;
    }
}

namespace {
constexpr char kMagic[8] = {'V', 'I', 'D', 'E', 'O', '0', '0', '1'};
}

std::string Video::serialize() const {
    std::string out(kMagic, sizeof kMagic);
    // The order of the fields from here on is the format that deserialize() reads by position, so
    // both must change together.
    out += static_cast<char>(adapter_);
    out += static_cast<char>(active_page_);
    out += static_cast<char>(cursor_start_);
    out += static_cast<char>(cursor_end_);
    for (const auto& c : cursor_) {
        out += static_cast<char>(c.row0);
        out += static_cast<char>(c.col0);
    }
    out.append(reinterpret_cast<const char*>(colour_.data()), colour_.size());
    out.append(reinterpret_cast<const char*>(mono_.data()), mono_.size());
    return out;
}

bool Video::deserialize(std::string_view b) {
    const std::size_t need = sizeof kMagic + 4 + 16 + kColourBytes + kMonoBytes;
    // Size and magic are checked before anything is assigned, so a refused string leaves the
    // screen unchanged. The exact size also makes the reads and copies below stay inside the
    // string.
    if (b.size() != need || std::memcmp(b.data(), kMagic, sizeof kMagic) != 0) return false;
    // Byte 8 holds the adapter and is skipped; the page is byte 9, masked to 0 to 7 to keep it a
    // valid page number.
    std::size_t i = sizeof kMagic;
    // The adapter stays the one this program was configured with.
    active_page_ = static_cast<std::uint8_t>(b[i + 1]) & 7;
    cursor_start_ = static_cast<std::uint8_t>(b[i + 2]);
    cursor_end_ = static_cast<std::uint8_t>(b[i + 3]);
    i += 4;
    for (auto& c : cursor_) {
        c.row0 = static_cast<std::uint8_t>(b[i++]);
        c.col0 = static_cast<std::uint8_t>(b[i++]);
    }
    std::memcpy(colour_.data(), b.data() + i, kColourBytes);
    i += kColourBytes;
    std::memcpy(mono_.data(), b.data() + i, kMonoBytes);
    return true;
}

}  // namespace platform
