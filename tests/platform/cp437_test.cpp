/*
 * Checks the conversion between UTF-8 and code page 437, both in literals converted by the
 * compiler and in strings converted at run time.
 */
#include <gtest/gtest.h>

#include "platform/cp437.h"

using namespace platform;
using namespace platform::literals;

TEST(Cp437, LiteralsBecomeCodePageBytesAtCompileTime) {
    // constexpr makes the compiler do the conversion; six characters give six bytes, not their
    // UTF-8 length.
    constexpr auto t = "äÄöÖüÜ"_cp;
    static_assert(t.size() == 6);
    EXPECT_EQ(std::string_view(t), std::string_view("\x84\x8E\x94\x99\x81\x9A", 6));
    EXPECT_EQ(std::string_view("√·■░▒▓"_cp), std::string_view("\xFB\xFA\xFE\xB0\xB1\xB2", 6));
    EXPECT_EQ(std::string_view("┌─┐│└┘╔═╗║╚╝"_cp),
              std::string_view("\xDA\xC4\xBF\xB3\xC0\xD9\xC9\xCD\xBB\xBA\xC8\xBC", 12));
    EXPECT_EQ(std::string_view("§ß é"_cp), std::string_view("\x15\xE1 \x82", 4));
    EXPECT_EQ(std::string_view("\x1A-"_cp), std::string_view("\x1A-", 2));
}

TEST(Cp437, EveryByteRoundTripsThroughUtf8) {
    // Byte 0 is left out because it is shown as a space and so cannot be turned back.
    for (int b = 1; b < 256; ++b) {
        const std::string one(1, static_cast<char>(b));
        const std::string utf8 = cp437::to_utf8(one);
        EXPECT_EQ(cp437::from_utf8(utf8), one) << "byte " << b;
    }
}

TEST(Cp437, ControlBytesAreShownAsGlyphs) {
    EXPECT_EQ(cp437::to_utf8("\x01"), "\u263A");
    EXPECT_EQ(cp437::to_utf8("\x18\x19\x1A\x1B"), "\u2191\u2193\u2192\u2190");
    EXPECT_EQ(cp437::to_utf8(std::string(1, '\0')), " ");
}

TEST(Cp437, UnknownCharactersAreReplaced) {
    EXPECT_EQ(cp437::from_utf8("a\u4E2Db"), "a?b");
    // A lead byte without its continuation becomes one question mark, like an unknown character.
    EXPECT_EQ(cp437::from_utf8("\xC3"), "?");  // cut sequence
}
