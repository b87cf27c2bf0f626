/*
 * Runs the launcher menu, the second menu and the one-line programs in a simulated machine, and
 * checks how each run ends: in a chain to another program, in a return to the shell, or with the
 * scripted keys used up. A test prepares files and the host's program list, queues keys with
 * tm.keys, calls run, then looks at the outcome, the screen and the files left behind. Programs
 * signal each other through empty token files: QUARN.QZ1 is the launch token for a started
 * program, PELLUM.QZ1 the return token for the launcher.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "formats/mehrmen.h"
#include "outside/mirk.h"
#include "outside/oneline.h"
#include "outside/screen.h"
#include "outside/zobl.h"
#include "platform/testing/test_machine.h"

using namespace platform;
using namespace platform::testing;
using RunEnd = RunOutcome::End;

namespace {

// The comparison is exact, so the name must be spelled as in the host's list, lower case and
// without extension. Removing "zelb" is enough to make a start of ZELB.EXE fail.
void remove_program(TestMachine& tm, const std::string& name) {
    auto& p = tm.host().programs;
    p.erase(std::remove(p.begin(), p.end(), name), p.end());
}

// The row on which the menu shows `label`, 0 when it does not.
int menu_row(TestMachine& tm, const std::string& label) {
    // The topmost match wins. Rows start at 1, so 0 cannot be mistaken for a hit.
    for (int r = 1; r <= 25; ++r)
        if (tm.row_text(r).find(label) != std::string::npos) return r;
    return 0;
}

// The order of the pairs matters to callers: the digit keys of the menu follow it.
std::string mehrmen_file(const std::vector<std::pair<std::string, std::string>>& entries) {
    std::vector<formats::MehrmenEntry> list;
    for (const auto& [label, program] : entries) list.push_back(formats::make_mehrmen_entry(label, program));
    return formats::write_mehrmen(list);
}

}  // namespace

TEST(Zobl, ShowsTheSystemsProgramsAndChainStartsTheOneChosenByHotKey) {
    TestMachine tm;
    // The hot key starts the entry at once; no Enter follows in the script.
    tm.keys(char_key('2'));
    const RunOutcome out = tm.run(outside::zobl::main);
    ASSERT_EQ(out.end, RunEnd::Chain);
    EXPECT_EQ(out.chain_name, "ZELB.EXE");
    for (const char* label : {"Recherche", "Zelb", "Qazp", "Rearrange", "Sortfile", "Start",
                              "Hilfe", "Zusatz", "Mirk", "Ende"})
        EXPECT_NE(menu_row(tm, label), 0) << label;
    EXPECT_NE(tm.screen_utf8().find("╔"), std::string::npos);
}

TEST(Zobl, ArrowsAndEnterChooseAndTheBarFollows) {
    TestMachine tm;
    // The bar starts on the first entry and goes to the second, the third, back to the second and,
    // after the idle time, to the third again, so Enter starts Qazp.
    tm.keys(keys::Down, keys::Down, keys::Up, idle(3), keys::Down, keys::Enter);
    const RunOutcome out = tm.run(outside::zobl::main);
    ASSERT_EQ(out.end, RunEnd::Chain);
    EXPECT_EQ(out.chain_name, "QAZP.exe");
    const int row = menu_row(tm, "Qazp");
    // Column 25 serves as a sample of the bar. The first entry is checked as well, to see that a
    // row the bar has left gets its normal attribute back.
    EXPECT_EQ(tm.video().attr_at(row, 25), outside::kBarAttr);
    EXPECT_EQ(tm.video().attr_at(menu_row(tm, "Recherche"), 25), outside::kFrameAttr);
}

TEST(Zobl, EndeAndEscLeaveToTheShell) {
    for (Key k : {char_key('0'), keys::Esc}) {
        TestMachine tm;
        tm.keys(k);
        const RunOutcome out = tm.run(outside::zobl::main);
        EXPECT_EQ(out.end, RunEnd::ToDos);
        EXPECT_EQ(out.exit_code, 0);
    }
    TestMachine tm;
    // End moves the bar to the last entry, Ende, so Enter must leave just as the hot key 0 does.
    tm.keys(keys::End, keys::Enter);
    EXPECT_EQ(tm.run(outside::zobl::main).end, RunEnd::ToDos);
}

TEST(Zobl, AMissingProgramGivesAOneLineMessageAndTheMenuStays) {
    TestMachine tm;
    remove_program(tm, "zelb");
    tm.keys(char_key('2'), char_key('9'));
    const RunOutcome out = tm.run(outside::zobl::main);
    ASSERT_EQ(out.end, RunEnd::Chain);  // the menu was still there: Mirk was started after it
    EXPECT_EQ(out.chain_name, "Mirk.EXE");
}

TEST(Zobl, TheMessageNamesTheMissingProgram) {
    TestMachine tm;
    remove_program(tm, "zelb");
    tm.keys(char_key('2'));
    // The only key is spent on the failed start. The menu then waits for another, which ends the
    // run with the message still on the screen.
    EXPECT_EQ(tm.run(outside::zobl::main).end, RunEnd::ScriptExhausted);
    EXPECT_NE(tm.row_text(outside::kMessageRow).find("Programme absent : ZELB.EXE"), std::string::npos);
    EXPECT_NE(menu_row(tm, "Recherche"), 0);
}

TEST(Zobl, ConsumesTheReturnTokenAndCreatesTheLaunchTokenBeforeTheStart) {
    TestMachine tm;
    // The token is an empty file: its existence is the whole signal. The launcher must remove this
    // one and leave the other for the program it starts.
    tm.write_file("PELLUM.QZ1", "");
    tm.keys(char_key('1'));
    const RunOutcome out = tm.run(outside::zobl::main);
    ASSERT_EQ(out.end, RunEnd::Chain);
    EXPECT_EQ(out.chain_name, "retrieval");
    EXPECT_FALSE(tm.exists("PELLUM.QZ1"));
    EXPECT_TRUE(tm.exists("QUARN.QZ1"));
    EXPECT_EQ(tm.read_file("QUARN.QZ1"), "");
}

TEST(Zobl, CreatesTheLaunchTokenOnlyForTheProgramsThatTakeIt) {
    // The retrieval program, ZELB, the builder and the rearrangement program take it at start;
    // the sort caller, the companions and the menu program do not, so a token made for them
    // would be left lying for the next program started from the shell.
    const std::pair<char, bool> cases[] = {{'1', true},  {'2', true},  {'3', true},  {'4', true}, {'5', false},
                                           {'6', false}, {'7', false}, {'8', false}, {'9', false}};
    for (const auto& [hot, token] : cases) {
        // A new machine for each key keeps a token made for one program from being found in the
        // next case.
        TestMachine tm;
        tm.keys(char_key(static_cast<std::uint8_t>(hot)));
        ASSERT_EQ(tm.run(outside::zobl::main).end, RunEnd::Chain) << hot;
        EXPECT_EQ(tm.exists("QUARN.QZ1"), token) << hot;
    }
}

// Case, directory, extension and a leading blank do not count, but the base name must match in
// full: "zelbx.exe" and "qa.exe" are refused, and so is a path where only the directory is called
// QAZ.
TEST(Zobl, TakersOfTheLaunchTokenAreKnownByTheirNameInAnyForm) {
    for (const char* name : {"retrieval", "ZELB.EXE", "zelb", "QAZM1.EXE", "qazwum", "QAZP.exe", "QAZ.EXE",
                             "C:\\ARCHIV\\qaz.exe", " Zelb.exe", "rearrange", "REARRANGE.EXE"})
        EXPECT_TRUE(outside::takes_launch_token(name)) << name;
    for (const char* name : {"sortcall", "sortfile", "velkorpa", "START.EXE", "HILFE.EXE", "ZUSATZ.EXE", "Mirk.EXE",
                             "tesk.exe", "zobl", "calc.exe", "zelbx.exe", "qa.exe", "C:\\QAZ\\TOOL.EXE", ""})
        EXPECT_FALSE(outside::takes_launch_token(name)) << name;
}

TEST(Zobl, NoLaunchTokenIsLeftForAProgramThatIsMissing) {
    TestMachine tm;
    remove_program(tm, "zelb");
    // The failed start is followed by a normal exit, so a token created before the program was
    // looked up would still be there at the end.
    tm.keys(char_key('2'), char_key('0'));
    EXPECT_EQ(tm.run(outside::zobl::main).end, RunEnd::ToDos);
    EXPECT_FALSE(tm.exists("QUARN.QZ1"));
}

TEST(Mirk, OffersTheCommandTypedAheadAndStartsIt) {
    // Keys as typed on the keyboard, and as START stuffs them: every scan code 0, Enter too.
    for (const bool stuffed : {false, true}) {
        TestMachine tm;
        std::vector<Key> typed;
        for (char c : std::string("ZELB.EXE\r"))
            typed.push_back(stuffed ? Key{static_cast<std::uint8_t>(c), 0} : char_key(static_cast<std::uint8_t>(c)));
        // These keys are waiting before the program starts and make up the command with its
        // closing "\r". The Enter queued next is a separate one, which accepts the entry offered.
        tm.machine().keyboard().stuff(typed);
        tm.keys(keys::Enter);
        const RunOutcome out = tm.run(outside::mirk::main);
        ASSERT_EQ(out.end, RunEnd::Chain) << stuffed;
        EXPECT_EQ(out.chain_name, "ZELB.EXE");
        EXPECT_TRUE(tm.exists("QUARN.QZ1")) << "ZELB takes the launch token";
        EXPECT_NE(menu_row(tm, "Commande : ZELB.EXE"), 0) << stuffed;
        // The bar already lies on the typed command, which is why a single Enter starts it.
        EXPECT_EQ(tm.video().attr_at(menu_row(tm, "Commande"), 25), outside::kBarAttr);
    }
}

TEST(Mirk, KeysWithoutAnEnterAreNotACommand) {
    TestMachine tm;
    // Without a closing Enter the two keys produce no command entry. Esc then chains to the
    // launcher and does not end in the shell.
    tm.machine().keyboard().stuff(std::vector<Key>{char_key('X'), char_key('Y')});
    tm.keys(keys::Esc);
    const RunOutcome out = tm.run(outside::mirk::main);
    EXPECT_EQ(menu_row(tm, "Commande"), 0);
    ASSERT_EQ(out.end, RunEnd::Chain);
    EXPECT_EQ(out.chain_name, "Zobl.EXE");
}

TEST(Mirk, OffersTheExtraProgramsAndTheirEndEntryLeadsBack) {
    TestMachine tm;
    // The digit keys count the entries in this order: 2 is calc.exe, 3 is tesk.exe and 4 is
    // "ende", which is taken as the way back and not as a program to start.
    tm.write_file("mehrmen.QZ1", mehrmen_file({{"Menu", "mirk.exe"},
                                               {"Tableur", "calc.exe"},
                                               {"Test", "tesk.exe"},
                                               {"Fin programme", "ende"}}));
    tm.keys(char_key('3'));
    RunOutcome out = tm.run(outside::mirk::main);
    ASSERT_EQ(out.end, RunEnd::Chain);
    EXPECT_EQ(out.chain_name, "tesk.exe");
    EXPECT_FALSE(tm.exists("QUARN.QZ1"));  // Tesk takes none
    EXPECT_NE(menu_row(tm, "Tableur"), 0);
    EXPECT_NE(tm.row_text(menu_row(tm, "Tableur")).find("calc.exe"), std::string::npos);

    // The same machine is used again, so the list file is still in place for this run and the
    // next.
    tm.keys(char_key('4'));  // "Fin programme"
    out = tm.run(outside::mirk::main);
    ASSERT_EQ(out.end, RunEnd::Chain);
    EXPECT_EQ(out.chain_name, "Zobl.EXE");
    // Going back to the launcher leaves the return token, whereas the start of Tesk above left no
    // launch token.
    EXPECT_TRUE(tm.exists("PELLUM.QZ1"));

    remove_program(tm, "calc");
    tm.keys(char_key('2'));
    EXPECT_EQ(tm.run(outside::mirk::main).end, RunEnd::ScriptExhausted);
    EXPECT_NE(tm.row_text(outside::kMessageRow).find("Programme absent : calc.exe"), std::string::npos);
}

TEST(Mirk, WithoutAListOnlyTheWayBackIsOffered) {
    TestMachine tm;
    // No mehrmen.QZ1 was written, so the bar starts on the way back and Enter takes it.
    tm.keys(keys::Enter);
    const RunOutcome out = tm.run(outside::mirk::main);
    ASSERT_EQ(out.end, RunEnd::Chain);
    EXPECT_EQ(out.chain_name, "Zobl.EXE");
    EXPECT_NE(menu_row(tm, "retour au lanceur"), 0);
}

TEST(OneLineStandIns, NameTheProgramWaitForAKeyAndReturnToTheLauncher) {
    const std::pair<ProgramMain, const char*> programs[] = {
        {outside::tesk::main, "Tesk"}, {outside::gorv::main, "Gorv"}, {outside::wum::main, "Wum"}};
    for (const auto& [main, name] : programs) {
        TestMachine tm;
        tm.keys(keys::Enter);
        const RunOutcome out = tm.run(main);
        ASSERT_EQ(out.end, RunEnd::Chain) << name;
        EXPECT_EQ(out.chain_name, "Zobl.EXE");
        EXPECT_NE(tm.row_text(12).find(std::string(name) + " :"), std::string::npos) << name;
        EXPECT_NE(tm.row_text(12).find("<Return>"), std::string::npos) << name;

        // A second machine without the launcher shows the other ending: with nothing to chain to,
        // the program returns to the shell. The 'x' shows that a key other than Enter also ends
        // the wait.
        TestMachine alone;
        remove_program(alone, "zobl");
        alone.keys(char_key('x'));
        EXPECT_EQ(alone.run(main).end, RunEnd::ToDos) << name << " without the launcher";
    }
}

TEST(OneLineStandIns, TheReturnTokenIsCreatedForTheLauncher) {
    TestMachine tm;
    // A launch token that is already lying there must be gone afterwards, even though none is
    // created for Tesk, so that only the return token is left for the launcher.
    tm.write_file("QUARN.QZ1", "");
    tm.keys(keys::Enter);
    EXPECT_EQ(tm.run(outside::tesk::main).end, RunEnd::Chain);
    EXPECT_TRUE(tm.exists("PELLUM.QZ1"));
    EXPECT_FALSE(tm.exists("QUARN.QZ1"));
}
