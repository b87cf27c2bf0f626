// The source and target selection: the selection after every way out of it (only a completed
// one takes the place of the earlier), the target length's proposal and its limits, the target
// name box, an existing target and the choices for it, and the same file as source and target.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "program.h"
#include "rearrange/filesel.h"

using namespace rearrange_test;
using rearrange::TargetMode;

namespace {

// The helpers only put files and keys in place. The keys wait in the machine's script until
// select() runs FILESEL, so they have to be queued before it and in the order in which the boxes
// come.
class Selection : public Archive {
protected:
    // What an earlier, completed selection left.
    const rearrange::FILESET earlier = selection("DEMO    .100", "OLD     .100");
    rearrange::FILESET f = earlier;
    TargetMode mode = TargetMode::Append;
    std::string result;
    void select() { rearrange::FILESEL(f, result, mode); }
    // Up to the target name: the first source, the length typed.
    void up_to_name(std::string_view length = "040") {
        first_source();
        target_length(length);
    }
    void existing_target(std::string_view bytes) { tm.write_file("ARCHIV/NEU.060", bytes); }
};

}  // namespace

TEST_F(Selection, OnlyACompletedSelectionTakesThePlaceOfTheEarlierOne) {
    install(3);
    const std::string old = data_file(1, 2, 60, "NEU     .060");
    // What each completed case must leave. The extension is the data length plus 20, so a typed
    // 040 gives .060; a completed case with another length or name would need its own expected
    // set.
    rearrange::FILESET made = selection("DEMO    .100", "NEU     .060");
    struct Case {
        const char* what;
        std::function<void()> setup;  // files and keys
        const char* result;
        bool committed;
        TargetMode mode;
    };
    const std::vector<Case> cases = {
        {"Escape in the source list", [&] { tm.keys(wait_text(5, 10, " Sélection fichier départ"), keys::Esc); },
         "ABCH", false, TargetMode::Append},
        {"F5 in the source list", [&] { tm.keys(wait_text(5, 10, " Sélection fichier départ"), keys::F5); }, "ABCH",
         false, TargetMode::Append},
        {"Escape at the target length", [&] { first_source(); tm.keys(wait_text(10, 25, "Longueur du fichier but:"), keys::Esc); },
         "f5", false, TargetMode::Append},
        {"Escape at the target name", [&] { up_to_name(); tm.keys(wait_text(7, 51, "Fichier but"), keys::Esc); }, "f5",
         false, TargetMode::Append},
        {"a new name", [&] { up_to_name(); target_name("neu"); }, "NEU", true, TargetMode::New},
        {"an existing target to be written anew",
         [&] { existing_target(old); up_to_name(); target_name("neu"); on_existing(1); }, "UEBERSCHREIBEN", true,
         TargetMode::Overwrite},
        {"an existing target to be appended to",
         [&] { existing_target(old); up_to_name(); target_name("neu"); on_existing(3); }, "ANHÄNGEN", true,
         TargetMode::Append},
        {"an existing target, another name chosen, then Escape",
         [&] { existing_target(old); up_to_name(); target_name("neu"); on_existing(2);
               // Choice 2 brings the name box back instead of ending the selection, so the Escape
               // is given there and the outcome is f5, not ABBRUCH.
               tm.keys(wait_text(7, 51, "Fichier but"), keys::Esc); }, "f5", false, TargetMode::Append},
        {"an existing target and Interruption",
         [&] { existing_target(old); up_to_name(); target_name("neu"); on_existing(4); }, "ABBRUCH", false,
         TargetMode::Append},
        {"appending to a target of no whole records is refused",
         [&] { existing_target(old + "x"); up_to_name(); target_name("neu"); on_existing(3);
               // The one byte added to old leaves a rest after the last 60-byte record. The
               // refusal comes after appending is chosen, and the name box follows it.
               avis("Fichier but: longueur incorrecte"); tm.keys(wait_text(7, 51, "Fichier but"), keys::Esc); },
         "f5", false, TargetMode::Append},
        {"the source as target is refused",
         [&] { up_to_name("080"); target_name("demo");
               // Length 080 gives the extension .100, so demo becomes DEMO .100, the source
               // itself. With the usual 040 it would be DEMO .060, another file, and nothing would
               // be refused.
               tm.keys(wait_text(11, 21, " Fichier départ = fichier but"), keys::Enter);
               tm.keys(wait_text(7, 51, "Fichier but"), keys::Esc); }, "f5", false, TargetMode::Append},
        {"a data length above 492, then 0, then 40",
         [&] { first_source(); target_length("493"); avis("Longueur du fichier but: 492 au plus");
               // After 493 a notice comes first; 0 brings the length field back without one. 40
               // without its leading zero makes the same .060 as 040.
               target_length("0"); target_length("40"); target_name("neu"); }, "NEU", true, TargetMode::New},
        {"a name with a blank inside is asked again",
         [&] { up_to_name(); tm.keys(wait_text(7, 51, "Fichier but"), "ne", keys::Right, "u", keys::Enter);
               tm.keys(keys::F4, "neu", keys::Enter); }, "NEU", true,
         TargetMode::New},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one disk: without this a target left by one case would send a new name
        // into the choices for an existing file.
        std::filesystem::remove(tm.path("ARCHIV/NEU.060"));
        f = earlier;
        mode = TargetMode::Append;
        c.setup();
        select();
        EXPECT_TRUE(tm.script().done()) << screen();
        // ABCH in the table stands for ABBRUCH. The other results are UTF-8 there and need code
        // page 437 for the Ä of ANHÄNGEN.
        EXPECT_EQ(result, std::string(c.result) == "ABCH" ? "ABBRUCH" : platform::cp437::from_utf8(c.result));
        EXPECT_EQ(f, c.committed ? made : earlier);
        EXPECT_EQ(mode, c.mode);
        // An existing target is only ever looked at here.
        if (tm.exists("ARCHIV/NEU.060") && c.committed) {
            EXPECT_EQ(tm.read_file("ARCHIV/NEU.060"), old);
        }
    }
}

