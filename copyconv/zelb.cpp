/*
 * Runs the program from start to end: it checks the launch token, fills the shared Zelb record,
 * reads the project file and then stays in the main menu until the user leaves. run sets the start
 * folder before anything is looked up, because the tokens and the project file are sought there;
 * menu, working directory and paths follow. The menu's answer goes to dispatch, which hands
 * control to copying, export or import, or to PROGENDE. PROGENDE does not come back: it starts the
 * launcher or, failing that, returns to DOS.
 */
#include "copyconv/zelb.h"

#include <array>

#include "copyconv/basis7.h"
#include "copyconv/bild.h"
#include "copyconv/dateien.h"
#include "copyconv/fehler.h"
#include "copyconv/konvert.h"
#include "copyconv/kopier.h"
#include "copyconv/zdialog.h"
#include "copyconv/zeichen.h"
#include "formats/datrec.h"
#include "formats/endrec.h"
#include "formats/pname.h"
#include "formats/text.h"
#include "formats/tokens.h"
#include "platform/machine.h"
#include "platform/program.h"

namespace copyconv {

using namespace platform::literals;

namespace {

constexpr auto kMenuTitle = " Sauvegarde/copie/interclas./conversion "_cp;
constexpr std::string_view kLauncher = "zobl.exe";

struct VariantRow {
    int variant;
    VariantSettings settings;
};
// The last number of a row is the count of menu entries, from which menu_items sizes its list.
// Variants 8 and 10 fill entries up to 5 before the closing one, and so need the 6 given here.
constexpr std::array<VariantRow, 10> kVariants = {{
    {1, {true, "LO", true, true, false, 4}},
    {2, {true, "LO", true, true, true, 4}},
    {3, {true, "LO", true, true, false, 4}},
    {4, {true, "LO", true, true, false, 4}},
    {5, {true, "LO", true, false, false, 4}},
    {6, {true, "LO", true, false, false, 4}},
    {7, {true, "FI", true, false, false, 4}},
    {8, {true, "RF", true, false, false, 6}},
    {9, {false, "LO", false, true, false, 4}},
    {10, {true, "RF", true, false, false, 6}},
}};

// The current drive and directory with one trailing "\": "C:\ARCHIV\", "C:\".
std::string current_folder() {
    platform::DosFs& fs = platform::machine().fs();
    // When AKTVERZ fails, the file system is asked directly. An empty directory is the root and
    // gets no second "\": "ARCHIV" on drive C gives "C:\ARCHIV\", an empty one "C:\".
    std::string dir = AKTVERZ("") ? name_buffer() : fs.current_dir();
    if (!dir.empty()) dir += '\\';
    return std::string(1, fs.current_drive()) + ":\\" + dir;
}

// Needs start_folder to be set and to end with "\", as current_folder leaves it, since the name is
// appended as it is.
std::string in_start_folder(std::string_view name) { return zelb().start_folder + std::string(name); }

// The box of a project file the program cannot start with (missing, erroneous, too large).
void project_refused(std::string_view first_line) {
    message_at(10, 10, std::string(first_line) + std::string("Sélecter masque et fichier ▒▒"_cp), "Z", 5, true, "112078",
               "3");
}

// The return token, then the launcher in the program's place; to DOS, the token taken back, when
// it cannot start.
[[noreturn]] void to_launcher() {
    const std::string token = in_start_folder(formats::kReturnToken);
    // The token has to exist before the launcher starts, and open files are closed before control
    // passes to it. The lines after chain_start are reached only when the launch failed.
    DATANLEG(token);
    platform::machine().fs().close_all();
    platform::chain_start(kLauncher);
    DATLOESCH(token);
    platform::end_to_dos(0);
}

void dispatch(int item) {
    Zelb& z = zelb();
    // A number can mean different things by variant: 4 shows a message in variant 8, imports in
    // variant 10 and ends the program in the others. `return` leads back to the menu loop, `break`
    // to PROGENDE.
    switch (item) {
        case 1: return KOPIERMISCH(false);
        case 2:
            KOPFZEILE(z.mask_path, z.data_path, z.menu[2], kVersion);
            return ASCEXPORT();
        case 3:
            KOPFZEILE(z.mask_path, z.data_path, z.menu[3], kVersion);
            return ASCIMPORT();
        case 4:
            if (z.variant == 8) return not_available();
            if (z.variant == 10) {
                KOPFZEILE(z.mask_path, z.data_path, z.menu[4], kVersion);
                return ASCIMPORT();
            }
            break;
        case 5:
            if (z.variant == 8) return KOPIERMISCH(true);
            break;
        case 6: break;
        default: return;
    }
    PROGENDE(z.exit_word);
}

[[noreturn]] void main_menu() {
    Zelb& z = zelb();
    for (;;) {
        KOPFZEILE(z.mask_path, z.data_path, kMenuTitle, kVersion);
        key_line(z.path_mode ? "ESC= FIN      " : "ESC= FIN    F2= Modif. chemin");
        // Element 0 of the menu is no entry, hence the 1 taken off. The window is 2 rows higher
        // than the entries, for its frame: 4 entries give 6.
        const int n = static_cast<int>(z.menu.size()) - 1;
        FENSTSTAPEL(0, 1, 19, 8, 41, static_cast<std::int16_t>(n + 2), kOnGrey, 1, ' ', 1);
        locate(9, 22);
        hide_cursor();
        std::int16_t selection = 1;
        std::string answer;
        MENUWAHL(1, 6, z.menu, {}, selection, "023112119", "", answer);
        // The menu window is closed before a key is acted on, so the dialogues started by dispatch
        // do not stack upon it.
        FENSTZU();
        // Nothing in this loop clears the flag; the next round draws the key line without the F2
        // hint.
        if (answer.starts_with("f2")) z.path_mode = true;
        if (answer.starts_with("esc")) PROGENDE(z.exit_word);
        // The number follows the "ret": "ret3" gives 3 and leads to ASCIMPORT.
        if (answer.starts_with("ret")) dispatch(static_cast<int>(formats::read_decimal(answer.substr(3))));
    }
}

}  // namespace

// A variant that is not in the table gets default settings instead of an error.
VariantSettings variant_settings(int variant) {
    for (const VariantRow& r : kVariants)
        if (r.variant == variant) return r.settings;
    return {};
}

std::vector<std::string> menu_items(int variant) {
    const VariantSettings v = variant_settings(variant);
    // One element more than there are entries: index 0 stays empty, so that an index equals the
    // item number dispatch works with.
    std::vector<std::string> items(static_cast<std::size_t>(v.menu_items) + 1);
    items[1] = "   Sauvegarde / copie / interclas ";
    items[2] = variant == 2 ? "   Conversion fichier GQZ en ASCII " : "   Conversion fichier QZ en ASCII ";
    items[3] = variant == 2 ? "   Conversion fichier ASCII en GQZ " : "   Conversion fichier ASCII en QZ ";
    if (variant == 2) items[4] = "   Sauvegarde ENSEMBLE fichiers ";
    if (variant == 8) {
        items[4] = "   Copie fichier + images écran "_cp;
        items[5] = "   Copie fichier + create N° dossier"_cp;
    }
    if (variant == 10) {
        items[4] = "   Importer fichiers ISAC ";
        items[5] = "   Copie fichier + create N° dossier "_cp;
    }
    items.back() = "                FIN               ";
    return items;
}

// Hands out a reference to the running machine's one record, so what run or the menu changes is
// seen by the other callers.
Zelb& zelb() { return platform::machine().run_state<Zelb>(); }

// Splits at commas and line ends until the bytes end or an end-record byte comes. `"C:\A,B",X`
// gives C:\A,B and X, since a comma within quotes does not split. An empty place before a comma
// gives an empty item; nothing after a last comma gives none.
std::vector<std::string> input_items(std::string_view bytes) {
    std::vector<std::string> items;
    std::size_t i = 0;
    const auto at_end = [&] { return i >= bytes.size() || bytes[i] == formats::kEndRecordByte; };
    for (;;) {
        while (!at_end() && (bytes[i] == ' ' || bytes[i] == '\r' || bytes[i] == '\n')) ++i;
        if (at_end()) return items;
        std::string item;
        if (bytes[i] == '"') {
            // Without a closing quote the rest of the bytes becomes the item, end-record bytes
            // included, and std::min below keeps `i` from passing the end.
            const std::size_t close = bytes.find('"', i + 1);
            const std::size_t end = close == std::string_view::npos ? bytes.size() : close;
            item = std::string(bytes.substr(i + 1, end - i - 1));
            i = std::min(end + 1, bytes.size());
            while (!at_end() && bytes[i] != ',' && bytes[i] != '\r' && bytes[i] != '\n') ++i;
        } else {
            const std::size_t start = i;
            while (!at_end() && bytes[i] != ',' && bytes[i] != '\r' && bytes[i] != '\n') ++i;
            item = std::string(bytes.substr(start, i - start));
            // Only trailing blanks are left to remove, as the loop at the top skipped the leading
            // ones.
            item.erase(item.find_last_not_of(' ') + 1);
        }
        // The comma is used up with its item; a line end is left for the skipping loop of the next
        // round.
        if (!at_end() && bytes[i] == ',') ++i;
        items.push_back(std::move(item));
    }
}

ProjectPaths read_project_paths(std::string_view bytes, std::string_view working_dir) {
    ProjectPaths p;
    p.working_dir = std::string(working_dir);
    const std::vector<std::string> items = input_items(bytes);
    p.mask_path = items.size() >= 1 ? items[0] : p.working_dir + "DEMO    .MSK";
    p.data_path = items.size() >= 2 ? items[1] : p.working_dir + "DEMO    .100";
    // A data path really given moves the working directory to its folder: "D:\Q\DEMO    .100"
    // loses its last 12 characters and leaves "D:\Q\". The default path and the no-file mark leave
    // it as passed in.
    if (items.size() >= 2 && p.data_path != formats::kNoFileMark)
        p.working_dir = p.data_path.substr(0, p.data_path.size() - std::min<std::size_t>(12, p.data_path.size()));
    const auto L = formats::record_length_of_path(p.data_path);
    // L must be tested before it is read, so the order of this chain matters. No record length, or
    // one outside 21 to 999, makes the whole project unsound.
    p.sound = formats::project_line_sound(p.mask_path) && formats::split_path_form(p.mask_path) &&
              formats::project_line_sound(p.data_path) && formats::split_path_form(p.data_path) && L && *L >= 21 &&
              *L <= 999;
    return p;
}

void PNAMELESEN(std::string& working_dir, std::string& mask_path, std::string& data_path, std::string& result) {
    // Failure is preset, so each early return reports "ESC". The three paths are written only at
    // the end, and the caller's values survive a refusal.
    result = "ESC";
    const std::string name = in_start_folder(formats::kProjectFileName);
    if (!DATEXIST(name)) return project_refused("▒  Pas de fichier programme PNAME.QZ1 ▒"_cp);
    if (refuse_too_large(name, 10, 10)) return;
    std::int16_t h = 0;
    HDLOEFFMOD(name, 0, 0, h);
    std::string bytes;
    if (!DOSFEHLER()) {
        // Two paths stand in the first bytes; a longer file is not read further.
        const std::int32_t size = std::min<std::int32_t>(HDLLAENGE(h), 4096);
        // The buffer gets its full size before HDLLESEN fills it; a negative length counts as 0
        // and nothing is read.
        bytes.assign(static_cast<std::size_t>(std::max<std::int32_t>(size, 0)), '\0');
        if (!bytes.empty()) HDLLESEN(h, bytes);
    }
    // Asked before HDLZU, so the answer concerns opening and reading, not closing. An open handle
    // is closed even after an error.
    const bool read = !DOSFEHLER();
    if (h > 0) HDLZU(h);
    const ProjectPaths p = read_project_paths(bytes, working_dir);
    if (!read || !p.sound) return project_refused("▒  Fichier programme PNAME.QZ1 erroné ▒"_cp);
    working_dir = p.working_dir;
    mask_path = p.mask_path;
    data_path = p.data_path;
    result = "OK";
}

void KOPFZEILE(std::string_view mask_path, std::string_view data_path, std::string_view title,
               std::string_view version) {
    // The frames come first and the joints after, because the boxes would overwrite them.
    KASTEN(1, 1, 78, 20, kOnCyan, 1, ' ', 0);
    KASTEN(1, 3, 78, 20, kOnCyan, 1, ' ', 0);
    KASTEN(1, 23, 78, 3, kOnCyan, 1, ' ', 0);
    const auto column = [](int col, int top, std::string_view a, std::string_view b, std::string_view c) {
        print_at(top, col, a, kOnCyan);
        print_at(top + 1, col, b, kOnCyan);
        print_at(top + 2, col, c, kOnCyan);
    };
    for (const int col : {5, 66}) column(col, 1, "┬"_cp, "│"_cp, "┴"_cp);
    for (const int col : {18, 63}) column(col, 1, "╥"_cp, "║"_cp, "╨"_cp);
    print_at(3, 2, "├"_cp, kOnCyan);
    print_at(3, 79, "┤"_cp, kOnCyan);
    column(18, 23, "┬"_cp, "│"_cp, "┴"_cp);
    // Shows drive and name without the folder: "C:\ARCHIV\DEMO    .MSK" appears as "C:" and "DEMO
    // .MSK".
    print_at(2, 3, mask_path.substr(0, 2), kOnCyan);
    print_at(2, 6, formats::last_chars(mask_path, 12), kOnCyan);
    print_at(2, 64, data_path.substr(0, 2), kOnCyan);
    print_at(2, 67, formats::last_chars(data_path, 12), kOnCyan);
    print_at(2, 20, ZENTRIER(title, 42, " "), kOnCyan);
    print_at(24, 3, ZENTRIER(version, 15, " "), kOnRed);
}

void PROGENDE(std::string_view exit_word) {
    platform::Machine& m = platform::machine();
    m.fs().close_all();
    // With "DOS" the colour is reset and the launcher tried without looking for it; otherwise it
    // is tried only when found.
    if (exit_word == "DOS") {
        m.console().color(7, 0);
        to_launcher();
    }
    if (platform::program_exists(kLauncher)) to_launcher();
    platform::end_to_dos(0);
}

void run(const std::vector<std::string>& /*args*/, int variant) {
    platform::Machine& m = platform::machine();
    Zelb& z = zelb();
    // 1-2. The variant and what it selects.
    z.variant = variant;
    z.settings = variant_settings(variant);
    // Has to come before the first in_start_folder call below, which builds on it.
    z.start_folder = current_folder();
    // 3. The launch token.
    const std::string token = in_start_folder(formats::kLaunchToken);
    if (!DATEXIST(token)) {
        m.fs().close_all();
        formats::end_without_launch_token();
    }
    // Deleted as soon as it is found, so one token admits one start.
    DATLOESCH(token);
    // 4-6. The menu, the working directory, the drive letters.
    z.menu = menu_items(variant);
    z.working_dir = z.start_folder;
    const std::string letters = LWLISTE();
    std::string lower = letters;
    // LWLISTE gives capitals only, so adding 32 yields the small letters: drives A and C make
    // "ACac".
    for (char& c : lower) c = static_cast<char>(c + 32);
    z.drive_letters = letters + lower;
    // 7-8. The screen; the exit word.
    VIDFUELL(1, 1, 25, 80, kOnCyan, ' ');
    hide_cursor();
    z.exit_word = DATEXIST(in_start_folder(formats::kExitModeFile)) ? "DOS" : "Zobl";
    // 9. The project file.
    std::string result;
    // The working directory goes in as the start folder and may come back as the data file's
    // folder.
    PNAMELESEN(z.working_dir, z.mask_path, z.data_path, result);
    if (result != "OK") PROGENDE(z.exit_word);
    main_menu();
}

}  // namespace copyconv
