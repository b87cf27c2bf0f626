// The copy program's main line: the launch token, the exit word and the launcher, the project
// file and the paths it must name, the program frame, the variant table and the main menu.
#include <gtest/gtest.h>

#include <algorithm>

#include "copyconv/zelb.h"
#include "formats/pname.h"
#include "zelb_fixture.h"

using namespace zelb_test;
using namespace copyconv;
using platform::char_key;
using RunEnd = platform::RunOutcome::End;

namespace {

// Uses the machine options Program defaults to and has no SetUp, so a test starts without an
// archive, project file or token until it calls install() or writes them itself.
class Start : public Program {};

}  // namespace

TEST_F(Start, WithoutTheLaunchTokenItEndsAtOnceAndLeavesTheScreen) {
    install();
    // install() has just written the token; taking only that away leaves the archive and project
    // file complete, so nothing else can be the cause of the refusal.
    tm.machine().fs().remove("C:\\QUARN.QZ1");
    pattern();
    // Taken after pattern() and before the run, so one changed cell fails the comparison below.
    const copyconv_test::Screen before = now();
    const RunOutcome out = run();
    EXPECT_EQ(out.end, RunEnd::ToDos);
    // Code 1 sets this end apart from Escape without a launcher, which also goes to DOS but with
    // code 0.
    EXPECT_EQ(out.exit_code, 1);
    EXPECT_NE(out.message.find("Quarn.QZ1"), std::string::npos) << out.message;
    EXPECT_EQ(now().cells, before.cells);
    // Screens are taken while the program looks for a key, so an empty list means it never got as
    // far as asking for one.
    EXPECT_TRUE(shots.taken.empty());
    EXPECT_FALSE(tm.exists("PELLUM.QZ1"));
}

// Escape in the menu: the launcher with the return token, whether or not the exit-mode file is
// there (which only resets the colours); without a launcher, to DOS and no token left behind.
TEST_F(Start, TheWayOutStartsTheLauncherWheneverItCan) {
    // All four combinations of the two conditions. The expected end follows the launcher alone;
    // the exit-mode file must make no difference to it.
    struct Case {
        bool exit_mode_file, launcher;
        RunEnd end;
    } cases[] = {{false, true, RunEnd::Chain}, {true, true, RunEnd::Chain}, {false, false, RunEnd::ToDos},
                 {true, false, RunEnd::ToDos}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.exit_mode_file) + std::to_string(c.launcher));
        // Needed in every round, because a run uses up the launch token.
        install();
        // The second round has a launcher and leaves the return token behind; without this removal
        // the third, which has none, would find that token and fail. The exit-mode file is cleared
        // likewise, so that only the case decides whether it is there.
        tm.machine().fs().remove("C:\\PELLUM.QZ1");
        tm.machine().fs().remove("C:\\EXE-EXEP.QZ1");
        if (c.exit_mode_file) tm.write_file("EXE-EXEP.QZ1", "");
        auto& programs = tm.host().programs;
        // Erasing before adding keeps one entry at most and leaves none in the rounds without a
        // launcher. The list takes the bare name, while the outcome reports it with ".exe".
        programs.erase(std::remove(programs.begin(), programs.end(), "zobl"), programs.end());
        if (c.launcher) programs.push_back("zobl");
        // A colour other than the 0x07 expected at the end, so that a reset can be told from a
        // colour that was never touched.
        tm.machine().console().color(14, 1);
        tm.keys(keys::Esc);
        const RunOutcome out = run();
        EXPECT_EQ(out.end, c.end) << out.message;
        EXPECT_EQ(out.exit_code, 0);
        if (c.end == RunEnd::Chain) {
            EXPECT_EQ(out.chain_name, "zobl.exe");
        }
        EXPECT_EQ(tm.exists("PELLUM.QZ1"), c.launcher);
        EXPECT_FALSE(tm.exists("QUARN.QZ1"));
        if (c.exit_mode_file) {
            EXPECT_EQ(tm.machine().console().attribute(), 0x07);
        }
        EXPECT_TRUE(tm.script().done());
    }
}