TEST_F(Selection, TheTargetLengthIsProposedFromTheSourceAndNamesTheTarget) {
    install(3);
    // With no earlier target length the source's is proposed: DEMO .100 has 20 bytes besides its
    // data, so the field shows 80. The typed 180 gives .200 in the same way.
    f[11] = "   ";
    first_source();
    tm.keys(wait_text(10, 25, "Longueur du fichier but:80 "), keys::F4, "180", keys::Enter);
    tm.keys(wait_text(12, 54, "        .200"), keys::Esc);
    select();
    EXPECT_EQ(result, "f5");
    // The box of the name: its title, the field's frame, the footer.
    const Shot& s = shown();
    EXPECT_EQ(s.at(5, 47, 20), " Donnez fichier but ");
    EXPECT_EQ(s.at(12, 46, 21), "Fichier│        .200│");
    EXPECT_EQ(s.at(16, 50, 13), "→ ←  ESC= Fin");
    // An earlier target length is proposed again.
    f[11] = "060";
    first_source();
    // f[11] holds the length with those 20 bytes included, so 060 is proposed as 40 and the
    // source's 80 no longer counts.
    tm.keys(wait_text(10, 25, "Longueur du fichier but:40 "), keys::Esc);
    select();
}

TEST_F(Selection, AnExistingNameIsShownAsSuchBeforeTheChoices) {
    install(3);
    existing_target(data_file(1, 1, 60, "NEU     .060"));
    up_to_name();
    target_name("neu");
    tm.keys(wait_text(13, 31, " Réécrire "), keys::Esc);
    bool told = false;
    // The notice comes before the menu, so it is looked for in the screens presented while FILESEL
    // runs, and told stays true after one hit. The hook refers to this local variable, hence its
    // removal after select().
    tm.on_present([&](const platform::Video& v) {
        told = told || (platform::cp437::to_utf8(v.text(14, 42, 30)) == "     Fichier existe déjà      " &&
                        v.attr_at(14, 50) == 0x0F);
    });
    select();
    tm.on_present(nullptr);
    EXPECT_EQ(result, "ABBRUCH");
    EXPECT_TRUE(told);
    EXPECT_EQ(tm.speaker().tones.back().first, 500);
}

TEST_F(Selection, ADriveErrorAtTheTargetNameOffersTheRetryBox) {
    install(3);
    existing_target(data_file(1, 1, 60, "NEU     .060"));
    struct Case {
        const char* name;
        platform::Key answer;
        const char* result;
    };
    // Answer 1 repeats the lookup that failed: it then finds NEU.060 (ALT) or nothing under neu2
    // (NEU). Answer 2 and Escape both give up with ABBRUCH.
    for (const Case& c : {Case{"neu", platform::char_key('1'), "ALT"}, Case{"neu2", platform::char_key('1'), "NEU"},
                          Case{"neu", platform::char_key('2'), "ABBRUCH"}, Case{"neu", keys::Esc, "ABBRUCH"}}) {
        SCOPED_TRACE(std::string(c.name) + " " + c.result);
        // Only one lookup fails, so a retry can succeed. The hook refers to once, which ends with
        // this round, so it has to be taken off before the next.
        Fail once(platform::FsOp::Find, platform::DosErr::DriveNotReady, 1);
        fault(once);
        tm.keys(wait_text(7, 51, "Fichier but"), c.name, keys::Enter,
                wait_text(16, 9, "      Laufwerk nicht bereit      "), c.answer);
        std::string name = "        .060", named;
        rearrange::TGTNAME("C", "\\ARCHIV\\", name, platform::cp437::from_utf8("■■■■■■■■.060"), named, "0742");
        tm.machine().fs().set_fault_hook(nullptr);
        EXPECT_EQ(named, c.result);
        EXPECT_EQ(once.hits, 1);
        EXPECT_TRUE(tm.script().done()) << screen();
    }
    // Only looked at: the existing target is as it was.
    EXPECT_EQ(tm.read_file("ARCHIV/NEU.060"), data_file(1, 1, 60, "NEU     .060"));
}
