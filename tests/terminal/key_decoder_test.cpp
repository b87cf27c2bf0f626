/*
 * Checks the translation of terminal input bytes into BIOS keys, each an ASCII byte with a scan
 * code. Most tests are tables of byte strings run through decode_all, which treats its input as
 * complete. The later ones drive a KeyDecoder by hand with feed and expire and pass the time in,
 * so nothing has to wait. Time matters because an Esc byte may be the Esc key or the start of a
 * longer sequence, and only a pause tells them apart. The last tests cover sequences added from
 * the terminal's own description and the numbering of its function keys.
 */
#include <gtest/gtest.h>

#include <iomanip>
#include <sstream>
#include <string>
#include <vector>

#include "platform/terminal/key_decoder.h"

using namespace platform;
using platform::terminal::KeyDecoder;
using platform::terminal::decode_all;

namespace {

// Keys are compared as text, so a failed case prints readable hex words. The width applies to one
// output only and has to be set again for each key; base and fill character stay.
std::string show(const std::vector<Key>& ks) {
    std::ostringstream s;
    for (const Key k : ks)
        s << std::hex << std::setw(4) << std::setfill('0') << k.word() << ' ';
    return s.str();
}

std::string printable(std::string_view b) {
    std::string out;
    // Read as unsigned, or bytes from 0x80 up would be negative where char is signed and would
    // take the wrong branch.
    for (unsigned char c : b) {
        if (c == 0x1B) out += "ESC";
        else if (c < 0x20 || c >= 0x7F) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", c);
            out += buf;
        } else out += static_cast<char>(c);
    }
    return out;
}

// An ASCII byte of 0 marks a key without a character, such as a cursor or function key; its scan
// code alone identifies it.
constexpr Key ext(std::uint8_t scan) { return Key{0, scan}; }
constexpr Key ch(std::uint8_t ascii, std::uint8_t scan) { return Key{ascii, scan}; }

struct Case {
    std::string bytes;
    std::vector<Key> keys;
};

// An empty key list in a case means that the bytes must give nothing at all.
void expect_cases(const std::vector<Case>& cases) {
    for (const auto& c : cases)
        EXPECT_EQ(show(decode_all(c.bytes)), show(c.keys)) << "bytes " << printable(c.bytes);
}

}  // namespace

// Both line end bytes give Enter, and 0x7F and 0x08 both give Backspace, as terminals differ in
// what they send. A Ctrl letter keeps the scan code of its letter: a and Ctrl+A both have 0x1E.
// The zero byte needs a std::string with a length, since a plain literal would end before it.
TEST(KeyDecoder, PlainAndControlBytes) {
    expect_cases({
        {"\x1B", {ch(27, 0x01)}},
        {"\r", {ch(13, 0x1C)}},
        {"\n", {ch(13, 0x1C)}},
        {"\x7F", {ch(8, 0x0E)}},
        {"\x08", {ch(8, 0x0E)}},
        {"\t", {ch(9, 0x0F)}},
        {" ", {ch(' ', 0x39)}},
        {"aZ7", {ch('a', 0x1E), ch('Z', 0x2C), ch('7', 0x08)}},
        {"\x01", {ch(1, 0x1E)}},    // Ctrl+A
        {"\x03", {ch(3, 0x2E)}},    // Ctrl+C arrives as a key
        {"\x11\x13", {ch(17, 0x10), ch(19, 0x1F)}},  // Ctrl+Q, Ctrl+S
        {"\x1A", {ch(26, 0x2C)}},   // Ctrl+Z
        {std::string(1, '\0'), {ext(0x03)}},
    });
}