// The project file's two items: defaults for missing ones; paths that are not sound, not in path
// form or name a record length outside 21 to 999 refuse the start with the box of the missing file.
TEST_F(Start, TheProjectFileMustNameTwoUsablePaths) {
    // No value in bytes means that the file does not exist, while an empty string means a file
    // with no items: the first is refused, the second starts with both default names. The two
    // shown names are compared only when the menu comes.
    struct Case {
        const char* name;
        std::optional<std::string> bytes;
        const char* first_line;  // of the refusal; "" when the menu comes
        const char* mask_shown;
        const char* data_shown;
    } cases[] = {
        {"missing", std::nullopt, "Pas de fichier programme PNAME.QZ1", "", ""},
        {"empty: both defaults", "", "", "DEMO    .MSK", "DEMO    .100"},
        {"only the mask", "C:\\ARCHIV\\X       .MSK\r\n", "", "X       .MSK", "DEMO    .100"},
        {"items on one line", "C:\\A\\M       .MSK,C:\\A\\D       .DT1\r\n", "", "M       .MSK", "D       .DT1"},
        {"sound", "C:\\ARCHIV\\DEMO    .MSK\r\nC:\\ARCHIV\\DEMO    .100\r\n", "", "DEMO    .MSK", "DEMO    .100"},
        {"no :\\ in the mask line", "C:ARCHIV\\DEMO    .MSK\r\nC:\\ARCHIV\\DEMO    .100\r\n",
         "Fichier programme PNAME.QZ1 erroné", "", ""},
        {"the mark as data path", "C:\\ARCHIV\\DEMO    .MSK\r\n-:--------.---\r\n", "Fichier programme PNAME.QZ1 erroné",
         "", ""},
        {"a name not padded", "C:\\ARCHIV\\DEMO.MSK\r\nC:\\ARCHIV\\DEMO    .100\r\n", "Fichier programme PNAME.QZ1 erroné",
         "", ""},
        {"a length of 20", "C:\\ARCHIV\\DEMO    .MSK\r\nC:\\ARCHIV\\DEMO    .020\r\n",
         "Fichier programme PNAME.QZ1 erroné", "", ""},
        {"no length", "C:\\ARCHIV\\DEMO    .MSK\r\nC:\\ARCHIV\\DEMO    .DAT\r\n", "Fichier programme PNAME.QZ1 erroné",
         "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        shots.taken.clear();
        tm.machine().fs().remove("C:\\PNAME.QZ1");
        if (c.bytes) tm.write_file("PNAME.QZ1", *c.bytes);
        // Only the token is added: the test writes no mask or data file, and the rows with
        // well-formed paths must reach the menu all the same.
        token();
        const bool refused = *c.first_line != '\0';
        // A refused round gets no keys, so the program has to reach the launcher from the box by
        // itself.
        if (!refused) tm.keys(keys::Esc);
        const RunOutcome out = run();
        EXPECT_EQ(out.end, RunEnd::Chain) << out.message;
        EXPECT_TRUE(tm.script().done());
        if (refused) {
            // The error box at row 10, column 10: its title, its lines, three error tones.
            EXPECT_TRUE(saw(c.first_line));
            EXPECT_TRUE(saw("Sélecter masque et fichier"));
            EXPECT_TRUE(saw("┤ FEHLER ├"));
            EXPECT_FALSE(saw("Sauvegarde / copie"));
            EXPECT_TRUE(std::any_of(tm.speaker().tones.begin(), tm.speaker().tones.end(),
                                    [](const auto& t) { return t.first == 1300; }));
        } else {
            // Row 2 of the frame holds the mask's name from column 6 and the data file's from
            // column 67, 12 characters each. The directory is not shown: C:\A\M       .MSK appears
            // as "M       .MSK".
            EXPECT_EQ(shown().text(2, 6, 12), c.mask_shown);
            EXPECT_EQ(shown().text(2, 67, 12), c.data_shown);
        }
        // Otherwise a 1300 tone from an earlier refusal would satisfy the check of a later one.
        tm.speaker().tones.clear();
    }
}

TEST(ProjectPaths, ItemsAndTheWorkingDirectory) {
    const ProjectPaths p = read_project_paths("  C:\\ARCHIV\\DEMO    .MSK  \r\n\r\n\"C:\\DATA\\X       .100\"\r\n", "C:\\");
    EXPECT_EQ(p.mask_path, "C:\\ARCHIV\\DEMO    .MSK");
    EXPECT_EQ(p.data_path, "C:\\DATA\\X       .100");
    EXPECT_EQ(p.working_dir, "C:\\DATA\\");
    EXPECT_TRUE(p.sound);
    // The mark leaves the working directory as it was; a Ctrl-Z ends the file.
    const ProjectPaths m = read_project_paths("C:\\A\\M       .MSK\r\n-:--------.---\r\n", "C:\\WORK\\");
    EXPECT_EQ(m.working_dir, "C:\\WORK\\");
    // The mask path is well formed here, so one unusable path is enough to make the pair unsound.
    EXPECT_FALSE(m.sound);
    // The literal is split because a hex escape takes every hex digit after it: "\x1Ad" would be
    // read as the single value 0x1AD. The d after the Ctrl-Z must not become a fourth item.
    EXPECT_EQ(input_items("a, b ,c\r\n\x1A" "d"), (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(Start, TheFrameShowsTheDatabaseTheTitleAndTheVersion) {
    install();
    tm.keys(keys::Esc);
    expect_back_at_the_menu(run());
    const copyconv_test::Screen& s = shown();
    EXPECT_EQ(s.text(1, 2, 78), "┌──┬────────────╥────────────────────────────────────────────╥──┬────────────┐");
    // The widths add up to 78: 1+2+1+12+1 on the left, 44 for the title, 1+2+1+12+1 on the right.
    // The title field starts at column 19 with three blanks, so its text begins at column 22,
    // where at_menu() waits for it.
    EXPECT_EQ(s.text(2, 2, 78), "│C:│DEMO    .MSK║   Sauvegarde/copie/interclas./conversion   ║C:│DEMO    .100│");
    EXPECT_EQ(s.text(3, 2, 78), "├──┴────────────╨────────────────────────────────────────────╨──┴────────────┤");
    EXPECT_EQ(s.text(22, 2, 78), "└" + copyconv_test::repeat("─", 76) + "┘");
    EXPECT_EQ(s.text(23, 2, 17), "┌───────────────┬");
    EXPECT_EQ(s.text(24, 2, 17), "│  11.00  4.0   │");
    EXPECT_EQ(s.text(25, 2, 17), "└───────────────┴");
    EXPECT_EQ(s.attr(2, 6), 48);
    EXPECT_EQ(s.attr(24, 3), 0x4E);
    // 16 blanks, 29 characters of text and 15 blanks fill the 60 columns; the F2 hint belongs to a
    // program not yet in path mode.
    EXPECT_EQ(s.text(24, 19, 60), std::string(16, ' ') + "ESC= FIN    F2= Modif. chemin" + std::string(15, ' '));
    EXPECT_EQ(s.attr(24, 40), 0x4E);
    // The menu window at column 19, row 8 and the bar on item 1.
    EXPECT_EQ(s.text(8, 20, 41), "┌" + copyconv_test::repeat("─", 39) + "┐");
    EXPECT_EQ(s.text(9, 22, 34), "   Sauvegarde / copie / interclas ");
    // In a text attribute the high hex digit is the background: 23 is 0x17, light grey on blue,
    // for the item under the bar; 112 is 0x70, black on light grey, for an item without it.
    EXPECT_EQ(s.attr(9, 22), 23);
    EXPECT_EQ(s.text(12, 22, 34), "                FIN               ");
    EXPECT_EQ(s.attr(12, 22), 112);
}

TEST(Variants, TheTableOfEveryVariant) {
    // Variants 0 and 11 lie just outside 1 to 10 and fix what an unknown number gets: every switch
    // off and no option word, but still a menu of four items.
    struct Row {
        int variant;
        bool index_check;
        std::string_view option;
        bool hex, status, kind;
        int items;
    } rows[] = {
        {1, true, "LO", true, true, false, 4},   {2, true, "LO", true, true, true, 4},
        {3, true, "LO", true, true, false, 4},   {4, true, "LO", true, true, false, 4},
        {5, true, "LO", true, false, false, 4},  {6, true, "LO", true, false, false, 4},
        {7, true, "FI", true, false, false, 4},  {8, true, "RF", true, false, false, 6},
        {9, false, "LO", false, true, false, 4}, {10, true, "RF", true, false, false, 6},
        {0, false, "", false, false, false, 4},  {11, false, "", false, false, false, 4},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.variant);
        const VariantSettings v = variant_settings(r.variant);
        EXPECT_EQ(v.index_check, r.index_check);
        EXPECT_EQ(v.option_word, r.option);
        EXPECT_EQ(v.hexadecimal, r.hex);
        EXPECT_EQ(v.header_status, r.status);
        EXPECT_EQ(v.kind_texts, r.kind);
        EXPECT_EQ(v.menu_items, r.items);
        const std::vector<std::string> items = menu_items(r.variant);
        // One more than the item count, because items are numbered from 1: with four items, FIN is
        // at index 4.
        ASSERT_EQ(items.size(), static_cast<std::size_t>(r.items) + 1);
        EXPECT_EQ(items.back(), "                FIN               ");
    }
    EXPECT_EQ(variant_of(KUNDE04), 4);
    // Both digits count: the result is 10, not 1 or 0.
    EXPECT_EQ(variant_of("KUNDE10"), 10);
    EXPECT_EQ(menu_items(2)[2], "   Conversion fichier GQZ en ASCII ");
    EXPECT_EQ(menu_items(2)[4], "                FIN               ");
    // Menu texts are held in code page 437, so those with é or ° are converted before comparing;
    // the plain ASCII ones above match as they are.
    EXPECT_EQ(platform::cp437::to_utf8(menu_items(8)[4]), "   Copie fichier + images écran ");
    EXPECT_EQ(platform::cp437::to_utf8(menu_items(10)[5]), "   Copie fichier + create N° dossier ");
}

// F2 turns path mode on for good; variant 8's item 4 is not in this build, its item 5 needs the
// location file; variant 2 never shows the text its fourth slot first had.
TEST_F(Start, TheMenuOfAVariant) {
    install();
    // The second F2 would bring the hint back if the key were a toggle; the footer must show only
    // ESC, 23+14+23 = 60 columns.
    tm.keys(keys::F2, keys::F2, keys::Esc);
    expect_back_at_the_menu(run());
    EXPECT_EQ(shown().text(24, 19, 60), std::string(23, ' ') + "ESC= FIN      " + std::string(23, ' '));

    token();
    shots.taken.clear();
    // Three Downs lead from item 1 to item 4, and the blank answers its box. The next four reach
    // item 5 only when counted from item 1, so the bar must start there again after the box. The
    // second Enter answers the second box.
    tm.keys(keys::Down, keys::Down, keys::Down, keys::Enter, char_key(' '), keys::Down, keys::Down, keys::Down, keys::Down,
            keys::Enter, keys::Enter, keys::Esc);
    expect_back_at_the_menu(run(8));
    EXPECT_TRUE(saw("Pas dispo dans présent logiciel"));
    EXPECT_TRUE(saw("Localisation dossier non N°"));
    // Item n stands on row 8+n, so FIN as the sixth item is on row 14, against row 12 in a menu of
    // four.
    EXPECT_EQ(shown().text(14, 22, 34), "                FIN               ");

    token();
    // Without this, screens of the variant 8 run would count in the search for ENSEMBLE below.
    shots.taken.clear();
    tm.keys(keys::Esc);
    expect_back_at_the_menu(run(2));
    EXPECT_EQ(shown().text(12, 22, 34), "                FIN               ");
    EXPECT_FALSE(saw("ENSEMBLE"));
}
