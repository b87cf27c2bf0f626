/*
 * Runs the file picker and supplies the name, path and message helpers around it. pick_file()
 * repeats DATWAHL() until the result is no longer "neustart"; a step into another directory
 * rewrites the caller's pattern and opens the picker afresh. A pattern is a directory followed by
 * a filter of exactly five characters, and the code that builds and cuts patterns relies on that
 * length. Names are joined straight onto a directory, which therefore has to end in a backslash.
 */
#include "copyconv/zdialog.h"

#include <algorithm>
#include <vector>

#include "copyconv/basis7.h"
#include "copyconv/bild.h"
#include "copyconv/dateien.h"
#include "copyconv/fehler.h"
#include "copyconv/zeichen.h"
#include "copyconv/zelb.h"
#include "copyconv/ziel.h"
#include "formats/text.h"
#include "platform/cp437.h"
#include "platform/machine.h"

namespace copyconv {

using namespace platform::literals;

namespace {

constexpr auto kRule = "─"_cp;
// These are compared with columns 14 to 21 of a listing line, where a file's line can have its
// size. Their blanks have to match what VERZLISTE writes, or a directory would be taken for a
// file.
constexpr std::string_view kUpDir = " UP-DIR ", kSubDir = "SUB-DIR ";

std::int16_t s16(int v) { return static_cast<std::int16_t>(v); }

bool special_extension(std::string_view ext) {
    std::string e(ext);
    GROSSTAB(e, "");
    return e == "DT1" || e == "DT2" || e == "DI1";
}

std::string upper(std::string_view text) {
    std::string t(text);
    GROSSTAB(t, kUmlautPairs);
    return t;
}

// The filter a walk up or down the tree keeps: the data file's numbers with "N", else the text
// files' extension, else every file.
std::string walk_filter(std::string_view pattern, bool numbered) {
    // Each result of this function has five characters, because DATWAHL cuts five off a pattern to
    // get its directory; hence the two blanks after "*.*" below. A data file "ADR     .100" gives
    // "*.100" here.
    if (numbered) return "*." + std::string(formats::last_chars(zelb().data_path, 3));
    const std::string ext = upper(formats::last_chars(pattern, 3));
    if (ext == "CR1" || ext == "DAT") return "*." + ext;
    return "*.*  ";
}

// The name a picker line or the new-name field gives, in the directory of the pattern.
std::string chosen(std::string_view directory, std::string_view name) {
    if (const auto path = file_path(directory, name)) return *path;
    const std::string n = STRTRIM(name);
    const std::size_t dot = n.find('.');
    // Reached by a listed name that name12_of() refuses, such as "AB CD.DAT": the stem is padded
    // to 8 and the last four characters follow, which gives "AB CD   .DAT". A name typed after F2
    // has already passed that test.
    return std::string(directory) + LINKSBUND(n.substr(0, dot), 8, " ") + std::string(formats::last_chars(n, 4));
}

// F2 of the picker: a new file name typed in a small window; nothing when the user left it.
std::optional<std::string> new_name(std::string name, std::string_view mask) {
    FENSTSTAPEL(0, 2, 28, 13, 37, 3, kOnGrey, 2, ' ', 1);
    print_at(14, 33, "Nouveau fichier: ", kOnGrey);
    std::optional<std::string> out;
    for (;;) {
        locate(14, 50);
        std::int16_t cursor = 1;
        std::string key;
        FELDEDIT("023112", name, mask, "KP", classes::kFileName, "4", cursor, key);
        if (key == "esc") break;
        if (key == "f4") {
            // F4 blanks the first eight characters only; the dot and the extension after them
            // stay.
            name.replace(0, std::min<std::size_t>(8, name.size()), std::string(std::min<std::size_t>(8, name.size()), ' '));
            continue;
        }
        if (key != "ret" && !key.empty()) continue;
        // Tested first so that a blank within the stem gets its own message instead of the general
        // one below.
        if (inner_blank(name)) {
            message_at(15, 15, "▒ aucun blanc admis intérieuer nom fichier  ▒"_cp, "Z", 3);
        } else if (!name12_of(name)) {
            message_at(15, 15, "▒ données incomplètes ou erronées ▒"_cp, "Z", 3);
        } else {
            out = name;
            break;
        }
    }
    FENSTZU();
    return out;
}

// The lines of the listing in one width, so that every column shows: up to the 30 columns of a
// file's name, size and date.
void even_widths(std::vector<std::string>& lines) {
    std::size_t width = 0;
    for (std::size_t i = 1; i < lines.size(); ++i) width = std::max(width, lines[i].size());
    width = std::min<std::size_t>(width, 30);
    for (std::size_t i = 1; i < lines.size(); ++i) lines[i].resize(width, ' ');
}

}  // namespace

// ---- screen helpers --------------------------------------------------------------------------

void locate(int row, int column) { platform::machine().video().set_cursor(0, row - 1, column - 1); }

void hide_cursor() { platform::machine().video().set_cursor_shape(0x20, 0); }

void print_at(int row, int column, std::string_view text, std::uint8_t attribute) {
    locate(row, column);
    VIDDRUCK(text, attribute);
}

// A text over 60 characters is cut to its first 60, so the line ends at column 78 at the latest.
void key_line(std::string_view text) { print_at(24, 19, ZENTRIER(text, 60, " "), kOnRed); }

// `kind` is this function's own copy: it goes to MELDFENSTER and is then returned, which is how
// DOSFEHLBOX gets the user's answer. Calls that only inform drop the result.
std::string message_at(int row, int column, std::string_view text, std::string_view mode, int seconds, bool shadow,
                       std::string_view colours, std::string kind) {
    locate(row, column);
    MELDFENSTER(colours, text, mode, s16(seconds), s16(shadow ? 1 : 0), kind);
    return kind;
}

void not_available() { message_at(15, 15, "▒ Pas dispo dans présent logiciel ▒▒"_cp, "", 3); }

// ---- names -----------------------------------------------------------------------------------

bool inner_blank(std::string_view name12) {
    // Trimming keeps the padding from counting: "ADR     " passes as free of inner blanks, "A DR
    // " does not.
    return STRTRIM(name12.substr(0, std::min<std::size_t>(8, name12.size()))).find(' ') != std::string::npos;
}

std::optional<std::string> name12_of(std::string_view name) {
    const std::string n = STRTRIM(name);
    const std::size_t dot = n.find('.');
    // Stem and extension are trimmed separately, so the padding before the dot in "ADR     .DAT"
    // is accepted, while a blank inside either part gives nothing.
    const std::string stem = STRTRIM(std::string_view(n).substr(0, dot));
    const std::string ext = dot == std::string::npos ? std::string() : STRTRIM(std::string_view(n).substr(dot + 1));
    if (stem.find(' ') != std::string::npos || ext.find(' ') != std::string::npos) return std::nullopt;
    return formats::pad_83(n);
}

std::optional<std::string> file_path(std::string_view directory, std::string_view name) {
    const auto n = name12_of(name);
    if (!n) return std::nullopt;
    return std::string(directory) + *n;
}

std::string drive_directory(char letter) {
    const std::string& wd = zelb().working_dir;
    // Drive letters are compared without regard to case. With the working directory on C, "c"
    // gives that directory and "D" gives the root "D:\".
    if (!wd.empty() && upper_letter(letter) == upper_letter(wd[0])) return wd;
    return std::string(1, letter) + ":\\";
}

bool same_file(std::string_view a, std::string_view b) {
    platform::DosFs& fs = platform::machine().fs();
    const auto ia = fs.file_id(a), ib = fs.file_id(b);
    // Both paths need an id, so two files that have none are not reported as the same.
    return ia && ib && *ia == *ib;
}

bool refuse_too_large(std::string_view path, int row, int column) {
    if (!DATZUGROSS(path)) return false;
    message_at(row, column,
               std::string("▒ Fichier "_cp) + std::string(formats::last_chars(path, 12)) + std::string(" trop grand (2 Go et plus) ▒"_cp), "Z", 3);
    return true;
}

// ---- the file picker -------------------------------------------------------------------------

void DATWAHL(std::string& result, std::string& pattern, std::string_view options_in, std::int16_t mode) {
    const Zelb& z = zelb();
    const std::string_view data_name = formats::last_chars(z.data_path, 12);
    const std::string_view data_ext = formats::last_chars(z.data_path, 3);
    const bool special = special_extension(data_ext);
    std::string options(options_in);
    if (special) GROSSTAB(options, "N ");
    const bool numbered = options.find('N') != std::string::npos;
    // "C:\ARCHIV\*.DAT" gives "C:\ARCHIV\", with the backslash that chosen() and the sub-directory
    // step need.
    const std::string directory = pattern.substr(0, pattern.size() - std::min<std::size_t>(5, pattern.size()));

    FENSTSTAPEL(0, 1, 12, 4, 34, 18, kOnGrey, 1, ' ', 1);
    VIDFUELL(7, 14, 18, 43, kOnGrey, ' ');
    // The listing; a failed one is told and tried again or given up, never shown in part.
    std::vector<std::string> lines;
    for (;;) {
        // Set anew for each try, as VERZLISTE reads the pattern from element 0. It leaves the
        // error standing when counting fails and clears it otherwise, so DOSFEHLER() right after
        // it tells the two apart.
        lines = {pattern};
        VERZLISTE(lines, options);
        if (!DOSFEHLER()) break;
        const std::string answer = DOSFEHLBOX();
        if (answer == "I") {
            // This exit bypasses the FENSTZU at the end and has to close the window itself.
            FENSTZU();
            result = "esc";
            return;
        }
    }
    even_widths(lines);
    std::string rule;
    for (int i = 0; i < 32; ++i) rule += kRule.view();
    for (const int row : {6, 19}) print_at(row, 13, std::string("├"_cp) + rule + std::string("┤"_cp), kOnGrey);
    // The frame leaves 32 columns, 14 to 45. A long pattern shows its end: three dots and 29
    // characters fill them exactly.
    const std::string shown = pattern.size() > 29 ? "..." + std::string(formats::last_chars(pattern, 29))
                                                  : ZENTRIER(pattern, 30, kRule);
    print_at(6, 14, shown, kOnGrey);
    print_at(5, 14, ZENTRIER(" Sélecter fichier "_cp, 32, " "), kOnBlue);
    print_at(20, 14, ZENTRIER(mode == 1 ? " ESC= Interruption  F2= Nouveau fichier " : " ESC= Interruption ", 32, " "),
             kOnBlue);

    // The name F2 starts from.
    std::string name(data_name);
    std::string mask = "!!!!!!!!■■■■"_cp;
    if (mode == 1 && !numbered) {
        const std::string ext = special ? std::string(data_ext) : z.settings.kind_texts ? "DAT" : "CR1";
        // Eight characters of stem and the dot are kept: "ADR     .100" becomes "ADR     .CR1" or
        // "ADR     .DAT".
        name = std::string(data_name.substr(0, 9)) + ext;
        if (!special && !z.settings.kind_texts) mask = "!!!!!!!!■!!!"_cp;
    }

    std::int16_t selection = 1;
    for (;;) {
        // Repeated on each pass, because the F2 window moves the cursor.
        locate(7, 15);
        hide_cursor();
        std::vector<std::string> items = lines;
        std::string answer;
        MENUWAHL(1, 12, items, {}, selection, "023112119", "", answer);
        if (answer.starts_with("f2")) {
            if (mode != 1) continue;
            if (const auto typed = new_name(name, mask)) {
                result = chosen(directory, *typed);
                break;
            }
            continue;
        }
        if (answer.starts_with("esc")) {
            result = "esc";
            break;
        }
        // An empty listing holds only the pattern in element 0, so no selection is in range and
        // the picker stays open until Esc or, in mode 1, a new name.
        if (!answer.starts_with("ret") || selection < 1 || static_cast<std::size_t>(selection) >= items.size()) continue;
        const std::string& entry = lines[static_cast<std::size_t>(selection)];
        const std::string mark = entry.size() >= 21 ? entry.substr(13, 8) : std::string();
        const std::string entry_name = STRTRIM(std::string_view(entry).substr(0, std::min<std::size_t>(12, entry.size())));
        if (mark == kUpDir) {
            // Without its last backslash, "C:\ARCHIV\ALT\" is cut after the one before it, so the
            // new pattern is "C:\ARCHIV\" and the filter.
            const std::string up = directory.substr(0, directory.size() - 1);
            const std::size_t bs = up.rfind('\\');
            pattern = up.substr(0, bs == std::string::npos ? 0 : bs + 1) + walk_filter(pattern, numbered);
            result = "neustart";
        } else if (mark == kSubDir) {
            pattern = directory + entry_name + "\\" + walk_filter(pattern, numbered);
            result = "neustart";
        } else {
            result = chosen(directory, entry_name);
        }
        break;
    }
    FENSTZU();
}

std::string pick_file(std::string& pattern, std::string_view options, std::int16_t mode) {
    std::string result = "neustart";
    while (result == "neustart") DATWAHL(result, pattern, options, mode);
    return result;
}

// Gives the letters LWGUELTIG accepts, in the order A to Z; empty when it accepts none.
std::string LWLISTE() {
    std::string letters;
    for (char c = 'A'; c <= 'Z'; ++c)
        if (LWGUELTIG(std::string_view(&c, 1))) letters.push_back(c);
    return letters;
}

std::string DOSFEHLBOX() {
    // Reads the error number still standing, so this has to be called before anything clears it.
    // DATWAHL gives up on "I" and lists again on any other answer.
    const std::int16_t n = FEHLERNR();
    const std::string text =
        n == 52 || n == 85 || n == 86 || n == 87 ? std::string("Accès refusé       "_cp) : FEHLERTEXT(n);
    return message_at(6, 20, std::string("▒ DOS signale défaut ci-après ▒▒ "_cp) + text + std::string(" ▒"_cp) +
                          std::string("▒@▒  <I>nterruption  <N>ouvel essai  ▒"_cp),
                      "ZIN", 3);
}

}  // namespace copyconv