// The number after the semicolon is 1 plus 1 for Shift, 2 for Alt and 4 for Ctrl. So 5 is Ctrl and
// 6 is Ctrl+Shift, while 3 and 7 contain Alt and give nothing here. rxvt marks the modifier by the
// last character instead: ^ for Ctrl, $ for Shift.
TEST(KeyDecoder, CursorAndEditingKeysInEveryTerminalsForm) {
    expect_cases({
        // xterm normal and application cursor mode
        {"\x1B[A", {ext(0x48)}}, {"\x1B[B", {ext(0x50)}}, {"\x1B[C", {ext(0x4D)}},
        {"\x1B[D", {ext(0x4B)}}, {"\x1BOA", {ext(0x48)}}, {"\x1BOB", {ext(0x50)}},
        {"\x1BOC", {ext(0x4D)}}, {"\x1BOD", {ext(0x4B)}},
        {"\x1B[H", {ext(0x47)}}, {"\x1B[F", {ext(0x4F)}}, {"\x1BOH", {ext(0x47)}},
        {"\x1BOF", {ext(0x4F)}},
        // vt220 / Linux console / rxvt
        {"\x1B[1~", {ext(0x47)}}, {"\x1B[4~", {ext(0x4F)}}, {"\x1B[7~", {ext(0x47)}},
        {"\x1B[8~", {ext(0x4F)}},
        {"\x1B[5~", {ext(0x49)}}, {"\x1B[6~", {ext(0x51)}},
        {"\x1B[2~", {ext(0x52)}}, {"\x1B[3~", {ext(0x53)}},
        {"\x1B[Z", {ext(0x0F)}},  // Shift+Tab
        // Ctrl forms
        {"\x1B[1;5D", {ext(0x73)}}, {"\x1B[1;5C", {ext(0x74)}},
        {"\x1B[1;5H", {ext(0x77)}}, {"\x1B[1;5F", {ext(0x75)}},
        {"\x1B[5;5~", {ext(0x84)}}, {"\x1B[6;5~", {ext(0x76)}},
        {"\x1B[1;5A", {ext(0x8D)}}, {"\x1B[1;5B", {ext(0x91)}},
        {"\x1B[1;5~", {ext(0x77)}}, {"\x1B[4;5~", {ext(0x75)}},
        {"\x1B[2;5~", {ext(0x92)}}, {"\x1B[3;5~", {ext(0x93)}},
        {"\x1B[1;6D", {ext(0x73)}},  // Ctrl+Shift counts as Ctrl
        // Shift gives the plain key; Alt has no BIOS code for these keys
        {"\x1B[1;2A", {ext(0x48)}}, {"\x1B[5;2~", {ext(0x49)}},
        {"\x1B[1;3A", {}}, {"\x1B[1;7C", {}}, {"\x1B[6;3~", {}},
        // rxvt
        {"\x1BOd", {ext(0x73)}}, {"\x1BOc", {ext(0x74)}}, {"\x1BOa", {ext(0x8D)}},
        {"\x1BOb", {ext(0x91)}}, {"\x1B[a", {ext(0x48)}}, {"\x1B[d", {ext(0x4B)}},
        {"\x1B[7^", {ext(0x77)}}, {"\x1B[8^", {ext(0x75)}}, {"\x1B[5^", {ext(0x84)}},
        {"\x1B[6^", {ext(0x76)}}, {"\x1B[7$", {ext(0x47)}},
        // application keypad
        {"\x1BOM", {ch(13, 0x1C)}}, {"\x1BOk", {ch('+', 0x0D)}}, {"\x1BOq", {ch('1', 0x02)}},
    });
}

