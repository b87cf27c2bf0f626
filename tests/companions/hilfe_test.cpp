/*
 * Runs the program's entry point on a simulated machine whose drive is a host directory, then
 * checks the outcome from outside: which program it chains to, which files are left, what text is
 * on the screen and how far the clock has moved. Each scenario builds a fresh machine, so files,
 * screen and clock start anew. Files, permissions and the current directory have to be set before
 * the run, because the run is a single call and the checks read what it leaves behind. The chain
 * target and the marker BMD.BMD are the main signals: the marker goes when no work was found, and
 * stays when work was found or something could not be cleared.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "companions/hilfe.h"
#include "platform/testing/test_machine.h"

using namespace platform;
using namespace platform::testing;
using RunEnd = RunOutcome::End;
namespace fs = std::filesystem;

namespace {

// Takes a program out of the simulated host's list, so that a start of it finds nothing. The name
// has to match the list entry exactly; a name that is not listed changes nothing.
void remove_program(TestMachine& tm, const std::string& name) {
    auto& p = tm.host().programs;
    p.erase(std::remove(p.begin(), p.end(), name), p.end());
}

// Clears the write permission for owner, group and others on the host file, which the simulated
// machine then refuses to delete.
void make_read_only(TestMachine& tm, const std::string& rel) {
    fs::permissions(tm.path(rel), fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
}

// The rows from 10 down that hold text.
std::vector<std::string> notes(const TestMachine& tm) {
    std::vector<std::string> out;
    for (int r = companions::hilfe::kNoteRow; r <= 25; ++r) {
        std::string t = tm.row_text(r);
        // On a row of blanks the search returns npos, and npos + 1 wraps to 0, so the whole row is
        // erased and the test below drops it.
        t.erase(t.find_last_not_of(' ') + 1);
        if (!t.empty()) out.push_back(t);
    }
    return out;
}

}  // namespace

TEST(Hilfe, PatternsNameTheWorkDirectoriesBelowTheCurrentOneWithOneBackslashInTheRoot) {
    EXPECT_EQ(companions::hilfe::work_pattern('C', "\\ARCHIV\\OLD", "ARBEIT"), "C:\\ARCHIV\\OLD\\ARBEIT\\*.*");
    // The root's own backslash already serves as the separator, so none is added before the
    // directory name.
    EXPECT_EQ(companions::hilfe::work_pattern('D', "\\", "USER"), "D:\\USER\\*.*");
}

TEST(Hilfe, ClearsTheWorkFilesAndStartsTeskOnlyWhenNoWorkIsPending) {
    // The first three fields set the scene; marker_left and next are the expected result.
    struct Case {
        bool arbeit, user, tesk;
        bool marker_left;
        const char* next;
    };
    const Case cases[] = {
        {false, false, true, false, "Tesk.EXE"},  // nothing pending: the marker goes, Tesk starts
        {true, false, true, true, "mirk.exe"},    // files in ARBEIT, deleted all the same
        {false, true, true, true, "mirk.exe"},    // files in USER, kept
        {true, true, true, true, "mirk.exe"},
        {false, false, false, false, "mirk.exe"},  // Tesk missing: the marker goes, the menu starts
    };
    // In the root and in a directory below it, whose drive root holds work files of its own.
    for (const std::string here : {"", "WORK/"}) {
        for (const Case& c : cases) {
            const std::string what = "in \"" + here + "\" arbeit " + std::to_string(c.arbeit) + " user " +
                                     std::to_string(c.user) + " tesk " + std::to_string(c.tesk);
            TestMachine tm;
            for (const char* f : {"C.ODE", "PNAME.QZ1", "BMD.BMD"}) tm.write_file(here + f, "x");
            fs::create_directories(tm.path(here + "ARBEIT/SUB"));
            fs::create_directories(tm.path(here + "USER"));
            // Only files directly in ARBEIT are cleared, so this one has to survive in every case,
            // and it does not count as pending work: the first case has it too and still starts
            // Tesk.
            tm.write_file(here + "ARBEIT/SUB/KEEP.TXT", "in a sub-directory");
            if (c.arbeit) {
                tm.write_file(here + "ARBEIT/A.TXT", "a");
                tm.write_file(here + "ARBEIT/b.dat", "b");
            }
            if (c.user) tm.write_file(here + "USER/U.TXT", "u");
            if (!here.empty()) {
                tm.write_file("ARBEIT/ROOT.TXT", "not below the current directory");
                tm.write_file("BMD.BMD", "the root's");
                ASSERT_EQ(tm.machine().fs().chdir("C:\\WORK"), DosErr::None);
            }
            if (!c.tesk) remove_program(tm, "tesk");

            const RunOutcome out = tm.run(companions::hilfe::main);
            ASSERT_EQ(out.end, RunEnd::Chain) << what;
            EXPECT_EQ(out.chain_name, c.next) << what;
            EXPECT_FALSE(tm.exists(here + "C.ODE")) << what;
            EXPECT_FALSE(tm.exists(here + "PNAME.QZ1")) << what;
            EXPECT_FALSE(tm.exists(here + "ARBEIT/A.TXT")) << what;
            EXPECT_FALSE(tm.exists(here + "ARBEIT/b.dat")) << what;
            EXPECT_TRUE(tm.exists(here + "ARBEIT/SUB/KEEP.TXT")) << what;
            // Without c.user the file was never written, so both values check that USER is left as
            // it was.
            EXPECT_EQ(tm.exists(here + "USER/U.TXT"), c.user) << what;
            EXPECT_EQ(tm.exists(here + "BMD.BMD"), c.marker_left) << what;
            if (!here.empty()) {
                EXPECT_TRUE(tm.exists("ARBEIT/ROOT.TXT")) << what;
                EXPECT_TRUE(tm.exists("BMD.BMD")) << what;
            }
            EXPECT_TRUE(notes(tm).empty()) << what;
            EXPECT_LT(tm.clock().monotonic(), 1.0) << what;  // no notes, no pause
        }
    }
}

TEST(Hilfe, AFileItCannotDeleteIsNamedAndCountsAsPendingWork) {
    TestMachine tm;
    tm.write_file("PNAME.QZ1", "project");
    tm.write_file("ARBEIT/GONE.TXT", "g");
    tm.write_file("ARBEIT/KEPT.TXT", "k");
    // The marker stays writable, so its survival below shows that it was kept on purpose and not
    // that its deletion failed.
    tm.write_file("BMD.BMD", "marker");
    make_read_only(tm, "PNAME.QZ1");
    make_read_only(tm, "ARBEIT/KEPT.TXT");
    const RunOutcome out = tm.run(companions::hilfe::main);
    ASSERT_EQ(out.end, RunEnd::Chain);
    EXPECT_EQ(out.chain_name, "mirk.exe");
    EXPECT_FALSE(tm.exists("ARBEIT/GONE.TXT"));
    EXPECT_EQ(tm.read_file("ARBEIT/KEPT.TXT"), "k");
    EXPECT_EQ(tm.read_file("PNAME.QZ1"), "project");
    EXPECT_EQ(tm.read_file("BMD.BMD"), "marker");
    // Comparing the whole list fixes the order of the notes as well, and shows that one refusal
    // does not stop the later deletions. C.ODE does not exist here and gets no note: a missing
    // file is not a failure.
    const std::vector<std::string> expected = {"    *** Fichier pas effacé : PNAME.QZ1 ***",
                                               "    *** Fichier pas effacé : C:\\ARBEIT\\KEPT.TXT ***"};
    EXPECT_EQ(notes(tm), expected);
    // Column 5 falls within the opening asterisks, behind the four blanks; 0x07 is light grey on
    // black.
    EXPECT_EQ(tm.video().attr_at(companions::hilfe::kNoteRow, 5), 0x07);
    EXPECT_GE(tm.clock().monotonic(), 2.0);
}

TEST(Hilfe, MoreNotesThanRowsComeInPagesAndAMarkerThatStaysKeepsTeskOff) {
    TestMachine tm;
    // Rows 10 to 25 hold 16 notes, so 17 is the smallest number that needs a second page.
    for (int i = 0; i < 17; ++i) {
        const std::string f = "ARBEIT/RO" + std::to_string(i) + ".TXT";
        tm.write_file(f, "r");
        make_read_only(tm, f);
    }
    const RunOutcome out = tm.run(companions::hilfe::main);
    EXPECT_EQ(out.chain_name, "mirk.exe");
    EXPECT_EQ(notes(tm).size(), 1u);  // the 17th, alone on the second page
    // Twice the two seconds that a single page takes in the test above: each page has its own
    // pause.
    EXPECT_GE(tm.clock().monotonic(), 4.0);

    // Nothing but the marker exists here, so its failed deletion alone has to send control to the
    // menu.
    TestMachine marker;
    marker.write_file("BMD.BMD", "marker");
    make_read_only(marker, "BMD.BMD");
    EXPECT_EQ(marker.run(companions::hilfe::main).chain_name, "mirk.exe");
    EXPECT_EQ(notes(marker), std::vector<std::string>{"    *** Fichier pas effacé : BMD.BMD ***"});
}

TEST(Hilfe, AnArbeitThatIsALinkIsNotEntered) {
    TestMachine tm;
    tm.write_file("KEEP/PRECIOUS.TXT", "elsewhere on the drive");
    tm.write_file("BMD.BMD", "marker");
    // ARBEIT leads to KEEP, so deleting through it would remove a file outside the work
    // directories.
    fs::create_directory_symlink(tm.path("KEEP"), tm.path("ARBEIT"));
    const RunOutcome out = tm.run(companions::hilfe::main);
    ASSERT_EQ(out.end, RunEnd::Chain);
    EXPECT_EQ(out.chain_name, "mirk.exe");
    EXPECT_TRUE(tm.exists("KEEP/PRECIOUS.TXT"));
    EXPECT_TRUE(tm.exists("BMD.BMD"));
    EXPECT_EQ(notes(tm), std::vector<std::string>{"    *** ARBEIT : lien, rien effacé ***"});
}

TEST(Hilfe, ADeepCurrentDirectoryLeavesNoWorkUnseen) {
    // The patterns pass 64 characters, which the file tests do not take.
    const std::string deep = "AAAAAAAA/BBBBBBBB/CCCCCCCC/DDDDDDDD/EEEEEEEE/FFFFFFFF/";
    // The current directory with its leading backslash has 54 characters; with "C:" and
    // "\USER\*.*" the pattern has 65, with "\ARBEIT\*.*" 67.
    for (const char* work : {"USER/U.TXT", "ARBEIT/A.TXT"}) {
        TestMachine tm;
        tm.write_file(deep + work, "w");
        tm.write_file(deep + "BMD.BMD", "marker");
        ASSERT_EQ(tm.machine().fs().chdir("C:\\AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\DDDDDDDD\\EEEEEEEE\\FFFFFFFF"),
                  DosErr::None);
        EXPECT_EQ(tm.run(companions::hilfe::main).chain_name, "mirk.exe") << work;
        EXPECT_TRUE(tm.exists(deep + "BMD.BMD")) << work;
        EXPECT_TRUE(tm.exists(deep + work)) << work;  // a name too long to delete is named
        // Files in USER are not deleted, so only the ARBEIT file gives a note.
        EXPECT_EQ(notes(tm).size(), std::string(work).starts_with("ARBEIT") ? 1u : 0u) << work;
    }
}
