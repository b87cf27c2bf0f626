// The annex menu in whole runs: its lines by variant, the export of all or the marked records into
// a new or existing data file (with the same-file guards and a full disk), the deletion of the
// marked records from the result file, and the source-file deletion of variant 5 with its index
// test and password.
#include <gtest/gtest.h>

#include <cstdlib>

#include <filesystem>
#include <string>
#include <vector>

#include "formats/appendnote.h"
#include "periphery.h"
#include "retrieval/anhang.h"

using namespace retrieval_test;
using namespace platform::keys;
using platform::testing::press;

namespace {

class Annex : public Periphery {
protected:
    std::vector<std::string> recs;
    // Runs before each test body, so a test can still change a record in recs before
    // install_archive writes them to the data file.
    void SetUp() override {
        recs = {
            rec(1, {"Müller", "Hans", "Köln"}), rec(2, {"Weber", "Anna", "Lyon"}), rec(3, {"Roth", "Jürgen", "Bern"}),
            rec(4, {"Klein", "Käthe", "Genf"}), rec(5, {"Braun", "Otto", "Wien"}),
        };
    }
    // The record as the result file and an export of it hold it: upper-cased, with a mark byte.
    std::string hit(std::size_t i, char mark = ' ') const {
        // Works on a copy: recs keeps the mixed case of the data file. Byte 0 is the mark, a blank
        // when unmarked and 0xFB (√ in code page 437) when marked.
        std::string r = upper(recs[i]);
        r[0] = mark;
        return r;
    }
    // Records numbered from 101, apart from the 1 to 5 of recs, then the end record under the
    // target's own name. With records of 135 bytes old_file(5) is 6 x 135 = 810 bytes long.
    std::string old_file(std::size_t n) const {
        std::string bytes;
        for (std::uint32_t k = 1; k <= n; ++k) bytes += rec(100 + k, {"Alt", "Bestand"});
        return bytes + end_of("OLD     .135");
    }
};

}  // namespace

TEST_F(Annex, TheMenuShowsItsLinesWithRulesAndEscapeLeavesTheListAsItWas) {
    install_archive(recs);
    to_list(5);
    // These keys are only queued here; the run below takes them through the recorder. Each
    // wait_text holds back the keys after it until the screen has its text, so Esc cannot arrive
    // before the menu is drawn.
    tm.keys(F7, wait_text(11, 36, " 1 Sauveg"), Esc, wait_text(2, 22, " Nombre: 5 "));
    EXPECT_EQ(run_variant(4).end, RunEnd::ScriptExhausted);
    ASSERT_TRUE(tm.script().done());
    // The checks sit inside a loop that skips every other screen, so without this flag a run that
    // showed no menu would pass.
    bool found = false;
    for (const Shot& s : recorder.shots) {
        if (s.at(11, 36, 29) != " 1 Sauveg'de Fich. de rechche") continue;
        found = true;
        EXPECT_EQ(s.at(10, 35, 1), "┌");
        EXPECT_EQ(s.at(10, 70, 1), "┐");  // 34 columns: the longest line and 2
        EXPECT_EQ(s.at(13, 35, 3), "├──");  // line 3: a rule
        EXPECT_EQ(s.at(15, 36, 26), " 4 Éffacer records marqués");
        EXPECT_EQ(s.at(16, 35, 3), "├──");  // line 6 in variant 4
        EXPECT_EQ(s.at(17, 35, 3), "├──");  // lines 7 and 8: rules whatever their text
        EXPECT_EQ(s.at(18, 35, 3), "├──");
        EXPECT_EQ(s.at(20, 36, 25), " 7 Records marqués imprim");
        EXPECT_EQ(s.at(21, 36, 7), " 8 Fin ");
        EXPECT_EQ(s.at(22, 35, 1), "└");
    }
    EXPECT_TRUE(found);
}

