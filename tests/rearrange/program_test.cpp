// Whole runs of the rearrangement program: its start without the launch token, its ends to the
// launcher and to DOS, a table typed in the editor and run into a new target, the hand-off of an
// indexed target to the index builder (a run stopped part-way included, its index then checked
// against the data; and a mask of another length refused before anything is written), the
// refusals of the rearrangement road, a bad table file, and the messages after a run that failed.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>

#include "formats/idxdir.h"
#include "formats/qazx.h"
#include "formats/umw.h"
#include "indexbuilder/qazm1.h"
#include "indexengine/idxcheck.h"
#include "indexengine/idxfile.h"
#include "platform/testing/other_process.h"
#include "program.h"

using namespace rearrange_test;
using platform::RunOutcome;
using RunEnd = RunOutcome::End;

namespace {

// The helpers only queue screen waits and keys in tm's script, and nothing is played until the
// program runs. A test therefore calls them in the order in which the screens will come up, and
// checks afterwards that the script is done.
class Program : public Archive {
protected:
    // A table of one row typed in the editor: 40 bytes from 1 to 1; F2 on the second row.
    void type_table() {
        tm.keys(wait_text(11, 10, "001"), "40", keys::Enter, "1", keys::Enter, "1", keys::Enter);
        // Waiting for 002 makes sure that the first row has been taken before F2 is pressed. The
        // second row is left unused and does not reach the saved file.
        tm.keys(wait_text(12, 10, "002"), keys::F2);
    }
    // The new target NEU.<reclen>, the new table T1 typed and run.
    void new_run(std::string_view length) {
        // The length typed is that of the data part alone. The record header adds 20 bytes, so
        // "040" makes NEU.060 and "080" makes NEU.100.
        select_new("neu", length);
        rearrange_road();
        table_name("t1");
        type_table();
    }
    // DEMO.100 appended to the existing NEU.100 by the saved table T1, run at once.
    void append_with_t1() {
        select_files();
        first_source();
        target_length("080");
        target_name("neu");
        // Choice 3 appends: the old records must still be there after it.
        on_existing(3);
        rearrange_road();
        table_name("t1");
        // T1 is already saved, so this box comes up instead of the editor, and Enter runs the
        // table as it stands.
        tm.keys(wait_text(13, 31, "Réagencement fichier"), keys::Enter);
    }
    // The expected target after the table of type_table(). The first 60 bytes of a source record
    // are its 20-byte header and data bytes 1 to 40, which is what that table copies. For L = 60
    // the resize changes nothing; a longer L would be filled up with blanks.
    static std::string converted_file(std::size_t L, std::uint32_t records, std::string_view name12) {
        std::string out;
        for (std::uint32_t n = 1; n <= records; ++n) {
            std::string r = record_of(n, 100).substr(0, 60);
            r.resize(L, ' ');
            out += r;
        }
        return out + our_end(name12, L);
    }
};

}  // namespace

TEST_F(Program, WithoutTheLaunchTokenItEndsAtOnceAndTheScreenIsUntouched) {
    install(3);
    // The launch token has to go after install(), which lays it down.
    std::filesystem::remove(tm.path("QUARN.QZ1"));
    // With a filled screen, an untouched one can be told from one that was cleared.
    fill_screen();
    const std::string before = cells();
    const RunOutcome out = run();
    EXPECT_EQ(out.end, RunEnd::ToDos);
    EXPECT_EQ(out.exit_code, 1);
    EXPECT_NE(out.message.find("Quarn.QZ1"), std::string::npos);
    EXPECT_TRUE(cells() == before);
    // An end to the launcher leaves PELLUM.QZ1, so it must be missing after an end to DOS.
    EXPECT_FALSE(tm.exists("PELLUM.QZ1"));
}

