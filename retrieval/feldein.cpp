/*
 * Keeps the input helpers that other parts of the program call by fixed names. FELDEINGABE hands
 * its arguments on to the shared field editor, and TASTHILFE shows the text that key_help_text
 * builds for the current film settings.
 */
#include "retrieval/feldein.h"

#include "platform/cp437.h"
#include "dialog/field.h"
#include "retrieval/dialogs.h"

namespace retrieval {

using namespace platform::literals;

void FELDEINGABE(std::int16_t row, std::int16_t column, std::int16_t& cursor, std::string_view format, std::int16_t step,
                 std::string& value, std::string_view templ, std::string& allowed, std::string_view exitkeys,
                 std::string_view /*reserved*/, std::string_view autoexit, std::string& key, std::string& change) {
    dialog::edit_field(row, column, cursor, format, step, value, templ, allowed, exitkeys, autoexit, key, change);
}

// Each line of the text ends with "#", and "# #" puts a blank line after it. The F3 line appears
// without film parameters or in mode "FI"; with film parameters in another mode both the F2 and
// the F3 line are left out.
std::string key_help_text(std::int16_t filmflag, std::string_view mode) {
    std::string t(" F1  Auxiliaire#");
    const bool film_reader = filmflag != 0 && mode == "FI";
    if (film_reader) t += " F2  MPF afficher#";
    if (filmflag == 0) t += std::string_view(" F3  Indiquer mots clés recherche# #"_cp);
    else if (film_reader) t += std::string_view(" F3  Indiquer mots clés recherche#"_cp);
    t += " F7  Menu annexe# # F9  Marque / del.marque# # #";
    t += " # \x18\x19\x1A\x1B        Cursor          #";
    t += std::string_view("                                   Home       Début fichier#"_cp);
    t += " Page Down   Page en bas           CTRL+Home  Start record#";
    t += " Page Up     Page haute            CTRL+End   Record fin# #                      Return/ Touche     #";
    return t;
}

void TASTHILFE(std::int16_t filmflag, std::string_view mode) {
    std::string answer;
    HINWEISBOX(1, 4, 5, "@", "   Auxiliaire   ", "", key_help_text(filmflag, mode), answer);
}

void RTRIMALL(std::string& line) {
    // Only blanks count, so "AB  " has its last other character at index 1 and is cut to length 2.
    // A line that is empty or all blanks ends up empty.
    const std::size_t n = line.find_last_not_of(' ');
    line.resize(n == std::string::npos ? 0 : n + 1);
}

}  // namespace retrieval
