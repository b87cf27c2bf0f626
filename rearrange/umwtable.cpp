/*
 * Keeps the conversion table as text columns indexed from 1 and covers its naming, loading and
 * saving. UMWNAME asks for a file name and reports through its result whether to load that table,
 * start a new one or leave; UMWLOAD fills the rows and UMWSAVE writes them back. No row count is
 * stored: the first blank or zero length ends the used rows, and ROWCOUNT, the gap search and
 * saving share that test.
 */
#include "rearrange/umwtable.h"

#include <algorithm>
#include <vector>

#include "dialog/screen.h"
#include "formats/text.h"
#include "formats/umw.h"
#include "platform/cp437.h"
#include "platform/dosfs.h"
#include "rearrange/filepick.h"
#include "rearrange/filesel.h"
#include "rearrange/low.h"
#include "rearrange/meldung.h"
#include "rearrange/umwedit.h"
#include "rearrange/umwfiles.h"
#include "rearrange/vmenu.h"

namespace rearrange {

using namespace platform::literals;

namespace {

// Twelve characters, the width UMWNAME requires of a name; the eight blanks in front make it count
// as no name given.
constexpr auto kBlankName = "        .UMW";
constexpr auto kNameLabel = "F1= Aux. │ Nom tableau  :"_cp;
constexpr auto kNameTemplate = "■■■■■■■■.UMW"_cp;
constexpr auto kNameAllowed = "abcdefghijklmnopqrstuvwxyz-_äÄöÖüÜABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"_cp;

bool blank(std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; }

// The action menu over a table that exists: false when it was left (the dialogue returns).
bool action_menu(std::string_view name, std::int16_t& runatonce) {
    std::vector<std::string> items = {std::string(name), std::string("Réagencement fichier"_cp), "Change tableau  ",
                                      "Interruption ", ""};
    std::string choice = "1";
    VMENU(items, 30, 10, choice, "1", "-1", "3", "2");
    if (choice == "f5" || choice == items[3]) return false;
    runatonce = choice == items[1] ? -1 : 0;
    return true;
}

}  // namespace

std::string three_digits(long n) { return formats::right_aligned(std::to_string(std::max(n, 0L)), 3, '0'); }

long column_value(std::string_view column) { return dialog::number_of(column); }

void reset_at_start(UMWTABLE& t) {
    for (int n = 1; n <= kTableRows; ++n) {
        const auto i = static_cast<std::size_t>(n);
        t.number[i] = three_digits(n);
        t.text[i].clear();
    }
    reset_before_naming(t);
}

void reset_before_naming(UMWTABLE& t) {
    for (int n = 1; n <= kTableRows; ++n) {
        const auto i = static_cast<std::size_t>(n);
        t.source_from[i] = t.source_to[i] = t.length[i] = t.target_from[i] = t.target_to[i] = "   ";
        t.flag[i] = "N";
    }
}

// Compares text, not value: a length such as "  0" does not end the used rows.
bool ends_used_rows(std::string_view length) { return length == "   " || length == "000"; }

// Leaves count unchanged when row 1 already ends the table, so callers set it to 0 first. Lengths
// 005, 010, blank, 003 give 2.
void ROWCOUNT(const UMWTABLE::Column& length, std::int16_t& count) {
    int n = 0;
    while (n < kTableRows && !ends_used_rows(length[static_cast<std::size_t>(n + 1)])) ++n;
    if (n > 0) count = static_cast<std::int16_t>(n);
}

int first_row_after_gap(const UMWTABLE& t) {
    std::int16_t used = 0;
    ROWCOUNT(t.length, used);
    // Row used + 1 is the one that ended the count, so the search starts behind it: lengths 005,
    // blank, 003 give used = 1 and the result 3.
    for (int n = used + 2; n <= kTableRows; ++n)
        if (!ends_used_rows(t.length[static_cast<std::size_t>(n)])) return n;
    return 0;
}

bool constant_row(const UMWTABLE& t, int row) {
    const auto i = static_cast<std::size_t>(row);
    return t.flag[i] == "O" || column_value(t.source_from[i]) == 0;
}

// Not the opposite of constant_row: flag N with source start 0 passes both tests, and so does flag
// O with a start above 0.
bool copy_row(const UMWTABLE& t, int row) {
    const auto i = static_cast<std::size_t>(row);
    return t.flag[i] == "N" || column_value(t.source_from[i]) > 0;
}

// Start 010 with length 005 gives 014. Start 000 is handled apart, since 0 + 5 - 1 would show a
// range ending at 004 for a row without a source.
void derive_source_to(UMWTABLE& t, int row) {
    const auto i = static_cast<std::size_t>(row);
    t.source_to[i] = t.source_from[i] == "000"
                         ? "000"
                         : three_digits(column_value(t.source_from[i]) + column_value(t.length[i]) - 1);
}

void derive_target_to(UMWTABLE& t, int row) {
    const auto i = static_cast<std::size_t>(row);
    t.target_to[i] = three_digits(column_value(t.target_from[i]) + column_value(t.length[i]) - 1);
}

void UMWLOAD(std::string_view path, UMWTABLE& t, std::string& result, std::int16_t& badrow) {
    badrow = 0;
    // Preset for the early returns below; up to and including the bad-row check the table itself
    // is untouched.
    result = "ABBRUCH";
    if (refuse_too_large(path)) return;
    const std::optional<std::string> bytes = read_whole(path);
    if (!bytes) return;
    const formats::UmwFile file = formats::read_umw(*bytes);
    if (file.bad_row != 0) {
        badrow = static_cast<std::int16_t>(file.bad_row);
        result = "FEHLER IN DATEI";
        return;
    }
    // Rows behind the last one in the file keep what they held, so the table has to be reset
    // before loading.
    for (std::size_t k = 0; k < file.rows.size(); ++k) {
        const formats::UmwRow& r = file.rows[k];
        const std::size_t i = k + 1;
        t.number[i] = r.number;
        t.source_from[i] = r.source_from;
        t.source_to[i] = r.source_to;
        t.length[i] = r.length;
        t.flag[i] = r.flag;
        t.text[i] = r.text;
        t.target_from[i] = r.target_from;
        t.target_to[i] = r.target_to;
        // Replaces the range ends just copied from the file, so that they agree with start and
        // length even if the file's own do not.
        derive_source_to(t, static_cast<int>(i));
        derive_target_to(t, static_cast<int>(i));
    }
    result = "OK";
}

void UMWSAVE(std::string_view path, const UMWTABLE& t, std::string& result) {
    std::vector<formats::UmwRow> rows;
    // Stops at the first row without a length. Rows behind such a gap are not written;
    // first_row_after_gap finds them.
    for (int n = 1; n <= kTableRows && !ends_used_rows(t.length[static_cast<std::size_t>(n)]); ++n) {
        const auto i = static_cast<std::size_t>(n);
        rows.push_back({t.number[i], t.source_from[i], t.source_to[i], t.length[i], t.flag[i], t.text[i],
                        t.target_from[i], t.target_to[i]});
    }
    if (write_beside(path, formats::write_umw(rows))) {
        result = "OK";
        return;
    }
    tell("Tableau non sauvegardé#l'ancien tableau reste# Return#"_cp);
    result = "ABBRUCH";
}

void HLPNAME() {
    const std::string text = std::string("Indiquer nom tableau existant# #") + "ENTER pour liste des tableaux existantes#" +
                             " # #" + "Avec Return  " + "\x19" + "\x18" + "  et ENTER#" +
                             std::string("vous sélectionnez 1 tableau de la liste# #"_cp) +
                             std::string("Données sauvegardées affichées et édition possible.# #"_cp) +
                             std::string("Si aucun tableau n`éxiste déjà, définir tableau adéquat#"_cp) +
                             std::string("la table nécessaire.# #"_cp) + "Alors, fixer nom tableau et sauvegarde#" +
                             "       # # RETURN#";
    MELDUNG(0, 4, 5, 0, -1, 17, "Aide ", "", text);
}

void UMWNAME(std::string_view drive, std::string_view directory, std::string& name, std::string& result,
             std::int16_t& runatonce) {
    result = "OK";
    UMWFRAME(name);
    // File names are appended directly, so a directory has to end with its separator.
    const std::string folder = std::string(drive) + ":" + std::string(directory);
    for (;;) {
        std::string allowed(kNameAllowed), key;
        INPWIN(12, 20, kNameLabel, name, allowed, "15", "NBN", kNameTemplate, key);
        if (key == "f5") {
            result = "f5";
            return;
        }
        if (key == "f1") {
            HLPNAME();
            continue;
        }
        // A name of another width becomes the blank one, which leads to the list of tables just
        // below.
        if (name.size() != 12) name = kBlankName;
        if (blank(name.substr(0, 8))) {
            // FILEPICK is called only when the count is above 0; otherwise picked stays empty and
            // the notice asks for another name.
            std::int16_t count = 0;
            FILECOUNT(folder + "*.UMW", count);
            std::string path, picked;
            if (count > 0) FILEPICK(drive, directory, "*.UMW", "UMW", path, picked, "0705", 2, 32);
            if (picked == "f5" || picked == "ABBRUCH") {
                name = kBlankName;
                result = picked;
                return;
            }
            if (count == 0 || picked == "VERZ LEER") {
                MELDUNG(0, 9, 20, 0, -1, 2, "Avis", "", "Nom de tableau interdit#veuillez donner un autre choix.#");
                continue;
            }
            name = std::string(formats::last_chars(path, 12));
            // Leaving the menu returns with result still "OK" from the top, which asks for neither
            // a load nor a new table.
            if (!action_menu(name, runatonce)) return;
            result = "TABELLE LADEN";
            return;
        }
        // A blank before or inside the name part names no file: asked again.
        if (!platform::DosFs::valid_83(platform::DosFs::trim_component(name))) continue;
        std::string answer;
        FIEXIST1(folder + name, answer);
        if (answer == "ABBRUCH") {
            result = answer;
            return;
        }
        if (answer == "VORHANDEN") {
            if (!action_menu(name, runatonce)) return;
            result = "TABELLE LADEN";
            return;
        }
        result = "TABELLE NEU";
        // Clears whatever the caller had in it: the action menu, which can ask for a run, is not
        // shown for a new table.
        runatonce = 0;
        return;
    }
}

}  // namespace rearrange
