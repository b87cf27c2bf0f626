/*
 * Runs the whole program: start_up fills one Program record, then main calls main_pass without
 * end, which draws the main screen and takes either the file selection or the rearrangement road.
 * The roads work on the shared fileset, table, mode and run_at_once in that record, so a choice
 * made in one pass is still there in the next. An indexed target goes on to the index builder
 * through a hand-off file and the launch token. Leaving runs through UMWEXIT, which does not
 * return, so callers go on after it as if the program had ended.
 */
#include "rearrange/u.h"

#include <cstdio>

#include "dialog/screen.h"
#include "formats/idxdir.h"
#include "formats/mskline.h"
#include "formats/pname.h"
#include "formats/qazx.h"
#include "formats/text.h"
#include "formats/tokens.h"
#include "lowlevel/dir.h"
#include "lowlevel/video.h"
#include "platform/cp437.h"
#include "platform/machine.h"
#include "platform/program.h"
#include "rearrange/frame.h"
#include "rearrange/low.h"
#include "rearrange/meldung.h"
#include "rearrange/pname.h"
#include "rearrange/state.h"
#include "rearrange/umwcheck.h"
#include "rearrange/umwedit.h"
#include "rearrange/umwfiles.h"
#include "rearrange/vmenu.h"

namespace rearrange {

using namespace platform::literals;

namespace {

// The project channel is a file number of the status table (1 to 20), as PNAME expects; the token
// channel lies outside it and is opened and closed directly here.
constexpr std::int16_t kProjectChannel = 2, kTokenChannel = 99;

// Only the name part before the dot is looked at; an empty text counts as blank too, since nothing
// but blanks is found in it.
bool blank8(std::string_view s) {
    return s.substr(0, 8).find_first_not_of(' ') == std::string_view::npos;
}

// An empty file (a token) on channel 99, under the trap: false when that was given up.
bool create_token(std::string_view name) {
    platform::Runtime& rt = platform::machine().rt();
    rt.open_output(kTokenChannel, name);
    // Asked before the close, because afterwards the channel no longer tells whether the open
    // succeeded.
    const bool made = rt.is_open(kTokenChannel);
    rt.close(kTokenChannel);
    return made;
}

void remove_file(std::string_view name) {
    std::int16_t err = 0;
    lowlevel::FILEKILL(name, err);
}

std::string date_text() {
    const platform::DateTime t = platform::machine().clock().now();
    char text[64];
    // The closing "#" ends the line for MELDUNG, which splits its text there.
    std::snprintf(text, sizeof text, "Date  : %02d-%02d-%04d  Heure :%02d:%02d:%02d#", t.month, t.day, t.year, t.hour,
                  t.minute, t.second);
    return text;
}

// The record length of the data files the project's mask describes (its file read as far as a
// mask reaches; a mask that is missing, cannot be read or is named by no path counts as one of
// no data).
long mask_record_length(std::string_view mask_path) {
    std::string answer;
    // A path of another form is not asked for at all: answer stays empty, the file is not read,
    // and the mask is built from no bytes.
    if (formats::split_path_form(mask_path)) FIEXIST1(mask_path, answer);
    std::string bytes;
    if (answer == "VORHANDEN" && !lowlevel::file_too_large(mask_path))
        bytes = read_whole(mask_path, formats::kMaskReadBytes).value_or("");
    return formats::record_length_of_mask(mask_path, formats::read_mask(bytes));
}

}  // namespace

void UMWEXIT(std::string_view start_mode, std::string_view exit_mode) {
    platform::Machine& m = platform::machine();
    const std::string date = date_text();
    // Up for one second without a key (waitkey 0), and only in mode "EXE"; a program started as
    // "EXEP" leaves at once.
    if (start_mode == "EXE") MELDUNG(0, 9, 20, 1, 0, 3, "", "", "                 FIN     #" + std::string(" #") + date);
    if (exit_mode != "DOS") {
        // The token is written and the files closed before the launcher starts, because a
        // successful chain start does not come back. If it does come back, the lines below end to
        // DOS instead.
        create_token(formats::kReturnToken);
        m.rt().close_all();
        platform::chain_start(kLauncher);
    }
    m.console().color(7, 0);
    m.rt().close_all();
    m.console().cls();
    platform::end_to_dos(0);
}

void start_up(Program& p) {
    std::string answer;
    FIEXIST1(formats::kLaunchToken, answer);
    if (answer != "VORHANDEN") formats::end_without_launch_token();
    // The token is good for one start: it goes as soon as it has been seen, so a second start
    // without a new one is turned away.
    remove_file(formats::kLaunchToken);

    platform::Machine& m = platform::machine();
    DELKEYS();
    m.console().color(0, 3);
    m.console().cls();
    p.menu = {"", std::string("  Sélect fichier"_cp), std::string("  Réagencement"_cp), ""};

    // These defaults stand when the start mode skips the drive and directory questions below.
    std::string drive(1, m.fs().current_drive());
    std::string directory = "\\";
    if (p.start_mode == "EXE" || p.start_mode == "EXEP") {
        INIFARB();
        INIFSTA();
        INIMENU();
        FIEXIST1(formats::kExitModeFile, answer);
        p.exit_mode = answer == "VORHANDEN" ? "DOS" : "Zobl";
        // Asks until the drive is read (err 255). Answer "1" in the error box tries again; any
        // other leaves the program, so the loop is left only with a valid letter.
        for (;;) {
            std::int16_t err = 0;
            GCDRIVE(drive, err);
            if (err == 255) break;
            DOSERRM("", err, answer);
            if (answer != "1") UMWEXIT(p.start_mode, p.exit_mode);
        }
        std::string status;
        GETCDIR(drive, directory, status);
        if (status == "ABBRUCH") UMWEXIT(p.start_mode, p.exit_mode);
    }
    p.working_drive = p.data_drive = drive;
    p.working_directory = p.data_directory = directory;

    if (p.start_mode == "EXE" || p.start_mode == "EXEP") {
        // Joined without a separator, which works because GETCDIR gives the directory with a
        // trailing backslash.
        const std::string project = p.working_drive + ":" + p.working_directory + std::string(formats::kProjectFileName);
        std::string status, maskstatus, datastatus;
        // When the file is refused, PNAME is not called: the three statuses stay empty, so both
        // tests below fail and the current drive and directory remain in use.
        if (!refuse_too_large(project))
            PNAME(kProjectChannel, project, p.mask_path, p.data_path, status, maskstatus, datastatus);
        // The data drive and directory come from the data path only when it is a path of the
        // form drive, ":", directory, 12-character name.
        const std::optional<formats::PathForm> form =
            datastatus == "DAT OK" ? formats::split_path_form(p.data_path) : std::nullopt;
        if (form) {
            p.data_drive = std::string(1, form->drive);
            p.data_directory = form->directory;
        }
        // A sound mask moves the working place to the data place. If the data path was not taken
        // over, both are still the current directory and nothing changes.
        if (maskstatus == "MSK OK") {
            p.working_drive = p.data_drive;
            p.working_directory = p.data_directory;
        }
    }

    reset_at_start(p.table);
    // Slots 1 to 4 hold the source's drive, directory, name and full path, 5 to 8 the same for the
    // target, 10 and 11 the two length texts. The blank name in slot 7 means no target is chosen,
    // and rearrangement refuses to run on it.
    FILESET& f = p.fileset;
    f[1] = p.data_drive;
    f[2] = p.data_directory;
    f[3] = std::string(formats::last_chars(p.data_path, 12));
    f[4] = p.data_path;
    f[5] = p.working_drive;
    f[6] = p.data_directory;
    f[7] = std::string(12, ' ');
    f[8] = f[9] = "";
    f[10] = f[11] = "   ";
}

std::int16_t index_count(const Program& p, std::string_view target) {
    std::int16_t n = 0;
    DIRCOUNT(formats::IDXDIR(target, p.mask_path).pattern(), n);
    return n;
}

bool refuse_other_length(const Program& p, std::string_view target) {
    if (index_count(p, target) == 0) return false;
    // The target's extension is its record length: a name ending in ".128" gives 128 and must
    // equal the length the mask describes. A target without index directories has passed before
    // the mask is read.
    if (mask_record_length(p.mask_path) == column_value(formats::last_chars(target, 3))) return false;
    tell("Fichier but indexé: longueur différente du masque#Refaire les index avec le masque du fichier but# Return#"_cp);
    return true;
}

bool write_hand_off_file(const Program& p, std::string_view target, std::int64_t first_record) {
    const std::string bytes = formats::write_hand_off(p.mask_path, target, first_record, formats::CountForm::BlankAround);
    return write_beside(formats::kHandOffName, bytes);
}

void start_builder() {
    platform::Machine& m = platform::machine();
    // The token must exist before the builder starts, so without it nothing is closed or started.
    if (!create_token(formats::kLaunchToken)) return;
    m.rt().close_all();
    const bool started = m.rt().guarded([] {
        // A failed start is raised as an error so that guarded deals with it like other run-time
        // errors and returns false.
        if (!platform::chain_start(kBuilder)) platform::Runtime::raise(platform::rterr::FileNotFound);
    });
    // A token left behind would let a later start pass the test in start_up.
    if (!started) remove_file(formats::kLaunchToken);
}

void rearrangement(Program& p) {
    FILESET& f = p.fileset;
    if (blank8(f[3]) || blank8(f[7])) {
        tell("Défaut de sélection de fichier# Return#"_cp);
        return;
    }
    // The length texts are 20 above the usable data: "148" means 128 columns, and 20 or less
    // leaves none.
    if (column_value(f[10]) <= 20 || column_value(f[11]) <= 20) {
        tell("défaut de longueur des données.# Return#"_cp);
        return;
    }
    if (refuse_other_length(p, f[8])) return;
    const std::string folder = p.data_drive + ":" + p.data_directory;
    // Leaves with a new table or a soundly loaded one. Only a defective file leads back to the
    // naming; other outcomes return to the main screen.
    for (;;) {
        std::string named;
        UMWNAME(p.data_drive, p.data_directory, p.table_name, named, p.run_at_once);
        if (named != "TABELLE LADEN" && named != "TABELLE NEU") return;
        dialog::put_text(5, 8, std::string("│                  Nom tableau: "_cp) + p.table_name +
                                   std::string("                  │"_cp),
                         0x70);
        // Stands before the test for a new table, so that a new and a loaded one both begin from
        // the reset state.
        reset_before_naming(p.table);
        if (named == "TABELLE NEU") break;
        std::string loaded;
        std::int16_t badrow = 0;
        UMWLOAD(folder + p.table_name, p.table, loaded, badrow);
        if (loaded == "OK") break;
        if (loaded != "FEHLER IN DATEI") return;
        MELDUNG(0, 9, 20, 0, -1, 2, "Avis", "",
                std::string("Tableau défectueux au N° "_cp) + three_digits(badrow) + "#veuillez donner un autre choix.#");
    }

    std::string checked;
    // With run_at_once the editor is skipped, unless the check finds errors: then the flag is
    // cleared and the editor opens on the same table.
    if (p.run_at_once != 0) {
        UMWCHECK(f, p.table, checked);
        if (checked == "FEHLER IN TAB") p.run_at_once = 0;
    }
    if (p.run_at_once == 0) {
        for (;;) {
            std::string edited;
            UMWEDIT(p.table, f, edited);
            // Left with f5, the edited table is neither checked nor saved.
            if (edited == "f5") return;
            UMWCHECK(f, p.table, checked);
            if (checked == "FEHLER IN TAB") continue;
            // A table without a used row is not saved over the file: the run then says it is empty.
            std::string saved;
            if (checked != "NULL ELEM") UMWSAVE(folder + p.table_name, p.table, saved);
            break;
        }
    }

    std::string result;
    RunReport report;
    const std::string target = f[8];
    // The index directories are counted again: they may have come since the road began.
    if (refuse_other_length(p, target)) return;
    // Stays empty for a target without indexes. The lambda holds references to p and target, so it
    // must not outlive this call; target is a copy, untouched when slot 8 is cleared below.
    HandOff hand_off;
    const bool indexed = index_count(p, target) > 0;
    if (indexed) hand_off = [&](std::int64_t first) { return write_hand_off_file(p, target, first); };
    UMWRUN(f, p.table, result, p.mode, report, hand_off);
    if (report.target_written) {
        // The decision about this target was for one run: the next needs a new selection.
        f[7] = std::string(12, ' ');
        f[8].clear();
        p.mode = TargetMode::New;
    }
    // The first match wins: a refused hand-off is told in place of an interruption when both hold.
    // Other results show no message.
    if (result == "NULL ELEM") tell("Tableau vide: rien à réagencer# Return#"_cp);
    else if (result == "QUELL LEER") tell("Fichier départ vide# Return#"_cp);
    else if (report.hand_off_refused) tell("QAZX.QZ1 non écrit: pas d'indexation#fichier but inchangé# Return#"_cp);
    else if (result == "ABBRUCH") tell("Réagencement interrompu# Return#"_cp);
    else if (result == "UNVOLLSTAENDIG") tell("Réagencement interrompu#fichier but incomplet# Return#"_cp);
    // Every run that changed an indexed target, whole or stopped part-way, hands it over.
    if (indexed && report.target_written) start_builder();
}

void main_pass(Program& p) {
    FILESET& f = p.fileset;
    NULRAHM(f[1] + ":" + f[3], f[5] + ":" + f[7], " Réagencement des fichiers "_cp, 0);
    lowlevel::COLPRINT(2, 25, 14, 4, dialog::fit(std::string("│ "_cp) + std::string(kVersion) + std::string(" │ ESC= Fin   │"_cp), 78));
    lowlevel::COLPRINT(12, 24, 0, 3, std::string(49, ' '));
    std::string choice = "1";
    VMENU(p.menu, 30, 7, choice, "1", "-1", "3", "1");
    if (choice == "f5" || choice == "ABBRUCH") UMWEXIT(p.start_mode, p.exit_mode);
    // VMENU hands back the text of the chosen line, so the comparison is with the menu's own
    // entries.
    if (choice == p.menu[1]) {
        std::string result;
        FILESEL(f, result, p.mode);
    } else if (choice == p.menu[2]) {
        rearrangement(p);
    }
}

void main(const std::vector<std::string>& /*args*/) {
    // The record belongs to the run and not to this function, and the roads change it in place.
    Program& p = platform::machine().run_state<Program>();
    start_up(p);
    for (;;) main_pass(p);
}

}  // namespace rearrange