// In variant 5 line 6 offers the deletion from the source file and the bar stops on it; lines
// 7 and 8 stay rules there too.
TEST_F(Annex, InVariantFiveLineSixIsTheSourceDeletionAndTheBarStopsOnIt) {
    install_archive(recs);
    to_list(5);
    tm.keys(F7, wait_text(11, 36, " 1 Sauveg"), platform::char_key('4'), Down, Esc, wait_text(2, 22, " Nombre: 5 "));
    EXPECT_EQ(run_variant(5).end, RunEnd::ScriptExhausted);
    ASSERT_TRUE(tm.script().done());
    bool shown = false, on_line_six = false;
    for (const Shot& s : recorder.shots) {
        if (s.at(16, 36, 31) != "   Sätze in QUELLDATEI löschen ") continue;
        shown = true;
        EXPECT_EQ(s.at(10, 70, 1), "┐");  // 34 columns, as in variant 4
        for (int row : {13, 17, 18, 19}) EXPECT_EQ(s.at(row, 35, 3), "├──") << "a rule on row " << row;
        EXPECT_EQ(s.at(20, 36, 25), " 7 Records marqués imprim");
        // Both attributes must hold in one shot: 0x07 is the bar on row 16, and 0x70 on row 15
        // shows that it has left the line above.
        on_line_six = on_line_six || (s.run_has(16, 36, 32, 0x07) && s.run_has(15, 36, 32, 0x70));
    }
    EXPECT_TRUE(shown);
    EXPECT_TRUE(on_line_six) << "the bar stops on line 6";
}

TEST_F(Annex, ThreeMarkedRecordsGoUnmarkedIntoANewFileAndTheResultFileKeepsItsMarks) {
    install_archive(recs);
    // The "Sauvegardé dans" message stands for a time without waiting for a key, so the recorder's
    // shots may miss it; this collects the screens shown before a sleep.
    watch_timed_messages();
    to_list(5);
    // F9 marks a record and moves on one line: it marks 1 and 2, Down goes from 3 to 4, and the
    // third F9 marks 4 and lands on 5, the number waited for.
    tm.keys(F9, F9, Down, F9, wait_text(2, 52, "5 "));  // records 1, 2 and 4
    annex('3');
    name("export");
    back_in_list();
    EXPECT_EQ(run_variant(4).end, RunEnd::ScriptExhausted);
    ASSERT_TRUE(tm.script().done());
    // The export holds only the marked records, in list order and with a blank mark byte, while
    // the result file below still has 0xFB on the same three.
    EXPECT_EQ(tm.read_file("ARCHIV/EXPORT.135"), hit(0) + hit(1) + hit(3) + end_of("EXPORT  .135"));
    EXPECT_EQ(result(), hit(0, '\xFB') + hit(1, '\xFB') + hit(2) + hit(3, '\xFB') + hit(4) + end_of("SUCHD001.SUC"));
    EXPECT_TRUE(was_presented("Sauvegardé dans: EXPORT  .135"));
    EXPECT_FALSE(temp_left());
    EXPECT_EQ(at(24, 2, 22), "ESC=Fin F1=Auxiliaire ");  // the status line drawn again over the progress bar
}

// A blank before or inside the name makes no DOS name: it is asked again before anything is
// copied, and the next name takes the records.
TEST_F(Annex, ANameWithABlankBeforeOrInsideItIsAskedAgain) {
    install_archive(recs);
    to_list(5);
    annex('1');
    // Right moves the cursor over a blank, so with the "B" typed after it the two names are " B"
    // and "A B".
    for (const std::vector<platform::testing::Step>& typed :
         {std::vector{press(Right)}, std::vector{press(platform::char_key('A')), press(Right)}}) {
        tm.keys(wait_text(7, 47, "Indiquer nom fichier"), F4, typed, "B", Enter);
    }
    name("export");
    back_in_list();
    EXPECT_EQ(run_variant(4).end, RunEnd::ScriptExhausted);
    ASSERT_TRUE(tm.script().done());
    // No record is marked, so the export equals the first five records of the result file byte for
    // byte. The result file's own end record is cut off because the export ends in one with its
    // own name.
    EXPECT_EQ(tm.read_file("ARCHIV/EXPORT.135"), result().substr(0, 5 * reclen()) + end_of("EXPORT  .135"));
    // The names must be turned down in the dialog itself, not by a copy that starts and then
    // fails.
    EXPECT_FALSE(ever_shown("Traitement abandonnée"));
    EXPECT_FALSE(temp_left());
    std::size_t files = 0;
    for (const auto& e : std::filesystem::directory_iterator(tm.path("ARCHIV"))) files += e.is_regular_file();
    EXPECT_EQ(files, 4u);  // mask, data file, result file, export
}

