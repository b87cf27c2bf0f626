/*
 * Turns run-time errors and drive faults into menus and translates the answer into what happens
 * next. The four retry traps differ only in their RetryTrap data and share retry_trap, which
 * leaves the outcome in the status word. The internal error trap asks through FEHLERBOX instead
 * and either repeats the step or leaves the program. DATEITEST works without an installed trap: it
 * probes with LWBEREIT and asks through KRITFEHLER.
 */
#include "retrieval/traps.h"

#include "lowlevel/dir.h"
#include "platform/cp437.h"
#include "platform/machine.h"
#include "platform/program.h"
#include "dialog/retry.h"
#include "dialog/screen.h"
#include "retrieval/dialogs.h"
#include "retrieval/state.h"

namespace retrieval {

using namespace platform::literals;

namespace {

constexpr auto kRetry = "  Réessayer     "_cp;
constexpr auto kAbandon = "  Abadonner     "_cp;
constexpr auto kRetryDe = "  Neuer Versuch "_cp;
constexpr auto kAbandonDe = "  Abbrechen     "_cp;

const dialog::MenuRoutine& menu_routine() {
    // Built on first use and then shared; the lambda fits WAHLMENU to the routine type that
    // choose_of_two takes.
    static const dialog::MenuRoutine menu = [](std::vector<std::string>& items, std::int16_t column, std::int16_t row,
                                               std::string& selection, std::string_view frame, std::string_view shadow,
                                               std::string_view hotcolumn, std::string_view hotselect) {
        WAHLMENU(items, column, row, selection, frame, shadow, hotcolumn, hotselect);
    };
    return menu;
}

[[noreturn]] void leave_program() {
    // An empty exit_path, or one that returns, falls through to the plain end to DOS, which keeps
    // the noreturn promise.
    if (const auto exit = state().exit_path) exit();
    platform::end_to_dos(0);
}

}  // namespace

Resume retry_trap(const RetryTrap& trap, int error_number) {
    dialog::TwoChoices menu;
    menu.title = trap.title(error_number);
    menu.first = trap.first;
    menu.second = trap.second;
    menu.column = trap.column;
    menu.row = trap.row;
    menu.hotcolumn = "3";
    menu.hotselect = trap.hotselect;
    // Both outcomes write the status, so an "ABBRUCH" left by an earlier error does not outlive
    // the choice to retry.
    if (dialog::choose_of_two(menu, menu_routine()) == 1) {
        state().status = "OK";
        return Resume::Retry;
    }
    state().status = std::string(trap.abandoned);
    return Resume::Next;
}

const RetryTrap& printer_trap_menu() {
    // The title ignores the error number and shows printer_place as it stands when the trap fires.
    // The title member is a plain function pointer, so the lambda can capture nothing and reads
    // the state itself.
    static const RetryTrap t{[](int) { return " Imprim. erreur " + dialog::number_text(state().printer_place); },
                             kRetry, kAbandon, 17, 10, "2", "PRN ABBRUCH"};
    return t;
}

const RetryTrap& file_trap_menu() {
    static const RetryTrap t{[](int e) {
                                 // number_text brings its own leading blank, so error 70 gives "
                                 // Fehler  70" with two blanks before the number.
                                 return std::string(e == 53 ? " Fehler : Fehlende Datei " : " Fehler ") + dialog::number_text(e);
                             },
                             kRetryDe, kAbandonDe, 10, 17, "1", "ABBRUCH"};
    return t;
}

const RetryTrap& query_trap_menu() {
    static const RetryTrap t{[](int e) { return " V24-2 Fehler " + dialog::number_text(e); }, kRetryDe, kAbandonDe, 10, 17,
                             "1", "ABBRUCH"};
    return t;
}

const RetryTrap& serial_trap_menu() {
    static const RetryTrap t{[](int e) { return " V24-1 Fehler " + dialog::number_text(e); }, kRetryDe, kAbandonDe, 10, 17,
                             "1", "ABBRUCH"};
    return t;
}

Resume printer_trap(int error_number) { return retry_trap(printer_trap_menu(), error_number); }
Resume file_trap(int error_number) { return retry_trap(file_trap_menu(), error_number); }
Resume query_trap(int error_number) { return retry_trap(query_trap_menu(), error_number); }
Resume serial_trap(int error_number) { return retry_trap(serial_trap_menu(), error_number); }

Resume internal_error_trap(int error_number) {
    std::string answer;
    FEHLERBOX(static_cast<std::int16_t>(error_number), 0, answer);
    // "C" does not go on after the failed step: like "I" and Escape it reaches leave_program,
    // which never returns, so no Resume value follows.
    if (answer == "N") return Resume::Retry;
    leave_program();
}

void install_printer_trap() { platform::machine().rt().set_trap(printer_trap); }
void install_file_trap() { platform::machine().rt().set_trap(file_trap); }
void install_query_trap() { platform::machine().rt().set_trap(query_trap); }
void install_serial_trap() { platform::machine().rt().set_trap(serial_trap); }
void install_internal_error_trap() { platform::machine().rt().set_trap(internal_error_trap); }

std::string error_line(std::int16_t code) {
    switch (code) {
    case 3: case 4: case 5: case 9: case 11: case 14: case 16: case 19: case 20: case 39: case 40: case 50: case 51:
    case 52: case 54: case 55: case 56: case 58: case 59: case 62: case 63: case 64: case 73: case 74:
        // The blank of the text and the one from number_text add up: code 5 ends in "N° :  5#".
        return std::string("Défaut interné  N° : "_cp) + dialog::number_text(code) + "#";
    case 6: return std::string("Capacité mém. dépassée  : 6#"_cp);
    case 7: return std::string("Capa mém insuff. : 7#"_cp);
    case 24: return "Device Timeout : 24#";
    case 25: return "Device fault : 25#";
    case 27: return std::string("Défaut papier : 27#"_cp);
    case 53: return " Absence fichier : 53#";
    case 61: return "Disquette/disque complets : 61#";
    case 67: return "Fichiers ouverts en surnombre (67)#";
    case 68: return "Device unavailable : 68#";
    case 69: return "Communications buffer plein  : 69#";
    case 70: return std::string("Accès non autorisé : 70#"_cp);
    case 71: return std::string("Disquette/disque non prêt usage : 71#"_cp);
    case 72: return std::string("Défaut : 72#"_cp);
    // A code without a text of its own still shows its number: 10 gives "Défaut : 10 #".
    default: return std::string("Défaut :"_cp) + dialog::number_text(code) + " #";
    }
}

void FEHLERBOX(std::int16_t code, std::int16_t /*location*/, std::string& answer) {
    HINWEISBOX(3, 17, 10, "NCI", "", "", error_line(code) + " <N=Nouv.essai>  <C=Continue>  <I=Interruption> #", answer);
}

void KRITFEHLER(std::int16_t /*reserved*/, std::int16_t code, std::string& answer) {
    dialog::TwoChoices menu;
    // 2 is the code LWBEREIT reports for a drive that is not ready; for other codes no title is
    // set here.
    if (code == 2) menu.title = std::string("      Unité pas prête      "_cp);
    menu.first = std::string(" 1  Réessayer "_cp);
    menu.second = " 2  Terminez ";
    menu.column = 7;
    menu.row = 15;
    menu.hotcolumn = "2";
    menu.hotselect = "1";
    answer = dialog::choose_of_two(menu, menu_routine()) == 1 ? "1" : "2";
}

void LWBEREIT(std::string_view path, std::int16_t& found, std::int16_t& error) {
    const std::string drive(path.substr(0, 1));
    // Both tests run whatever the other gives: found needs the file's presence even on a writable
    // drive, and a file that can be seen proves a write-protected drive ready. A write-protected
    // drive without the file therefore ends in error 2.
    const bool writable = lowlevel::DRVTEST(drive) == -1;
    const bool present = lowlevel::FILETEST(path) == -1;
    if (writable || present) {
        error = 0;
        found = present ? 1 : 0;
    } else {
        error = 2;
        found = 3;
    }
}

void DATEITEST(std::string_view path, std::string& status) {
    status = dialog::existence_test(
        [&] {
            std::int16_t found = 0, error = 0;
            LWBEREIT(path, found, error);
            // The probe marks a drive that is not ready with -1 instead of the 3 from LWBEREIT; 0
            // and 1 pass unchanged.
            return dialog::Probe{found == 3 ? -1 : found, error};
        },
        [](int code) {
            std::string answer;
            KRITFEHLER(0, static_cast<std::int16_t>(code), answer);
            // True asks for another try; the "2" that KRITFEHLER gives for its second choice and
            // for Escape becomes false.
            return answer == "1";
        });
}

}  // namespace retrieval
