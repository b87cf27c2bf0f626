/*
 * Starts the retrieval program and then moves between the keyword form, the search and the hit
 * list until the exit path ends it. Start-up has a fixed order: the project file supplies the mask
 * and data paths, the mask supplies the record length and fields, and the data file is examined
 * with that record length. The steps hand their results on through one shared session, which the
 * frame drawing reads too. A step that cannot go on ends the program instead of returning an
 * error. After each search, a Next value says how much the following round redraws.
 */
#include "retrieval/rcf.h"

#include <algorithm>

#include "formats/datrec.h"
#include "formats/pname.h"
#include "formats/text.h"
#include "formats/tokens.h"
#include "lowlevel/dir.h"
#include "lowlevel/video.h"
#include "platform/cp437.h"
#include "platform/machine.h"
#include "platform/program.h"
#include "retrieval/anhang.h"
#include "retrieval/checks.h"
#include "dialog/screen.h"
#include "retrieval/fm03no1.h"
#include "retrieval/frame.h"
#include "retrieval/hitlist.h"
#include "retrieval/mask.h"
#include "retrieval/project.h"
#include "retrieval/search.h"
#include "retrieval/session.h"
#include "retrieval/state.h"
#include "retrieval/token.h"
#include "retrieval/traps.h"

namespace retrieval {

using namespace platform::literals;

namespace {

constexpr auto kTitle = " Recherche selon champs données "_cp;
constexpr std::string_view kNoData = "--------.---";

// Ends the program after a message: the start-up refuses what it cannot work with.
[[noreturn]] void refuse(const std::string& text) {
    tell(text);
    // The exit mode must be in the session before the first refusal; run stores it ahead of
    // take_project_file.
    AUSGANG(session().exit_to_dos);
}

// A DOS file name takes at most 12 characters (8 + 1 + 3). A shorter name brings part of its
// directory along: C:\DATA\AB.DAT gives \DATA\AB.DAT.
std::string name12(std::string_view path) { return std::string(formats::last_chars(path, 12)); }

// The project file's paths: each line must be sound and in path form; its drive and directory
// become the working (mask) or data drive and directory.
void take_project_file() {
    Session& s = session();
    const std::string pname = std::string(1, s.program_drive) + ":" + s.program_dir + std::string(formats::kProjectFileName);
    std::string status, mask_status, data_status;
    // Set ahead of the checks because each refusal below draws the frame, which shows the title.
    s.title = std::string(kTitle);
    if (lowlevel::file_too_large(pname)) {
        draw_main_frame(s.data_path);
        refuse_too_large(pname);
        AUSGANG(s.exit_to_dos);
    }
    PNAMETEST(pname, s.mask_path, s.data_path, status, mask_status, data_status);
    if (status != "PNAME OK") {
        draw_main_frame(s.data_path);
        refuse(std::string(" Fichier projet absent ou trop court : "_cp) + name12(pname) + " #<Return>#");
    }
    // drive and dir are references into the session, and they change only after the line has
    // passed both the status test and the path form.
    const auto check = [&](const std::string& line_status, std::string_view ok, const std::string& path, char& drive,
                           std::string& dir, std::string_view which) {
        if (line_status != ok) {
            draw_main_frame(s.data_path);
            refuse(" " + name12(pname) + " : " + std::string(which) + " #<Return>#");
        }
        const std::optional<formats::PathForm> form = formats::split_path_form(path);
        if (!form) {
            draw_main_frame(kNoData);
            refuse(" Chemin incorrect : " + path + " #<Return>#");
        }
        drive = form->drive;
        dir = form->directory;
    };
    if (mask_status.empty()) {  // one line only: the mask status was left as it was
        draw_main_frame(s.data_path);
        refuse(" " + name12(pname) + std::string(" : ligne 2 (données) manque #<Return>#"_cp));
    }
    check(mask_status, "MSK OK", s.mask_path, s.work_drive, s.work_dir, "ligne 1 (masque) incorrecte");
    check(data_status, "DAT OK", s.data_path, s.data_drive, s.data_dir, std::string("ligne 2 (données) incorrecte"_cp));
}

// How the next round of main_cycle starts: Cycle redraws the frame and tests the data file,
// FrameAndForm redraws the frame with dashes for the data path, Form goes straight to the help and
// the form.
enum class Next { Cycle, FrameAndForm, Form };

Next after_search() {
    Session& s = session();
    switch (run_search()) {
    case SearchEnd::Failed:
    case SearchEnd::Refused: return Next::Form;
    case SearchEnd::NoMemory: return Next::Cycle;
    case SearchEnd::NoHits: return follow_up_menu() ? Next::Cycle : Next::Form;
    case SearchEnd::Hits: break;
    }
    switch (browse_hits()) {
    case ListEnd::Failed: return Next::Form;
    case ListEnd::FollowUp: return follow_up_menu() ? Next::Cycle : Next::Form;
    case ListEnd::Leave: break;
    }
    // Both comparisons together choose Cycle. The blanks in " FIN  " count, since the texts are
    // compared whole.
    return s.last_follow_up == " FIN  " || s.last_follow_up == "f5" ? Next::Cycle : Next::FrameAndForm;
}

}  // namespace

std::string general_trap_title(int error_number) {
    if (error_number == 53) return " Fehler : Fehlende Datei " + dialog::number_text(error_number);
    if (error_number == 70) return " Zugriff verweigert ";
    return " Fehler " + dialog::number_text(error_number);
}

platform::Runtime::Resume general_trap(int error_number) {
    // Built once; the title is passed as a function, so retry_trap can form it from the number of
    // the error at hand.
    static const RetryTrap menu{general_trap_title, "  Neuer Versuch ", "  Abbrechen     ", 10, 17, "1", "ABBRUCH"};
    return retry_trap(menu, error_number);
}

void install_general_trap() { platform::machine().rt().set_trap(general_trap); }

void draw_main_frame(std::string_view datapath) {
    Session& s = session();
    BILDRAHMEN(s.mask_path, datapath, s.title, s.printer_state, static_cast<std::int16_t>(s.data_length()));
    lowlevel::VIDPRINT(2, 22, s.version, 0x30);
}

void MSKLADEN() {
    Session& s = session();
    s.title = std::string(kTitle);
    draw_main_frame(s.data_path);
    if (refuse_too_large(s.mask_path)) AUSGANG(s.exit_to_dos);
    std::string status;
    MSKREAD(s.mask_path, s.reclen, s.fields, s.field_count, s.mask_settings, s.location, status);
    const std::string name = name12(s.mask_path);
    if (status == "ABBRUCH") AUSGANG(s.exit_to_dos);
    if (status == "NICHT VORHANDEN") refuse(" Masque absent : " + name + " #<Return>#");
    if (s.field_count > static_cast<std::int16_t>(formats::kMaskMaxFields))
        refuse(" Masque " + name + " : plus de 35 champs #<Return>#");
    if (s.field_count < 1) refuse(" Masque " + name + " : aucun champ #<Return>#");
    // DATOPEN gives the last part of a record L - 20 bytes, which must not be negative.
    if (s.reclen < static_cast<std::int32_t>(formats::kHeaderLength))
        refuse(" Masque " + name + " : longueur de record incorrecte #<Return>#");
    // Entry 0 stays unused because fields are numbered from 1: three fields give vectors of four
    // elements.
    const std::size_t n = static_cast<std::size_t>(std::max<int>(s.field_count, 0));
    s.fields.field.resize(n + 1);
    s.form_lines.assign(n + 1, std::string());
    for (std::size_t i = 1; i <= n; ++i) s.form_lines[i] = form_line(s.fields.field[i]);
    s.terms.assign(n + 1, std::string());
    s.term_table.clear();
    s.term_count = 0;
}

void DATLADEN() {
    Session& s = session();
    draw_main_frame(s.data_path);
    s.start_data_path = s.data_path;
    s.source_path = s.data_path;
    // The mask's name must fill all 12 characters for this cut: C:\M\ABCDEFGH.MSK has 17, so 5
    // remain and the result is C:\M\SUCHD001.SUC.
    s.result_path = s.mask_path.substr(0, s.mask_path.size() - 12) + "SUCHD001.SUC";
    s.data_extension = std::string(formats::last_chars(s.data_path, 3));
    settle_appends_beside(s.data_path);
    s.data_writable = data_file_writable(s.data_path, s.reclen);
    // Location 0 also keeps main_cycle from printing the port status.
    if (s.device_word == "LOCHER") s.location = 0;
}

void main_cycle() {
    Session& s = session();
    Next next = Next::Cycle;
    for (;;) {
        if (next == Next::Cycle) {
            draw_main_frame(s.data_path);
            if (s.variant == 7 && s.location != 0) {
                lowlevel::VIDPRINT(45, 24, s.port_status, 0x4E);
                if (s.mode_word == "FI") lowlevel::VIDPRINT(65, 24, "MPF: " + s.device_type + "  ", 0x4E);
            }
            if (!DATLEER(s.data_path, s.reclen)) exit_path();
        } else if (next == Next::FrameAndForm) {
            draw_main_frame(kNoData);
        }
        SUCHHILFE();
        std::string status;
        SUCHMASKE(status, 0);
        // The status test is needed because a form left with f5 keeps the term_count of an earlier
        // round. A search started without a keyword ends the program as well.
        if (status == "f5" || s.term_count == 0) exit_path();
        next = after_search();
    }
}

void main(const std::vector<std::string>& args) { run(args, kVariant); }

void run(const std::vector<std::string>& /*args*/, int variant) {
    platform::Machine& m = platform::machine();
    Session& s = session();
    // Ends directly, not through AUSGANG, as no exit mode has been read yet.
    if (!has_device_word(variant)) platform::end_to_dos(1);
    s.start_folder = current_folder();

    // 1-2. The error trap; the variant's words.
    install_general_trap();
    m.rt().close_all();
    s.port_status = "-";
    s.version = std::string(kVersion);
    s.variant = variant;
    s.device_word = std::string(device_word_of(s.variant));
    s.mode_word = std::string(mode_word_of(s.variant));

    // 3-4. The launch token, taken; the exit mode.
    if (!take_launch_token(s.start_folder)) formats::end_without_launch_token();
    s.exit_to_dos = exit_mode_file(s.start_folder);
    // The exit mode is read from the session when the path is taken, not stored in the function.
    state().exit_path = [] { AUSGANG(session().exit_to_dos); };

    // 5-6. Program-wide settings, the colour table and texts.
    s.device_type = s.device_word;
    s.device_active = s.device_word != "LOCHER";
    state().status = "OK";
    state().message_tone = 1;
    state().message_row = 17;
    state().message_column = 10;
    m.console().locate(1, 1);
    dialog::hide_cursor();
    TASTENAUS();
    FARBTAB();
    MELDTEXTE();

    // 7. The program directory.
    std::string dir, status;
    VERZHOLEN("", dir, status);
    if (status == "ABBRUCH") AUSGANG(s.exit_to_dos);
    // Starts one character long, since drive[0] below needs at least one.
    std::string drive(1, ' ');
    lowlevel::DRVLETTER(drive);
    s.program_drive = drive[0];
    s.program_dir = dir;

    // 8-11. The project file, the mask and the data file.
    take_project_file();
    MSKLADEN();
    DATLADEN();
    // 12. The film reader (variant 7 only).
    film_setup();

    // The features the hit list offers.
    s.annex = annex_action;
    s.film_send = film_send;
    s.film_query = film_query;

    main_cycle();
}

}  // namespace retrieval
