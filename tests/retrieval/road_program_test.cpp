// Whole runs of the retrieval program: the start-up handshake, the project file and the mask it
// refuses, a search typed in the form, the hit list's marks read back from the result file, the
// follow-up menu, and the exit path with its result files and tokens.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "archive.h"
#include "platform/dosfs.h"

using namespace retrieval_test;
using namespace platform::keys;
using platform::char_key;
using platform::RunOutcome;
using platform::testing::idle;
using platform::testing::wait_text;
using RunEnd = RunOutcome::End;

namespace {

class Program : public Archive {
protected:
    std::vector<std::string> recs;
    void SetUp() override {
        recs = {
            rec(1, {"Müller", "Hans", "Köln"}),
            rec(2, {"MOLLER", "Anna", "Lyon"}),
            rec(3, {"MÜLLER", "Jürgen", "Lyon"}),
            rec(4, {"Weber", "Käthe", "Bern"}),
        };
    }
    static std::string end_of(std::string_view name12) {
        return formats::end_record(formats::endtext::Search, name12, kTestReclen);
    }
    void expect_launcher(const RunOutcome& out) {
        EXPECT_EQ(out.end, RunEnd::Chain) << out.message;
        EXPECT_EQ(out.chain_name, "zobl.exe");
        EXPECT_TRUE(tm.exists("PELLUM.QZ1"));
    }
};

// Fails the writes to one file after the first `allowed` of them.
class FailingWrites : public platform::FaultHook {
public:
    FailingWrites(std::string tail, int allowed) : tail_(std::move(tail)), allowed_(allowed) {}
    platform::DosErr before(platform::FsOp op, const std::string& host_path, std::uint32_t&) override {
        if (op != platform::FsOp::Write || host_path.size() < tail_.size() ||
            host_path.compare(host_path.size() - tail_.size(), tail_.size(), tail_) != 0)
            return platform::DosErr::None;
        return allowed_-- > 0 ? platform::DosErr::None : platform::DosErr::WriteFault;
    }

private:
    std::string tail_;
    int allowed_;
};

// Refuses the creation of one file, as a write-protected disk would.
class FailingCreate : public platform::FaultHook {
public:
    explicit FailingCreate(std::string tail) : tail_(std::move(tail)) {}
    platform::DosErr before(platform::FsOp op, const std::string& host_path, std::uint32_t&) override {
        return op == platform::FsOp::Create && host_path.ends_with(tail_) ? platform::DosErr::WriteProtected
                                                                         : platform::DosErr::None;
    }

private:
    std::string tail_;
};

// Reads of one file move at most `per_read` bytes each and `total` bytes in all, then nothing.
class ShortReads : public platform::FaultHook {
public:
    ShortReads(std::string tail, std::uint32_t per_read, std::uint32_t total)
        : tail_(std::move(tail)), per_read_(per_read), left_(total) {}
    platform::DosErr before(platform::FsOp op, const std::string& host_path, std::uint32_t& count) override {
        if (op != platform::FsOp::Read || !host_path.ends_with(tail_)) return platform::DosErr::None;
        count = std::min({count, per_read_, left_});
        left_ -= count;
        return platform::DosErr::None;
    }

private:
    std::string tail_;
    std::uint32_t per_read_, left_;
};

}  // namespace

TEST_F(Program, WithoutTheLaunchTokenItEndsAtOnceAndLeavesTheScreen) {
    install(recs);
    tm.machine().fs().remove("C:\\QUARN.QZ1");
    for (int r = 1; r <= 25; ++r) tm.video().put(r, 1, 'Z', 0x1F);
    const std::string before = screen();
    const RunOutcome out = run();
    EXPECT_EQ(out.end, RunEnd::ToDos);
    EXPECT_EQ(out.exit_code, 1);
    EXPECT_NE(out.message.find("started from the launcher"), std::string::npos) << out.message;
    EXPECT_NE(out.message.find("Quarn.QZ1"), std::string::npos) << out.message;
    EXPECT_EQ(screen(), before);
    EXPECT_FALSE(tm.exists("PELLUM.QZ1"));
}

