/*
 * Runs the ZUSATZ list editor on a simulated machine and checks the bytes it leaves in the list
 * file, the screen and the way the run ends. A test writes a list into the machine's folder,
 * queues keys, runs the program and then compares the file with one built by list_file. A run that
 * hands over to the next program ends as Chain; one that asks for a key when none is left ends as
 * ScriptExhausted, which the tests use to stop at a chosen prompt and look at the screen. A Row21
 * must be attached before the run, because messages leave the screen again after their pause.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "companions/zusatz.h"
#include "formats/mehrmen.h"
#include "platform/cp437.h"
#include "platform/testing/other_process.h"
#include "platform/testing/test_machine.h"

using namespace platform;
using namespace platform::testing;
using formats::MehrmenEntry;
using RunEnd = RunOutcome::End;
namespace fs = std::filesystem;

namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;  // label, program (UTF-8)

// Labels are converted to CP437 before the entry is made, so a label's length counts there in
// CP437 bytes, not in the UTF-8 bytes of the source. The program name is passed on unconverted.
std::vector<MehrmenEntry> stored(const Entries& entries) {
    std::vector<MehrmenEntry> out;
    for (const auto& [label, program] : entries)
        out.push_back(formats::make_mehrmen_entry(cp437::from_utf8(label), program));
    return out;
}
// The expected files come from the formats code itself. The first test therefore compares the size
// and the last record of such a file with literal values, so that this yardstick is checked too.
std::string list_file(const Entries& entries) { return formats::write_mehrmen(stored(entries)); }

// The end entry, whose program is "ende", stands at place 4 in both lists. Many cases expect
// exactly kFourAndJeu, so a change to either list alters what those cases mean.
const Entries kFour = {{"Menu", "mirk.exe"}, {"Texte", "calc.exe"}, {"Liste", "liste.exe"}, {"Fin programme", "ende"}};
const Entries kFourAndJeu = {{"Menu", "mirk.exe"}, {"Texte", "calc.exe"}, {"Liste", "liste.exe"},
                             {"Fin programme", "ende"}, {"Jeu", "jeu.exe"}};
const char kList[] = "MEHRMEN.QZ1";  // its host name, as a new file gets it

// The keys of one editor line: a label and a program name, each ended by Enter.
std::vector<Step> line(std::string_view label, std::string_view program) {
    std::vector<Step> s = type(label);
    s.push_back(press(keys::Enter));
    for (const Step& k : type(program)) s.push_back(k);
    s.push_back(press(keys::Enter));
    return s;
}
// Enter on `n` lines: each kept as it is (or, on a line without an entry, the end of the editing).
std::vector<Step> enters(int n) { return std::vector<Step>(static_cast<std::size_t>(n), press(keys::Enter)); }

// What row 21 showed while the program ran (a message stands there during its pause).
struct Row21 {
    // The callback keeps a pointer to this object, so a Row21 must not be copied or moved and has
    // to exist as long as its machine presents screens. The whole row is stored at each
    // presentation, and the rows of several runs on one machine pile up in the same list.
    explicit Row21(TestMachine& tm) {
        tm.on_present([this](const Video& v) { seen.push_back(v.text(21, 1, 80)); });
    }
    // Message columns count from 1 and string positions from 0, hence the minus 1. Only the
    // message's own stretch of the row is compared, so whatever else stands in row 21 does not
    // matter.
    bool showed(int number) const {
        const companions::zusatz::Message m = companions::zusatz::message_text(number);
        for (const std::string& s : seen)
            if (s.compare(static_cast<std::size_t>(m.column - 1), m.text.size(), m.text) == 0) return true;
        return false;
    }
    // The numbers of the messages shown.
    std::vector<int> messages() const {
        // The result holds each number at most once and in ascending order. It tells neither how
        // often a message appeared nor in what order: four refused lines that all give message 1
        // yield {1}.
        std::vector<int> out;
        for (int n = 1; n <= 8; ++n)
            if (showed(n)) out.push_back(n);
        return out;
    }
    std::vector<std::string> seen;
};

// Looks only at the top level of the machine's folder, for names that begin with "~ZUS". Tests
// call it after saved, failed and refused runs alike, since none of them may leave such a file.
bool leftovers(const TestMachine& tm) {
    for (const auto& e : fs::directory_iterator(tm.folder()))
        if (e.path().filename().string().starts_with("~ZUS")) return true;
    return false;
}

}  // namespace

TEST(Zusatz, EnterOnEveryLineWritesTheListBackByteForByte) {
    const std::string file = list_file(kFour);
    ASSERT_EQ(file.size(), 5 * formats::kMehrmenRecord);
    // Four entries give five records, because the writer adds a closing one. A record is 25 bytes
    // of label and 12 of program, 37 in all, so the closing record starts at 4 x 37 = 148, its
    // program field at 173, and the file ends at 185.
    EXPECT_EQ(file.substr(4 * 37, 25), " 27489" + std::string(19, ' '));
    EXPECT_EQ(file.substr(4 * 37 + 25), "ende        ");
    // As written, and with bytes behind its last whole record, which the new file no longer has.
    for (const std::string& old : {file, file + "stale"}) {
        TestMachine tm;
        tm.write_file(kList, old);
        tm.keys(enters(5), keys::Enter);  // four entries kept, the fifth line ends, the answer "O"
        const RunOutcome out = tm.run(companions::zusatz::main);
        ASSERT_EQ(out.end, RunEnd::Chain);
        EXPECT_EQ(out.chain_name, "Mirk.EXE");
        EXPECT_EQ(tm.read_file(kList), file);
        EXPECT_EQ(tm.video().text(12, 37, 7), "Bye ...");
        EXPECT_FALSE(leftovers(tm));
    }
}

TEST(Zusatz, TheScreenShowsTheFilesEntriesInTheirFields) {
    TestMachine tm;
    tm.write_file(kList, list_file(kFour));
    // No keys are queued, so the run stops at the first prompt and leaves the freshly drawn screen
    // to be examined.
    EXPECT_EQ(tm.run(companions::zusatz::main).end, RunEnd::ScriptExhausted);  // waiting on line 1
    const Video& v = tm.video();
    EXPECT_EQ(v.text(4, 4, 17), "Nom d'utilisateur");
    EXPECT_EQ(v.text(5, 22, 3), "nom");
    EXPECT_EQ(v.text(5, 49, 3), "EXE");
    EXPECT_TRUE(tm.row_text(6).starts_with("  ╟──"));
    EXPECT_EQ(v.attr_at(4, 4), 0x1F);  // white on blue
    // Entry n stands on row 7 + n, its label in columns 22 to 46 and its program in columns 49 to
    // 60. "Texte" is filled up to 25 characters with one blank and 19 dots, while the program
    // field is filled with blanks only. Row 12, the place of a fifth entry, has no dots because
    // there is no such entry.
    EXPECT_EQ(v.text(9, 22, 25), "Texte " + std::string(19, '\xF9'));
    EXPECT_EQ(v.text(9, 49, 12), "calc.exe    ");
    EXPECT_EQ(v.attr_at(9, 22), 0x1E);  // yellow on blue
    EXPECT_EQ(v.text(11, 22, 13), "Fin programme");
    EXPECT_EQ(v.text(12, 22, 25), std::string(25, ' '));
    EXPECT_EQ(tm.machine().console().row(), 8);
    EXPECT_EQ(tm.machine().console().col(), 22);
}

TEST(Zusatz, EditingRulesAndTheEndEntryAtPlaceFour) {
    struct Case {
        const char* what;
        Entries file;
        std::vector<Step> keys;  // up to the confirmation, which is answered with Enter
        Entries written;
        std::vector<int> messages;
    };
    // Joins key sequences into one script. Although this variable has the same name as the
    // namespace keys, keys::Enter still works below, since a name in front of :: is looked up only
    // among namespaces, types and templates.
    auto keys = [](std::initializer_list<std::vector<Step>> parts) {
        std::vector<Step> out;
        for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
        return out;
    };
    const std::string l25(25, 'L');
    auto four_and = [&](std::string label, std::string program) {
        Entries e = kFour;
        e.emplace_back(std::move(label), std::move(program));
        return e;
    };
    // A refused line is asked again on the same row, so the keys of a case simply try the line
    // until one attempt is accepted. Label and program are both typed before the refusal comes,
    // even when the label is at fault. The last enters(1) falls on a line without an entry and
    // ends the editing.
    const Case cases[] = {
        {"a name without a point gets .exe", kFour, keys({enters(4), line("Jeu", "jeu"), enters(1)}), kFourAndJeu, {}},
        {"a label of 25 characters has no blank and dots", kFour,
         keys({enters(4), line(l25, "jeu.exe"), enters(1)}), four_and(l25, "jeu.exe"), {}},
        {"too long: a label of 26, a name of 13, a base of 9 or 10", kFour,
         keys({enters(4), line(l25 + "L", "jeu"), line("Jeu", "abcdefghijklm"), line("Jeu", "abcdefghi"),
               line("Jeu", "calculette"), line("Jeu", "jeu"), enters(1)}),
         kFourAndJeu, {1}},
        {"only .exe, in lower case", kFour,
         keys({enters(4), line("Jeu", "calc.com"), line("Jeu", "CALC.EXE"), line("Jeu", "jeu.exe"), enters(1)}),
         kFourAndJeu, {4}},
        {"no program name a DOS program has", kFour,
         keys({enters(4), line("Jeu", ".exe"), line("Jeu", "a:b"), line("Jeu", "c\\d"), line("Jeu", "e/f.exe"),
               line("Jeu", ""), line("Jeu", "jeu"), enters(1)}),
         kFourAndJeu, {2}},
        {"an empty name keeps the entry's program", kFour, keys({enters(1), line("Tableur", ""), enters(3)}),
         {{"Menu", "mirk.exe"}, {"Tableur", "calc.exe"}, {"Liste", "liste.exe"}, {"Fin programme", "ende"}}, {}},
        {"a program typed over the end entry goes to place 5", kFour, keys({enters(3), line("Jeu", "jeu"), enters(1)}),
         kFourAndJeu, {}},
        {"a first entry other than mirk.exe", {{"Texte", "calc.exe"}, {"Liste", "liste.exe"}, {"Jeu", "jeu.exe"}, {"Autre", "autre.exe"}},
         enters(5),
         {{"Texte", "calc.exe"}, {"Liste", "liste.exe"}, {"Jeu", "jeu.exe"}, {"Fin programme", "ende"}, {"Autre", "autre.exe"}},
         {}},
        {"an end entry elsewhere moves to place 4, kept once",
         {{"Menu", "mirk.exe"}, {"Quitter", "ende"}, {"Texte", "calc.exe"}, {"Liste", "liste.exe"}, {"Jeu", "jeu.exe"}},
         enters(6),
         {{"Menu", "mirk.exe"}, {"Texte", "calc.exe"}, {"Liste", "liste.exe"}, {"Quitter", "ende"}, {"Jeu", "jeu.exe"}},
         {}},
        {"a short list: empty places up to 3 and an empty fifth", {},
         keys({line("Menu", "mirk"), line("Texte", "calc"), enters(1)}),
         {{"Menu", "mirk.exe"}, {"Texte", "calc.exe"}, {"", ""}, {"Fin programme", "ende"}, {"", ""}},
         {}},
    };
    for (const Case& c : cases) {
        TestMachine tm;
        Row21 row21(tm);
        // A case with an empty list starts without any file, not with a file of zero length.
        if (!c.file.empty()) tm.write_file(kList, list_file(c.file));
        tm.keys(c.keys, keys::Enter);
        const RunOutcome out = tm.run(companions::zusatz::main);
        ASSERT_EQ(out.end, RunEnd::Chain) << c.what << ": " << out.message;
        EXPECT_EQ(tm.read_file(kList), list_file(c.written)) << c.what;
        // The comparison is exact, so the cases with {} also prove that no message came up.
        EXPECT_EQ(row21.messages(), c.messages) << c.what;
        // Every queued key must have been used. A refusal that took too few or too many keys would
        // shift the rest of the script and could still end in a plausible file.
        EXPECT_TRUE(tm.script().done()) << c.what;
    }
}

TEST(Zusatz, AMessageBeepsPausesAndAnOverLongLineIsBlanked) {
    TestMachine tm;
    Row21 row21(tm);
    tm.write_file(kList, list_file(kFour));
    // Thirty characters from column 22 would reach column 51, beyond the start of the program
    // field at 49. That is why columns 5 to 76 are checked for blanks, not just the label field.
    tm.keys(enters(4), line(std::string(30, 'x'), "jeu"));
    EXPECT_EQ(tm.run(companions::zusatz::main).end, RunEnd::ScriptExhausted);
    EXPECT_TRUE(row21.showed(1));
    EXPECT_EQ(tm.video().text(12, 5, 72), std::string(72, ' '));  // line 5 blanked, asked again
    EXPECT_EQ(tm.machine().console().row(), 12);
    EXPECT_EQ(tm.machine().console().col(), 22);
    // One refused line gives one tone, and the pause shows in the machine's clock, which must have
    // reached at least one second.
    ASSERT_EQ(tm.speaker().tones.size(), 1u);
    EXPECT_GE(tm.clock().monotonic(), 1.0);
}

TEST(Zusatz, NAtTheConfirmationDropsEveryChangeAndShowsTheFilesListAgain) {
    TestMachine tm;
    const std::string file = list_file(kFour);
    tm.write_file(kList, file);
    tm.keys(line("Autre", "autre"), enters(4), "n", keys::Enter,  // rejected
            wait_text(8, 49, "mirk.exe "), enters(5), keys::Enter);  // the file's list again, kept
    ASSERT_EQ(tm.run(companions::zusatz::main).end, RunEnd::Chain);
    EXPECT_EQ(tm.read_file(kList), file);
}

TEST(Zusatz, ShowsAndEditsThirteenEntriesAndKeepsTheRest) {
    Entries twenty;
    for (int i = 1; i <= 20; ++i)
        twenty.emplace_back(i == 4 ? "Fin programme" : "Programme " + std::to_string(i), i == 4 ? "ende" : "p" + std::to_string(i) + ".exe");
    const std::string file = list_file(twenty);

    TestMachine tm;
    Row21 row21(tm);
    tm.write_file(kList, file);
    tm.keys(enters(12), line("Treize", "treize"));  // then waits at the confirmation
    EXPECT_EQ(tm.run(companions::zusatz::main).end, RunEnd::ScriptExhausted);
    EXPECT_EQ(row21.messages(), std::vector<int>{5});
    EXPECT_EQ(tm.video().text(20, 22, 6), "Treize");
    EXPECT_EQ(tm.video().text(21, 25, 6), "Toutes");  // entry 14 not shown over the messages' row

    // The first run stopped before its confirmation was answered and wrote nothing, so the second
    // starts from the same file and needs all its keys again.
    tm.keys(enters(12), line("Treize", "treize"), keys::Enter);
    ASSERT_EQ(tm.run(companions::zusatz::main).end, RunEnd::Chain);
    // Index 12 is place 13. The entries at places 14 to 20 were not on the screen and must still
    // come back unchanged.
    twenty[12] = {"Treize", "treize.exe"};
    EXPECT_EQ(tm.read_file(kList), list_file(twenty));
}

TEST(Zusatz, NothingTypedIntoAnEmptyListWritesNothing) {
    TestMachine tm;
    Row21 row21(tm);
    tm.keys(keys::Enter);
    ASSERT_EQ(tm.run(companions::zusatz::main).end, RunEnd::Chain);
    EXPECT_EQ(row21.messages(), std::vector<int>{3});
    EXPECT_FALSE(tm.exists(kList));  // not even created

    // An existing file of zero length must stay at zero length and not receive a closing record.
    tm.write_file(kList, "");
    tm.keys(keys::Enter);
    ASSERT_EQ(tm.run(companions::zusatz::main).end, RunEnd::Chain);
    EXPECT_EQ(tm.read_file(kList), "");
}

TEST(Zusatz, AListThatCannotBeWrittenStaysAsItWas) {
    // The first round takes away the write permission, the second limits the free space of drive
    // C. Both must show message 6 alone, keep the old list and still go on to the next program.
    for (const bool full : {false, true}) {
        TestMachine::Options o;
        if (full) o.settings["DOS_DRIVE_FREE"] = "C=100";
        TestMachine tm(o);
        Row21 row21(tm);
        const std::string file = list_file(kFour);
        tm.write_file(kList, file);
        if (!full)
            fs::permissions(tm.path(kList), fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                            fs::perm_options::remove);
        tm.keys(enters(4), line("Jeu", "jeu"), enters(1), keys::Enter);
        const RunOutcome out = tm.run(companions::zusatz::main);
        ASSERT_EQ(out.end, RunEnd::Chain) << full;
        EXPECT_EQ(out.chain_name, "Mirk.EXE");
        EXPECT_EQ(row21.messages(), std::vector<int>{6}) << full;
        EXPECT_EQ(tm.read_file(kList), file) << full;
        EXPECT_FALSE(leftovers(tm)) << full;
    }
}

TEST(Zusatz, AListThatCannotBeReadIsNotWritten) {
    TestMachine tm;
    Row21 row21(tm);
    const std::string file = list_file(kFour);
    tm.write_file(kList, file);
    FileHolder holder(tm, kList, 2, 1);  // another program holds it, denying all
    // Without this check the test could pass or fail for reasons that have nothing to do with the
    // locked file.
    ASSERT_TRUE(holder.held());
    const RunOutcome out = tm.run(companions::zusatz::main);  // no keys asked for
    ASSERT_EQ(out.end, RunEnd::Chain);
    EXPECT_EQ(out.chain_name, "Mirk.EXE");
    EXPECT_EQ(row21.messages(), std::vector<int>{7});
    EXPECT_EQ(tm.read_file(kList), file);
    EXPECT_EQ(tm.video().text(12, 37, 7), "Bye ...");
}

TEST(Zusatz, AtTheConfirmationEveryLineShowsTheRecordThatIsWritten) {
    // Line 2: a shorter label over "Texte", the program kept; line 3: "tab" over "liste.exe".
    const auto keys = [] { return std::vector<std::vector<Step>>{enters(1), line("Tx", ""), line("Li", "tab"), enters(2)}; };
    TestMachine tm;
    tm.write_file(kList, list_file(kFour));
    for (const auto& k : keys()) tm.keys(k);
    ASSERT_EQ(tm.run(companions::zusatz::main).end, RunEnd::ScriptExhausted);  // at the confirmation
    ASSERT_EQ(tm.video().text(21, 25, 6), "Toutes");
    std::vector<std::string> shown;
    for (int row = 8; row <= 11; ++row) shown.push_back(tm.video().text(row, 22, 25) + tm.video().text(row, 49, 12));
    EXPECT_EQ(shown[2].substr(25), "tab.exe     ");

    for (const auto& k : keys()) tm.keys(k);
    tm.keys(keys::Enter);
    ASSERT_EQ(tm.run(companions::zusatz::main).end, RunEnd::Chain);
    const std::string file = tm.read_file(kList);
    EXPECT_EQ(file, list_file({{"Menu", "mirk.exe"}, {"Tx", "calc.exe"}, {"Li", "tab.exe"}, {"Fin programme", "ende"}}));
    for (std::size_t i = 0; i < shown.size(); ++i)
        EXPECT_EQ(shown[i], file.substr(i * formats::kMehrmenRecord, formats::kMehrmenRecord)) << "line " << i + 1;
}

// Two ZUSATZ on one list: the second saves its list while the first waits at its confirmation.
TEST(Zusatz, AListAnotherZusatzSavedMeanwhileIsNotWrittenOverButShownAgainToEdit) {
    const auto join = [](std::initializer_list<std::vector<Step>> parts) {
        std::vector<Step> out;
        for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
        return out;
    };
    struct Case {
        const char* what;
        Entries file;                        // at the start (empty: no file)
        std::vector<Step> keys, other_keys;  // each up to the end of the editing
        Entries others;                      // what the other writes
    };
    const Case cases[] = {
        {"a list both read", kFour, join({enters(4), line("Autre", "autre"), enters(1)}),
         join({enters(4), line("Jeu", "jeu"), enters(1)}), kFourAndJeu},
        {"a list neither found", {}, join({line("Menu", "mirk"), enters(1)}), join({line("Autre", "autre"), enters(1)}),
         {{"Autre", "autre.exe"}, {"", ""}, {"", ""}, {"Fin programme", "ende"}, {"", ""}}},
    };
    for (const Case& c : cases) {
        TestMachine tm;
        if (!c.file.empty()) tm.write_file(kList, list_file(c.file));
        // The second machine's drive C is the first one's folder, so both programs work on the
        // same list file while screen, keys and script stay separate.
        TestMachine other(TestMachine::Options{{}, {{"DOS_DRIVES", "C=" + tm.folder().string()}}, {}, {}});
        other.keys(c.other_keys, keys::Enter);
        std::string others_file, at_message;
        std::vector<int> messages;
        tm.on_present([&](const Video& v) {
            // The other program runs from start to end inside this callback, while the first is
            // held at its confirmation with its list already read. Once others_file is filled,
            // later confirmations do not start it again.
            if (others_file.empty() && v.text(21, 25, 6) == "Toutes") {
                EXPECT_EQ(other.run(companions::zusatz::main).end, RunEnd::Chain) << c.what;
                others_file = tm.read_file(kList);
            }
            const companions::zusatz::Message m = companions::zusatz::message_text(8);
            // The file is read at the moment message 8 first appears, which shows that the refusal
            // comes before any writing. If the message never came, at_message would stay empty and
            // the comparison below would fail.
            if (at_message.empty() && v.text(21, m.column, static_cast<int>(m.text.size())) == m.text)
                at_message = tm.read_file(kList);
        });
        tm.keys(c.keys, keys::Enter);
        EXPECT_EQ(tm.run(companions::zusatz::main).end, RunEnd::ScriptExhausted) << c.what << ": editing again";
        EXPECT_EQ(others_file, list_file(c.others)) << c.what;
        EXPECT_EQ(at_message, others_file) << c.what << ": the refusal is shown and nothing written";
        EXPECT_EQ(tm.read_file(kList), others_file) << c.what;
        EXPECT_FALSE(leftovers(tm)) << c.what;
    }

    // Edited again over the other's list, both entries are kept.
    TestMachine tm;
    tm.write_file(kList, list_file(kFour));
    TestMachine other(TestMachine::Options{{}, {{"DOS_DRIVES", "C=" + tm.folder().string()}}, {}, {}});
    other.keys(enters(4), line("Jeu", "jeu"), enters(1), keys::Enter);
    bool saved = false;
    tm.on_present([&](const Video& v) {
        if (!saved && v.text(21, 25, 6) == "Toutes") saved = other.run(companions::zusatz::main).end == RunEnd::Chain;
    });
    tm.keys(enters(4), line("Autre", "autre"), enters(1), keys::Enter,  // refused
            wait_text(12, 22, "Jeu "), enters(5), line("Autre", "autre"), enters(1), keys::Enter);
    ASSERT_EQ(tm.run(companions::zusatz::main).end, RunEnd::Chain);
    // If the other program had not saved, there would have been no conflict to test, and the file
    // comparison would mean nothing.
    ASSERT_TRUE(saved);
    Entries both = kFourAndJeu;
    both.emplace_back("Autre", "autre.exe");
    EXPECT_EQ(tm.read_file(kList), list_file(both));
}