TEST_F(Annex, AllRecordsAppendedToAFileOfFiveRecordsTakeTheOldEndRecordsPlace) {
    install_archive(recs);
    watch_timed_messages();
    tm.write_file("ARCHIV/OLD.135", old_file(5));
    to_list(5);
    annex('1');
    name("old");
    // The menu opens on " Nouvelle donnée" (row 14); Down goes to row 15.
    tm.keys(wait_text(13, 31, " Réécrire"), Down, Enter);  // " Rajouter"
    back_in_list();
    EXPECT_EQ(run_variant(4).end, RunEnd::ScriptExhausted);
    ASSERT_TRUE(tm.script().done());
    const std::string old = old_file(5);
    // Only the first 5 x 135 = 675 bytes of the old file stay. The first new record overwrites the
    // old end record, and a new one closes the file after ten records; an end record left in the
    // middle would fail here.
    EXPECT_EQ(tm.read_file("ARCHIV/OLD.135"),
              old.substr(0, 5 * reclen()) + hit(0) + hit(1) + hit(2) + hit(3) + hit(4) + end_of("OLD     .135"));
    EXPECT_TRUE(was_presented("fichier existe déjà"));
}

// The menu over an existing target opens on " Nouvelle donnée", which asks for a name again;
// " Interruption" goes back to the list. The old file is never touched.
TEST_F(Annex, NouvelleDonneeAsksForAnotherNameAndInterruptionLeavesTheTargetAsItWas) {
    install_archive(recs);
    tm.write_file("ARCHIV/OLD.135", old_file(5));
    to_list(5);
    annex('1');
    name("old");
    tm.keys(wait_text(14, 31, " Nouvelle donnée"), Enter);  // preselected
    name("neu");
    back_in_list();
    annex('1');
    name("old");
    // From the preselected row 14 two Downs reach row 16. Each later choice in this menu counts
    // from the same start.
    tm.keys(wait_text(16, 31, " Interruption"), Down, Down, Enter);
    back_in_list();
    EXPECT_EQ(run_variant(4).end, RunEnd::ScriptExhausted);
    ASSERT_TRUE(tm.script().done());
    EXPECT_EQ(tm.read_file("ARCHIV/OLD.135"), old_file(5));
    EXPECT_EQ(tm.read_file("ARCHIV/NEU.135"), hit(0) + hit(1) + hit(2) + hit(3) + hit(4) + end_of("NEU     .135"));
    // Pointers into recorder.shots hold because the run is over and the vector no longer grows.
    // The first entry shows the menu as it opened, the last one as it stood when the final Enter
    // was read.
    std::vector<const Shot*> menus;
    for (const Shot& s : recorder.shots)
        if (s.at(16, 31, 13) == " Interruption") menus.push_back(&s);
    // front() and back() below need at least one entry, so the test stops here if the menu never
    // showed.
    ASSERT_FALSE(menus.empty());
    const Shot& first = *menus.front();
    EXPECT_EQ(first.at(10, 30, 20), "┌──────────────────┐");  // at column 30, row 10
    EXPECT_EQ(first.at(11, 31, 18), "   OLD     .135   ");  // the target named in the title
    EXPECT_TRUE(first.run_has(11, 31, 18, 0x4E));
    EXPECT_EQ(first.at(13, 31, 18), " Réécrire         ");
    EXPECT_EQ(first.at(15, 31, 18), " Rajouter         ");
    EXPECT_TRUE(first.run_has(14, 31, 18, 0x07)) << "the bar on " << first.at(14, 31, 18);
    EXPECT_TRUE(menus.back()->run_has(16, 31, 18, 0x07)) << "the bar on " << menus.back()->at(16, 31, 18);
    EXPECT_FALSE(temp_left());
}

TEST_F(Annex, NoMarksGiveANewFileOfItsEndRecordAloneAndLeaveAnAppendedFileAsItWas) {
    install_archive(recs);
    tm.write_file("ARCHIV/OLD.135", old_file(5));
    to_list(5);
    // '3' takes the marked records only, and none is marked. The new file therefore gets just its
    // end record, and the append has nothing to add.
    annex('3');
    name("none");
    back_in_list();
    annex('3');
    name("old");
    tm.keys(wait_text(13, 31, " Réécrire"), Down, Enter);
    back_in_list();
    EXPECT_EQ(run_variant(4).end, RunEnd::ScriptExhausted);
    ASSERT_TRUE(tm.script().done());
    EXPECT_EQ(tm.read_file("ARCHIV/NONE.135"), end_of("NONE    .135"));
    EXPECT_EQ(tm.read_file("ARCHIV/OLD.135"), old_file(5));
}