TEST_F(Program, EscapeInTheFormTakesTheTokenAndReturnsToTheLauncher) {
    install(recs);
    tm.keys(wait_text(7, 3, " NAME        :"), Esc);
    expect_launcher(run());
    EXPECT_FALSE(tm.exists("QUARN.QZ1"));
    EXPECT_TRUE(tm.script().done());
}

// The return token cannot be made (a read-only one stands in the start folder, or its create is
// refused): the error box's "N" repeats the step, which fails again; "C" or "I" starts the
// launcher without the token, once, and never ends in a fatal run-time error.
TEST_F(Program, AReadOnlyReturnTokenLeavesToTheLauncherWithoutIt) {
    namespace fs = std::filesystem;
    install(recs);
    tm.write_file("PELLUM.QZ1", "old");
    fs::permissions(tm.path("PELLUM.QZ1"), fs::perms::owner_read, fs::perm_options::replace);
    tm.keys(wait_text(7, 3, " NAME        :"), Esc, wait_text(17, 10, " Défaut : 75"), "N", idle(3),
            wait_text(17, 10, " Défaut : 75"), "c");
    const RunOutcome out = run();
    EXPECT_EQ(out.end, RunEnd::Chain) << out.message;
    EXPECT_EQ(out.chain_name, "zobl.exe");
    EXPECT_TRUE(tm.script().done());
    EXPECT_EQ(tm.read_file("PELLUM.QZ1"), "old");
    fs::remove(tm.path("PELLUM.QZ1"));
}

TEST_F(Program, ARefusedReturnTokenLeavesToTheLauncherWithoutIt) {
    install(recs);
    FailingCreate refuse("PELLUM.QZ1");
    tm.machine().fs().set_fault_hook(&refuse);
    tm.keys(wait_text(7, 3, " NAME        :"), Esc, wait_text(19, 10, "  <N=Nouv.essai>  <C=Continue>  <I=Interruption>  "),
            "I");
    const RunOutcome out = run();
    tm.machine().fs().set_fault_hook(nullptr);
    EXPECT_EQ(out.end, RunEnd::Chain) << out.message;
    EXPECT_EQ(out.chain_name, "zobl.exe");
    EXPECT_TRUE(tm.script().done());
    EXPECT_FALSE(tm.exists("PELLUM.QZ1"));
    EXPECT_FALSE(tm.exists("ARCHIV/SUCHD001.SUC"));  // the step before it was done
}

TEST_F(Program, F3WithNoTermEndsTheProgramToo) {
    install(recs);
    tm.keys(F3);
    expect_launcher(run());
}

TEST_F(Program, WithTheExitModeFileItEndsToDos) {
    install(recs);
    tm.write_file("EXE-EXEP.QZ1", "");
    tm.keys(Esc);
    const RunOutcome out = run();
    EXPECT_EQ(out.end, RunEnd::ToDos);
    EXPECT_FALSE(tm.exists("PELLUM.QZ1"));
    EXPECT_EQ(at(2, 1, 80), std::string(80, ' '));  // the screen cleared
}

TEST_F(Program, WithoutTheLauncherItEndsToDos) {
    install(recs);
    auto& p = tm.host().programs;
    p.erase(std::find(p.begin(), p.end(), "zobl"));
    tm.keys(Esc);
    EXPECT_EQ(run().end, RunEnd::ToDos);
}

