// The copy screen's source table and target dialogue in whole runs: the cell checks and their
// messages, the row checks behind F1 and the cursor keys, and the target's erase, append and
// retry rules, with targets compared to the sources as files.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/testing/sparse_file.h"
#include "zelb_fixture.h"

using namespace zelb_test;
using platform::char_key;
using platform::testing::Step;
using RunEnd = platform::RunOutcome::End;

namespace {

class Table : public Program {
protected:
    void SetUp() override {
        install(10);
        tm.write_file("ARCHIV/EMPTY.100", formats::end_record(formats::endtext::Search, "EMPTY   .100", kL));
    }
    // A run from the menu into the copy screen with the keys, left with Escape twice (the table or
    // the dialogue, then the menu).
    RunOutcome table_run(const std::vector<Step>& keys) {
        token();
        shots.taken.clear();
        tm.keys(keys::Enter, keys, keys::Esc, keys::Esc);
        return run();
    }
};

// A timed message box answered at once.
const std::vector<Step> kDismiss = k({char_key(' ')});

}  // namespace

// Each wrong cell is refused with its message and the cursor stays on it.
TEST_F(Table, CellChecksRefuseWithTheirMessages) {
    if (!platform::testing::make_sparse(tm.path("ARCHIV/HUGE.100"), "x", std::uint64_t{1} << 31)) GTEST_SKIP();
    struct Case {
        const char* name;
        std::vector<Step> keys;
        const char* message;
    } cases[] = {
        {"no such file", steps({k({keys::Enter}), typed("NONE"), k({keys::Enter})}), "Fichier  NONE    .100 non existant"},
        {"only an end record", steps({k({keys::Enter}), typed("EMPTY"), k({keys::Enter})}), "ou vierge"},
        {"too large", steps({k({keys::Enter}), typed("HUGE"), k({keys::Enter})}), "HUGE    .100 trop grand (2 Go et plus)"},
        {"a blank inside the name",
         steps({k({keys::Enter, keys::F4}), typed("DE"), k({keys::Right}), typed("MO"), k({keys::Enter})}),
         "Aucun blanc admis intérieur nom fichier"},
        {"no name", steps({k({keys::Enter, keys::F4, keys::Enter})}), "données incomplètes ou erronées"},
        {"from past the end", steps({k({keys::Enter, keys::Enter}), typed("11"), k({keys::Enter})}),
         "Fichier DEMO    .100 ne contient"},
        {"from 0", steps({k({keys::Enter, keys::Enter}), typed("0"), k({keys::Enter})}), "Valeurs supér. à zéro uniquem."},
        {"to past the end", steps({k({keys::Enter, keys::Enter, keys::Enter}), typed("12"), k({keys::Enter})}),
         " que 10 blocs"},
        {"from above to", steps({k({keys::Enter, keys::Enter}), typed("5"), k({keys::Enter}), typed("3"), k({keys::Enter})}),
         "Valeur pas inféricore à  5 "},
        {"F1 on a half-filled row", steps({k({keys::Enter, keys::Enter, keys::F1})}), "données incomplètes ou erronées"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RunOutcome out = table_run(steps({c.keys, kDismiss}));
        EXPECT_EQ(out.end, RunEnd::Chain) << out.message;
        EXPECT_TRUE(tm.script().done());
        EXPECT_TRUE(saw(c.message));
        EXPECT_FALSE(saw("Drive but: C")) << "the table was left";
    }
    EXPECT_EQ(tm.read_file("ARCHIV/DEMO.100"), data_file('D', 10, "DEMO    .100"));
}

// F1 on an empty row goes on to the target; the cursor keys on the drive cell wrap from row 1 to
// row 5 and back, emptying a row without a drive.
TEST_F(Table, RowChecksAndTheCursorKeys) {
    // Up from row 1 lands on row 5, whose full row ends the table.
    RunOutcome out = table_run(steps({k({keys::Up}), row("DEMO", 2, 4)}));
    EXPECT_EQ(out.end, RunEnd::Chain);
    EXPECT_EQ(last_with("│Dr.│").text(12, 15, 41), "DEMO    .100 │       2│       4│       3 ");
    EXPECT_TRUE(saw("Drive but: C"));

    // Down on row 5 goes back to row 1; F1 on the empty row 2 then goes on.
    out = table_run(steps({k({keys::Up, keys::Down}), row("DEMO", 1, 10), k({keys::F1})}));
    EXPECT_EQ(out.end, RunEnd::Chain);
    EXPECT_EQ(last_with("│Dr.│").text(8, 15, 41), "DEMO    .100 │       1│      10│      10 ");
    EXPECT_EQ(last_with("│Dr.│").text(14, 47, 8), "      10");
    EXPECT_TRUE(saw("Drive but: C"));

    // A full row passes its check when the cursor leaves it, and stays.
    out = table_run(steps({row("DEMO", 1, 3), k({keys::Up, keys::Up})}));
    EXPECT_EQ(out.end, RunEnd::Chain);
    EXPECT_FALSE(saw("Données incomplètes ou erronées"));
    EXPECT_EQ(last_with("│Dr.│").text(8, 15, 41), "DEMO    .100 │       1│       3│       3 ");
}

// A row emptied cell by cell and left with F1 copies nothing: its count and the total say so.
TEST_F(Table, AnEmptiedRowLeftWithF1CountsNothing) {
    const RunOutcome out = table_run(steps({row("DEMO", 1, 3), k({keys::Up, keys::Enter, keys::Enter, keys::Enter}),
                                            k({keys::F4, keys::F6, keys::F4, keys::F6, keys::F4, keys::F6, keys::F4}),
                                            k({keys::F1})}));
    EXPECT_EQ(out.end, RunEnd::Chain);
    const copyconv_test::Screen& s = last_with("Drive but: C");
    EXPECT_EQ(s.text(8, 11, 45), "  │         .100 │        │        │         ");
    EXPECT_EQ(s.text(14, 47, 8), "       0");
}

// A target drive deleted in its field stays the drive the target goes to, and the field shows it.
TEST_F(Table, ADeletedTargetDriveShowsTheDriveKept) {
    const RunOutcome out = table_run(steps({row("DEMO", 1, 3), k({keys::F1, keys::Del, keys::Enter})}));
    EXPECT_EQ(out.end, RunEnd::Chain);
    EXPECT_EQ(last_with("Drive but:").text(19, 11, 31), "     Drive but: C             │");
}

// "E" onto a file that one of the rows reads is refused, whatever name the target was given; the
// source stays whole. On another file it erases it and writes the copy.
TEST_F(Table, ErasingASourceIsRefusedAsAFile) {
    std::filesystem::create_hard_link(tm.path("ARCHIV/DEMO.100"), tm.path("ARCHIV/TWIN.100"));
    for (const char* name : {"DEMO", "TWIN"}) {
        SCOPED_TRACE(name);
        const RunOutcome out = table_run(steps({row("DEMO", 1, 3), k({keys::F1}), target(name), k({char_key('E')}),
                                                kDismiss}));
        EXPECT_EQ(out.end, RunEnd::Chain);
        EXPECT_TRUE(saw("Un des fichiers départ indentique celui but"));
        EXPECT_EQ(tm.read_file("ARCHIV/DEMO.100"), data_file('D', 10, "DEMO    .100"));
    }
    // Appending a file to itself stays allowed.
    token();
    tm.keys(keys::Enter, row("DEMO", 8, 10), keys::F1, target("TWIN"), char_key('A'), at_menu(), keys::Esc);
    expect_back_at_the_menu(run());
    EXPECT_EQ(tm.read_file("ARCHIV/DEMO.100"), records('D', 1, 10) + records('D', 8, 10) + copy_end("TWIN    .100"));

    tm.write_file("ARCHIV/OTHER.100", data_file('O', 4, "OTHER   .100"));
    token();
    shots.taken.clear();
    tm.keys(keys::Enter, row("DEMO", 2, 3), keys::F1, target("OTHER"), char_key('E'), at_menu(), keys::Esc);
    expect_back_at_the_menu(run());
    EXPECT_FALSE(saw("indentique"));
    EXPECT_EQ(tm.read_file("ARCHIV/OTHER.100"), records('D', 2, 3) + copy_end("OTHER   .100"));
}

// The target dialogue: "N" asks for the name again, another answer leaves; a name that names no
// file is refused; F1 and F6 on the drive go back to the table, whose rows are kept.
TEST_F(Table, TheTargetDialogue) {
    RunOutcome out = table_run(steps({row("DEMO", 1, 2), k({keys::F1}), target("DEMO"), k({char_key('N')}),
                                      k({keys::F4, keys::Enter}), kDismiss}));
    EXPECT_EQ(out.end, RunEnd::Chain);
    EXPECT_TRUE(saw("Fichier C:\\ARCHIV\\DEMO    .100"));
    EXPECT_TRUE(saw("déjà existant"));
    EXPECT_TRUE(saw("données incomplètes ou erronées"));

    // Back to the table (F6 on the name, F1 or F6 on the drive) and on again: the row is as it was.
    token();
    shots.taken.clear();
    tm.keys(keys::Enter, row("DEMO", 1, 2), keys::F1, keys::Enter, keys::F6, keys::F1, keys::F1, target("NEU"), at_menu(),
            keys::Esc);
    expect_back_at_the_menu(run());
    EXPECT_EQ(tm.read_file("ARCHIV/NEU.100"), records('D', 1, 2) + copy_end("NEU     .100"));

    // A target too large for the programs is not appended to.
    if (platform::testing::make_sparse(tm.path("ARCHIV/HUGE.100"), "x", std::uint64_t{1} << 31)) {
        out = table_run(steps({row("DEMO", 1, 2), k({keys::F1}), target("HUGE"), k({char_key('A')}), kDismiss}));
        EXPECT_EQ(out.end, RunEnd::Chain);
        EXPECT_TRUE(saw("HUGE    .100 trop grand (2 Go et plus)"));
        EXPECT_EQ(std::filesystem::file_size(tm.path("ARCHIV/HUGE.100")), std::uint64_t{1} << 31);
    }

    // An answer other than E, A or N leaves the dialogue; the file is untouched.
    out = table_run(steps({row("DEMO", 1, 2), k({keys::F1}), target("NEU")}));
    EXPECT_EQ(out.end, RunEnd::Chain);
    EXPECT_EQ(tm.read_file("ARCHIV/NEU.100"), records('D', 1, 2) + copy_end("NEU     .100"));
}

// In path mode the name cell and the target's name open the file picker: a file chosen there, a
// new target typed with F2.
TEST_F(Table, PathModeChoosesTheFilesInThePicker) {
    token();
    tm.keys(keys::F2, keys::Enter, keys::Enter, keys::Down, keys::Enter, "2", keys::Enter, "3", keys::Enter, keys::F1,
            keys::Enter, keys::F2, "PICK", keys::Enter, at_menu(), keys::Esc);
    expect_back_at_the_menu(run());
    EXPECT_TRUE(saw("Sélecter fichier"));
    EXPECT_TRUE(saw("Nouveau fichier: DEMO    .100"));
    EXPECT_EQ(tm.read_file("ARCHIV/PICK.100"), records('D', 2, 3) + copy_end("PICK    .100"));
}

// In path mode a file chosen for a row ends the name cell as Enter does, whatever key left the
// drive cell; only after F6 does it go on back to the drive cell.
TEST_F(Table, PathModeAChosenFileEndsTheNameCell) {
    struct Case {
        const char* name;
        std::vector<Step> to_the_picker;
    } cases[] = {
        {"Enter", k({keys::Enter})},
        {"PgDn", k({keys::PgDn})},
        {"PgUp", k({keys::PgUp})},
        {"Ctrl+PgUp", k({keys::CtrlPgUp})},
        {"Ctrl+PgDn", k({keys::CtrlPgDn})},
        {"Ctrl+Left", k({keys::CtrlLeft})},
        {"Ctrl+Right", k({keys::CtrlRight})},
        // F6 on the first record: the picker again, and the file chosen there goes back to the drive.
        {"F6", k({keys::Enter, keys::Down, keys::Enter, keys::F6, keys::Down, keys::Enter, keys::Enter})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(tm.path("ARCHIV/PICK.100"));
        token();
        shots.taken.clear();
        tm.keys(keys::F2, keys::Enter, c.to_the_picker, keys::Down, keys::Enter, "2", keys::Enter, "3", keys::Enter,
                keys::F1, keys::Enter, keys::F2, "PICK", keys::Enter, at_menu(), keys::Esc);
        expect_back_at_the_menu(run());
        EXPECT_EQ(last_with("│Dr.│").text(8, 11, 45), "C │ DEMO    .100 │       2│       3│       2 ");
        EXPECT_EQ(tm.read_file("ARCHIV/PICK.100"), records('D', 2, 3) + copy_end("PICK    .100"));
    }
}
