/*
 * Makes operations fail on purpose and checks how the error traps and dialogs answer. A step run
 * through guarded raises an error, the installed trap opens its menu, and the keys decide whether
 * the step runs again or is given up, with the outcome left in state().status or taken by the exit
 * path. The keys must be queued before the call, because the dialog reads them while the call is
 * still running. The screen is judged afterwards from shots recorded while the dialog was up. The
 * later tests call the error box, the drive dialog and the file tests directly.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fixture.h"
#include "lowlevel/fenster.h"
#include "platform/keys.h"
#include "platform/machine.h"
#include "platform/program.h"
#include "retrieval/state.h"
#include "retrieval/traps.h"

using namespace retrieval;
using namespace platform::literals;
namespace keys = platform::keys;
using platform::DosErr;
using platform::Key;
using platform::char_key;
using platform::testing::TestMachine;
using retrieval_test::Headless;
using retrieval_test::NoCreate;
using retrieval_test::Shot;

namespace {

class Trap : public Headless {
protected:
    // Runs an operation that fails with `error` the first `failures` times under the installed
    // trap; returns whether it completed, and counts its attempts.
    bool failing(int error, int failures) {
        attempts = 0;
        return tm.machine().rt().guarded([&] {
            // The count rises before the comparison, so with failures at 1 the first attempt fails
            // and a repeat succeeds, leaving attempts at 2. A trap that gives up after the first
            // error leaves it at 1.
            if (++attempts <= failures) platform::Runtime::raise(error);
        });
    }
    // Whether the shot's row holds the text.
    static bool row_holds(const Shot& s, int row, std::string_view text) {
        return s.at(row, 1, 80).find(text) != std::string::npos;
    }
    // This is a member and not a result of failing(), so that it can still be read when an
    // exception from the exit path leaves failing() early.
    int attempts = 0;
};

class FileTests : public Headless {};

// Gives the names directly inside the folder, subfolders included, without descending into them.
// They are sorted because the directory iterator promises no order. A folder that does not exist
// makes it throw.
std::vector<std::string> files_in(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

// ---- the traps' menus ----------------------------------------------------------------------

TEST_F(Trap, EachTrapShowsItsOwnTitleChoicesAndPlace) {
    struct Case {
        void (*install)();
        int error;
        std::int16_t place;
        std::string title;
        std::string first, second;
        int row, column;  // the menu's frame corner
    };
    // The file and query traps put the error number in the title, and the file trap adds words for
    // 53. The printer trap shows printer_place instead: error 27 with place 0 reads 0, and error
    // 25 with place 12 reads 12. Its menu also opens at a different corner.
    for (const Case& c : std::vector<Case>{
             {install_file_trap, 53, 0, " Fehler : Fehlende Datei  53", "  Neuer Versuch ", "  Abbrechen     ", 17, 10},
             {install_file_trap, 61, 0, " Fehler  61", "  Neuer Versuch ", "  Abbrechen     ", 17, 10},
             {install_file_trap, 70, 0, " Fehler  70", "  Neuer Versuch ", "  Abbrechen     ", 17, 10},
             {install_query_trap, 24, 0, " V24-2 Fehler  24", "  Neuer Versuch ", "  Abbrechen     ", 17, 10},
             {install_query_trap, 57, 0, " V24-2 Fehler  57", "  Neuer Versuch ", "  Abbrechen     ", 17, 10},
             {install_printer_trap, 27, 0, " Imprim. erreur  0", "  Réessayer     ", "  Abadonner     ", 10, 17},
             {install_printer_trap, 25, 12, " Imprim. erreur  12", "  Réessayer     ", "  Abadonner     ", 10, 17},
         }) {
        c.install();
        state().printer_place = c.place;
        // Escape gives the step up after its single failure, so each turn opens one menu and ends.
        tm.keys(keys::Esc);
        failing(c.error, 1);
        // The menu is already closed here; the shot holds the screen as it was while the menu
        // waited for its key.
        const Shot& s = shown();
        // Frame, title, rule, the two choices, frame; the first choice preselected.
        EXPECT_EQ(s.at(c.row, c.column, 1), "┌") << c.title;
        // The whole row is searched, so the title's column within the frame is left open.
        EXPECT_TRUE(row_holds(s, c.row + 1, c.title)) << c.title;
        EXPECT_EQ(s.at(c.row + 2, c.column, 1), "├");
        EXPECT_EQ(s.at(c.row + 3, c.column + 1, 16), c.first);
        EXPECT_EQ(s.at(c.row + 4, c.column + 1, 16), c.second);
        // The attribute must cover all 16 cells of the first choice, which is what marks it as
        // preselected.
        EXPECT_TRUE(s.run_has(c.row + 3, c.column + 1, 16, 0x07));
        EXPECT_EQ(s.at(c.row + 5, c.column, 1), "└");
        EXPECT_EQ(s.attr(c.row + 6, c.column + 2), 8);  // shadow
        // A window left on the stack would shift the depth for whatever opens next, so the trap
        // has to close its own.
        EXPECT_EQ(lowlevel::fenster_depth(), 0);
    }
}

TEST_F(Trap, TheFirstChoiceRepeatsTheOperationAndTheSecondOrEscapeRecordsTheAbandonment) {
    struct Case {
        void (*install)();
        std::vector<Key> keys;
        bool completed;
        int attempts;
        std::string status;
    };
    // The traps treat letters differently. In the file and query traps a letter chooses at once,
    // so a alone abandons. In the printer trap it moves the bar and Enter must follow: Down, r,
    // Enter goes to the second choice, back to the first, and repeats the step. F5 in the file
    // trap counts as giving up, like Escape.
    for (const Case& c : std::vector<Case>{
             {install_file_trap, {keys::Enter}, true, 2, "OK"},
             {install_file_trap, {keys::Down, keys::Enter}, false, 1, "ABBRUCH"},
             {install_file_trap, {keys::Esc}, false, 1, "ABBRUCH"},
             {install_file_trap, {keys::F5}, false, 1, "ABBRUCH"},
             {install_file_trap, {char_key('a')}, false, 1, "ABBRUCH"},  // hot keys choose at once
             {install_file_trap, {char_key('n')}, true, 2, "OK"},
             {install_query_trap, {char_key('A')}, false, 1, "ABBRUCH"},
             {install_query_trap, {keys::Enter}, true, 2, "OK"},
             {install_printer_trap, {keys::Enter}, true, 2, "OK"},
             {install_printer_trap, {keys::Down, keys::Enter}, false, 1, "PRN ABBRUCH"},
             {install_printer_trap, {keys::Esc}, false, 1, "PRN ABBRUCH"},  // Escape abandons
             {install_printer_trap, {char_key('a'), keys::Enter}, false, 1, "PRN ABBRUCH"},  // moves only
             {install_printer_trap, {keys::Down, char_key('r'), keys::Enter}, true, 2, "OK"},
         }) {
        c.install();
        // A value that no trap writes, so that a status left untouched cannot pass for either
        // outcome.
        state().status = "something";
        for (Key k : c.keys) tm.keys(k);
        EXPECT_EQ(failing(24, 1), c.completed);
        EXPECT_EQ(attempts, c.attempts);
        EXPECT_EQ(state().status, c.status);
        // No key may be left over. A letter that chooses at once must close the menu without
        // waiting for Enter.
        EXPECT_TRUE(tm.script().done());
    }
}

TEST_F(Trap, RepeatingIsUnlimitedUntilTheUserAbandons) {
    install_file_trap();
    // Each Enter answers one failure, so attempts 1 to 3 are repeated and Escape ends the fourth.
    // The 100 failures asked for are never used up.
    tm.keys(keys::Enter, keys::Enter, keys::Enter, keys::Esc);
    EXPECT_FALSE(failing(53, 100));
    EXPECT_EQ(attempts, 4);
    EXPECT_EQ(state().status, "ABBRUCH");
}

TEST_F(Trap, TheInternalErrorTrapRepeatsOnNAndOtherwiseGoesStraightToTheExit) {
    struct Case {
        std::vector<Key> keys;
        int failures;
        int attempts;
        bool exited;
    };
    for (const Case& c : std::vector<Case>{
             {{char_key('n')}, 1, 2, false},
             {{char_key('c')}, 1, 1, true},
             {{char_key('I')}, 1, 1, true},
             {{keys::Esc}, 1, 1, true},
             {{char_key('x'), char_key('n'), char_key('c')}, 5, 2, true},  // x is no answer
         }) {
        install_internal_error_trap();
        int exits = 0;
        // This stands in for a program's way out. It throws, so control never comes back to the
        // trap, and the counter shows that the path was taken exactly once.
        state().exit_path = [&] {
            ++exits;
            throw platform::ProgramExit{3};
        };
        for (Key k : c.keys) tm.keys(k);
        bool left = false;
        // The exception has to pass through the trap and guarded unchanged; its code 3 shows that
        // it is the one thrown by the exit path.
        try {
            failing(70, c.failures);
        } catch (const platform::ProgramExit& e) {
            left = true;
            EXPECT_EQ(e.code, 3);
        }
        EXPECT_EQ(left, c.exited);
        EXPECT_EQ(exits, c.exited ? 1 : 0);
        EXPECT_EQ(attempts, c.attempts) << "the failed step is not run again after the exit";
        EXPECT_TRUE(tm.script().done());
    }
}

TEST_F(Trap, AProgramWhoseExitStepFailsLeavesByItsExitPathOnce) {
    // The exit path's step always fails; after "C" the program goes to AUSGANG (here: the
    // launcher) instead of into the same step again.
    tm.keys("c");
    int steps = 0;
    // run turns the way a program leaves into an outcome: chain_start appears as Chain with the
    // name of the next program.
    const platform::RunOutcome out = tm.run([&](const std::vector<std::string>&) {
        state().exit_path = [] { platform::chain_start("Zobl.EXE"); };
        install_internal_error_trap();
        platform::machine().rt().guarded([&] {
            ++steps;
            platform::Runtime::raise(70);
        });
        // Reached if guarded returns at all, which would mean that the trap let the program carry
        // on after C.
        ADD_FAILURE() << "the program went on after the failed step";
    });
    EXPECT_EQ(out.end, platform::RunOutcome::End::Chain);
    EXPECT_EQ(out.chain_name, "Zobl.EXE");
    EXPECT_EQ(steps, 1);
    // Without an exit path the trap ends to DOS.
    tm.keys("i");
    const platform::RunOutcome dos = tm.run([&](const std::vector<std::string>&) {
        install_internal_error_trap();
        platform::machine().rt().guarded([] { platform::Runtime::raise(51); });
    });
    EXPECT_EQ(dos.end, platform::RunOutcome::End::ToDos);
}

// ---- FEHLERBOX -----------------------------------------------------------------------------

TEST(ErrorBox, EachCodeHasItsLine) {
    struct Case {
        std::int16_t code;
        std::string line;
    };
    std::vector<Case> cases;
    // These codes share one wording and differ in the number alone, so their lines are built here;
    // the codes with a text of their own follow below.
    for (int internal : {3, 4, 5, 9, 11, 14, 16, 19, 20, 39, 40, 50, 51, 52, 54, 55, 56, 58, 59, 62, 63, 64, 73, 74})
        cases.push_back({static_cast<std::int16_t>(internal), "Défaut interné  N° :  " + std::to_string(internal) + "#"});
    // The closing # is part of the line. Code 67 has its number in parentheses, and 57, 76 and 1
    // take the general form with a blank before the #, which 72 does not have.
    for (const Case& c : std::vector<Case>{{6, "Capacité mém. dépassée  : 6#"},
                                           {7, "Capa mém insuff. : 7#"},
                                           {24, "Device Timeout : 24#"},
                                           {25, "Device fault : 25#"},
                                           {27, "Défaut papier : 27#"},
                                           {53, " Absence fichier : 53#"},
                                           {61, "Disquette/disque complets : 61#"},
                                           {67, "Fichiers ouverts en surnombre (67)#"},
                                           {68, "Device unavailable : 68#"},
                                           {69, "Communications buffer plein  : 69#"},
                                           {70, "Accès non autorisé : 70#"},
                                           {71, "Disquette/disque non prêt usage : 71#"},
                                           {72, "Défaut : 72#"},
                                           {57, "Défaut : 57 #"},
                                           {76, "Défaut : 76 #"},
                                           {1, "Défaut : 1 #"}})
        cases.push_back(c);
    // error_line returns CP437 bytes, so they are converted before being compared with the UTF-8
    // literals.
    for (const Case& c : cases) EXPECT_EQ(platform::cp437::to_utf8(error_line(c.code)), c.line) << c.code;
}

TEST_F(Trap, FehlerboxShowsTheLineAndThePromptAndTakesNCIOrEscape) {
    struct Case {
        std::vector<Key> keys;
        std::string answer;
    };
    // Keys other than the four answers are passed over, as x and F1 show. Letters come back in
    // upper case, and Escape comes back as its own character, which the caller has to handle apart
    // from N, C and I.
    for (const Case& c : std::vector<Case>{{{char_key('n')}, "N"},
                                           {{char_key('C')}, "C"},
                                           {{char_key('x'), keys::F1, char_key('i')}, "I"},
                                           {{keys::Esc}, "\x1B"}}) {
        for (Key k : c.keys) tm.keys(k);
        std::string answer;
        FEHLERBOX(67, 0, answer);
        EXPECT_EQ(answer, c.answer);
    }
    const Shot& s = shown();
    // Row 17, column 10; no title; the line, the rule, the prompt.
    EXPECT_EQ(s.at(17, 11, 34), "Fichiers ouverts en surnombre (67)");
    EXPECT_EQ(s.at(18, 9, 1), "╟");
    EXPECT_EQ(s.at(19, 11, 48), " <N=Nouv.essai>  <C=Continue>  <I=Interruption> ");
    // This must be an ASSERT: the next two lines index the tones and would read past the end if
    // fewer had sounded.
    ASSERT_GE(tm.speaker().tones.size(), 2u);
    EXPECT_EQ(tm.speaker().tones[0].first, 1000);
    EXPECT_EQ(tm.speaker().tones[1].first, 1500);
}

// ---- KRITFEHLER ----------------------------------------------------------------------------

TEST_F(Trap, KritfehlerAsksRetryOrTerminate) {
    struct Case {
        std::int16_t code;
        std::vector<Key> keys;
        std::string answer;
    };
    // A digit answers at once, and Enter takes the choice under the bar, which starts on the
    // first. Escape gives 2, the same as choosing to terminate, so a caller sees just two answers.
    for (const Case& c : std::vector<Case>{{2, {char_key('1')}, "1"},
                                           {2, {char_key('2')}, "2"},
                                           {2, {keys::Enter}, "1"},
                                           {2, {keys::Down, keys::Enter}, "2"},
                                           {2, {keys::Esc}, "2"},
                                           {5, {char_key('1')}, "1"}}) {
        for (Key k : c.keys) tm.keys(k);
        std::string answer;
        KRITFEHLER(0, c.code, answer);
        EXPECT_EQ(answer, c.answer);
    }
    // The last case used code 5, so this shot has no title and its first choice stands in row 16.
    // With code 2 the title and a rule take rows 16 and 17, which pushes the choices down to 18
    // and 19. The shot is checked before the next dialog is opened.
    const Shot& untitled = shown();
    EXPECT_EQ(untitled.at(16, 8, 14), " 1  Réessayer ");  // no title for a code other than 2
    tm.keys("2");
    std::string answer;
    KRITFEHLER(0, 2, answer);
    const Shot& s = shown();
    EXPECT_EQ(s.at(15, 7, 1), "┌");
    EXPECT_EQ(s.at(16, 8, 29), " " + std::string("      Unité pas prête      ") + " ");
    EXPECT_EQ(s.at(18, 8, 14), " 1  Réessayer ");
    EXPECT_EQ(s.at(19, 8, 13), " 2  Terminez ");
}

// ---- LWBEREIT and DATEITEST ----------------------------------------------------------------

TEST_F(FileTests, OnAReadyDriveTheTestsTellPresentFromMissing) {
    tm.write_file("DATA/DRUCKER.TRB", "codes");
    struct Case {
        std::string path;
        std::int16_t found;
        std::string status;
    };
    // Blanks that pad the name and differences in case do not hide a file. A missing folder counts
    // like a missing file, with found at 0 and error at 0, since the drive itself is ready.
    for (const Case& c : std::vector<Case>{{"C:\\DATA\\DRUCKER .TRB", 1, "VORHANDEN"},
                                           {"C:\\DATA\\drucker.trb", 1, "VORHANDEN"},
                                           {"C:\\DATA\\MISSING .TXT", 0, "NICHT VORHANDEN"},
                                           {"C:\\NODIR\\X.TXT", 0, "NICHT VORHANDEN"}}) {
        std::int16_t found = -1, error = -1;
        LWBEREIT(c.path, found, error);
        EXPECT_EQ(found, c.found) << c.path;
        EXPECT_EQ(error, 0);
        std::string status;
        DATEITEST(c.path, status);
        EXPECT_EQ(status, c.status);
    }
    EXPECT_TRUE(recorder.shots.empty()) << "no dialog";
    // LWBEREIT has to try the drive by making a file, so the folders are listed to show that the
    // trial file is gone again, even after a path into a folder that does not exist.
    EXPECT_EQ(files_in(tm.folder('C') / "DATA"), std::vector<std::string>{"DRUCKER.TRB"});
    EXPECT_EQ(files_in(tm.folder('C')), std::vector<std::string>{"DATA"}) << "the probe left nothing behind";
    EXPECT_EQ(tm.read_file("DATA/DRUCKER.TRB"), "codes");
}

TEST_F(FileTests, AReadOnlyMediumHoldingTheFileCountsAsPresent) {
    tm.write_file("PNAME.QZ1", "lines");
    for (DosErr e : {DosErr::WriteProtected, DosErr::AccessDenied}) {
        // The hook refuses to let files be created, with either error. Finding the existing file
        // must therefore settle the matter before the failed creation is taken for a drive that is
        // not ready.
        NoCreate hook(e);
        tm.machine().fs().set_fault_hook(&hook);
        std::int16_t found = -1, error = -1;
        LWBEREIT("C:\\PNAME   .QZ1", found, error);
        EXPECT_EQ(found, 1);
        EXPECT_EQ(error, 0);
        std::string status;
        DATEITEST("C:\\PNAME   .QZ1", status);
        EXPECT_EQ(status, "VORHANDEN");
        EXPECT_TRUE(recorder.shots.empty()) << "no drive dialog";
        // Without the file the medium counts as not ready, as no file can be made on it.
        LWBEREIT("C:\\OTHER.QZ1", found, error);
        EXPECT_EQ(found, 3);
        EXPECT_EQ(error, 2);
        // The hook lives for one turn of the loop, so the file system must let go of it before the
        // turn ends.
        tm.machine().fs().set_fault_hook(nullptr);
    }
    EXPECT_EQ(tm.read_file("PNAME.QZ1"), "lines");
}

TEST_F(FileTests, DateitestOnADriveNotReadyShowsTheDriveDialogUntilTerminatedOrReady) {
    TestMachine::Options o;
    o.extra_drives = {'A'};
    TestMachine two(o);
    // The fixture's recorder watches the fixture's machine. This second machine needs one of its
    // own, set as the source of its keyboard, or its dialogs would leave no shots.
    retrieval_test::Recorder rec(two.script(), two.video());
    two.machine().keyboard().set_source(&rec);
    // Removing the folder behind drive A is what makes the drive not ready.
    std::filesystem::remove_all(two.folder('A'));

    std::int16_t found = -1, error = -1;
    LWBEREIT("A:\\DATEN.TXT", found, error);
    EXPECT_EQ(found, 3);
    EXPECT_EQ(error, 2);

    // DATEITEST asks again after each 1 as long as the drive stays away, so these keys answer
    // three dialogs, and the 2 ends the loop with ABBRUCH.
    two.keys("1", "1", "2");
    std::string status;
    DATEITEST("A:\\DATEN.TXT", status);
    EXPECT_EQ(status, "ABBRUCH");
    EXPECT_TRUE(two.script().done()) << "three dialogs, each answered";
    ASSERT_FALSE(rec.shots.empty());
    EXPECT_EQ(rec.shots.back().at(16, 8, 29), "       Unité pas prête       ");

    // The disk goes in while the dialog is up; "1" tests again and finds the file.
    rec.shots.clear();
    // This runs once the dialog is on the screen, so the first test has already failed and the one
    // started by the 1 finds both the drive and the file.
    rec.on_new_shot = [&](const Shot&) {
        std::filesystem::create_directory(two.folder('A'));
        two.write_file("DATEN.TXT", "x", 'A');
    };
    two.keys("1");
    DATEITEST("A:\\DATEN.TXT", status);
    EXPECT_EQ(status, "VORHANDEN");
}
