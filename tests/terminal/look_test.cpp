/*
 * Checks how DOS text attributes, code page bytes and cursor scan lines are turned into what a
 * terminal can show. The attribute tests run tables through look_of, whose second argument selects
 * the monochrome reading and whose third gives the terminal's number of colours. Expected colours
 * there are in terminal numbering, the mapping the first test pins down. Glyph and cursor tests
 * stand apart, and no state passes between tests.
 */
#include <gtest/gtest.h>

#include "platform/terminal/look.h"

using namespace platform::terminal;

// The two numberings swap the red and blue bits and share the green and bright ones: DOS 3 (binary
// 011) becomes 6 (110), and 9 (1001) becomes 12 (1100).
TEST(CellLook, DosColoursMapToTheTerminalsColourNumbers) {
    // DOS: black blue green cyan red magenta brown grey; terminal: black red green yellow
    // blue magenta cyan white.
    const int expected[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
    for (int c = 0; c < 16; ++c) EXPECT_EQ(terminal_colour(c), expected[c]) << "DOS colour " << c;
}

TEST(CellLook, AttributesOnColourTerminals) {
    struct Case {
        std::uint8_t attr;
        int colours;
        CellLook look;
    };
    // The low four bits are the foreground, the next three the background and the top bit blink.
    // 0x9E has foreground 14, which maps to 11, and background 1; with 16 colours blink raises
    // that to 9, shown as 12, while with 8 colours 14 splits into colour 3 plus bold. Looks are
    // filled by position: fg, bg, bold, blink, underline, reverse, invisible.
    const Case cases[] = {
        // 16 colours: bright colours are colours of their own, blink is a bright background
        {0x07, 16, {7, 0}},
        {0x1E, 16, {11, 4}},   // yellow on blue
        {0x4F, 16, {15, 1}},   // bright white on red
        {0x70, 16, {0, 7}},
        {0x08, 16, {8, 0}},    // dark grey
        {0x30, 16, {0, 6}},    // black on cyan
        {0x9E, 16, {11, 12}},  // blink: bright blue background
        {0xF0, 16, {0, 15}},
        // 8 colours: bright foreground is bold, blink is blink
        {0x1E, 8, {3, 4, true}},
        {0x9E, 8, {3, 4, true, true}},
        {0x07, 8, {7, 0}},
        {0x6F, 8, {7, 3, true}},
        // no colours: a coloured background is reverse video
        {0x07, 0, {7, 0}},
        {0x70, 0, {7, 0, false, false, false, true}},
        {0x1F, 0, {7, 0, true, false, false, true}},
        {0x00, 0, {7, 0, false, false, false, false, true}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(look_of(c.attr, false, c.colours), c.look)
            << "attribute " << std::hex << int(c.attr) << " with " << std::dec << c.colours << " colours";
}

TEST(CellLook, MonochromeAdapterAttributes) {
    struct Case {
        std::uint8_t attr;
        bool bold, blink, underline, reverse, invisible;
    };
    const Case cases[] = {
        {0x07, false, false, false, false, false},
        {0x0F, true, false, false, false, false},   // intense
        {0x01, false, false, true, false, false},   // underline
        {0x09, true, false, true, false, false},    // intense underline
        {0x70, false, false, false, true, false},   // reverse
        {0xF0, false, true, false, true, false},
        {0x87, false, true, false, false, false},
        {0x00, false, false, false, false, true},
        {0x08, false, false, false, false, true},
        {0x80, false, false, false, false, true},
        {0x88, false, false, false, false, true},
    };
    for (const auto& c : cases) {
        const CellLook l = look_of(c.attr, true, 16);
        EXPECT_EQ(l.fg, 7);
        EXPECT_EQ(l.bg, 0);
        // For an invisible cell the other flags are left open, so 0x88 may or may not report bold
        // or blink.
        if (c.invisible) {
            EXPECT_TRUE(l.invisible) << std::hex << int(c.attr);
            continue;
        }
        EXPECT_EQ(l.bold, c.bold) << std::hex << int(c.attr);
        EXPECT_EQ(l.blink, c.blink) << std::hex << int(c.attr);
        EXPECT_EQ(l.underline, c.underline) << std::hex << int(c.attr);
        EXPECT_EQ(l.reverse, c.reverse) << std::hex << int(c.attr);
        EXPECT_FALSE(l.invisible) << std::hex << int(c.attr);
    }
}

TEST(Glyphs, CodePageBytesAreShownAsTheirGlyphs) {
    const std::pair<std::uint8_t, char32_t> cases[] = {
        {'A', U'A'},        {0xC9, U'\u2554'}, {0xCD, U'\u2550'}, {0xB3, U'\u2502'},
        {0xDA, U'\u250C'},  {0x84, U'\u00E4'}, {0x94, U'\u00F6'}, {0x81, U'\u00FC'},
        {0xE1, U'\u00DF'},  {0xFB, U'\u221A'}, {0xFA, U'\u00B7'}, {0xB0, U'\u2591'},
        {0xB1, U'\u2592'},  {0xB2, U'\u2593'}, {0xFE, U'\u25A0'}, {0x01, U'\u263A'},
        {0x1A, U'\u2192'},  {0x15, U'\u00A7'}, {0x7F, U'\u2302'}, {0x00, U' '},
        {0xFF, U' '},
    };
    for (const auto& [b, g] : cases) EXPECT_EQ(glyph_of(b), g) << "byte " << int(b);
}

TEST(Glyphs, NoByteIsSentToTheTerminalAsAControlCharacter) {
    // The counter is an int because an 8-bit one would wrap before reaching 256.
    for (int b = 0; b < 256; ++b) {
        const char32_t g = glyph_of(static_cast<std::uint8_t>(b));
        EXPECT_GE(g, U' ') << "byte " << b;
        // DEL and the C1 range 0x80 to 0x9F are controls too, though they lie above the space.
        EXPECT_FALSE(g == 0x7F || (g >= 0x80 && g < 0xA0)) << "byte " << b;
    }
}

TEST(CursorLook, ScanLinesGiveUnderlineBlockOrHidden) {
    EXPECT_EQ(cursor_look(6, 7), CursorLook::Underline);   // the editor's thin underline
    EXPECT_EQ(cursor_look(11, 12), CursorLook::Underline); // monochrome default
    EXPECT_EQ(cursor_look(3, 7), CursorLook::Block);       // insert mode
    EXPECT_EQ(cursor_look(0, 7), CursorLook::Block);
    EXPECT_EQ(cursor_look(0x20, 7), CursorLook::Hidden);   // bit 5 of the start line
    EXPECT_EQ(cursor_look(0x26, 7), CursorLook::Hidden);
    EXPECT_EQ(cursor_look(7, 6), CursorLook::Hidden);
}
