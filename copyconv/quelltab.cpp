/*
 * Asks the user what to copy and where to: a screen with five source rows and a target line is
 * drawn, the rows are edited and checked, then the target's drive and name are settled. Both
 * dialogs are loops that edit one field per pass and choose the next field from the key that ended
 * it. The table passed in by reference is the shared state, so KOPIERMISCH can call the source
 * editor again after the target dialog answers "prev" and find the rows as they were left. Record
 * counts are taken from the files at the moment of a check and are not kept.
 */
#include "copyconv/quelltab.h"

#include "copyconv/basis7.h"
#include "copyconv/dateien.h"
#include "copyconv/fehler.h"
#include "copyconv/zdialog.h"
#include "copyconv/zeichen.h"
#include "copyconv/zelb.h"
#include "formats/appendnote.h"
#include "formats/datrec.h"
#include "formats/text.h"
#include "platform/cp437.h"
#include "platform/machine.h"

namespace copyconv {

using namespace platform::literals;

namespace {

// Screen column of each cell, indexed by the cell number 1 to 5; entry 0 is a filler so that the
// index needs no shift. The screen line of table row r is r + 7.
constexpr std::array<int, 6> kColumn = {0, 11, 15, 29, 38, 47};

std::string cp(std::string_view text) { return std::string(text); }

std::string number_text(std::int64_t n) { return " " + std::to_string(n); }

// A message of the table editor: row 15, column 15, 3 seconds.
void tell(std::string_view text) { message_at(15, 15, text, "Z", 3); }

// The trimmed name without its extension. It tells a blank name from a given one, because a cell
// whose name was deleted still holds its extension after eight blanks.
std::string name_part(std::string_view name12) { return STRTRIM(name12.substr(0, std::min<std::size_t>(8, name12.size()))); }

// "▒ Fichier NAME ne contient ▒ que N blocs  ▒"
std::string only_records(std::string_view name, std::int64_t records) {
    return cp("▒ Fichier "_cp) + std::string(name) + cp(" ne contient ▒"_cp) + " que" + number_text(records) + cp(" blocs  ▒"_cp);
}

}  // namespace

// The empty test must come first, since p[0] is read right after it. A row whose drive letter is
// blank or not among the program's drives is left out of the copy.
bool SourceTable::takes_part(int r, std::string_view drive_letters) const {
    const std::string p = path(r);
    return !p.empty() && drive_letters.find(p[0]) != std::string_view::npos;
}

// Gives -1 for a file that is too large or whose size cannot be had, so callers test for less than
// 1 to catch these together with an empty file. Pending appends are settled before the size is
// read; otherwise the count could come from a state that the settling then changes.
std::int64_t source_records(std::string_view path, std::uint32_t L) {
    formats::settle_appends_beside(platform::machine().fs(), path);
    if (DATZUGROSS(path)) return -1;
    const std::int32_t size = DATGROESSE(path);
    if (size < 0) return -1;
    return formats::record_count(static_cast<std::uint64_t>(size), L);
}

void copy_screen(bool dossier) {
    const Zelb& z = zelb();
    KOPFZEILE(z.mask_path, z.data_path,
              dossier ? cp(" Copie fichier + creation  N° dossier  "_cp) : " Sauvegarder / Copier / Interclasser ",
              kVersion);
    const std::string rows[] = {
        " ┌───┬──────────────┬────────┬────────┬─────────┐ "_cp,
        " │Dr.│    Départ    │  de    │  à     │ Nombre  │ "_cp,
        " ├───┼──────────────┼────────┼────────┼─────────┤ "_cp,
    };
    for (int i = 0; i < 3; ++i) print_at(5 + i, 8, rows[i], kOnGrey);
    for (int r = 8; r <= 12; ++r) print_at(r, 8, " │   │              │        │        │         │ "_cp, kOnGrey);
    print_at(13, 8, " └───┴──────────────┴────────┴────────┼─────────┤ "_cp, kOnGrey);
    print_at(14, 45, " │         │ "_cp, kOnGrey);
    print_at(15, 45, " └─────────┘ "_cp, kOnGrey);
    print_at(5, 60, " ┌─────────┐ "_cp, kOnGrey);
    print_at(6, 60, " │  Bloc   │ "_cp, kOnGrey);
    print_at(7, 60, " ├─────────┤ "_cp, kOnGrey);
    for (int r = 8; r <= 12; ++r) print_at(r, 60, " │         │ "_cp, kOnGrey);
    print_at(13, 60, " ├─────────┤ "_cp, kOnGrey);
    print_at(14, 60, " │         │ "_cp, kOnGrey);
    print_at(15, 60, " └─────────┘ "_cp, kOnGrey);
    KASTEN(8, 18, 63, 3, kOnGrey, 1, ' ', 0);
    print_at(18, 41, "┬"_cp, kOnGrey);
    print_at(20, 41, "┴"_cp, kOnGrey);
    print_at(19, 11, "     Drive but:               │Fichier but :  "_cp, kOnGrey);
}

// Checks a complete row and, if it holds, fills in its record count. The result stays "!ok" on
// each early return, and cell 5 then keeps what it had. Rows from 11 to 20 of a 50-record file
// give 20 - 11 + 1 = 10, right-aligned in 8 characters; with 15 records in the file the same row
// fails, as 20 > 15.
void ZEILPRUEF2(SourceTable& t, int r, std::uint32_t L, std::string& result) {
    auto& c = t.cell[r];
    result = "!ok";
    // The name is put into its 12-character form in the table itself, even when the row fails a
    // later test.
    if (const auto name = name12_of(c[2])) c[2] = *name;
    const long from = formats::read_decimal(c[3]), to = formats::read_decimal(c[4]);
    if (name_part(c[2]).empty() || from < 1 || from > to) return;
    const std::int64_t records = source_records(t.path(r), L);
    // Also catches the -1 of a file that could not be counted.
    if (records < 1 || to > records) return;
    c[5] = RECHTSBUND(std::to_string(to - from + 1), 8, " ");
    print_at(r + 7, 47, c[5], kOnGrey);
    result = "ok";
}

// Tells whether a row was left blank. Just the first character of cell 1 counts, because the cell
// keeps the rest of the directory behind a blank drive letter. Cell 5 is not looked at, so a blank
// row can still carry an old count, which the caller has to clear.
void ZEILPRUEF(const SourceTable& t, int r, std::string& result) {
    const auto& c = t.cell[r];
    const bool empty = (c[1].empty() || c[1][0] == ' ') && name_part(c[2]).empty() &&
                       formats::read_decimal(c[3]) == 0 && formats::read_decimal(c[4]) == 0;
    result = empty ? "ok" : "!ok";
}

// Empties the cells rather than filling them with blanks, so that QUELLTAB offers its defaults
// again on the next visit. The drive column is not printed over here; the editor has already shown
// the blank letter when it calls this.
void ZEILLOESCH(SourceTable& t, int r) {
    for (int k = 1; k <= 5; ++k) t.cell[r][k].clear();
    print_at(r + 7, 15, std::string(12, ' '), kOnGrey);
    for (const int col : {29, 38, 47}) print_at(r + 7, col, std::string(8, ' '), kOnGrey);
}

// Edits cell c of row r on each pass: offer a default, read the input, store it, then act on the
// key. A `continue` without a change to r or c asks for the same cell again, which is how refused
// input is handled. It returns with `key` "esc" or "ok".
void QUELLTAB(SourceTable& t, std::uint32_t L, std::string& key) {
    const Zelb& z = zelb();
    const std::string data_name(formats::last_chars(z.data_path, 12));
    const std::string data_ext(formats::last_chars(z.data_path, 3));
    int r = 1, c = 1;
    std::string previous = "ret";  // the key that ended the cell before
    // Shows the total of the row counts and ends the table. Blank count cells add nothing: counts
    // of 10 and 5 with three blank rows show 15.
    const auto leave_ok = [&] {
        long sum = 0;
        for (int i = 1; i <= 5; ++i) sum += formats::read_decimal(t.cell[i][5]);
        print_at(14, 47, RECHTSBUND(std::to_string(sum), 8, " "), kOnGrey);
        key = "ok";
    };
    for (;;) {
        auto& cell = t.cell[r];
        // A blank stands in for the drive letter, with the rest of the working directory behind
        // it. The std::min keeps substr in range when the working directory is empty.
        if (c == 1 && cell[1].empty()) cell[1] = " " + z.working_dir.substr(std::min<std::size_t>(1, z.working_dir.size()));
        if (c == 2 && cell[2].empty()) cell[2] = data_name;
        if (c == 3 && cell[3].empty()) cell[3] = "       1";
        // The default end is the file's last record, so Enter on both number cells takes the whole
        // file.
        if (c == 4 && cell[4].empty()) cell[4] = LINKSBUND(std::to_string(source_records(t.path(r), L)), 8, " ");

        // Of the directory in cell 1 only the letter is edited.
        std::string k, text = c == 1 ? cell[1].substr(0, 1) : cell[c];
        if (c == 2 && z.path_mode) {
            std::string pattern = cell[1] + "*." + data_ext;
            const std::string chosen = pick_file(pattern, "UFGDN", 0);
            if (chosen == "esc") {
                key = "esc";
                return;
            }
            // The chosen path is split by length: the last 12 characters are the name, and what
            // stands before them becomes the row's directory.
            text = std::string(formats::last_chars(chosen, 12));
            cell[1] = chosen.substr(0, chosen.size() - text.size());
            print_at(r + 7, kColumn[1], cell[1].substr(0, 1), kOnGrey);
            print_at(r + 7, kColumn[2], text, kOnGrey);
            // A chosen file ends the cell as Enter does; after F6 it goes on back to the drive.
            k = previous == "f6" ? "f6" : "ret";
        } else {
            static const std::array<std::string, 6> kMask = {"", "!", "!!!!!!!!■■■■"_cp, "000000", "00000000", ""};
            locate(r + 7, kColumn[c]);
            std::int16_t cursor = 1;
            FELDEDIT("023112", text, kMask[c], c <= 2 ? "K" : "R K",
                     c == 1 ? std::string_view(z.drive_letters) : c == 2 ? classes::kFileName.view() : std::string_view(),
                     "146", cursor, k);
            if (k.empty()) k = "ret";
        }
        // Needed when files are picked from a list, where the pick itself gives no F6. Going back
        // from column 3 sets c to 2, the list opens, the pick then counts as "f6" and c becomes 1;
        // without this the pick would lead forward to column 3 again.
        previous = k;

        // Storing the cell.
        if (k == "f4") text = c == 2 ? std::string(8, ' ') + std::string(formats::last_chars(text, 4)) : std::string(text.size(), ' ');
        if (c == 1) {
            // A blank drive becomes the working directory's on the way to the name.
            const bool to_name = k != "esc" && k != "f4" && k != "f6" && k != "f1" && k != "cu" && k != "cd";
            char letter = text.empty() ? ' ' : text[0];
            if (letter == ' ' && to_name && !z.working_dir.empty()) letter = z.working_dir[0];
            cell[1] = letter == ' ' ? " " + z.working_dir.substr(std::min<std::size_t>(1, z.working_dir.size()))
                                    : drive_directory(letter);
            print_at(r + 7, kColumn[1], std::string(1, letter), kOnGrey);
        } else {
            // Stored before the key is acted on, so the checks behind F1 see the text just typed.
            cell[c] = text;
        }

        if (k == "esc") {
            key = "esc";
            return;
        }
        // The deleted cell now holds blanks and is not empty, so the default is not put back over
        // the deletion.
        if (k == "f4") continue;
        if (k == "f6") {
            c = std::max(1, c - 1);
            continue;
        }
        // F1 ends the table from any column, provided the current row is either complete or blank.
        // The other rows are not checked again here.
        if (k == "f1") {
            std::string full, empty;
            ZEILPRUEF2(t, r, L, full);
            ZEILPRUEF(t, r, empty);
            if (full != "ok" && empty == "ok") {
                // An empty row copies nothing: a count it had before goes.
                cell[5].clear();
                print_at(r + 7, kColumn[5], std::string(8, ' '), kOnGrey);
            }
            if (full == "ok" || empty == "ok") return leave_ok();
            tell("▒ données incomplètes ou erronées ▒"_cp);
            continue;
        }
        if (c == 1) {
            if (k == "cu" || k == "cd") {
                // Starts as "ok" so that a row with a blank drive, which is cleared, may be left;
                // a row with a drive must be complete. The cursor keys wrap round: up from row 1
                // leads to row 5, down from row 5 to row 1.
                std::string ok = "ok";
                if (cell[1].empty() || cell[1][0] == ' ') ZEILLOESCH(t, r);
                else ZEILPRUEF2(t, r, L, ok);
                if (ok != "ok") {
                    tell("▒ Données incomplètes ou erronées ▒"_cp);
                    continue;
                }
                r = k == "cu" ? (r == 1 ? 5 : r - 1) : (r == 5 ? 1 : r + 1);
                continue;
            }
            c = 2;
            continue;
        }
        if (k != "ret") continue;
        if (c == 2) {
            if (inner_blank(cell[2])) {
                tell("▒ Aucun blanc admis intérieur nom fichier ▒"_cp);
                continue;
            }
            const auto name = name12_of(cell[2]);
            if (!name) {
                tell("▒ données incomplètes ou erronées ▒"_cp);
                continue;
            }
            cell[2] = *name;
            print_at(r + 7, kColumn[2], cell[2], kOnGrey);
            // Must come before the count: source_records gives -1 for a too large file as well,
            // and the message below would call it missing or empty.
            if (refuse_too_large(t.path(r), 15, 15)) continue;
            if (source_records(t.path(r), L) < 1) {
                tell(cp("▒ Fichier  "_cp) + cell[2] + cp(" non existant ▒"_cp) + cp(" ou vierge ▒"_cp));
                continue;
            }
            c = 3;
            continue;
        }
        // Shared by both number columns. A start is compared with the file's record count but not
        // yet with the end, which may still change; that comparison follows once the end is
        // entered.
        const long from = formats::read_decimal(cell[3]), to = formats::read_decimal(cell[4]);
        const long value = c == 3 ? from : to;
        const std::int64_t records = source_records(t.path(r), L);
        if (value > records) {
            tell(only_records(cell[2], records));
            continue;
        }
        if (value < 1) {
            tell("▒ Valeurs supér. à zéro uniquem. ▒"_cp);
            continue;
        }
        if (c == 3) {
            c = 4;
            continue;
        }
        if (from > to) {
            tell(cp("▒ Valeur pas inféricore à "_cp) + number_text(from) + cp(" ▒"_cp));
            continue;
        }
        std::string ok;
        // Checks the row as a whole and fills in the count that leave_ok adds up.
        ZEILPRUEF2(t, r, L, ok);
        if (ok != "ok") {
            tell("▒ Données incomplètes ou erronées ▒"_cp);
            continue;
        }
        if (r == 5) return leave_ok();
        ++r;
        c = 1;
    }
}

// Settles the target path. The results are "ok" for a new file, "anf" for appending to an existing
// one, "prev" for going back to the source table, and "esc". The name offered comes from `target`,
// but the drive starts from the working directory on each call.
void ZIELDIALOG(std::string& target, const SourceTable& t, std::string& result) {
    const Zelb& z = zelb();
    std::string directory = z.working_dir;
    std::string name(formats::last_chars(target, 12));
    const std::string ext(formats::last_chars(target, 3));
    int field = 1;
    for (;;) {
        std::string k;
        if (field == 1) {
            std::string text = directory.substr(0, 1);
            locate(19, 27);
            std::int16_t cursor = 1;
            FELDEDIT("023112", text, "!", "K", z.drive_letters, "146", cursor, k);
            if (k.empty()) k = "ret";
            if (k == "esc" || k == "f1" || k == "f6") {
                result = k == "esc" ? "esc" : "prev";
                return;
            }
            if (k != "ret") continue;  // F4 and the cursor keys leave the drive as it is
            if (!text.empty() && text[0] != ' ') directory = drive_directory(text[0]);
            print_at(19, 27, directory.substr(0, 1), kOnGrey);  // a deleted letter: the drive kept
            field = 2;
            continue;
        }
        if (z.path_mode) {
            std::string pattern = directory + "*." + ext;
            const std::string chosen = pick_file(pattern, "UFGDN", 1);
            if (chosen == "esc") {
                result = "esc";
                return;
            }
            name = std::string(formats::last_chars(chosen, 12));
            directory = chosen.substr(0, chosen.size() - name.size());
            print_at(19, 56, name, kOnGrey);
            k = "ret";
        } else {
            locate(19, 56);
            std::int16_t cursor = 1;
            FELDEDIT("023112", name, "!!!!!!!!■■■■"_cp, "KP", classes::kFileName, "146", cursor, k);
            if (k.empty()) k = "ret";
        }
        if (k == "esc" || k == "f1") {
            result = k == "esc" ? "esc" : "prev";
            return;
        }
        if (k == "f6") {
            field = 1;
            continue;
        }
        if (k == "f4") {
            name = std::string(8, ' ') + std::string(formats::last_chars(name, 4));
            continue;
        }
        if (k != "ret") continue;
        const auto name12 = name12_of(name);
        if (!name12) {
            message_at(15, 15, "▒ données incomplètes ou erronées ▒"_cp, "Z", 3);
            continue;
        }
        name = *name12;
        print_at(19, 56, name, kOnGrey);
        // Set before the questions below, so a name that is then given up is still the one offered
        // on the next call.
        target = directory + name;
        // No path runs this block twice: each ends in a return or a break. A break asks for the
        // name again, because `field` is still 2.
        for (;;) {
            if (DATEXIST(target)) {
                const std::string answer =
                    message_at(7, 5, cp("▒ Fichier "_cp) + target + cp(" ▒ déjà existant ▒"_cp) +
                                         cp("▒@▒ <E>ffacem   <A>dd   <N>ouvel essai ▒"_cp),
                               "ZEAN", 3);
                if (answer == "N") break;
                if (answer == "A") {
                    if (refuse_too_large(target, 7, 5)) break;
                    result = "anf";
                    return;
                }
                // Any answer other than the three offered ends the dialog like Escape, so nothing
                // is deleted without an explicit "E".
                if (answer != "E") {
                    result = "esc";
                    return;
                }
                bool source = false;
                // All five rows are compared, including those that take no part in the copy. This
                // has to happen before the deletion, which would otherwise remove a file that is
                // still to be read.
                for (int r = 1; r <= 5; ++r) source = source || same_file(target, t.path(r));
                if (source) {
                    message_at(6, 20, cp(" ▒ Un des fichiers départ indentique celui but  ▒"_cp) +
                                          cp(" d'où effacement non réalisable ▒"_cp),
                               "Z", 4);
                    break;
                }
                DATLOESCH(target);
            }
            // Reached when no such file exists and also after the deletion, whose failure shows up
            // here as the error state.
            if (!DOSFEHLER() || FEHLERNR() == 53) {
                result = "ok";
                return;
            }
            const std::string answer =
                message_at(6, 20, cp("▒ DOS signale défaut ci-après: ▒▒ "_cp) + FEHLERTEXT(FEHLERNR()) + cp(" ▒"_cp) +
                                      cp("▒@▒  <I>nterrompre   <N>ouvel essai  ▒"_cp),
                           "ZIN", 3);
            if (answer == "I") {
                result = "esc";
                return;
            }
            break;
        }
    }
}

}  // namespace copyconv
