// Unit RBIB3 (error half): the retrieval program's error traps, installed on the platform's
// run-time trap (printer, file and device, device query, internal error), the run-time error box
// FEHLERBOX, the drive-error dialog KRITFEHLER, and the drive and file tests LWBEREIT and
// DATEITEST. The traps record their outcome in the status word of the program state.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/runtime.h"

namespace retrieval {

using Resume = platform::Runtime::Resume;

// A retry trap: a two-choice menu titled by the error number. The first choice sets the status
// "OK" and repeats the failed operation; the second, and Escape, record `abandoned` and go on
// after it.
struct RetryTrap {
    std::string (*title)(int error_number) = nullptr;
    std::string_view first, second;
    std::int16_t column = 10, row = 17;
    std::string_view hotselect = "1";  // "1": a hot key chooses at once
    std::string_view abandoned = "ABBRUCH";
};
Resume retry_trap(const RetryTrap& trap, int error_number);

// The traps' menus: printing's printer trap (" Imprim. erreur " and the place number), the file
// and device trap (" Fehler : Fehlende Datei " for 53, " Fehler " otherwise), the device
// query's trap (" V24-2 Fehler ") and the location command's serial-line trap (" V24-1 Fehler "),
// each title followed by the number with its leading blank.
const RetryTrap& printer_trap_menu();
const RetryTrap& file_trap_menu();
const RetryTrap& query_trap_menu();
const RetryTrap& serial_trap_menu();

Resume printer_trap(int error_number);
Resume file_trap(int error_number);
Resume query_trap(int error_number);
Resume serial_trap(int error_number);
// The exit path's trap: FEHLERBOX; "N" repeats the failed step; any other answer leaves the
// program at once by the exit path of the state (AUSGANG), never into the failing step again.
Resume internal_error_trap(int error_number);

void install_printer_trap();
void install_file_trap();
void install_query_trap();
void install_serial_trap();
void install_internal_error_trap();

// The run-time error box: the code's text and the prompt " <N=Nouv.essai>  <C=Continue>
// <I=Interruption> #"; answer "N", "C", "I" or byte 27. location is not shown.
void FEHLERBOX(std::int16_t code, std::int16_t location, std::string& answer);
// The line FEHLERBOX shows for a code.
std::string error_line(std::int16_t code);

// The drive-error dialog: answer "1" (retry) or "2" (terminate, also Escape).
void KRITFEHLER(std::int16_t reserved, std::int16_t code, std::string& answer);

// Tests the drive of the path (its first character) and the file: error 0 and found 1 (the file
// exists) or 0 (it does not); error 2 and found 3 when the drive is not ready. A drive on which
// no file can be created but which holds the file (a read-only medium) counts as ready.
void LWBEREIT(std::string_view path, std::int16_t& found, std::int16_t& error);
// "VORHANDEN", "NICHT VORHANDEN", or "ABBRUCH" when the user terminated the drive dialog.
void DATEITEST(std::string_view path, std::string& status);

}  // namespace retrieval