TEST_F(Program, EscapeInTheMenuEndsToTheLauncherOrWithTheExitModeFileToDos) {
    for (const bool exit_mode : {false, true}) {
        SCOPED_TRACE(exit_mode ? "EXE-EXEP.QZ1" : "no exit-mode file");
        install(3);
        if (exit_mode) tm.write_file("EXE-EXEP.QZ1", "");
        // The first pass ends to the launcher and leaves this file. Without the removal, the
        // second pass would find the old one and fail its check that none was written.
        std::filesystem::remove(tm.path("PELLUM.QZ1"));
        leave();
        const RunOutcome out = run();
        // Both ends use up the launch token; only the hand-off to the index builder keeps it.
        EXPECT_FALSE(tm.exists("QUARN.QZ1"));
        if (exit_mode) {
            EXPECT_EQ(out.end, RunEnd::ToDos);
            EXPECT_EQ(out.exit_code, 0);
            EXPECT_FALSE(tm.exists("PELLUM.QZ1"));
            // An end to DOS leaves a blank screen in the normal attribute 0x07, light grey on
            // black.
            EXPECT_EQ(tm.video().dump_text(1, 1, 25, 80).find_first_not_of(" \n"), std::string::npos);
            EXPECT_EQ(attr(12, 40), 0x07);
        } else {
            EXPECT_EQ(out.end, RunEnd::Chain);
            EXPECT_EQ(out.chain_name, "Zobl.EXE");
            EXPECT_TRUE(tm.exists("PELLUM.QZ1"));
        }
    }
}

TEST_F(Program, TheMainScreenShowsTheSourceOfTheProjectAndTheVersion) {
    install(3);
    leave();
    run();
    const Shot& s = recorder.shots.front();
    // The arguments are row, column and number of characters, not bytes: the frame sign counts as
    // one, so 15 covers the drive, the frame and the 12 characters of the name.
    EXPECT_EQ(s.at(2, 2, 15), "C:│DEMO    .100");
    // No target has been chosen yet, so its 12 name characters are blank.
    EXPECT_EQ(s.at(2, 65, 15), "C:│            ");
    EXPECT_EQ(s.at(25, 2, 22), "│ 11.00 │ ESC= Fin   │");
    EXPECT_EQ(s.attr(25, 2), 0x4E);
    EXPECT_EQ(s.at(8, 31, 16), "  Sélect fichier");
    EXPECT_EQ(s.at(9, 31, 16), "  Réagencement  ");
}

TEST_F(Program, ATableTypedInTheEditorIsSavedAndRunIntoANewTarget) {
    install(4);
    new_run("040");
    leave();
    const RunOutcome out = run();
    EXPECT_EQ(out.end, RunEnd::Chain);
    // The 40 data bytes typed and the 20 of the header give the extension 060. The four records of
    // install(4) are followed by an end record carrying the target's own name.
    EXPECT_EQ(tm.read_file("ARCHIV/NEU.060"), converted_file(60, 4, "NEU     .060"));
    // One row takes eight lines. The 40 and the two 1s typed are saved as three digits, and the
    // empty second row is not saved.
    EXPECT_EQ(tm.read_file("ARCHIV/T1.UMW"), "001\r\n001\r\n040\r\n040\r\nN\r\n\r\n001\r\n040\r\n");
    // No index directory stands beside NEU, so nothing is handed over.
    EXPECT_FALSE(tm.exists("QAZX.QZ1"));
    EXPECT_TRUE(tm.script().done()) << screen();
}

