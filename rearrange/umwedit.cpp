/*
 * Shows a conversion table as text lines and lets the user edit it row by row. UMWEDIT builds one
 * line per row and hands them to VMENULST, which calls ROWEDIT for the row under the bar. ROWEDIT
 * writes each entry to both the line and the table, derives the end positions and lets ROWCHECK
 * decide which field comes next. The table is changed directly, so leaving with "f5" does not undo
 * entries already stored. Field positions, list_line and the frame of UMWFRAME share one layout
 * and must be changed together.
 */
#include "rearrange/umwedit.h"

#include <array>

#include "dialog/screen.h"
#include "platform/cp437.h"
#include "platform/machine.h"
#include "rearrange/eingabe.h"
#include "rearrange/fenster.h"
#include "rearrange/low.h"
#include "rearrange/meldung.h"
#include "rearrange/state.h"
#include "rearrange/umwcheck.h"
#include "rearrange/vmenu.h"

namespace rearrange {

using namespace platform::literals;

namespace {

constexpr std::uint8_t kFrame = 0x70;
constexpr auto kConstantAllowed =
    "abcdefghijklmnopqrstuvwxyz ABCDEFGHIJKLMNOPQRSTUVWXYZ 0123456789-_><!\x15{}ß|~@$%&/()=?+_-.,*:;#[]äÄöÖüÜ¢¥åÅæÆ\""_cp;

// The three fields of a row: where they stand in the list line (from 1) and which column they
// write.
struct Field {
    std::size_t position;
    UMWTABLE::Column UMWTABLE::*column;
};
// The positions follow from list_line: three characters of number, three of rule and one blank put
// the length at 8; three digits and five characters more put the source start at 16. The rules
// count as one character each because the text is in code page 437.
constexpr std::array<Field, 3> kFields{{{8, &UMWTABLE::length}, {16, &UMWTABLE::source_from}, {52, &UMWTABLE::target_from}}};
constexpr std::size_t kSourceTo = 22, kFlag = 30, kTargetTo = 58;

std::string fit3(std::string_view s) { return dialog::fit(s, 3); }

// Overwrites as many characters as the value has, so the line keeps its length and the later
// fields stay in place.
void put_in_line(std::string& line, std::size_t position, std::string_view value) {
    line.replace(position - 1, value.size(), value);
}

// The constant text of a row without a source range, in a window of its own.
void constant_window(UMWTABLE& t, int row, long length) {
    std::string& text = t.text[static_cast<std::size_t>(row)];
    // The input works on a copy cut or padded to the row's length, so a shorter length given later
    // also shortens the constant. The result goes back into the table when the input ends.
    std::string value = dialog::fit(text, static_cast<int>(length));
    FENSTER(0, 1, 2, 9, 14, 12, 66, 0x70, 0x70, 218, 32);
    dialog::put_text(11, 15, "Constant  :", 0x70);
    std::string allowed(kConstantAllowed), key, change;
    EINGABE3(11, 26, 40, 1, value, allowed, "457890", "", key, "0", change, 1, 10, 26, " ", " ", 0x70);
    text = value;
    FENSTER(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
}

// Keys that end the editing of the row from any of its fields; other keys lead on to the next
// field.
bool leaves_row(std::string_view key) {
    for (std::string_view k : {"f2", "f5", "f9", "f10", "cu", "cd", "pu", "pd"})
        if (key == k) return true;
    return false;
}

}  // namespace

// Builds 60 characters, the last three being the target end at 58 to 60. An empty flag is shown as
// a blank, because a missing character would shift everything to its right.
std::string list_line(const UMWTABLE& t, int row) {
    const auto i = static_cast<std::size_t>(row);
    const std::string flag = t.flag[i].empty() ? std::string(" ") : t.flag[i].substr(0, 1);
    return fit3(t.number[i]) + std::string(" │ "_cp) + " " + fit3(t.length[i]) + std::string("   │ "_cp) +
           fit3(t.source_from[i]) + std::string(" │ "_cp) + fit3(t.source_to[i]) + std::string(" │ "_cp) + "  " + flag +
           "   " + std::string(" │ "_cp) + "----------->" + std::string(" │ "_cp) + fit3(t.target_from[i]) +
           std::string(" │ "_cp) + fit3(t.target_to[i]);
}

void UMWFRAME(std::string_view name) {
    // The name has to be 12 characters long for the right edge to meet the frame: 33 before it, 12
    // and 19 after it make 64.
    std::vector<std::string> lines = {
        std::string("┌──────────────────────────────────────────────────────────────┐"_cp),
        std::string("│     Tableau des réagencements: "_cp) + std::string(name) + std::string("                  │"_cp),
        std::string("├───────────────────────────────────┬──────────────┬───────────┤"_cp),
        std::string("│       Fichier départ              │ Réagencement │Fich. but  │"_cp),
        std::string("├─────┬────────┬─────┬─────┬────────┼──────────────┼─────┬─────┤"_cp),
        std::string("│ N°  │longueur│ de  │  à  │constant│ -----------> │  de │  à  │"_cp),
        std::string("├─────┼────────┼─────┼─────┼────────┼──────────────┼─────┼─────┤"_cp),
    };
    // Nine open rows follow seven heading lines. As the frame starts at screen row 4, they lie on
    // rows 11 to 19.
    for (int k = 0; k < 9; ++k) lines.emplace_back("│     │        │     │     │        │ -----------> │     │     │"_cp);
    lines.emplace_back("├─────┴────┬───┴─────┴┬────┴────────┴──────────────┴─────┴─────┤"_cp);
    lines.emplace_back("│ESC= Fin  │F1= Aux.  │F2= Fichier réagencement                │"_cp);
    lines.emplace_back("└──────────┴──────────┴────────────────────────────────────────┘"_cp);
    platform::machine().video().set_cursor(0, 4 - 1, 8 - 1);
    VIDLINES(lines, static_cast<std::int16_t>(lines.size()), 1, 64, kFrame);
}

void HLPCOLS() {
    const std::string text = std::string("                            Fichier départ# #"_cp) +
                             std::string("Column long.: définissez la quantité des caractères dans le champ#"_cp) +
                             std::string("              **  Données nécessaire  **# #"_cp) +
                             std::string("column de   : içi définissez le premier caractère: tous caractères#"_cp) +
                             std::string("              après cette position seront transferts#"_cp) +
                             "              au fichier but # #" +
                             std::string("              Après confirmation des champs VIDES avec ENTER #"_cp) +
                             std::string("              vous pouvez donner une texte special pour insértion#"_cp) +
                             "              dand le fichier but# #" + "                            Fichier but#         #" +
                             std::string("column de    :içi définnissez la position ou sera placé            #"_cp) +
                             std::string("              le premier caractère.# #                           Return#"_cp);
    MELDUNG(0, 3, 5, 0, -1, 19, "Aide ", "", text);
}

void ROWEDIT(UMWTABLE& t, const FILESET& fileset, std::string_view id, std::int16_t row, std::int16_t first,
             std::int16_t /*row_again*/, std::int16_t /*last*/, std::int16_t& index, std::vector<std::string>& lines,
             std::vector<std::int16_t>& /*marks*/, std::string& key) {
    // A call without an identifier is ignored, leaving index, lines and key as they are.
    if (id.empty()) return;
    const int n = index;
    const auto i = static_cast<std::size_t>(n);
    std::string& line = lines[i];
    std::size_t field = 0;
    std::string k;
    for (;;) {
        const Field& f = kFields[field];
        // The input starts from what the line shows, so the line and the table column must agree
        // whenever a field is entered.
        std::string value = line.substr(f.position - 1, 3);
        std::int16_t cursor = 0;
        std::string allowed = "1234567890", change;
        EINGABE2(row, static_cast<std::int16_t>(first + f.position - 1), cursor, "RNN", 0, value, "", allowed, "124567890",
                 "", "1", k, change);
        // Leaves before the entry is stored: the field being typed is dropped, while fields
        // confirmed earlier keep their new values.
        if (k == "f5") break;
        // Steps back one field without storing the entry. In the first field there is nowhere to
        // go back to, and the key counts as a confirmation.
        if (field > 0 && k == "f6") {
            --field;
            continue;
        }
        if (k == "f1") k = "hilfe";
        put_in_line(line, f.position, value);
        (t.*f.column)[i] = value;
        // The value is stored before the help appears, so the same field comes back with what was
        // typed. The target field shows its help further down, after its end position has been
        // derived.
        if (field < 2 && k == "hilfe") {
            HLPCOLS();
            continue;
        }
        const long ln = column_value(t.length[i]);
        // A source start of "000" marks a row without a source: its content is a constant, asked
        // for in its own window if the row has a length. The flag "O" then shows that a constant
        // is present.
        if (field == 1 && t.source_from[i] == "000") {
            t.source_to[i] = "000";
            if (ln > 0) {
                constant_window(t, n, ln);
                t.flag[i] = "O";
                put_in_line(line, kFlag, "O");
            } else {
                put_in_line(line, kFlag, "N");
            }
        } else if (field < 2) {
            // A new length or source start moves the source end, so it is derived again after
            // either field. Confirming a real source start also takes back the constant flag.
            derive_source_to(t, n);
            if (field == 1) {
                t.flag[i] = "N";
                put_in_line(line, kFlag, "N");
            }
        }
        // Done after every field, since the target end depends on the length as well as on the
        // target start. Both ends are copied into the line before it is drawn and checked.
        derive_target_to(t, n);
        put_in_line(line, kSourceTo, fit3(t.source_to[i]));
        put_in_line(line, kTargetTo, fit3(t.target_to[i]));
        if (field == 2 && k == "hilfe") {
            HLPCOLS();
            continue;
        }
        dialog::put_text(row, first, line, kFrame);
        std::string check;
        ROWCHECK(static_cast<std::int16_t>(n), fileset, t, check);
        // The check names the column at fault and the cursor returns there. Because of this a
        // leaving key takes effect only once the row passes; until then it merely confirms the
        // field.
        if (check == "FEHLER IN LEN") field = 0;
        else if (check == "FEHLER IN QVON") field = 1;
        else if (check == "FEHLER IN ZVON") field = 2;
        if (check != "OK") continue;
        if (field < 2 && !leaves_row(k)) {
            ++field;
            continue;
        }
        break;
    }
    // The list knows F2 by its code " 60", one of the entries in params[13]. UMWEDIT tests for the
    // matching 10060 after the list has ended.
    key = k == "f2" ? " 60" : k;
}

void UMWEDIT(UMWTABLE& t, const FILESET& fileset, std::string& result) {
    result = "OK";
    // Element 0 is unused, so a table row, its line and its mark share one index; kTableRows must
    // not exceed 100.
    std::vector<std::string> lines(101);
    for (int n = 1; n <= kTableRows; ++n) lines[static_cast<std::size_t>(n)] = list_line(t, n);
    std::vector<std::int16_t> marks(101, 0);
    std::vector<std::string> params(21);
    params[1] = "60";
    params[2] = "09";
    params[3] = "11";
    params[4] = "09";
    params[7] = "00";
    params[8] = "00";
    params[9] = "02";
    params[10] = "-1";
    params[11] = "UMW.TAB";
    params[12] = "7";
    params[13] = " 60 63 64 71 79 73 81 72 80";
    State& s = state();
    // The shared bar colour is set to that of the items while the table is open, so the current
    // row does not stand out as a bar. It is put back below to the value INIFARB gives; a change
    // there has to be repeated here.
    s.CBAR = colour(0, 7);
    std::int16_t current = 1;
    VMENULST(lines, marks, params, current,
             [&](std::string_view id, std::int16_t row, std::int16_t first, std::int16_t row_again, std::int16_t last,
                 std::int16_t& index, std::vector<std::string>& items, std::vector<std::int16_t>& m, std::string& key) {
                 ROWEDIT(t, fileset, id, row, first, row_again, last, index, items, m, key);
             });
    s.CBAR = colour(7, 0);
    // Every ending other than F2 counts as "f5", which the caller takes as giving up.
    result = current == 10060 ? "f2" : "f5";
}

}  // namespace rearrange
