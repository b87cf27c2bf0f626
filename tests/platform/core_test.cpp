/*
 * Checks the building blocks the programs run on: keyboard buffer, scripted keys, clock, console,
 * expanded and conventional memory, program ends and the error trap. The lower-level tests build a
 * Keyboard, Video or Memory by themselves, while the others use a TestMachine that wires the parts
 * together. Code handed to the machine's run stands for a program; it may stop by chaining, by
 * leaving to DOS, by a fatal error or by running out of keys, and the returned outcome records
 * which. No state is shared between tests.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/cp437.h"
#include "platform/testing/test_machine.h"

using namespace platform;
using namespace platform::testing;

TEST(Keyboard, HoldsFifteenKeysAndDropsTheSixteenth) {
    Keyboard kb;
    for (int i = 0; i < 15; ++i) EXPECT_TRUE(kb.push(char_key('a')));
    // A full buffer refuses the new key and keeps the old ones, so push's result is the only sign
    // of the loss.
    EXPECT_FALSE(kb.push(char_key('b')));
    EXPECT_EQ(kb.size(), 15u);
    kb.flush();
    EXPECT_FALSE(kb.read_nowait().has_value());
}

TEST(Keyboard, StuffReplacesTheContent) {
    Keyboard kb;
    kb.push(char_key('x'));
    const std::vector<Key> ks{char_key('Z'), char_key('E'), keys::Enter};
    // The earlier "x" is discarded, not queued in front: three keys remain and the first is "Z".
    kb.stuff(ks);
    ASSERT_EQ(kb.size(), 3u);
    EXPECT_EQ(kb.read_nowait()->ascii, 'Z');
}

TEST(KeyScript, DeliversKeysThenIdlesThenFailsInsteadOfHanging) {
    TestMachine tm;
    // The script yields F3, then two empty polls, then "a" and "b". Each idle step is used up by
    // one read_nowait that returns nothing.
    tm.keys(keys::F3, idle(2), "ab");
    Keyboard& kb = tm.machine().keyboard();
    EXPECT_EQ(kb.read_nowait(), keys::F3);
    EXPECT_FALSE(kb.read_nowait());
    EXPECT_FALSE(kb.read_nowait());
    EXPECT_EQ(kb.wait().ascii, 'a');
    EXPECT_EQ(kb.wait().ascii, 'b');
    // With the script used up, wait throws, because no key could ever arrive and the test would
    // hang.
    EXPECT_THROW(kb.wait(), KeyScriptExhausted);
}

TEST(KeyScript, WaitTextHoldsKeysBackUntilTheScreenShowsIt) {
    TestMachine tm;
    tm.keys(wait_text(3, 5, "Résumé"), keys::Enter);
    Keyboard& kb = tm.machine().keyboard();
    EXPECT_FALSE(kb.read_nowait());
    // Screen cells hold one code page byte per character. The UTF-8 text is longer, as each é
    // takes two bytes there, so it is converted before being placed in columns 5 to 10.
    const std::string t = cp437::from_utf8("Résumé");
    for (std::size_t i = 0; i < t.size(); ++i)
        tm.video().put(3, 5 + static_cast<int>(i), static_cast<std::uint8_t>(t[i]), 0x07);
    EXPECT_EQ(kb.read_nowait(), keys::Enter);
}

TEST(KeyScript, AProgramWaitingOnAnEmptyScriptEndsTheRun) {
    TestMachine tm;
    // run turns the exhausted script into an outcome, so the exception does not reach the test.
    auto out = tm.run([](const std::vector<std::string>&) { machine().keyboard().wait(); });
    EXPECT_EQ(out.end, RunOutcome::End::ScriptExhausted);
}

TEST(VirtualClock, SleepsCostNoTimeAndCrossMidnight) {
    VirtualClock c(DateTime{1999, 12, 31, 23, 59, 59, 0});
    // Two seconds from 23:59:59 cross the day, month and year at once and end at 00:00:01.
    c.sleep(2.0);
    const DateTime t = c.now();
    EXPECT_EQ(t.year, 2000);
    EXPECT_EQ(t.month, 1);
    EXPECT_EQ(t.day, 1);
    EXPECT_EQ(t.hour, 0);
    EXPECT_EQ(t.second, 1);
    EXPECT_NEAR(c.seconds_since_midnight(), 1.0, 1e-9);
    // The BIOS counts about 18.2 ticks a second, so one second after midnight gives 18 whole
    // ticks.
    EXPECT_EQ(c.bios_ticks(), 18u);
}

TEST(Console, PrintsInTheColourStateAndScrollsRowsOneTo24) {
    Video v;
    Console con(v);
    con.color(14, 1);
    // The background goes into the high four bits: 1 * 16 + 14 = 0x1E.
    EXPECT_EQ(con.attribute(), 0x1E);
    con.color(16 + 4, 7);
    EXPECT_EQ(con.attribute(), 0xF4);  // bit 4 of the foreground becomes blink
    con.color(7, 0);
    con.locate(24, 79);
    con.print("abc", false);
    // "ab" stood at row 24 col 79-80; the wrap scrolled rows 1-24, so "c" is on row 24 col 1.
    EXPECT_EQ(v.text(23, 79, 2), "ab");
    EXPECT_EQ(v.char_at(24, 1), 'c');
    EXPECT_EQ(con.row(), 24);
    EXPECT_EQ(con.col(), 2);
    // An empty print still ends the line, and on row 24 that moves "c" up to row 23.
    con.print("");  // a newline on row 24 scrolls once more
    EXPECT_EQ(v.char_at(23, 1), 'c');
    con.cls();
    EXPECT_EQ(v.text(23, 79, 2), "  ");
}

TEST(Console, LineInputEchoesTakesBackspaceEndsOnAnyCharacter13AndStopsAtTheRowsEnd) {
    Video v;
    Console con(v);
    Keyboard kb;
    for (Key k : {char_key('T'), char_key('e'), char_key('x'), keys::F1, keys::Esc, keys::Backspace,
                  char_key('y'), Key{13, 0}})
        kb.push(k);
    con.color(14, 1);
    con.locate(3, 10);
    // Backspace takes back the "x", so "y" follows "Te". The false argument keeps the cursor
    // behind the text, at column 10 + 3 = 13.
    EXPECT_EQ(con.line_input(kb, false), "Tey");  // F1 and Esc typed nothing; Enter of scan 0 ends
    EXPECT_EQ(v.text(3, 10, 4), "Tey ");
    EXPECT_EQ(v.attr_at(3, 10), 0x1E);
    EXPECT_EQ(v.attr_at(3, 12), 0x1E);
    EXPECT_EQ(con.row(), 3);
    EXPECT_EQ(con.col(), 13);

    // From column 75 six characters fit; Backspace at the row's end frees column 80 again.
    for (char c : std::string("abcdefgh")) kb.push(char_key(static_cast<std::uint8_t>(c)));
    kb.push(keys::Backspace);
    kb.push(char_key('Z'));
    kb.push(keys::Enter);
    con.locate(5, 75);
    // Columns 75 to 80 take "abcdef"; "g" and "h" are read but dropped. Backspace then removes "f"
    // and "Z" takes its place.
    EXPECT_EQ(con.line_input(kb), "abcdeZ");
    EXPECT_EQ(v.text(5, 75, 6), "abcdeZ");
    EXPECT_EQ(v.char_at(6, 1), ' ');  // nothing wrapped onto the next row
    EXPECT_EQ(con.row(), 6);
    // Without the false argument, Enter moves the cursor to the start of the next row.
    EXPECT_EQ(con.col(), 1);
    EXPECT_EQ(kb.size(), 0u);
}

TEST(ExpandedMemory, ElementsCrossingAPageBoundaryStayIntact) {
    ExpandedMemory ems(4);
    std::uint16_t h = 0;
    ASSERT_EQ(ems.allocate(2, h), 0);
    EXPECT_EQ(ems.free_pages(), 2);
    ASSERT_EQ(ems.map(0, 0, h), 0);
    ASSERT_EQ(ems.map(1, 1, h), 0);
    // A page has 16384 bytes, so "ABCD" ends logical page 0 and the other eight bytes begin page
    // 1. This relies on the two physical pages being adjacent in the frame.
    std::memcpy(ems.frame() + 16380, "ABCDEFGHIJKL", 12);
    ASSERT_EQ(ems.map(0, 1, h), 0);  // page 1 now at physical 0: bytes 0-7 are "EFGHIJKL"
    EXPECT_EQ(std::string(reinterpret_cast<char*>(ems.frame()), 8), "EFGHIJKL");
    ASSERT_EQ(ems.map(0, 0, h), 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(ems.frame()) + 16380, 4), "ABCD");
    // The handle owns logical pages 0 and 1 only, so page 2 is refused.
    EXPECT_EQ(ems.map(0, 2, h), 0x8A);
    // Two of the four pages are free, too few for three. The failed call must leave h alone, since
    // the next line releases the first block through it.
    EXPECT_EQ(ems.allocate(3, h), 0x88);
    EXPECT_EQ(ems.release(h), 0);
    EXPECT_EQ(ems.release(h), 0x83);
    EXPECT_FALSE(ExpandedMemory(0).installed());
}

TEST(Memory, DosPoolServesBlocksAfterSetmem) {
    Memory mem(327680, 0);
    EXPECT_EQ(mem.dos_alloc(8192), nullptr);
    // The pool starts empty, so allocation fails until the program gives up some of its own
    // memory.
    mem.setmem(40960);
    std::uint8_t* work = mem.dos_alloc(8192);
    ASSERT_NE(work, nullptr);
    EXPECT_EQ(work[100], 0);
    int buffers = 0;
    while (mem.dos_alloc(4096)) ++buffers;
    // After the 8192-byte block 32768 bytes remain, exactly eight blocks of 4096; no overhead is
    // charged per block.
    EXPECT_EQ(buffers, 8);
    EXPECT_TRUE(mem.dos_free_block(work));
    EXPECT_EQ(mem.dos_free(), 8192);
}

TEST(Memory, GivingMemoryBackLowersTheProgramsFreeMemoryAndARunsEndTakesEverythingBack) {
    Memory mem(30000, 1000);
    // The result is the pool's size afterwards: the 1000 it had plus all 30000 of the program's.
    EXPECT_EQ(mem.setmem(40960), 31000) << "no more than the program has";
    EXPECT_EQ(mem.array_free(), 0);
    EXPECT_EQ(mem.setmem(-50000), 0) << "no more than the pool has";
    EXPECT_EQ(mem.array_free(), 31000);

    TestMachine::Options o;
    o.settings["DOS_MEM_FREE"] = "100000";
    TestMachine tm(o);
    std::uint8_t* outside = tm.machine().memory().dos_alloc(0);  // a block from before the run
    tm.run([](const std::vector<std::string>&) {
        Memory& m = machine().memory();
        m.setmem(40960);
        // 100000 - 40960 = 59040. The allocation that follows comes out of the pool and does not
        // lower this figure.
        EXPECT_EQ(m.array_free(), 59040);
        EXPECT_NE(m.dos_alloc(8192), nullptr);  // not given back by the program
    });
    // The end of the run reclaims the unfreed block and empties the pool, so a following program
    // starts with the full amount.
    EXPECT_EQ(tm.machine().memory().array_free(), 100000);
    EXPECT_EQ(tm.machine().memory().dos_free(), 0);
    EXPECT_TRUE(tm.machine().memory().dos_free_block(outside)) << "blocks from before the run stay";
}

TEST(Program, ChainStartAndEndToDosAreRecorded) {
    TestMachine tm;
    auto out = tm.run([](const std::vector<std::string>&) {
        // An unknown program makes chain_start return false, and the caller goes on. For a known
        // one it does not return, so the line after the next call must not be reached.
        EXPECT_FALSE(chain_start("NOSUCH.EXE"));
        chain_start("Zobl.EXE");
        ADD_FAILURE() << "chain_start returned";
    });
    EXPECT_EQ(out.end, RunOutcome::End::Chain);
    EXPECT_EQ(out.chain_name, "Zobl.EXE");
    EXPECT_EQ(out.chain_path, "/programs/zobl");
    out = tm.run([](const std::vector<std::string>&) { end_to_dos(3); });
    EXPECT_EQ(out.end, RunOutcome::End::ToDos);
    EXPECT_EQ(out.exit_code, 3);
}

TEST(Runtime, TrapRetriesOrGoesOnAndNoTrapIsFatal) {
    TestMachine tm;
    Runtime& rt = tm.machine().rt();
    int calls = 0;
    std::vector<int> seen;
    rt.set_trap([&](int n) {
        seen.push_back(n);
        // The number is stored before this test, so the first failure gives size 1 and Retry, the
        // second size 2 and Next.
        return seen.size() < 2 ? Runtime::Resume::Retry : Runtime::Resume::Next;
    });
    // guarded returns false when the operation was given up, which lets the caller tell a skipped
    // operation from a completed one.
    EXPECT_FALSE(rt.guarded([&] {
        ++calls;
        Runtime::raise(rterr::DiskFull);
    }));
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(seen, (std::vector<int>{61, 61}));
    EXPECT_EQ(rt.last_error(), 61);
    // The trap would otherwise still answer inside run, and the failure would not become fatal.
    rt.clear_trap();
    auto out = tm.run([&](const std::vector<std::string>&) {
        rt.guarded([] { Runtime::raise(rterr::FileNotFound); });
    });
    EXPECT_EQ(out.end, RunOutcome::End::FatalError);
    EXPECT_EQ(out.error, 53);
    EXPECT_NE(tm.screen_utf8().find("Run-time error 53: File not found"), std::string::npos);
}