TEST_F(Program, AGoodRunIntoAnIndexedTargetHandsOverToTheIndexBuilder) {
    struct Case {
        const char* what;
        int mask_data_length;
        const char* target_length;  // the data length typed
        bool append;                // into NEU.100 of 3 records and its end record
        const char* line3;          // of QAZX.QZ1; nullptr: no hand-off
        bool exit_mode = false;     // EXE-EXEP.QZ1 there: the hand-off is made all the same
    };
    for (const Case& c : {Case{"a new target of the mask's length", 80, "080", false, " 0 "},
                          Case{"appended to a target of the mask's length", 80, "080", true, " 4 "},
                          Case{"with the exit-mode file", 80, "080", false, " 0 ", true},
                          Case{"a target of another length than the mask's", 80, "040", false, nullptr},
                          Case{"a mask of another length than the target's", 60, "080", false, nullptr},
                          Case{"appended to a target of another length than the mask's", 60, "080", true, nullptr}}) {
        SCOPED_TRACE(c.what);
        for (const char* f : {"QAZX.QZ1", "QUARN.QZ1", "PELLUM.QZ1", "EXE-EXEP.QZ1", "ARCHIV/NEU.100", "ARCHIV/NEU.060",
                              "ARCHIV/T1.UMW"})
            std::filesystem::remove(tm.path(f));
        install(4, c.mask_data_length);
        if (c.exit_mode) tm.write_file("EXE-EXEP.QZ1", "");
        const std::string reclen = rearrange::three_digits(std::stoi(c.target_length) + 20);
        std::filesystem::create_directories(tm.path("ARCHIV/NEU.I01"));
        std::filesystem::create_directories(tm.path("ARCHIV/NEU.J02"));  // another letter: not this mask's
        if (c.append) tm.write_file("ARCHIV/NEU.100", data_file(1, 3, 100, "NEU     .100"));
        select_files();
        first_source();
        target_length(c.target_length);
        target_name("neu");
        if (c.append) on_existing(3);
        rearrange_road();
        if (c.line3) {
            table_name("t1");
            type_table();
        } else {
            // Refused before a table is named: nothing is written.
            avis("Fichier but indexé: longueur différente du masque");
            leave();
        }
        const RunOutcome out = run();
        ASSERT_TRUE(tm.script().done()) << screen();
        const std::string target = "C:\\ARCHIV\\NEU     ." + reclen;
        if (c.line3) {
            EXPECT_EQ(out.end, RunEnd::Chain);
            EXPECT_EQ(out.chain_name, "QAZP.exe");
            EXPECT_TRUE(tm.exists("QUARN.QZ1"));
            EXPECT_EQ(tm.read_file("QAZX.QZ1"), "C:\\ARCHIV\\DEMO    .MSK\r\n" + target + "\r\n" + c.line3 + "\r\n");
        } else {
            EXPECT_EQ(out.chain_name, "Zobl.EXE");
            EXPECT_FALSE(tm.exists("QAZX.QZ1"));
            if (c.append) EXPECT_EQ(tm.read_file("ARCHIV/NEU.100"), data_file(1, 3, 100, "NEU     .100"));
            else EXPECT_FALSE(tm.exists("ARCHIV/NEU." + reclen));
            EXPECT_FALSE(tm.exists("ARCHIV/T1.UMW"));
        }
        EXPECT_FALSE(tm.exists("ARCHIV/~UMW0001.TMP"));
        std::filesystem::remove_all(tm.path("ARCHIV/NEU.I01"));
        std::filesystem::remove_all(tm.path("ARCHIV/NEU.J02"));
    }
}

