/*
 * Tests the keyboard routines with scripted keys and with keys pushed straight into the buffer.
 * KEYWAIT takes keys until one from its list arrives and writes it into the caller's string;
 * KEYPOLL and KEYMOUSE give one key as ASCII and scan code together with two mouse counts. Each
 * test builds its own TestMachine.
 */
#include <gtest/gtest.h>

#include <string>

#include "lowlevel/keyboard.h"
#include "platform/testing/test_machine.h"

using namespace lowlevel;
using platform::char_key;
using platform::testing::TestMachine;
namespace keys = platform::keys;

TEST(Keywait, WaitsForAnAllowedKeyFoldingKeyAndList) {
    struct Case {
        std::string allowed;
        std::string typed;  // keys pressed before the one that is taken, then that key
        char want;
    } cases[] = {
        {"ON", "xo", 'O'},
        {"on", "xn", 'N'},    // a lower-case list allows the keys too
        {"ON", "aN", 'N'},
        {"", "q", 'Q'},       // an empty list allows every key
        {"12\x1B", "3\x1B", '\x1B'},
        {"\x84", "a\x84", '\x84'},  // only a to z fold
    };
    for (const Case& c : cases) {
        TestMachine tm;
        tm.keys(keys::F1, keys::Up);  // extended keys are ignored
        // The cast keeps codes above 127, such as 84h, from turning negative where char is signed.
        for (char ch : c.typed) tm.keys(char_key(static_cast<std::uint8_t>(ch)));
        // Three characters show how far KEYWAIT writes: the key, a zero byte, and nothing after
        // that.
        std::string key = "??x";
        KEYWAIT(c.allowed, key);
        EXPECT_EQ(key[0], c.want) << c.allowed;
        EXPECT_EQ(key[1], '\0');
        EXPECT_EQ(key[2], 'x');
        // The script must be used up, so the extended keys and the refused ones were really read
        // and dropped.
        EXPECT_TRUE(tm.script().done());
    }
}

TEST(Keywait, WritesOnlyWithinTheKeyString) {
    TestMachine tm;
    tm.keys("o");
    // With a single character there is no room for the zero byte, and the string must not grow.
    std::string key = "?";
    KEYWAIT("O", key);
    EXPECT_EQ(key, "O");
}

TEST(Keyboard, KbflushEmptiesTheBufferSoThatAPollFindsNoKey) {
    TestMachine tm;
    auto& kb = tm.machine().keyboard();
    kb.push(char_key('a'));
    kb.push(keys::F3);
    KBFLUSH();
    std::int16_t ascii = 9, scan = 9, left = 9, right = 9;
    KEYPOLL(1, ascii, scan, left, right);
    EXPECT_EQ(ascii, 0);
    EXPECT_EQ(scan, 0);
    EXPECT_EQ(left, 0);
    EXPECT_EQ(right, 0);
}

TEST(Keyboard, KeypollAndKeymouseGiveTheKeyAndNoMousePresses) {
    TestMachine tm;
    tm.keys(keys::F1, "z");
    std::int16_t ascii = 0, scan = 0, left = 9, right = 9;
    KEYPOLL(1, ascii, scan, left, right);
    EXPECT_EQ(ascii, 0);
    // Extended keys have ASCII 0 and are told apart by the scan code; 3Bh is F1.
    EXPECT_EQ(scan, 0x3B);
    EXPECT_EQ(left + right, 0);
    left = right = 9;
    KEYMOUSE(1, ascii, scan, left, right);
    EXPECT_EQ(ascii, 'z');
    EXPECT_EQ(scan, platform::scan_of_ascii('z'));
    EXPECT_EQ(left + right, 0);
}