TEST(KeyDecoder, FunctionKeysPlainAndModifiedInXtermForm) {
    // F1-F4 as SS3 P..S and CSI 1;m P..S, F5-F12 as CSI n~ and CSI n;m~.
    const std::vector<std::string> plain = {"\x1BOP", "\x1BOQ", "\x1BOR", "\x1BOS", "\x1B[15~",
                                            "\x1B[17~", "\x1B[18~", "\x1B[19~", "\x1B[20~",
                                            "\x1B[21~", "\x1B[23~", "\x1B[24~"};
    // The first four entries are empty because F1 to F4 have no number in this form; they keep the
    // index equal to that of the other tables. The numbers skip 16 and 22, so they cannot be
    // calculated from the key.
    const std::vector<std::string> tilde = {"", "", "", "", "15", "17", "18", "19", "20",
                                            "21", "23", "24"};
    // BIOS scan codes: plain, Shift, Ctrl, Alt.
    const std::uint8_t scan[12][4] = {
        {0x3B, 0x54, 0x5E, 0x68}, {0x3C, 0x55, 0x5F, 0x69}, {0x3D, 0x56, 0x60, 0x6A},
        {0x3E, 0x57, 0x61, 0x6B}, {0x3F, 0x58, 0x62, 0x6C}, {0x40, 0x59, 0x63, 0x6D},
        {0x41, 0x5A, 0x64, 0x6E}, {0x42, 0x5B, 0x65, 0x6F}, {0x43, 0x5C, 0x66, 0x70},
        {0x44, 0x5D, 0x67, 0x71}, {0x85, 0x87, 0x89, 0x8B}, {0x86, 0x88, 0x8A, 0x8C},
    };
    // xterm modifier m -> which column: 2 Shift, 3 Alt, 4 Shift+Alt, 5 Ctrl, 6 Ctrl+Shift,
    // 7 Ctrl+Alt, 8 all three (Alt before Ctrl before Shift, as the BIOS).
    const int column_of_m[9] = {0, 0, 1, 3, 3, 2, 2, 3, 3};
    std::vector<Case> cases;
    for (int f = 0; f < 12; ++f) {
        cases.push_back({plain[f], {ext(scan[f][0])}});
        for (int m = 2; m <= 8; ++m) {
            // The cast is needed because 'P' + f is an int, which cannot be appended to a string.
            // For f = 1 it gives Q, the letter of F2.
            const std::string seq =
                f < 4 ? "\x1B[1;" + std::to_string(m) + static_cast<char>('P' + f)
                      : "\x1B[" + tilde[f] + ";" + std::to_string(m) + "~";
            cases.push_back({seq, {ext(scan[f][column_of_m[m]])}});
        }
    }
    expect_cases(cases);
}

// The Linux numbers for Shift have gaps at 27 and 30. In the rxvt forms the number names the key
// and the last character the modifier: 23 is F11, so 23^ is Ctrl+F11 and 23$ is Shift+F11.
TEST(KeyDecoder, FunctionKeysOfTheLinuxConsoleVt220AndRxvt) {
    expect_cases({
        {"\x1B[[A", {ext(0x3B)}}, {"\x1B[[B", {ext(0x3C)}}, {"\x1B[[C", {ext(0x3D)}},
        {"\x1B[[D", {ext(0x3E)}}, {"\x1B[[E", {ext(0x3F)}},
        {"\x1B[11~", {ext(0x3B)}}, {"\x1B[12~", {ext(0x3C)}}, {"\x1B[13~", {ext(0x3D)}},
        {"\x1B[14~", {ext(0x3E)}},
        // Linux console Shift+F1..F8
        {"\x1B[25~", {ext(0x54)}}, {"\x1B[26~", {ext(0x55)}}, {"\x1B[28~", {ext(0x56)}},
        {"\x1B[29~", {ext(0x57)}}, {"\x1B[31~", {ext(0x58)}}, {"\x1B[32~", {ext(0x59)}},
        {"\x1B[33~", {ext(0x5A)}}, {"\x1B[34~", {ext(0x5B)}},
        // rxvt Ctrl+F and Shift+F11/F12
        {"\x1B[11^", {ext(0x5E)}}, {"\x1B[15^", {ext(0x62)}}, {"\x1B[21^", {ext(0x67)}},
        {"\x1B[23^", {ext(0x89)}}, {"\x1B[24^", {ext(0x8A)}},
        {"\x1B[23$", {ext(0x87)}}, {"\x1B[24$", {ext(0x88)}},
        // older SS3 modifier form
        {"\x1BO2P", {ext(0x54)}}, {"\x1BO5S", {ext(0x61)}},
    });
}