TEST_F(Program, ATargetWhoseIndexPatternIsOf65CharactersIsHandedOver) {
    install(4);
    // C:\ARCHIV\ and folders down to 59 characters: the pattern "...\NEU.I*" is 65 long.
    const std::string dir = "C:\\ARCHIV\\ABCDEFGH\\ABCDEFGH\\ABCDEFGH\\ABCDEFGH\\ABCDEFGH\\ABC\\";
    const std::string host = "ARCHIV/ABCDEFGH/ABCDEFGH/ABCDEFGH/ABCDEFGH/ABCDEFGH/ABC";
    std::filesystem::create_directories(tm.path(host + "/NEU.I01"));
    tm.write_file("ARCHIV/T1.UMW", "001\r\n001\r\n040\r\n040\r\nN\r\n\r\n001\r\n040\r\n");
    rearrange::Program p;
    p.mask_path = "C:\\ARCHIV\\DEMO    .MSK";
    p.data_drive = "C";
    p.data_directory = "\\ARCHIV\\";
    p.fileset = selection("DEMO    .100", "NEU     .100");
    p.fileset[6] = dir.substr(2);
    p.fileset[8] = dir + "NEU     .100";
    ASSERT_EQ(formats::IDXDIR(p.fileset[8], p.mask_path).pattern().size(), 65u);
    table_name("t1");
    tm.keys(wait_text(13, 31, "Réagencement fichier"), keys::Enter);
    const RunOutcome out = tm.run([&](const std::vector<std::string>&) {
        rearrange::INIFSTA();
        rearrange::rearrangement(p);
    });
    EXPECT_TRUE(tm.script().done()) << screen();
    EXPECT_EQ(out.chain_name, "QAZP.exe");
    EXPECT_EQ(tm.read_file("QAZX.QZ1"), "C:\\ARCHIV\\DEMO    .MSK\r\n" + dir + "NEU     .100\r\n 0 \r\n");
    EXPECT_EQ(tm.read_file(host + "/NEU.100").size(), 5u * 100);
}

TEST_F(Program, TheRoadRefusesAMissingSelectionAndAfterARunAsksForANewOne) {
    install(3);
    rearrange_road();
    avis("Défaut de sélection de fichier");
    new_run("040");
    // The run is done: the target name is blank again, and the road asks for a selection.
    rearrange_road();
    avis("Défaut de sélection de fichier");
    leave();
    run();
    EXPECT_TRUE(tm.script().done()) << screen();
    // The refusal of the second try does not touch what the first run wrote.
    EXPECT_TRUE(tm.exists("ARCHIV/NEU.060"));
}

TEST_F(Program, RecordLengthsNotAbove20AreRefusedBeforeATableIsNamed) {
    install(3);
    // A record of 20 bytes is its header alone and has no data part; three blanks are no length at
    // all.
    for (const char* slot11 : {"020", "   "}) {
        rearrange::Program p;
        p.fileset = selection("DEMO    .100", "NEU     .100");
        p.fileset[11] = slot11;
        p.data_drive = "C";
        p.data_directory = "\\ARCHIV\\";
        // The script holds nothing beyond this message, so the function has to return without
        // asking for a table name.
        tm.keys(wait_text(17, 16, "défaut de longueur des données."), keys::Enter);
        rearrange::rearrangement(p);
        EXPECT_TRUE(tm.script().done());
    }
}

TEST_F(Program, ABadTableFileIsNamedByItsRowAndTheNameIsAskedAgain) {
    install(3);
    // Apart from their numbers the rows differ only in the fifth field, so the X is what makes row
    // 002 defective.
    std::vector<formats::UmwRow> rows = {{"001", "001", "040", "040", "N", "", "001", "040"},
                                         {"002", "001", "040", "040", "X", "", "001", "040"}};
    const std::string bad = formats::write_umw(rows);
    tm.write_file("ARCHIV/T1.UMW", bad);
    select_new("neu", "040");
    rearrange_road();
    table_name("t1");
    tm.keys(wait_text(13, 31, "Réagencement fichier"), keys::Enter);
    tm.keys(wait_text(11, 21, "Tableau défectueux au N° 002"), keys::Enter);
    // The prompt comes back after the message. F5 gives it up, so that leave() finds the menu
    // again.
    tm.keys(wait_text(12, 20, "F1= Aux. │ Nom tableau  :"), keys::F5);
    leave();
    run();
    EXPECT_TRUE(tm.script().done()) << screen();
    // The defective file is kept byte for byte, and no target is made from its good first row.
    EXPECT_EQ(tm.read_file("ARCHIV/T1.UMW"), bad);
    EXPECT_FALSE(tm.exists("ARCHIV/NEU.060"));
}