TEST_F(Program, TheTokensAreTakenInTheStartFolderWhateverTheMasksDirectory) {
    install(recs);
    tm.machine().fs().mkdir("C:\\WORK");
    tm.machine().fs().rename("C:\\QUARN.QZ1", "C:\\WORK\\QUARN.QZ1");
    tm.machine().fs().rename("C:\\PNAME.QZ1", "C:\\WORK\\PNAME.QZ1");
    tm.machine().fs().chdir("C:\\WORK");
    tm.keys(Esc);
    const RunOutcome out = run();
    EXPECT_EQ(out.end, RunEnd::Chain);
    EXPECT_TRUE(tm.exists("WORK/PELLUM.QZ1"));
    EXPECT_FALSE(tm.exists("WORK/QUARN.QZ1"));
    EXPECT_FALSE(tm.exists("PELLUM.QZ1"));
    EXPECT_FALSE(tm.exists("ARCHIV/PELLUM.QZ1"));
}

TEST_F(Program, ATypedTermIsUpperCasedAndTheHitsAreListedAndStoredUpperCased) {
    install(recs);
    tm.keys("müller", Down, wait_text(7, 17, "MÜLLER  "), F3, wait_text(2, 22, " Nombre: 2 "));
    const RunOutcome out = run();
    EXPECT_EQ(out.end, RunEnd::ScriptExhausted);  // stopped in the hit list
    EXPECT_EQ(result(), upper(recs[0]) + upper(recs[2]) + end_of("SUCHD001.SUC"));
    EXPECT_EQ(at(2, 22, 31), " Nombre: 2          Afficher: 1");
    EXPECT_EQ(at(5, 4, 20), "MÜLLER              ");
    EXPECT_EQ(at(6, 4, 30), "MÜLLER              JÜRGEN    ");
    EXPECT_EQ(at(7, 2, 5), " │···");  // past the hits: a blank, then dots
    EXPECT_EQ(attr(5, 4), 0x0F);      // the highlight bar on the first line
    EXPECT_EQ(at(24, 2, 55), "ESC=Fin F1=Auxiliaire F3=Recherche F7=Annexe F9=Marque ");
    EXPECT_EQ(at(4, 70, 7), "    405");  // the result file's size
}

TEST_F(Program, F9MarksAndUnmarksInTheResultFileAndPassesOverANotMarkableLine) {
    recs[1] = rec(2, {"Müller", "Anna", "Lyon"}, '\xFB');
    recs[2] = rec(3, {"Müller", "Jürgen", "Lyon"}, '\xFA');
    install(recs);
    tm.keys("müller", F3, wait_text(2, 22, " Nombre: 3 "), F9, F9, F9, wait_text(2, 52, "3 "));
    EXPECT_EQ(run().end, RunEnd::ScriptExhausted);
    const std::string back = result();
    ASSERT_EQ(back.size(), 4 * reclen());
    EXPECT_EQ(back[0], '\xFB');                    // blank: marked
    EXPECT_EQ(back[reclen()], ' ');                // marked: unmarked
    EXPECT_EQ(back[2 * reclen()], '\xFA');         // not markable: as it was
    EXPECT_EQ(back.substr(1, reclen() - 1), upper(recs[0]).substr(1));  // the rest of the record unchanged
    EXPECT_EQ(at(5, 2, 1), "√");
    EXPECT_EQ(at(6, 2, 1), " ");
    EXPECT_EQ(at(7, 2, 1), "·");
    EXPECT_EQ(attr(7, 4), 0x0F);  // each F9 moved down, the last one stayed on the last record
}