TEST_F(Annex, OverwritingReplacesTheFileWholeAndKeepsItsMode) {
    namespace fs = std::filesystem;
    install_archive(recs);
    tm.write_file("ARCHIV/OLD.135", old_file(5));
    // Read and write for the owner, read for the group: a chosen mode rather than whatever a newly
    // created file would get, so a replacement that did not carry the mode over can be noticed.
    const fs::perms mode = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
    fs::permissions(tm.path("ARCHIV/OLD.135"), mode, fs::perm_options::replace);
    to_list(5);
    tm.keys(F9, wait_text(2, 52, "2 "));
    annex('3');
    name("old");
    // Up from the preselected " Nouvelle donnée" reaches " Réécrire".
    tm.keys(wait_text(13, 31, " Réécrire"), Up, Enter);
    back_in_list();
    EXPECT_EQ(run_variant(4).end, RunEnd::ScriptExhausted);
    ASSERT_TRUE(tm.script().done());
    // Two records' length replaces six, so any rest of the longer old file would show up after the
    // end record.
    EXPECT_EQ(tm.read_file("ARCHIV/OLD.135"), hit(0) + end_of("OLD     .135"));
    // The mask leaves the nine read, write and execute bits and drops special bits such as
    // set-user-id.
    EXPECT_EQ(fs::status(tm.path("ARCHIV/OLD.135")).permissions() & fs::perms::all, mode);
    EXPECT_FALSE(temp_left());
}

TEST_F(Annex, TheDataFileAndTheResultFileAreRefusedAsTargetsUnderAnyName) {
    install_archive(recs);
    const std::string data = data_file();
    // The link targets are relative and resolve from ARCHIV, where the links themselves lie. Their
    // names differ from the files they lead to, so comparing names would not reveal that source
    // and target are one file.
    std::filesystem::create_symlink("TEST.135", tm.path("ARCHIV/ALIAS.135"));
    std::filesystem::create_symlink("SUCHD001.SUC", tm.path("ARCHIV/RES.135"));
    to_list(5);
    annex('1');
    for (const char* target : {"test", "alias", "res"}) {
        name(target);
        // After this Enter the dialog asks for a name again, which is why the loop goes straight
        // on to the next target and one Esc at the end leaves it.
        tm.keys(wait_text(17, 11, "Fichier départ identique celui visé"), Enter);
    }
    tm.keys(wait_text(7, 47, "Indiquer nom fichier"), Esc);
    back_in_list();
    EXPECT_EQ(run_variant(4).end, RunEnd::ScriptExhausted);
    ASSERT_TRUE(tm.script().done()) << screen();
    EXPECT_EQ(data_file(), data);
    EXPECT_FALSE(ever_shown(" Réécrire"));  // never asked what to do with them
}

TEST_F(Annex, AppendingToAFileThatDoesNotEndInAnEndRecordIsAbandonedAndLeavesIt) {
    install_archive(recs);
    // Whole records, but the last is an ordinary one. ODD.135 fails in another way: its 3 x 135 +
    // 4 = 409 bytes do not divide into records. The two cases bring up different messages.
    const std::string no_end = rec(101, {"Alt"}) + rec(102, {"Alt"});
    tm.write_file("ARCHIV/OLD.135", no_end);
    tm.write_file("ARCHIV/ODD.135", old_file(2) + "tail");
    to_list(5);
    annex('1');
    name("old");
    tm.keys(wait_text(13, 31, " Réécrire"), Down, Enter, wait_text(17, 11, "Traitement abandonnée   "), Enter);
    back_in_list();
    annex('1');
    name("odd");  // not whole records: the write guard names it
    tm.keys(wait_text(13, 31, " Réécrire"), Down, Enter, wait_text(17, 11, " Fichier ODD     .135 défectueux"), Enter);
    back_in_list();
    EXPECT_EQ(run_variant(4).end, RunEnd::ScriptExhausted);
    ASSERT_TRUE(tm.script().done());
    EXPECT_EQ(tm.read_file("ARCHIV/OLD.135"), no_end);
    EXPECT_EQ(tm.read_file("ARCHIV/ODD.135"), old_file(2) + "tail");
}