TEST_F(Program, ARunGivenUpAtItsOpenSaysSoLeavesTheFilesAndHandsNothingOver) {
    install(4);
    std::filesystem::create_directories(tm.path("ARCHIV/NEU.I01"));
    const std::string old_table = "001\r\n001\r\n040\r\n040\r\nN\r\n\r\n001\r\n040\r\n";
    const std::string old_target = data_file(1, 2, 100, "NEU     .100");
    tm.write_file("ARCHIV/T1.UMW", old_table);
    tm.write_file("ARCHIV/NEU.100", old_target);
    const std::string source = tm.read_file("ARCHIV/DEMO.100");
    // The target held by another program: the open is given up.
    {
        platform::testing::FileHolder other(tm, "C:\\ARCHIV\\NEU.100", 2, 0);
        ASSERT_TRUE(other.held());
        append_with_t1();
        tm.keys(wait_text(18, 12, " Accès interdit"), "i");
        avis("Réagencement interrompu");
        leave();
        const RunOutcome out = run();
        EXPECT_EQ(out.chain_name, "Zobl.EXE");
    }
    EXPECT_TRUE(tm.script().done()) << screen();
    EXPECT_EQ(tm.read_file("ARCHIV/NEU.100"), old_target);
    EXPECT_EQ(tm.read_file("ARCHIV/T1.UMW"), old_table);
    EXPECT_EQ(tm.read_file("ARCHIV/DEMO.100"), source);
    EXPECT_FALSE(tm.exists("QAZX.QZ1"));
}

