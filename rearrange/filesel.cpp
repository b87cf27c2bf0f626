/*
 * Leads the user from a source file to a target file and decides how the target is to be written.
 * FILESEL drives the steps in order: list of source files, target data length, target name, then,
 * for a name that exists, new name, overwrite or append. It fills a working copy of the selection,
 * and each step builds on slots set by an earlier one. Step outcomes travel as text codes in
 * result strings, so the literals compared in FILESEL must match those set by TGTNAME and
 * TGTEXIST. The error trap reports through a flag kept in the machine's run state.
 */
#include "rearrange/filesel.h"

#include <algorithm>
#include <vector>

#include "dialog/retry.h"
#include "dialog/screen.h"
#include "formats/text.h"
#include "lowlevel/dir.h"
#include "platform/cp437.h"
#include "platform/dosfs.h"
#include "platform/machine.h"
#include "rearrange/eingabe.h"
#include "rearrange/fenster.h"
#include "rearrange/filepick.h"
#include "rearrange/frame.h"
#include "rearrange/low.h"
#include "rearrange/meldung.h"
#include "rearrange/umwtable.h"
#include "rearrange/vmenu.h"

namespace rearrange {

using namespace platform::literals;

namespace {

// Attributes are background * 16 + foreground: kPrompt is 4 * 16 + 14 = 4Eh, yellow on red, and
// kCleared 3 * 16 + 0 = 30h, the cyan of the base frame.
constexpr std::uint8_t kBox = 0x70, kPrompt = 0x4E, kCleared = 0x30, kExists = 0x0F;
constexpr auto kNoFile = "-:--------.---"_cp;
constexpr auto kTitle = "          Fichier sélection         "_cp;
// These texts are in code page 437, one byte per character, so size() is also the width in
// columns. FILESEL relies on that when it blanks a prompt again.
constexpr auto kSourcePrompt = " Sélection fichier départ  "_cp;
constexpr auto kTargetPrompt = " Donnez fichier but  "_cp;
constexpr auto kNameAllowed = "0123456789_-abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"_cp;

std::int16_t i16(int v) { return static_cast<std::int16_t>(v); }

struct TrapState {
    std::int16_t flag = 0;
};

// Runs when an operation fails. The flag is cleared before Retry, so a repeat that succeeds leaves
// no trace of the failure; an answer other than the first choice sets -1 and resumes behind the
// failed operation, where the caller has to look at the flag.
platform::Runtime::Resume UERRTRAP(int /*error_number*/) {
    dialog::TwoChoices menu;
    menu.title = std::string(" Accès interdit     "_cp);
    menu.first = std::string(" Réessayer "_cp);
    menu.second = " Interruption  ";
    menu.column = 10;
    menu.row = 17;
    menu.hotcolumn = "2";
    menu.hotselect = "1";
    const int choice = dialog::choose_of_two(menu, VMENU);
    error_flag() = 0;
    if (choice == 1) return platform::Runtime::Resume::Retry;
    error_flag() = -1;
    return platform::Runtime::Resume::Next;
}

// A name the target box takes: neither its name part nor its extension blank, no blank before
// or inside its name part (the file layer could not name such a file).
bool name_sound(std::string_view name) {
    // The length test comes first because substr(9) throws on a text shorter than 9. "
    // .120" fails on its blank name part, "DATA    .120" passes on to the 8.3 test.
    if (name.size() != 12) return false;
    const auto blank = [](std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; };
    if (blank(name.substr(0, 8)) || blank(name.substr(9))) return false;
    return platform::DosFs::valid_83(platform::DosFs::trim_component(name));
}

// The size of an existing file (nothing when it cannot be found).
std::optional<platform::FindEntry> entry_of(std::string_view path) {
    platform::FindState st;
    // Any failure counts as not found, which makes FILESEL refuse to append.
    if (platform::machine().fs().find_first(path, 0, st) != platform::DosErr::None) return std::nullopt;
    return st.current;
}

}  // namespace

std::int16_t& error_flag() { return platform::machine().run_state<TrapState>().flag; }

void install_error_trap() { platform::machine().rt().set_trap(UERRTRAP); }

// Comparing file identities catches two spellings of one path. The text comparison is exact, so
// there a difference in case makes two files.
bool same_file(std::string_view a, std::string_view b) {
    const platform::DosFs& fs = platform::machine().fs();
    const auto ia = fs.file_id(a), ib = fs.file_id(b);
    if (ia && ib) return *ia == *ib;
    return a == b;
}

void tell(std::string_view text) {
    // Each "#" ends a line of the message, so the count gives the box its number of lines: "...
    // trop grand (2 Go et plus)# Return#" has 2.
    const auto lines = static_cast<std::int16_t>(std::count(text.begin(), text.end(), '#'));
    MELDUNG(1, 15, 15, 0, -1, lines, "Avis", "", text);
}

bool refuse_too_large(std::string_view path) {
    if (!lowlevel::file_too_large(path)) return false;
    tell("Fichier " + std::string(formats::last_chars(path, 12)) + " trop grand (2 Go et plus)# Return#");
    return true;
}

void INPWIN(std::int16_t row, std::int16_t column, std::string_view label, std::string& value, std::string& allowed,
            std::string_view exitkeys, std::string_view format, std::string_view templ, std::string& key) {
    // The field is as wide as the value passed in, so the caller sets the width by padding. Label
    // of 24 characters at column 25 with a 3-character value: input in columns 49 to 51, right
    // frame edge at 52, left edge at 24.
    const int right = column + static_cast<int>(label.size() + value.size());
    FENSTER(0, 1, 2, i16(row - 1), i16(column - 1), i16(row + 1), i16(right), kBox, kBox, 218, 32);
    dialog::put_text(row, column, label, kBox);
    std::int16_t cursor = 0;
    std::string change;
    EINGABE2(row, i16(column + static_cast<int>(label.size())), cursor, format, 0, value, templ, allowed, exitkeys, "",
             "0", key, change);
    FENSTER(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
}

void TGTEXIST(std::string_view path, std::string& result) {
    // Item 0 is the heading, items 1 to 4 the choices. VMENU's answer is compared with the item
    // texts, blanks included, so a label can be reworded here without touching the comparisons.
    std::vector<std::string> items = {std::string(path), std::string(" Réécrire "_cp), std::string(" Nouvelle donnée"_cp),
                                      " Rajouter ", " Interruption", ""};
    std::string choice = "2";
    VMENU(items, 30, 10, choice, "1", "-1", "3", "2");
    if (choice == items[1]) result = "UEBERSCHREIBEN";
    else if (choice == items[2]) result = "NEUE WAHL";
    else if (choice == items[3]) result = std::string("ANHÄNGEN"_cp);
    else result = "ABBRUCH";
}

// Kept apart from the retrieval program's NAMEINGABE: another box (POSBOX, single frame, no hint
// line), another existence test (FIEXIST1 with the DOS error box) and another message colour.
void TGTNAME(std::string_view drive, std::string_view directory, std::string& name, std::string_view templ,
             std::string& result, std::string_view position) {
    const int r = static_cast<int>(dialog::number_of(position.substr(0, 2)));
    const int c = static_cast<int>(dialog::number_of(position.substr(2, 2)));
    // "3010" adds width 30 and height 10 to the position. For "0742" the name frame spans columns
    // 53 to 66, which leaves columns 54 to 65 for exactly the 12 characters of a name.
    POSBOX(std::string(position) + "3010", "Fichier but", "\x1A \x1B  ESC= Fin ", kBox, kBox, kPrompt);
    dialog::put_repeat(r + 3, c, ' ', 30, kBox);
    dialog::put_text(r + 5, c + 4, "Fichier", kBox);
    VIDFRAME(i16(r + 4), i16(c + 11), i16(r + 6), i16(c + 24), 1, kBox);
    // Brings the name to the fixed 8.3 layout that name_sound and the 12-column field depend on.
    if (name.size() != 12) name = "        .   ";
    const auto close = [] { FENSTER(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0); };
    for (;;) {
        std::int16_t cursor = 0;
        std::string allowed(kNameAllowed), key, change;
        EINGABE2(i16(r + 5), i16(c + 12), cursor, "NBN", 0, name, templ, allowed, "5", "", "", key, change);
        if (key == "f5") {
            result = "f5";
            close();
            return;
        }
        // Asks again inside the open box, with the rejected name still in the field.
        if (!name_sound(name)) continue;
        std::string found;
        FIEXIST1(std::string(drive) + ":" + std::string(directory) + name, found);
        if (found == "VORHANDEN") {
            std::string shown;
            CENTSTR("Fichier existe déjà"_cp, 30, shown);
            dialog::put_text(r + 7, c, shown, kExists);
            // The tone and the one-second wait keep the message readable, since the box is closed
            // right after it.
            platform::machine().sound(500, 1);
            DELAY(1);
            result = "ALT";
        } else {
            result = found == "ABBRUCH" ? "ABBRUCH" : "NEU";
        }
        close();
        return;
    }
}

void FILESEL(FILESET& fileset, std::string& result, TargetMode& mode) {
    FILESET f = fileset;
    RAHMTEXT(kNoFile, kNoFile, kTitle);
    dialog::put_text(5, 10, kSourcePrompt, kPrompt);
    std::string picked;
    FILEPICK(f[1], f[2], "*.*", "999", f[4], picked, "0705", 2, 32);
    dialog::put_repeat(5, 10, ' ', static_cast<int>(kSourcePrompt.size()), kCleared);
    // The size is tested last, when a path has really been chosen. Escape in the list is reported
    // as "ABBRUCH" here, while the length and name inputs pass "f5" on.
    if (picked == "f5" || picked == "VERZ LEER" || picked == "ABBRUCH" || refuse_too_large(f[4])) {
        result = "ABBRUCH";
        return;
    }
    // The extension of a data file is its record length: "DATA    .120" gives slot 3 the whole
    // name and slot 10 "120".
    f[3] = std::string(formats::last_chars(f[4], 12));
    f[10] = std::string(formats::last_chars(f[4], 3));
    RAHMTEXT(f[4], kNoFile, kTitle);

    // Without a target length from an earlier selection the source's length is proposed.
    if (f[11] == "   " || f[11] == "000" || f[11].empty()) f[11] = f[10];
    // A record is 20 bytes longer than its data: record length 120 is offered as 100, and an
    // entered 100 becomes extension "120" below. The largest data length, 492, gives 512.
    std::string value = three_digits(column_value(f[11]) - 20);
    for (;;) {
        std::string allowed = "0123456789", key;
        INPWIN(10, 25, "Longueur du fichier but:", value, allowed, "5", "RNN", "", key);
        if (key == "f5") {
            result = "f5";
            return;
        }
        const long length = column_value(value);
        // A length of zero is asked again without a message; the value stays in the field for
        // correction.
        if (length < 1) continue;
        if (length > kMaxDataLength) {
            // The 492 is written out in the text and has to follow kMaxDataLength.
            tell("Longueur du fichier but: 492 au plus# Return#");
            continue;
        }
        break;
    }
    const std::string reclen = three_digits(column_value(value) + 20);
    dialog::put_text(5, 47, kTargetPrompt, kPrompt);
    f[7] = "        ." + reclen;
    const std::string templ = std::string("■■■■■■■■."_cp) + reclen;
    // Set after the source list and the length input, so those steps still run under whatever trap
    // was in force before.
    install_error_trap();

    for (;;) {
        std::string named;
        TGTNAME(f[5], f[6], f[7], templ, named, "0742");
        dialog::put_repeat(5, 47, ' ', static_cast<int>(kTargetPrompt.size()), kCleared);
        if (named == "f5" || named == "ABBRUCH") {
            result = named;
            return;
        }
        // Upper case has to come before slot 8 is composed, so that name and path agree.
        UPCASE(f[7]);
        f[8] = f[5] + ":" + f[6] + f[7];
        // Read back from the name, so slot 11 matches the extension as it was entered.
        f[11] = std::string(formats::last_chars(f[7], 3));
        if (named == "NEU") {
            result = "NEU";
            mode = TargetMode::New;
            break;
        }
        // Tested before the overwrite menu: overwriting or appending to the source would destroy
        // or change the data being read.
        if (same_file(f[4], f[8])) {
            MELDUNG(0, 9, 20, 0, -1, 4, "Avis", "",
                    " Fichier départ = fichier but# sélect. un autre nom SVP.# # Return#"_cp);
            continue;
        }
        std::string answer;
        TGTEXIST(f[8], answer);
        if (answer == "NEUE WAHL") continue;
        if (answer == "ABBRUCH") {
            result = answer;
            return;
        }
        if (answer == "UEBERSCHREIBEN") {
            result = answer;
            mode = TargetMode::Overwrite;
            break;
        }
        // Appending: only to a file of whole records of the target's length.
        if (refuse_too_large(f[8])) continue;
        // With record length 120 a file of 1200 bytes holds 10 records and is accepted, one of
        // 1250 leaves 50 bytes and is refused; an empty file passes. The test for L <= 0 must
        // stand before the remainder, which would otherwise divide by zero.
        const auto found = entry_of(f[8]);
        const long L = column_value(f[11]);
        if (!found || L <= 0 || found->bytes % static_cast<std::uint64_t>(L) != 0) {
            tell("Fichier but: longueur incorrecte#Rajouter impossible# Return#");
            continue;
        }
        result = answer;
        mode = TargetMode::Append;
        break;
    }
    // Reached through the three successful endings, each of which has just set result and mode.
    fileset = f;
}

}  // namespace rearrange