TEST_F(Annex, AFullDiskDuringAnExportLeavesTheTargetAsItWas) {
    struct Case {
        const char* what;
        platform::Key choice;  // in the menu of an existing target, from " Nouvelle donnée"
        const char* written;   // the file the full disk hits
    };
    install_archive(recs);
    tm.write_file("ARCHIV/OLD.135", old_file(5));
    // An overwrite writes to a file with ~RET in its path and the old target must stay as it is;
    // an append writes into OLD.135 itself and has to be taken back. The full disk is therefore
    // aimed at a different file in each case.
    for (const Case& c : {Case{"overwrite", Up, "~RET"}, Case{"append", Down, "OLD.135"}}) {
        // A new hook for each case, as it cuts short only one write: with allowed at 0 that is the
        // first non-empty write to a matching path.
        FullDisk full(c.written);
        fault_in_list(full);
        to_list(5);
        annex('1');
        name("old");
        tm.keys(wait_text(13, 31, " Réécrire"), c.choice, Enter, wait_text(17, 11, "Traitement abandonnée   "), Enter);
        back_in_list();
        EXPECT_EQ(run_variant(4).end, RunEnd::ScriptExhausted) << c.what;
        EXPECT_TRUE(tm.script().done()) << c.what;
        EXPECT_EQ(tm.read_file("ARCHIV/OLD.135"), old_file(5)) << c.what;
        EXPECT_FALSE(temp_left()) << c.what;
        // Takes the hook off while full still exists, and gives the next case a fresh launch token
        // and an empty list of shots.
        again();
    }
}

// An append whose data file cannot be made sure on the disk is no export done: its note stays,
// and the next program that opens the target cuts the append back.
TEST_F(Annex, AnAppendThatCannotReachTheDiskIsAbandonedAndUndoneByItsNote) {
    if (platform::testing::sync_switched_off()) GTEST_SKIP() << "DOS_SYNC=0: nothing is sent to the disk";
    // The target's close sends it to the disk; the sync after it, before the note goes, fails.
    struct SyncFails final : platform::FaultHook {
        // Counts only syncs of OLD.135: the first goes through, the second and later ones fail.
        // Syncs of other files are not counted.
        int seen = 0;
        platform::DosErr before(platform::FsOp op, const std::string& host_path, std::uint32_t&) override {
            if (op != platform::FsOp::Sync || !host_path.ends_with("OLD.135")) return platform::DosErr::None;
            return ++seen >= 2 ? platform::DosErr::GeneralFailure : platform::DosErr::None;
        }
    } fails;
    install_archive(recs);
    tm.write_file("ARCHIV/OLD.135", old_file(5));
    fault_in_list(fails);
    to_list(5);
    annex('1');
    name("old");
    tm.keys(wait_text(13, 31, " Réécrire"), Down, Enter, wait_text(17, 11, "Traitement abandonnée   "), Enter);
    back_in_list();
    EXPECT_EQ(run_variant(4).end, RunEnd::ScriptExhausted);
    EXPECT_TRUE(tm.script().done());
    // The cut-back has to work on a disk without faults, so the hook goes first.
    tm.machine().fs().set_fault_hook(nullptr);
    // Before this call the target may still hold the appended records; the next check is on what
    // the note restores.
    formats::settle_appends_beside(tm.machine().fs(), "C:\\ARCHIV\\OLD     .135");  // as the next program does
    EXPECT_EQ(tm.read_file("ARCHIV/OLD.135"), old_file(5));
    EXPECT_FALSE(temp_left());
}

TEST_F(Annex, ADriveCapReachedDuringTheExportCreatesNoFile) {
    platform::testing::TestMachine::Options o;
    // Five records and an end record are 6 x 135 = 810 bytes. The result file leaves at most 190
    // of the 1000, and a full export would need 810 more.
    o.settings["DOS_DRIVE_FREE"] = "C=1000";  // the search's 810 bytes fit, an export of them does not
    // The setting is handed over when the machine is built, so the fixture's tm cannot be used.
    // Its helpers work on tm, which is why the archive, the project file and the launch token are
    // written by hand and the keys spelled out.
    platform::testing::TestMachine small(o);
    small.write_file("ARCHIV/TEST.MSK", formats::write_mask(design));
    std::string bytes;
    for (const std::string& r : recs) bytes += r;
    small.write_file("ARCHIV/TEST.135", bytes + end_of("TEST    .135"));
    small.write_file("PNAME.QZ1", formats::write_project_file("C:\\ARCHIV\\TEST    .MSK", "C:\\ARCHIV\\TEST    .135"));
    small.write_file("QUARN.QZ1", "");
    small.keys(wait_text(7, 3, " NAME        :"), "?", F3, wait_text(2, 22, " Nombre: 5 "), F7, wait_text(11, 36, " 1 Sauveg"),
               Enter, wait_text(7, 47, "Indiquer nom fichier"), "new", Enter, wait_text(17, 11, "Traitement abandonnée   "),
               Enter, wait_text(24, 2, "ESC=Fin F1=Auxiliaire"));
    EXPECT_EQ(small.run(retrieval::main).end, RunEnd::ScriptExhausted);
    EXPECT_TRUE(small.script().done());
    EXPECT_FALSE(small.exists("ARCHIV/NEW.135"));
    // temp_left() looks in the folder of tm, so the search for leftover temporary files is
    // repeated here on the small machine.
    for (const auto& e : std::filesystem::directory_iterator(small.path("ARCHIV"))) EXPECT_NE(e.path().extension(), ".TMP");
}

