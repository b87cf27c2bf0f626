// Unit RCF: the entry of the retrieval program: start-up (general error trap, variant, launch
// token, exit mode, program directory, project file, mask and data file), the main cycle that
// goes straight into the keyword search and back from the hit list and the follow-up menu, and
// the exit path.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime.h"

namespace retrieval {

// The program, built for the customer variant of the build constant (variant.h).
void main(const std::vector<std::string>& args);
// The program for a customer variant with a device word (1 to 7 and 9); another variant ends at
// once. The executable passes the variant of its build constant; tests run others.
void run(const std::vector<std::string>& args, int variant);

// The general error trap: a menu at column 10, row 17 titled " Fehler : Fehlende Datei " and the
// number for error 53, " Zugriff verweigert " for 70 and " Fehler " and the number otherwise;
// "  Neuer Versuch " repeats the failed operation (status "OK"), "  Abbrechen     " and Escape go
// on after it (status "ABBRUCH").
std::string general_trap_title(int error_number);
platform::Runtime::Resume general_trap(int error_number);
void install_general_trap();

// The main frame with the mask path, `datapath`, the title and the data length, and the version
// text at column 2, row 22.
void draw_main_frame(std::string_view datapath);

// Loads the mask: the frame, the mask read into the field tables, the keyword form's lines. A
// mask the program cannot use (missing, announcing no field or more than 35, or giving a record
// length below 20, the header's) ends the program with a message naming it.
void MSKLADEN();
// Loads the data file: the frame again, the start data, source and result paths (the result
// files "SUCHD001.SUC" and on lie in the mask's directory), the extension, whether the data file
// may be written, and no location field without a film reader.
void DATLADEN();

// The main cycle; it does not return (the exit path ends the program).
[[noreturn]] void main_cycle();

}  // namespace retrieval