// A page of 16 records of 5000 bytes is 80,000 bytes, more than one transfer moves: every line
// is read whole, and F9 on the third writes back that record as it is, marked.
TEST_F(Program, APageLargerThanOneTransferIsReadWholeAndAMarkWritesOnlyTheRecord) {
    data_length = 4980;
    std::vector<std::string> many;
    for (std::uint32_t n = 1; n <= 16; ++n) many.push_back(rec(n, {"Müller", "N" + std::to_string(n)}));
    install(many);
    std::string mask = tm.read_file("ARCHIV/TEST.MSK");
    mask.replace(29, 4, "4980");  // four digits: the mask writer keeps three
    tm.write_file("ARCHIV/TEST.MSK", mask);
    tm.keys("müller", F3, wait_text(2, 22, " Nombre: 16 "), Down, Down, F9, wait_text(2, 52, "4 "));
    EXPECT_EQ(run().end, RunEnd::ScriptExhausted);
    const std::string back = result();
    ASSERT_EQ(back.size(), 17 * reclen());
    std::string third = upper(many[2]);
    third[0] = '\xFB';
    EXPECT_EQ(back.substr(2 * reclen(), reclen()), third);
    EXPECT_EQ(at(7, 2, 1), "√");
    EXPECT_EQ(at(20, 4, 10), "MÜLLER    ");  // the last line of the page, read too
    EXPECT_EQ(at(20, 24, 3), "N16");
}

// Reads of the result file that stop inside the third record: the two lines read whole are
// marked in the file, the third is shown as a line that cannot be marked and F9 leaves its
// record as it was.
TEST_F(Program, ALineNotReadWholeCannotBeMarked) {
    install(recs);
    ShortReads hook("SUCHD001.SUC", 100, static_cast<std::uint32_t>(2 * reclen() + 60));
    tm.keys("m?ller", F3, wait_text(2, 22, " Nombre: 3 "), F9, F9, F9, wait_text(2, 52, "3 "));
    tm.machine().fs().set_fault_hook(&hook);
    EXPECT_EQ(run().end, RunEnd::ScriptExhausted);
    tm.machine().fs().set_fault_hook(nullptr);
    const std::string back = result();
    ASSERT_EQ(back.size(), 4 * reclen());
    for (int i : {0, 1}) {
        std::string marked = upper(recs[static_cast<std::size_t>(i)]);
        marked[0] = '\xFB';
        EXPECT_EQ(back.substr(static_cast<std::size_t>(i) * reclen(), reclen()), marked) << "record " << i + 1;
    }
    EXPECT_EQ(back.substr(2 * reclen(), reclen()), upper(recs[2]));
    EXPECT_EQ(at(5, 2, 1), "√");
    EXPECT_EQ(at(7, 2, 1), "·");
    EXPECT_EQ(at(7, 4, 10), "··········");
}

TEST_F(Program, AFailedMarkWriteIsShownAndTheLineKeepsItsOldMark) {
    install(recs);
    FailingWrites hook("SUCHD001.SUC", 2);  // the hits and the end record, then no more
    tm.machine().fs().set_fault_hook(&hook);
    tm.keys("müller", F3, wait_text(2, 22, " Nombre: 2 "), F9, wait_text(17, 11, " Marque non écrite "), Enter,
            wait_text(2, 52, "2 "));
    EXPECT_EQ(run().end, RunEnd::ScriptExhausted);
    tm.machine().fs().set_fault_hook(nullptr);
    EXPECT_EQ(result()[0], ' ');
    EXPECT_EQ(at(5, 2, 1), " ");
    EXPECT_EQ(attr(6, 4), 0x0F);
}

TEST_F(Program, FichierSearchesTheHitsIntoTheNextResultFile) {
    install(recs);
    tm.keys("m?ller", F3, wait_text(2, 22, " Nombre: 3 "), F3,  // the follow-up menu
            Down, Down, Enter,                                // " Fichier   "
            Down, Down, "lyon", F3, wait_text(2, 22, " Nombre: 2 "));
    EXPECT_EQ(run().end, RunEnd::ScriptExhausted);
    EXPECT_EQ(result(1), upper(recs[0]) + upper(recs[1]) + upper(recs[2]) + end_of("SUCHD001.SUC"));
    EXPECT_EQ(result(2), upper(recs[1]) + upper(recs[2]) + end_of("SUCHD002.SUC"));
}