// Esc directly before a character means Alt, and the case of a letter makes no difference. The
// literals are split before a, A and digits because a hex escape takes in all hex digits that
// follow it; z, x and the signs need no split.
TEST(KeyDecoder, AltWithLettersDigitsAndEditingKeys) {
    expect_cases({
        {"\x1B" "a", {ext(0x1E)}}, {"\x1B" "A", {ext(0x1E)}}, {"\x1Bz", {ext(0x2C)}},
        {"\x1Bx", {ext(0x2D)}}, {"\x1B" "1", {ext(0x78)}}, {"\x1B" "9", {ext(0x80)}},
        {"\x1B" "0", {ext(0x81)}}, {"\x1B-", {ext(0x82)}}, {"\x1B=", {ext(0x83)}},
        {"\x1B\x7F", {ext(0x0E)}}, {"\x1B\r", {ext(0x1C)}}, {"\x1B\t", {ext(0xA5)}},
        {"\x1B" "O", {ext(0x18)}},  // Alt+Shift+O alone, not the start of a sequence
        {"\x1B[", {}},               // Alt+[ has no BIOS code
        {"\x1B;", {}}, {"\x1B\xC3\xA4", {}},  // Alt+; and Alt+ä: none either
    });
}

// Characters outside ASCII carry scan code 0. When a lead byte is followed by something that does
// not continue it, only the lead byte is lost: after 0xC3 the bracket still arrives.
TEST(KeyDecoder, TypedUtf8ArrivesAsItsCodePageByte) {
    expect_cases({
        {"ä", {ch(0x84, 0)}}, {"ö", {ch(0x94, 0)}}, {"ü", {ch(0x81, 0)}},
        {"Ä", {ch(0x8E, 0)}}, {"Ö", {ch(0x99, 0)}}, {"Ü", {ch(0x9A, 0)}},
        {"ß", {ch(0xE1, 0)}}, {"é", {ch(0x82, 0)}}, {"è", {ch(0x8A, 0)}},
        {"à", {ch(0x85, 0)}}, {"ç", {ch(0x87, 0)}}, {"£", {ch(0x9C, 0)}},
        {"§", {ch(0x15, 0)}},  // the paragraph sign is byte 15h in this code page
        {"Grüße", {ch('G', 0x22), ch('r', 0x13), ch(0x81, 0), ch(0xE1, 0), ch('e', 0x12)}},
        // characters the code page lacks, and broken UTF-8, give nothing
        {"€", {}}, {"\xF0\x9F\x98\x80", {}}, {"\xFF", {}}, {"\x80", {}}, {"\xC3", {}},
        {"\xC3(", {ch('(', 0x0A)}}, {"\xE2\x82", {}},
    });
}

// Nothing of an unknown sequence may leak out as typed characters, not even from one with forty
// digits. The paste marks vanish, but the text between them is delivered as keys.
TEST(KeyDecoder, UnknownSequencesAreDroppedWhole) {
    expect_cases({
        {"\x1B[99~", {}},
        {"\x1B[200~hi\x1B[201~", {ch('h', 0x23), ch('i', 0x17)}},  // bracketed paste marks
        {"\x1B[?1;2c", {}},                                      // a terminal's report
        {"\x1B[1;5E", {}}, {"\x1B[E", {}}, {"\x1BOE", {}},        // keypad 5
        {"\x1B[" + std::string(40, '1') + "~x", {ch('x', 0x2D)}},
        {"\x1B[1;2;3;4;5;6Q", {}},
        {"\x1B[1\x01", {ch(1, 0x1E)}},  // a broken sequence: the byte that broke it stays
    });
}

// An Esc followed by another Esc is a key of its own, and the second may still begin a sequence:
// ESC ESC [A is Esc and then Up, not Up with Alt.
TEST(KeyDecoder, SequencesAndTextMixedInOneRead) {
    expect_cases({
        {"ab\x1B[A\x1BOPc", {ch('a', 0x1E), ch('b', 0x30), ext(0x48), ext(0x3B), ch('c', 0x2E)}},
        {"\x1B[Ax", {ext(0x48), ch('x', 0x2D)}},
        {"\x1B\x1B", {ch(27, 1), ch(27, 1)}},
        {"\x1B\x1B[A", {ch(27, 1), ext(0x48)}},
        {"\x1B[15~\x1B[15;2~\x1B[[A", {ext(0x3F), ext(0x58), ext(0x3B)}},
    });
}