TEST_F(Program, ARunStoppedPartWayIntoAnIndexedTargetHandsItToTheBuilderAndTheIndexMatchesTheData) {
    // DEMO.100 of 700 records (blocks of 655) into NEU.100, which holds 4 records of its own and a
    // sound index of their first 20 data bytes.
    struct Case {
        const char* what;
        int existing;             // 1 " Réécrire ", 3 " Rajouter "
        bool full_disk;           // the first block's write comes back short; else the second block's fails
        std::uint32_t kept;       // records of the source in NEU.100 afterwards
        const char* line3;        // of the hand-off file
    };
    class Stop final : public platform::FaultHook {
    public:
        explicit Stop(bool full_disk) : full_disk_(full_disk) {}
        platform::DosErr before(platform::FsOp op, const std::string& host, std::uint32_t& count) override {
            // Blocks of records only; the end record (one record) is written.
            const bool target = host.size() >= 7 && host.compare(host.size() - 7, 7, "NEU.100") == 0;
            if (op != platform::FsOp::Write || !target || count <= 100) return platform::DosErr::None;
            if (full_disk_) {
                count /= 2;  // as on a disk with room for half of it
                return platform::DosErr::None;
            }
            return ++blocks_ == 2 ? platform::DosErr::WriteFault : platform::DosErr::None;
        }

    private:
        bool full_disk_;
        int blocks_ = 0;
    };
    const auto index_of = [&] { return indexengine::check_index_bytes(tm.read_file("ARCHIV/NEU.I01/NEU.I01")); };
    // Every record of NEU.100 but its end record, as (first 20 data bytes, record number), sorted.
    const auto keys_of_data = [&] {
        const std::string d = tm.read_file("ARCHIV/NEU.100");
        std::vector<std::pair<std::string, std::uint32_t>> keys;
        for (std::size_t n = 0; (n + 1) * 100 < d.size(); ++n) keys.emplace_back(d.substr(n * 100 + 20, 20), n + 1);
        std::sort(keys.begin(), keys.end());
        return keys;
    };
    const auto sorted = [](std::vector<std::pair<std::string, std::uint32_t>> v) {
        std::sort(v.begin(), v.end());
        return v;
    };
    for (const Case& c : {Case{"rewritten, on a full disk", 1, true, 327, " 0 "},
                          Case{"appended, the second block's write given up", 3, false, 655, " 5 "}}) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(tm.path("ARCHIV"));
        for (const char* f : {"QAZX.QZ1", "QUARN.QZ1", "PELLUM.QZ1"}) std::filesystem::remove(tm.path(f));
        install(700);
        const std::string old_target = data_file(101, 104, 100, "NEU     .100");
        tm.write_file("ARCHIV/NEU.100", old_target);
        tm.write_file("ARCHIV/NEU.I01/NEU.I01",
                      indexengine::new_index_bytes(20, false, indexengine::make_keydesc({{20, 21, false}}, false)));
        tm.write_file("ARCHIV/T1.UMW", "001\r\n001\r\n040\r\n040\r\nN\r\n\r\n001\r\n040\r\n");
        // The index of the 4 records, as the builder makes it.
        tm.write_file("QAZX.QZ1", formats::write_hand_off("C:\\ARCHIV\\DEMO    .MSK", "C:\\ARCHIV\\NEU     .100", 1,
                                                          formats::CountForm::BlankAround));
        tm.write_file("QUARN.QZ1", "");
        ASSERT_EQ(tm.run(indexbuilder::program(indexbuilder::kQAZP)).chain_name, "zobl.exe");
        ASSERT_TRUE(index_of().ok());
        ASSERT_EQ(sorted(index_of().keys).size(), 4u);
        tm.write_file("QUARN.QZ1", "");

        Stop stop(c.full_disk);
        fault(stop);
        select_files();
        first_source();
        target_length("080");
        target_name("neu");
        on_existing(c.existing);
        rearrange_road();
        table_name("t1");
        tm.keys(wait_text(13, 31, "Réagencement fichier"), keys::Enter);
        tm.keys(wait_text(18, 12, " Accès interdit"), "i");
        tm.keys(wait_text(17, 16, "Réagencement interrompu"), wait_text(18, 16, "fichier but incomplet"), keys::Enter);
        const RunOutcome out = run();
        tm.machine().fs().set_fault_hook(nullptr);
        ASSERT_TRUE(tm.script().done()) << screen();
        EXPECT_EQ(out.chain_name, "QAZP.exe");
        const std::string before = c.existing == 3 ? old_target.substr(0, 4 * 100) : std::string();
        std::string converted;
        for (std::uint32_t n = 1; n <= c.kept; ++n) converted += record_of(n, 100).substr(0, 60) + std::string(40, ' ');
        EXPECT_TRUE(tm.read_file("ARCHIV/NEU.100") == before + converted + our_end("NEU     .100", 100));
        EXPECT_EQ(tm.read_file("QAZX.QZ1"),
                  std::string("C:\\ARCHIV\\DEMO    .MSK\r\nC:\\ARCHIV\\NEU     .100\r\n") + c.line3 + "\r\n");

        ASSERT_EQ(tm.run(indexbuilder::program(indexbuilder::kQAZP)).chain_name, "zobl.exe");
        const indexengine::CheckReport r = index_of();
        EXPECT_TRUE(r.ok()) << (r.problems.empty() ? "" : r.problems.front());
        EXPECT_TRUE(sorted(r.keys) == keys_of_data()) << r.keys.size() << " keys";
        EXPECT_TRUE(leftovers().empty());
    }
}

TEST_F(Program, ALoadedTableWhoseFirstRowIsEmptiedIsNamedAndNeverSavedOverTheFile) {
    install(4);
    const std::string saved = formats::write_umw(std::vector<formats::UmwRow>{
        {"001", "001", "040", "040", "N", "", "001", "040"}, {"002", "041", "050", "010", "N", "", "041", "050"}});
    tm.write_file("ARCHIV/T1.UMW", saved);
    select_new("neu", "040");
    rearrange_road();
    table_name("t1");
    tm.keys(wait_text(13, 31, "Réagencement fichier"), keys::Down, keys::Enter);  // " Change tableau"
    // Row 1's length set to 000; F2 in its source field.
    tm.keys(wait_text(11, 10, "001"), "000", keys::F2);
    avis("Lignes après le N° 000 ignorées");
    avis("Tableau vide: rien à réagencer");
    leave();
    run();
    EXPECT_TRUE(tm.script().done()) << screen();
    EXPECT_EQ(tm.read_file("ARCHIV/T1.UMW"), saved);
    EXPECT_FALSE(tm.exists("ARCHIV/NEU.060"));
    EXPECT_TRUE(leftovers().empty());
}