TEST_F(Program, NoHitGivesTheMessageAndTheFollowUpMenuWhoseFinStartsTheCycleOver) {
    install(recs);
    tm.keys("nobody", F3, wait_text(17, 11, "Aucun mot cléf trouvé"), Enter, wait_text(16, 41, " Poursuiv.rech. "), End,
            Enter, wait_text(2, 65, "C:│TEST    .135"), Esc);
    expect_launcher(run());
    EXPECT_FALSE(tm.exists("ARCHIV/SUCHD001.SUC"));  // deleted on the way out
}

TEST_F(Program, EscapeInTheHitListOpensANewFormForTheSameSource) {
    install(recs);
    tm.keys("müller", F3, wait_text(2, 22, " Nombre: 2 "), Esc, wait_text(2, 65, "--│--------.---"),
            wait_text(7, 17, "MÜLLER  "), Esc);
    expect_launcher(run());
}

TEST_F(Program, TheExitDeletesTheResultFilesThatExistUpToTheirCount) {
    install(recs);
    tm.write_file("ARCHIV/SUCHD002.SUC", "x");
    tm.write_file("ARCHIV/SUCHD007.SUC", "x");
    tm.keys(Esc);
    expect_launcher(run());  // two files match: numbers 001 (missing) and 002
    EXPECT_FALSE(tm.exists("ARCHIV/SUCHD002.SUC"));
    EXPECT_TRUE(tm.exists("ARCHIV/SUCHD007.SUC"));
}

TEST_F(Program, ADataFileOfItsEndRecordAloneEndsTheProgram) {
    install({});
    const RunOutcome out = run();
    expect_launcher(out);
    EXPECT_EQ(tm.runs.size(), 1u);
}

TEST_F(Program, ADataFileThatIsNotWholeRecordsIsSearchedAllTheSame) {
    install(recs);
    tm.write_file("ARCHIV/TEST.135", tm.read_file("ARCHIV/TEST.135") + "tail");
    tm.keys("müller", F3, wait_text(2, 22, " Nombre: 2 "));
    EXPECT_EQ(run().end, RunEnd::ScriptExhausted);
    EXPECT_EQ(result(), upper(recs[0]) + upper(recs[2]) + end_of("SUCHD001.SUC"));
}

TEST_F(Program, UnpaddedProjectPathsAreRePadded) {
    install(recs);
    write_project("C:\\ARCHIV\\TEST.MSK", "C:\\ARCHIV\\TEST.135");
    tm.keys(wait_text(2, 2, "C:│TEST    .MSK"), Esc);
    expect_launcher(run());
}

TEST_F(Program, AFailingProjectFileEndsTheProgramWithAMessage) {
    struct Case {
        const char* what;
        std::string pname;  // "" = none
        const char* message;
    };
    const std::vector<Case> cases = {
        {"no project file", "", " Fichier projet absent ou trop court : PNAME   .QZ1 "},
        {"the mask line without :\\", "C:ARCHIV\\TEST    .MSK\r\nC:\\ARCHIV\\TEST    .135\r\n",
         " PNAME   .QZ1 : ligne 1 (masque) incorrecte "},
        {"one line only", "C:\\ARCHIV\\TEST    .MSK\r\n", " PNAME   .QZ1 : ligne 2 (données) manque "},
        {"a name that cannot be padded", "C:\\ARCHIV\\TEST    .MSK\r\nC:\\ARCHIV\\LONGERNAME.135\r\n",
         " Chemin incorrect : C:\\ARCHIV\\LONGERNAME.135 "},
    };
    for (const Case& c : cases) {
        platform::testing::TestMachine t;
        t.write_file("QUARN.QZ1", "");
        if (!c.pname.empty()) t.write_file("PNAME.QZ1", c.pname);
        t.keys(wait_text(17, 11, c.message), Enter);
        const RunOutcome out = t.run(retrieval::main);
        EXPECT_EQ(out.end, RunEnd::Chain) << c.what << ": " << out.message;
        EXPECT_TRUE(t.script().done()) << c.what;
    }
}