// Times are in seconds. The deadline is the arrival time plus 0.05, and it counts as reached at
// exactly that moment, while one millisecond earlier the byte is still held.
TEST(KeyDecoder, ALoneEscArrivesAfterFiftyMillisecondsAndNotBefore) {
    KeyDecoder d;
    std::vector<Key> out;
    d.feed("\x1B", 10.0, out);
    EXPECT_TRUE(out.empty());
    EXPECT_TRUE(d.waiting());
    EXPECT_DOUBLE_EQ(d.deadline(), 10.05);
    d.expire(10.049, out);
    EXPECT_TRUE(out.empty());
    d.expire(10.05, out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0], keys::Esc);
    EXPECT_FALSE(d.waiting());
}

TEST(KeyDecoder, ASequenceSplitAcrossReadsIsOneKey) {
    KeyDecoder d;
    std::vector<Key> out;
    d.feed("\x1B", 1.0, out);
    d.feed("[1;", 1.01, out);
    // The sequence began at 1.0 and its time is not up, so the expiry must leave the held bytes
    // alone.
    d.expire(1.02, out);
    EXPECT_TRUE(out.empty());
    d.feed("5D", 1.03, out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0], keys::CtrlLeft);
    // UTF-8 split between reads
    d.feed("\xC3", 2.0, out);
    d.feed("\xA4", 2.01, out);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[1], (Key{0x84, 0}));
}

TEST(KeyDecoder, AnEscWhoseTimeRanOutIsNotJoinedWithLaterBytes) {
    KeyDecoder d;
    std::vector<Key> out;
    d.feed("\x1B", 1.0, out);
    // The Esc ran out at 1.05, so feed itself must settle it before it looks at the new byte.
    // Otherwise the two would be read as Alt+A.
    d.feed("a", 1.06, out);  // no expire() in between: the program was busy
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0], keys::Esc);
    EXPECT_EQ(out[1], char_key('a'));
    // an unfinished sequence whose time ran out is dropped, not delivered in pieces
    out.clear();
    d.feed("\x1B[1;", 2.0, out);
    // Unlike a lone Esc, which is a key, a longer beginning has no meaning of its own and
    // vanishes. The late 5D is then ordinary typing.
    d.expire(2.1, out);
    d.feed("5D", 2.2, out);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0], char_key('5'));
    EXPECT_EQ(out[1], char_key('D'));
}

TEST(KeyDecoder, TheTerminalsOwnStringsAddToTheTableWithoutReplacingIt) {
    KeyDecoder d;
    // The table does not know this sequence, as the test of unknown sequences shows, so the
    // addition takes effect.
    d.add("\x1B[99~", keys::F7);
    d.add("\x1B[A", keys::F1);  // the built-in meaning stays
    d.add("x", keys::F2);       // single bytes are not sequences
    EXPECT_EQ(show(decode_all("\x1B[99~\x1B[Ax", d)),
              show({keys::F7, keys::Up, char_key('x')}));
}

// The numbers run in blocks of twelve: 1 to 12 plain, 13 to 24 Shift, 25 to 36 Ctrl, 37 to 48 Ctrl
// again and from 49 Alt. The number 37 thus gives the same key as 25, since the BIOS has no
// separate code for Ctrl+Shift. From 61 on the result is the empty key.
TEST(KeyDecoder, TerminfoFunctionKeyNumbersFollowShiftCtrlAlt) {
    using platform::terminal::function_key_of_terminfo;
    EXPECT_EQ(function_key_of_terminfo(1), keys::F1);
    EXPECT_EQ(function_key_of_terminfo(12), keys::F12);
    EXPECT_EQ(function_key_of_terminfo(13), keys::ShiftF(1));
    EXPECT_EQ(function_key_of_terminfo(24), keys::ShiftF(12));
    EXPECT_EQ(function_key_of_terminfo(25), keys::CtrlF(1));
    EXPECT_EQ(function_key_of_terminfo(37), keys::CtrlF(1));
    EXPECT_EQ(function_key_of_terminfo(48), keys::CtrlF(12));
    EXPECT_EQ(function_key_of_terminfo(49), keys::AltF(1));
    EXPECT_EQ(function_key_of_terminfo(61), Key{});
}
