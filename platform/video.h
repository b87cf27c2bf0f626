// Video memory of the text screen: the colour segment (B800h, eight pages of 4096 bytes) and the
// monochrome segment (B000h), each cell a character byte and an attribute byte, with the BIOS
// cursor per page and the adapter kind. Programs write the bytes directly, as on the old machine;
// a presenter shows page 0 of the active segment. Rows and columns in this interface count from 1
// unless a name says "0".
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

enum class Adapter : std::uint8_t {
    Colour,      // an EGA/VGA colour adapter: colour segment, no snow
    Cga,         // a plain CGA: colour segment; the rectangle routines time to the retrace
    Monochrome,  // monochrome segment B000h, CRT controller port 3B4h
};

// Parses the setting value "colour", "cga", "mono" or "monochrome" (in any case); nothing for
// another value.
std::optional<Adapter> adapter_from_setting(std::string_view value);

class Video {
public:
    static constexpr int kColumns = 80;
    static constexpr int kRows = 25;
    static constexpr std::size_t kPageBytes = 4096;   // BIOS page size (word at 0040:004C)
    static constexpr std::size_t kScreenBytes = 4000; // one 80 x 25 page
    static constexpr std::size_t kColourBytes = 8 * kPageBytes;
    static constexpr std::size_t kMonoBytes = kPageBytes;

    struct CursorPos {
        std::uint8_t row0 = 0;  // 0-based, as the BIOS keeps it
        std::uint8_t col0 = 0;
    };

    Video();

    Adapter adapter() const { return adapter_; }
    void set_adapter(Adapter a) { adapter_ = a; }
    bool monochrome() const { return adapter_ == Adapter::Monochrome; }
    bool cga() const { return adapter_ == Adapter::Cga; }
    // BIOS equipment word (INT 11h): bits 4-5 are 11b on a monochrome adapter, 10b for 80-column
    // colour.
    std::uint16_t equipment_word() const;
    // CRT controller port from the BIOS data area (0040:0063): 3B4h monochrome, 3D4h colour.
    std::uint16_t crtc_port() const { return monochrome() ? 0x3B4 : 0x3D4; }
    // Column count reported by INT 10h function 0Fh.
    int bios_columns() const { return kColumns; }
    int active_page() const { return active_page_; }
    void set_active_page(int p) { active_page_ = p & 7; }

    // Start of the segment that the adapter's programs write: B000h or B800h.
    std::uint8_t* segment() { return monochrome() ? mono_.data() : colour_.data(); }
    const std::uint8_t* segment() const { return monochrome() ? mono_.data() : colour_.data(); }
    std::size_t segment_size() const { return monochrome() ? kMonoBytes : kColourBytes; }
    // The 4000 bytes shown on the screen: the active page of the colour segment, or the
    // monochrome segment.
    const std::uint8_t* shown() const;
    std::uint8_t* shown_mut();

    CursorPos cursor(int page = 0) const { return cursor_[page & 7]; }
    void set_cursor(int page, int row0, int col0);
    // Cursor shape as scan lines; bit 5 of the start line hides the cursor.
    std::uint8_t cursor_start() const { return cursor_start_; }
    std::uint8_t cursor_end() const { return cursor_end_; }
    void set_cursor_shape(std::uint8_t start, std::uint8_t end) {
        cursor_start_ = start;
        cursor_end_ = end;
    }
    bool cursor_hidden() const { return (cursor_start_ & 0x20) != 0; }

    // Cell access on the shown page, 1-based; out-of-screen reads give 0.
    std::uint8_t char_at(int row, int col) const;
    std::uint8_t attr_at(int row, int col) const;
    void put(int row, int col, std::uint8_t ch, std::uint8_t attr);
    // `len` characters from (row, col) on the shown page, CP437 bytes, not wrapping.
    std::string text(int row, int col, int len) const;
    // Rows top..bottom, columns left..right as lines of text ("\n"-joined), CP437 bytes.
    std::string dump_text(int top, int left, int bottom, int right) const;
    // The same rectangle's attributes as two hex digits per cell, cells separated by blanks.
    std::string dump_attr(int top, int left, int bottom, int right) const;
    // Fills the shown page with blanks in the attribute.
    void clear(std::uint8_t attr = 0x07);

    // Whole state, for the hand-over at a chain start.
    std::string serialize() const;
    bool deserialize(std::string_view bytes);

private:
    Adapter adapter_ = Adapter::Colour;
    int active_page_ = 0;
    std::array<CursorPos, 8> cursor_{};
    std::uint8_t cursor_start_ = 6;
    std::uint8_t cursor_end_ = 7;
    std::array<std::uint8_t, kColourBytes> colour_{};
    std::array<std::uint8_t, kMonoBytes> mono_{};
};

}  // namespace platform