TEST_F(Program, ARunThatWritesNothingOrCannotHandOverSaysSo) {
    struct Case {
        const char* what;
        std::function<void()> setup;
        std::function<void()> road;
        const char* message;
        const char* not_written = nullptr;  // a target the run must not have made
    };
    const std::vector<Case> cases = {
        {"a source of its end record alone", [&] { tm.write_file("ARCHIV/DEMO.100", source_bytes(0)); },
         [&] { new_run("040"); }, "Fichier départ vide"},
        {"a table without a used row", [] {},
         [&] {
             select_new("neu", "040");
             rearrange_road();
             table_name("t1");
             tm.keys(wait_text(11, 10, "001"), keys::F2);
         },
         "Tableau vide: rien à réagencer"},
        {"a hand-off file that cannot be replaced",
         [&] {
             std::filesystem::create_directories(tm.path("ARCHIV/NEU.I01"));
             tm.write_file("QAZX.QZ1", "old\r\n");
             std::filesystem::permissions(tm.path("QAZX.QZ1"), std::filesystem::perms::owner_read);
         },
         [&] {
             new_run("080");
             tm.keys(wait_text(18, 12, " Accès interdit"), "i");
         },
         "QAZX.QZ1 non écrit: pas d'indexation", "ARCHIV/NEU.100"},
        {"no index builder to start",
         [&] {
             EXPECT_EQ(tm.read_file("QAZX.QZ1"), "old\r\n");  // not replaced in the case before
             std::filesystem::permissions(tm.path("QAZX.QZ1"), std::filesystem::perms::owner_all);
             std::filesystem::remove(tm.path("QAZX.QZ1"));
             std::filesystem::create_directories(tm.path("ARCHIV/NEU.I01"));
             std::erase(tm.host().programs, "qazp");
         },
         [&] {
             new_run("080");
             tm.keys(wait_text(18, 12, " Accès interdit"), "i");
         },
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        install(4);
        c.setup();
        c.road();
        if (c.message) avis(c.message);
        leave();
        const RunOutcome out = run();
        EXPECT_EQ(out.chain_name, "Zobl.EXE");
        EXPECT_TRUE(tm.script().done()) << screen();
        EXPECT_FALSE(tm.exists("QUARN.QZ1"));
        if (c.not_written) EXPECT_FALSE(tm.exists(c.not_written));
        for (const char* f : {"ARCHIV/NEU.060", "ARCHIV/NEU.100", "ARCHIV/T1.UMW"}) std::filesystem::remove(tm.path(f));
    }
    // Without a builder to start, the hand-off file stays written and the launch token goes.
    EXPECT_EQ(tm.read_file("QAZX.QZ1"), "C:\\ARCHIV\\DEMO    .MSK\r\nC:\\ARCHIV\\NEU     .100\r\n 0 \r\n");
}

TEST_F(Program, ADataPathNotOfTheFormDriveDirectoryNameLeavesTheCurrentDirectory) {
    install(3);
    // A sound line, but its name part is no 8.3 name: the data directory stays the current one.
    tm.write_file("PNAME.QZ1", formats::write_project_file("C:\\ARCHIV\\DEMO    .MSK", "C:\\ARCHIV.D\\DEMO"));
    tm.write_file("ROOT.100", source_bytes(1));
    select_files();
    // The pattern shows the root and not C:\ARCHIV\, which proves that the directory in the
    // project line was not taken over.
    tm.keys(wait_text(7, 18, "C:\\*.999"), keys::Esc);
    leave();
    const RunOutcome out = run();
    EXPECT_TRUE(tm.script().done()) << out.message << box(shown(), 1, 1, 25, 80);
}