// ---- deletion from the result file ---------------------------------------------------------------

TEST_F(Annex, DeletingAllRecordsOfTheResultFileOpensTheFollowUpMenu) {
    install_archive(recs);
    to_list(5);
    // The list starts on row 5, so the mark on row 9 belongs to the fifth record: by then all five
    // are marked.
    tm.keys(F9, F9, F9, F9, F9, wait_text(9, 2, "√"));
    annex('4');
    // With no record left there is no list to go back to, so the script waits for the follow-up
    // menu and not for the list's status line.
    tm.keys(wait_text(16, 41, " Poursuiv.rech. "));
    EXPECT_EQ(run_variant(4).end, RunEnd::ScriptExhausted);
    ASSERT_TRUE(tm.script().done());
    // The search closes the result file with another text; this one shows that the compaction
    // wrote the end record.
    EXPECT_EQ(result(), end_of("SUCHD001.SUC", formats::endtext::Compaction));
}

TEST_F(Annex, DeletingMarkedRecordsKeepsTheOthersAndShowsTheListFromItsFirstRecord) {
    std::vector<std::string> many;
    for (std::uint32_t n = 1; n <= 20; ++n) many.push_back(rec(n, {"Name" + std::to_string(n)}));
    install_archive(many);
    to_list(20);
    // Records 20, 18 and 17 marked from the last page.
    tm.keys(End, wait_text(2, 52, "20 "), F9, Up, Up, F9, Up, Up, F9, wait_text(2, 52, "18 "));
    // On the last record F9 marks 20 and has no line to move to. Two Ups reach 18, F9 marks it and
    // moves to 19, two Ups reach 17, and F9 marks it and moves to 18, the number waited for.
    annex('4');
    tm.keys(wait_text(2, 22, " Nombre: 17 "));
    EXPECT_EQ(run_variant(4).end, RunEnd::ScriptExhausted);
    ASSERT_TRUE(tm.script().done());
    std::string kept;
    // The index counts from 0, so 16, 17 and 19 stand for records 17, 18 and 20.
    for (std::size_t i = 0; i < 20; ++i)
        if (i != 16 && i != 17 && i != 19) kept += upper(many[i]);
    EXPECT_EQ(result(), kept + end_of("SUCHD001.SUC", formats::endtext::Compaction));
    EXPECT_EQ(at(2, 22, 31), " Nombre: 17         Afficher: 1");
    // The size on screen includes the end record: 17 kept records and 1 more.
    EXPECT_EQ(at(4, 70, 7), "   2430");  // 18 x 135
    EXPECT_EQ(attr(5, 4), 0x0F);        // the cursor on the first line
    // Row 5 shows record 1, so row 20 shows record 16, which lies before the deleted ones and
    // keeps its place.
    EXPECT_EQ(at(20, 4, 6), "NAME16");  // the page loaded from the first record
    EXPECT_FALSE(temp_left());
}

TEST_F(Annex, AFullDiskDuringTheCompactionLeavesTheResultFileIntact) {
    install_archive(recs);
    FullDisk full("~RET");
    fault_in_list(full);
    to_list(5);
    // Marks 1, moves to 2, goes down to 3, marks it and lands on 4.
    tm.keys(F9, Down, F9, wait_text(2, 52, "4 "));
    annex('4');
    tm.keys(wait_text(17, 11, "Traitement abandonnée  "), Enter, wait_text(2, 22, " Nombre: 5 "));
    back_in_list();
    EXPECT_EQ(run_variant(4).end, RunEnd::ScriptExhausted);
    tm.machine().fs().set_fault_hook(nullptr);
    ASSERT_TRUE(tm.script().done());
    // All five records are still there, and so are the two marks, so the user can try the deletion
    // again.
    EXPECT_EQ(result(), hit(0, '\xFB') + hit(1) + hit(2, '\xFB') + hit(3) + hit(4) + end_of("SUCHD001.SUC"));
    EXPECT_FALSE(temp_left());
}