TEST_F(Program, AMaskWithNoFieldOrMoreThan35OrARecordLengthBelow20IsRefusedByName) {
    struct Case {
        std::size_t column;
        const char* item;
        const char* message;
    };
    for (const Case& c : {Case{1, "      36", " Masque TEST    .MSK : plus de 35 champs "},
                          Case{1, "       0", " Masque TEST    .MSK : aucun champ "},
                          Case{30, " -20", " Masque TEST    .MSK : longueur de record incorrecte "},
                          Case{30, "  -1", " Masque TEST    .MSK : longueur de record incorrecte "}}) {
        install(recs);
        std::string mask = tm.read_file("ARCHIV/TEST.MSK");
        mask.replace(c.column - 1, std::string_view(c.item).size(), c.item);
        tm.write_file("ARCHIV/TEST.MSK", mask);
        tm.keys(wait_text(17, 11, c.message), Enter);
        expect_launcher(run());
        EXPECT_TRUE(tm.script().done()) << c.message;
        tm.machine().fs().remove("C:\\PELLUM.QZ1");
    }
}

// Files that are no masks at all: each is refused with the message naming it, never a silent end.
TEST_F(Program, AFileThatIsNoMaskIsRefusedByName) {
    std::string random(3000, '\0');
    std::uint32_t x = 12345;
    for (char& c : random) {
        x = x * 1103515245u + 12345u;
        c = static_cast<char>(x >> 24);
    }
    std::string text;
    while (text.size() < 6000) text += "Archives de la ville ";
    struct Case {
        const char* what;
        std::string bytes;
    };
    for (const Case& c : {Case{"random bytes", random}, Case{"0 bytes", ""}, Case{"repeated text", text}}) {
        install(recs);
        tm.write_file("ARCHIV/TEST.MSK", c.bytes);
        tm.keys(wait_text(17, 11, " Masque TEST    .MSK : "), Enter);
        expect_launcher(run());
        EXPECT_TRUE(tm.script().done()) << c.what;
        tm.machine().fs().remove("C:\\PELLUM.QZ1");
    }
}

TEST_F(Program, AMissingMaskIsRefusedByName) {
    install(recs);
    tm.machine().fs().remove("C:\\ARCHIV\\TEST.MSK");
    tm.keys(wait_text(17, 11, " Masque absent : TEST    .MSK "), Enter);
    expect_launcher(run());
}

TEST_F(Program, AMissingDataFileIsSearchedAsEmptyAndNotCreated) {
    install(recs);
    tm.machine().fs().remove("C:\\ARCHIV\\TEST.135");
    tm.keys("x", F3, wait_text(17, 11, " aucun fichier existant"), Enter, wait_text(17, 11, "Aucun mot cléf trouvé"), Enter,
            wait_text(16, 41, " Poursuiv.rech. "));
    EXPECT_EQ(run().end, RunEnd::ScriptExhausted);
    EXPECT_FALSE(tm.exists("ARCHIV/TEST.135"));
    EXPECT_EQ(result(), end_of("SUCHD001.SUC"));
}

// After the hits were searched, " Fichier départ " makes the data file the source again: the
// next search finds a record the earlier hits do not hold, into the same result file.
TEST_F(Program, FichierDepartSearchesTheDataFileAgain) {
    install(recs);
    tm.keys("m?ller", F3, wait_text(2, 22, " Nombre: 3 "), F3, wait_text(16, 41, " Poursuiv.rech. "), Down, Down, Enter,
            Down, Down, "lyon", F3, wait_text(2, 22, " Nombre: 2 "), F3,  // the hits searched: SUCHD002
            wait_text(17, 41, " Fichier départ "), Down, Enter,         // the data file again
            wait_text(7, 17, "M?LLER "), F4, Down, Down, F4, "bern", F3, wait_text(2, 22, " Nombre: 1 "));
    EXPECT_EQ(run().end, RunEnd::ScriptExhausted);
    ASSERT_TRUE(tm.script().done());
    EXPECT_EQ(result(1), upper(recs[0]) + upper(recs[1]) + upper(recs[2]) + end_of("SUCHD001.SUC"));
    EXPECT_EQ(result(2), upper(recs[3]) + end_of("SUCHD002.SUC"));
    EXPECT_EQ(at(5, 4, 20), "WEBER               ");
}

