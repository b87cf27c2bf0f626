/*
 * Runs companions::start::main on a simulated machine and checks what it leaves for the program it
 * chains to. The tests prepare START.QZ1 and the keyboard buffer, run the program, then read back
 * the RunOutcome, the buffer, the screen and the clock. The first line of the file must end up in
 * the buffer as keystrokes with Enter behind them, while a file that is missing, unreadable or too
 * long in its first line must not stop the chain to Mirk.EXE.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "companions/start.h"
#include "formats/qazx.h"
#include "platform/testing/other_process.h"
#include "platform/testing/test_machine.h"

using namespace platform;
using namespace platform::testing;
using RunEnd = RunOutcome::End;

namespace {

// Keys of a text as START types them: every character with scan code 0.
std::vector<Key> plain(std::string_view text) {
    std::vector<Key> out;
    for (char c : text) out.push_back({static_cast<std::uint8_t>(c), 0});
    return out;
}

// Enter as START puts it into the buffer: code 13 and, like the characters from plain(), scan code
// 0.
constexpr Key kStuffedEnter{13, 0};

struct StartCase {
    const char* what;
    std::optional<std::string> file;  // START.QZ1's bytes; nothing: no such file
    std::vector<Key> buffer;          // the keyboard buffer as the menu program finds it
};

}  // namespace

TEST(Start, TypesTheFirstLineAndEnterAndStartsTheMenuProgramInEveryCase) {
    std::vector<Key> zelb = plain("ZELB.EXE");
    zelb.push_back(kStuffedEnter);
    // Finding this same key afterwards means START left the buffer alone; in the cases that type,
    // the q must be gone.
    const std::vector<Key> waiting{char_key('q')};  // in the buffer before START
    // The buffer takes 15 keys: 14 characters and Enter fit, 15 and Enter make 16, and then not
    // even a part is typed. Strings holding a byte 0 state their length, because the constructor
    // would otherwise stop at that byte. Byte 0 and ';' (59) join to Key{0, 59}, and the X after
    // them is a key of its own.
    const StartCase cases[] = {
        {"as the index builder writes it", formats::write_start_file(), zelb},
        {"only the first line, ended by a lone LF", std::string("ZELB.EXE\nQAZ.EXE\r\n"), zelb},
        {"no line end at all", std::string("ZELB.EXE"), zelb},
        {"an empty first line", std::string("\r\nZELB.EXE\r\n"), {kStuffedEnter}},
        {"byte 0 and the next byte: one extended key", std::string("\0;X\r\n", 5),
         {Key{0, 59}, Key{'X', 0}, kStuffedEnter}},
        {"a byte 0 ending the line is dropped", std::string("A\0\r\n", 4), {Key{'A', 0}, kStuffedEnter}},
        {"14 characters and Enter fill the buffer", std::string("ABCDEFGHIJKLMN\r\n"),
         [] { auto k = plain("ABCDEFGHIJKLMN"); k.push_back(kStuffedEnter); return k; }()},
        {"15 characters and Enter do not fit: nothing typed", std::string("ABCDEFGHIJKLMNO\r\n"), waiting},
        {"an empty file types nothing", std::string(), waiting},
        {"no start file types nothing", std::nullopt, waiting},
    };
    for (const StartCase& c : cases) {
        TestMachine tm;
        if (c.file) tm.write_file("START.QZ1", *c.file);
        tm.machine().keyboard().stuff(waiting);
        const RunOutcome out = tm.run(companions::start::main);
        ASSERT_EQ(out.end, RunEnd::Chain) << c.what;
        EXPECT_EQ(out.chain_name, "Mirk.EXE") << c.what;
        EXPECT_EQ(tm.machine().keyboard().contents(), c.buffer) << c.what;
        if (c.file) {
            EXPECT_EQ(tm.read_file("START.QZ1"), *c.file) << c.what;  // left as it was
        }
    }
}

TEST(Start, KeysTypedBeforeItRanAreDiscarded) {
    TestMachine tm;
    tm.write_file("START.QZ1", formats::write_start_file());
    tm.machine().keyboard().stuff(std::vector<Key>{char_key('a'), keys::F1});
    tm.keys(char_key('b'), keys::Enter);  // still in the terminal's input
    ASSERT_EQ(tm.run(companions::start::main).end, RunEnd::Chain);
    std::vector<Key> zelb = plain("ZELB.EXE");
    zelb.push_back(kStuffedEnter);
    EXPECT_EQ(tm.machine().keyboard().contents(), zelb);
    // The two queued keys were consumed as well, so they cannot reach the menu program behind the
    // typed line.
    EXPECT_TRUE(tm.script().done());
}

TEST(Start, TypingHidesTheScreenAndAnUntypedLineIsToldForTwoSeconds) {
    TestMachine tm;
    tm.video().put(1, 1, 'L', 0x1F);  // what the launcher left
    tm.write_file("START.QZ1", formats::write_start_file());
    ASSERT_EQ(tm.run(companions::start::main).end, RunEnd::Chain);
    EXPECT_EQ(tm.video().char_at(1, 1), ' ');
    EXPECT_EQ(tm.video().attr_at(1, 1), 0x00);  // black on black
    // The hiding colour must not stay set: 0x07 is light grey on black, so later output can be
    // seen.
    EXPECT_EQ(tm.machine().console().attribute(), 0x07);
    EXPECT_LT(tm.clock().monotonic(), 0.1);  // no pause

    TestMachine too_long;
    too_long.write_file("START.QZ1", "ABCDEFGHIJKLMNOP\r\n");
    ASSERT_EQ(too_long.run(companions::start::main).end, RunEnd::Chain);
    // \x82 is é in code page 437. The 51 characters are centred in 80 columns: 14 blanks, text
    // from column 15, 15 blanks.
    EXPECT_EQ(too_long.video().text(12, 15, 51), std::string("*** START.QZ1 : commande trop longue, rien tap\x82 ***"));
    EXPECT_EQ(too_long.video().attr_at(12, 15), 0x07);
    EXPECT_GE(too_long.clock().monotonic(), 2.0);
}

TEST(Start, AStartFileThatCannotBeReadIsNamedWithTheLibrarysTextAndTheMenuStartsAllTheSame) {
    TestMachine tm;
    tm.write_file("START.QZ1", formats::write_start_file());
    FileHolder holder(tm, "START.QZ1", 2, 1);  // another program holds it, denying all
    // Without the hold START would read the file normally, and the checks below would test the
    // wrong path.
    ASSERT_TRUE(holder.held());
    const RunOutcome out = tm.run(companions::start::main);
    ASSERT_EQ(out.end, RunEnd::Chain);
    EXPECT_EQ(out.chain_name, "Mirk.EXE");
    EXPECT_NE(tm.row_text(12).find("*** START.QZ1 : Share-Konflikt ***"), std::string::npos) << tm.row_text(12);
    EXPECT_TRUE(tm.machine().keyboard().contents().empty());
    EXPECT_GE(tm.clock().monotonic(), 2.0);
}

TEST(Start, WithoutTheMenuProgramItEndsWithALineOnStandardError) {
    TestMachine tm;
    auto& p = tm.host().programs;
    // std::remove only moves the kept names forward; erase then cuts off the tail, so the chain
    // finds no "mirk".
    p.erase(std::remove(p.begin(), p.end(), "mirk"), p.end());
    const RunOutcome out = tm.run(companions::start::main);
    EXPECT_EQ(out.end, RunEnd::ToDos);
    EXPECT_EQ(out.exit_code, 1);
    EXPECT_NE(out.message.find("Mirk.EXE"), std::string::npos);
}