// ---- deletion from the source file (variant 5) -----------------------------------------------

namespace {

class SourceDeletion : public Annex {
protected:
    // " 6": the line below " 4 Éffacer records marqués".
    void delete_source() { tm.keys(F7, wait_text(11, 36, " 1 Sauveg"), platform::char_key('4'), Down, Enter); }
    // Waits for the box before typing; otherwise the characters could go to the menu or the list.
    // Only the Enter submits them.
    void password(std::string_view typed) { tm.keys(wait_text(9, 37, " - Mot de passe ? - "), typed, Enter); }
};

}  // namespace

TEST_F(SourceDeletion, AnIndexDirectoryBesideTheFileRefusesBeforeThePasswordIsAsked) {
    struct Case {
        const char* what;
        const char* entry;
        bool directory;
        bool refused;
    };
    // The second and third cases each change one property of the first: a file instead of a
    // directory, and J01 instead of I01. Only the two together refuse the deletion.
    const std::vector<Case> cases = {
        {"an index directory", "TEST.I01", true, true},
        {"a file named like one", "TEST.I01", false, false},
        {"a directory of another mask ending", "TEST.J01", true, false},
    };
    install_archive(recs);
    const std::string data = data_file();
    for (const Case& c : cases) {
        const std::filesystem::path entry = tm.path(std::string("ARCHIV/") + c.entry);
        if (c.directory) std::filesystem::create_directory(entry);
        else tm.write_file(std::string("ARCHIV/") + c.entry, "x");
        to_list(5);
        delete_source();
        // Where the index test lets the deletion through, Esc at the password box ends it, so the
        // data file is the same for the next case.
        if (c.refused) tm.keys(wait_text(17, 11, " Fichier est indexé. "), Enter);
        else tm.keys(wait_text(9, 37, " - Mot de passe ? - "), Esc);
        back_in_list();
        EXPECT_EQ(run_variant(5).end, RunEnd::ScriptExhausted) << c.what;
        EXPECT_TRUE(tm.script().done()) << c.what;
        // Shows the order of the tests: a refused deletion must not have asked for the password at
        // all.
        EXPECT_EQ(ever_shown("Mot de passe"), !c.refused) << c.what;
        EXPECT_EQ(data_file(), data) << c.what;
        // Removes a file as well as a directory. The second case needs the name TEST.I01 free to
        // create a file where a directory stood.
        std::filesystem::remove_all(entry);
        again();
    }
}

TEST_F(SourceDeletion, TheDeliveredPasswordInLowerCaseDeletesEveryRecordHoldingATermAnywhere) {
    recs[3] = rec(4, {"Klein", "Käthe", "Genf", "", "bei Weber"});  // the term in another field
    install_archive(recs);
    // The search looks in the first field only and finds record 2. The deletion looks in every
    // field, so it also takes record 4 with "bei Weber" in its fifth: one hit, two records gone.
    to_list(1, "weber");
    delete_source();
    password("xov");
    back_in_list();
    EXPECT_EQ(run_variant(5).end, RunEnd::ScriptExhausted);
    ASSERT_TRUE(tm.script().done());
    // The three records left keep their mixed case: they come from the data file and not from the
    // upper-cased result file.
    EXPECT_EQ(data_file(), recs[0] + recs[2] + recs[4] + end_of("TEST    .135", formats::endtext::Compaction));
    EXPECT_EQ(result(), upper(recs[1]) + end_of("SUCHD001.SUC"));  // the result file stays
    EXPECT_EQ(at(2, 22, 11), " Nombre: 1 ");
    EXPECT_FALSE(temp_left());
    // The password was never on the screen: the box echoes faces only.
    EXPECT_TRUE(ever_shown("║  Introduction [☺☺☺☺☺☺☺☺☺☺☺☺]    ║"));
    EXPECT_FALSE(ever_shown("xov"));
    EXPECT_FALSE(ever_shown("XOV"));
}

