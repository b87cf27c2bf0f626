/*
 * Checks how one program passes its screen, typed keys, drive and directories to the next. The
 * state is captured from a machine, encoded to bytes, carried in an inherited descriptor whose
 * number stands in an environment variable, then decoded and restored on another machine. The
 * tests take these steps singly and in pairs, and decoding must refuse damaged bytes as a whole.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/terminal/handover.h"
#include "platform/testing/test_machine.h"

using namespace platform;
using namespace platform::terminal;
using platform::testing::TestMachine;

namespace {
// The fields are filled with distinct values, and the directories include a root, written as an
// empty string, so a field lost in encoding shows up in the comparison.
Handover sample() {
    Handover h;
    Video v;
    v.put(3, 4, 0xC9, 0x1E);
    v.set_cursor(0, 10, 20);
    h.video = v.serialize();
    h.keys = {char_key('Z'), char_key('E'), keys::Enter, keys::F10};
    h.drive = 'D';
    h.dirs = {{'C', ""}, {'D', "DATA\\SUB"}};
    return h;
}
}  // namespace

TEST(Handover, EncodesAndDecodesEveryField) {
    const Handover h = sample();
    const auto back = decode_handover(encode_handover(h));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, h);
}

TEST(Handover, BrokenBytesAreRefusedWhole) {
    const std::string good = encode_handover(sample());
    EXPECT_FALSE(decode_handover(""));
    EXPECT_FALSE(decode_handover(good.substr(0, good.size() - 1)));  // cut short
    EXPECT_FALSE(decode_handover(good + "x"));                       // trailing bytes
    std::string magic = good;
    magic[0] = 'X';
    EXPECT_FALSE(decode_handover(magic));
    Handover many = sample();
    many.keys.assign(15, char_key('a'));
    std::string too_many = encode_handover(many);
    // The key count is one byte behind 8 + 4 bytes and the screen data. The assertion below makes
    // sure that the offset is right before the byte is changed.
    const std::size_t key_count_at = 8 + 4 + many.video.size();
    ASSERT_EQ(too_many[key_count_at], 15);
    too_many[key_count_at] = 16;
    // Each key takes two bytes, so the 16th goes behind the 30 bytes of the first fifteen. Count
    // and length then agree, and only the limit of 15 keys, that of the BIOS keyboard buffer, can
    // cause the refusal.
    too_many.insert(key_count_at + 1 + 30, "\x1E\x61", 2);
    EXPECT_FALSE(decode_handover(too_many));
}

TEST(Handover, TheNextProgramStartsOnTheScreenAndTypedKeysTheLastOneLeft) {
    TestMachine first;
    first.video().put(1, 1, 0xC9, 0x1F);
    first.video().put(25, 80, 'x', 0x4E);
    // This position counts from 0, while put and the console count from 1; row 11 and column 39
    // therefore come back from the console as 12 and 40.
    first.video().set_cursor(0, 11, 39);
    first.video().set_cursor_shape(0x20, 7);
    const std::vector<Key> typed{char_key('Z'), char_key('E'), char_key('L'), char_key('B'), keys::Enter};
    first.machine().keyboard().stuff(typed);

    const std::string bytes = encode_handover(capture_handover(first.machine()));
    TestMachine next;
    restore_handover(next.machine(), *decode_handover(bytes));
    EXPECT_EQ(next.video().char_at(1, 1), 0xC9);
    EXPECT_EQ(next.video().attr_at(1, 1), 0x1F);
    EXPECT_EQ(next.video().attr_at(25, 80), 0x4E);
    EXPECT_EQ(next.video().cursor(0).row0, 11);
    EXPECT_EQ(next.video().cursor(0).col0, 39);
    EXPECT_TRUE(next.video().cursor_hidden());
    EXPECT_EQ(next.machine().keyboard().contents(), typed);
    // The console goes on where the cursor stands.
    EXPECT_EQ(next.machine().console().row(), 12);
    EXPECT_EQ(next.machine().console().col(), 40);
}

TEST(Handover, EachDrivesCurrentDirectorySurvives) {
    TestMachine first({.extra_drives = {'D'}});
    ASSERT_EQ(first.machine().fs().mkdir("C:\\ARCHIV"), DosErr::None);
    ASSERT_EQ(first.machine().fs().mkdir("D:\\DATA"), DosErr::None);
    ASSERT_EQ(first.machine().fs().chdir("C:\\ARCHIV"), DosErr::None);
    ASSERT_EQ(first.machine().fs().chdir("D:\\DATA"), DosErr::None);
    // Drive D becomes current, so the directory of C must be carried over although C is not the
    // current drive.
    ASSERT_EQ(first.machine().fs().set_current_drive('D'), DosErr::None);
    const Handover h = capture_handover(first.machine());
    EXPECT_EQ(h.drive, 'D');

    // The next program runs on the same folders.
    TestMachine next({.extra_drives = {'D'}});
    // The new machine has its own empty folders, so the directories must exist before
    // restore_handover can change into them.
    std::filesystem::create_directory(next.folder('C') / "ARCHIV");
    std::filesystem::create_directory(next.folder('D') / "DATA");
    restore_handover(next.machine(), *decode_handover(encode_handover(h)));
    EXPECT_EQ(next.machine().fs().current_drive(), 'D');
    EXPECT_EQ(next.machine().fs().current_dir('C'), "ARCHIV");
    EXPECT_EQ(next.machine().fs().current_dir('D'), "DATA");
}

TEST(Handover, TravelsInAnInheritedDescriptorThatIsTakenOnce) {
    const std::string bytes = encode_handover(sample());
    const int fd = handover_descriptor(bytes);
    // Numbers 0 to 2 are the standard streams.
    ASSERT_GE(fd, 3);
    ::setenv(kHandoverVariable, std::to_string(fd).c_str(), 1);
    const auto got = take_inherited_handover();
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(*got, bytes);
    // The variable goes with the first take, so a program started later does not inherit a number
    // that no longer means anything.
    EXPECT_EQ(std::getenv(kHandoverVariable), nullptr);
    EXPECT_FALSE(take_inherited_handover());  // a fresh start from the shell has none
}

TEST(Handover, AVariableThatNamesNoHandoverIsIgnored) {
    // Empty, no number, a standard stream, a number far beyond the open descriptors, and digits
    // with a letter behind them. The variable is removed even when it is useless.
    for (const char* v : {"", "abc", "2", "999999", "12x"}) {
        ::setenv(kHandoverVariable, v, 1);
        EXPECT_FALSE(take_inherited_handover()) << v;
        EXPECT_EQ(std::getenv(kHandoverVariable), nullptr);
    }
}