// A form of 18 fields shows 14 lines at a time and scrolls: the bar on field 17 shows lines 4
// to 17, a term typed there finds the record that holds it in that field, and Down on the last
// line brings the first page back.
TEST_F(Program, AFormOfMoreLinesThanTheBoxScrollsAndATermInALowerFieldIsSearched) {
    fields.clear();
    for (int i = 1; i <= 18; ++i) {
        char name[8];
        std::snprintf(name, sizeof name, "F%02d", i);
        fields.push_back({name, 5, 5 * (i - 1) + 1});
    }
    data_length = 90;
    std::vector<std::string> values(18, "x");
    std::vector<std::string> many;
    for (std::uint32_t n = 1; n <= 3; ++n) {
        values[16] = n == 2 ? "seven" : "other";
        many.push_back(rec(n, values));
    }
    install(many);
    tm.keys(wait_text(7, 3, " F01"), wait_text(23, 45, "↓"));
    for (int i = 1; i < 14; ++i) tm.keys(Down);
    tm.keys(wait_text(20, 3, " F14"), wait_text(7, 3, " F01"));  // the bar on the last line shown
    for (int i = 14; i < 17; ++i) tm.keys(Down);
    tm.keys(wait_text(7, 3, " F04"), wait_text(20, 3, " F17"), wait_text(4, 45, "↑"), wait_text(23, 45, "↓"),
            "seven",                                     // the field full: the bar moves on to F18
            wait_text(19, 3, " F17         :SEVEN:"), wait_text(20, 3, " F18"), wait_text(23, 45, "┘"), Down,  // from the last line to the first
            wait_text(7, 3, " F01"), wait_text(4, 45, "┐"), F3, wait_text(2, 22, " Nombre: 1 "));
    EXPECT_EQ(run().end, RunEnd::ScriptExhausted);
    ASSERT_TRUE(tm.script().done());
    EXPECT_EQ(result(), upper(many[1]) + formats::end_record(formats::endtext::Search, "SUCHD001.SUC", reclen()));
}

// A 220-byte record in the 76 columns of the hit list: Right moves the window over the record,
// Ctrl-End shows positions 145 to 220 with the thumb at the end of the bar, Left one back, and
// Ctrl-Home the start of the data part again.
TEST_F(Program, TheHitListScrollsSidewaysOverTheRecordAndItsBarFollows) {
    data_length = 200;
    std::string record = formats::make_header(' ', ' ', formats::format_record_number(1), "", "");
    constexpr std::string_view kCycle = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (std::size_t p = 21; p <= 220; ++p) record += kCycle[p % kCycle.size()];
    install({record});
    // Record positions p to p + 75, as the window's 76 columns show them.
    const auto from = [&](std::size_t p) { return record.substr(p - 1, 76); };
    tm.keys("?", F3, wait_text(2, 22, " Nombre: 1 "), wait_text(5, 4, from(21)), wait_text(21, 4, "←░"), Right, Right,
            Right, wait_text(5, 4, from(24)), CtrlEnd, wait_text(5, 4, from(145)), wait_text(21, 77, "░░→"),
            wait_text(21, 50, "▒▒░"), Left, wait_text(5, 4, from(144)), CtrlHome, wait_text(5, 4, from(21)));
    EXPECT_EQ(run().end, RunEnd::ScriptExhausted);
    ASSERT_TRUE(tm.script().done());
    EXPECT_EQ(at(5, 4, 76), from(21));
    EXPECT_EQ(at(21, 4, 3), "←░░");
    EXPECT_EQ(at(21, 78, 2), "▒→");
}