TEST_F(SourceDeletion, AWrongPasswordIsRefusedAndEscapeGoesBackWithoutAWord) {
    install_archive(recs);
    const std::string data = data_file();
    to_list(1, "weber");
    delete_source();
    // One character more than the accepted password, so a comparison of the beginning alone would
    // let it through.
    password("xova");
    tm.keys(wait_text(17, 11, " Mod de passe erroné. "), Enter);
    back_in_list();
    delete_source();
    // The right password is typed but left with Esc, which must not count as submitting it;
    // data_file() below proves that nothing was deleted.
    tm.keys(wait_text(9, 37, " - Mot de passe ? - "), "xov", Esc);
    EXPECT_EQ(run_variant(5).end, RunEnd::ScriptExhausted);
    ASSERT_TRUE(tm.script().done());
    EXPECT_EQ(data_file(), data);
    // After Escape the program waits in the list, with no message box.
    const Shot& last = recorder.shots.back();
    EXPECT_EQ(last.at(17, 11, 22).find("Mod de passe"), std::string::npos);
    EXPECT_EQ(last.at(9, 37, 20).find("Mot de passe"), std::string::npos);
    // 0x0F on the first list line is the list's cursor, so the program is waiting in the list
    // itself.
    EXPECT_EQ(last.attr(5, 4), 0x0F);
}

TEST_F(SourceDeletion, AFullDiskDuringTheSourceCompactionLeavesTheDataFileIntact) {
    install_archive(recs);
    const std::string data = data_file();
    FullDisk full("~RET");
    fault_in_list(full);
    to_list(1, "weber");
    delete_source();
    password("XOV");
    tm.keys(wait_text(17, 11, "Traitement abandonnée  "), Enter);
    back_in_list();
    EXPECT_EQ(run_variant(5).end, RunEnd::ScriptExhausted);
    tm.machine().fs().set_fault_hook(nullptr);
    ASSERT_TRUE(tm.script().done());
    // The compaction writes its new contents to the ~RET file, so a short write there leaves the
    // data file byte for byte as it was.
    EXPECT_EQ(data_file(), data);
    EXPECT_FALSE(temp_left());
}

TEST_F(SourceDeletion, VariantFourOffersNoSourceDeletion) {
    install_archive(recs);
    const std::string data = data_file();
    to_list(1, "weber");
    delete_source();  // the line below " 4" is a rule: the bar goes on to " 7 Records marqués imprim"
    back_in_list();
    EXPECT_EQ(run_variant(4).end, RunEnd::ScriptExhausted);
    EXPECT_TRUE(tm.script().done());
    EXPECT_EQ(data_file(), data);
    EXPECT_FALSE(ever_shown("Mot de passe"));
    // Shows that Enter was taken by the printing line, so the missing password box is not due to
    // keys that went nowhere.
    EXPECT_TRUE(ever_shown(" Imprimer "));
}

// ---- the password setting ----------------------------------------------------------------------

TEST(DeletionPassword, TheSettingReplacesTheDeliveredPasswordAndEveryCopyIsWiped) {
    struct Case {
        const char* setting;  // nullptr: not set
        const char* answer;
        bool accepted;
    };
    const std::vector<Case> cases = {
        {nullptr, "XOV", true},          {nullptr, "XO", false},          {nullptr, "XOVX", false},
        {"", "XOV", true},               // an empty setting counts as none
        {"Geheim", "GEHEIM", true},      {"Geheim", "XOV", false},
        {"abcdefghijklmnop", "ABCDEFGHIJKL", true},  // compared on 12 characters
    };
    // A refused answer has to be emptied like an accepted one, so each row checks both the verdict
    // and the string.
    for (const Case& c : cases) {
        platform::testing::TestMachine::Options o;
        // A null pointer leaves the setting out altogether, which is a different case from setting
        // it to an empty text; both must fall back to the delivered password.
        if (c.setting) o.settings[std::string(retrieval::kPasswordSetting)] = c.setting;
        platform::testing::TestMachine tm(o);
        // The call empties its argument, so it gets a copy and the message below can still name
        // c.answer.
        std::string answer = c.answer;
        // "Geheim" accepts "GEHEIM", so the case of the setting does not count. Of the 16 letters
        // in the last row only the first 12, A to L, are compared, as many as the input box has
        // places.
        EXPECT_EQ(retrieval::password_accepted(answer), c.accepted) << (c.setting ? c.setting : "(none)") << " / " << c.answer;
        EXPECT_TRUE(answer.empty());
    }
}
