#include "companions/zusatz.h"

#include <algorithm>
#include <optional>

#include "companions/chain.h"
#include "platform/cp437.h"
#include "platform/machine.h"

namespace companions::zusatz {

using formats::MehrmenEntry;
using namespace platform::literals;

namespace {

constexpr double kMessageSeconds = 1.0;  // the pause of 20,000 counting steps
constexpr double kGoodbyeSeconds = 0.5;  // and of 10,000

platform::Console& con() { return platform::machine().console(); }

// A text shorter than the head compares unequal, since substr stops at its end.
bool begins_with(std::string_view s, std::string_view head) { return s.substr(0, head.size()) == head; }

// ---- the list file ---------------------------------------------------------------------------

// The whole of an open file; nothing when a read fails.
std::optional<std::string> read_open_file(std::uint16_t handle) {
    platform::DosFs& fs = platform::machine().fs();
    std::string bytes;
    char block[4096];
    for (;;) {
        const platform::DosFs::Transfer t = fs.read(handle, block, sizeof block);
        if (t.err != platform::DosErr::None) return std::nullopt;
        bytes.append(block, t.done);
        if (t.done < sizeof block) return bytes;
    }
}

// The list as it was read: its entries, and the file's bytes (nothing when it did not exist).
struct Loaded {
    std::vector<MehrmenEntry> entries;
    std::optional<std::string> bytes;
};

// mehrmen.QZ1 as it stands (no entries when it does not exist); nothing when it cannot be read.
std::optional<Loaded> load_list() {
    platform::DosFs& fs = platform::machine().fs();
    const platform::DosFs::Opened o = fs.open(formats::kMehrmenName, 0, 0);
    if (o.err == platform::DosErr::FileNotFound) return Loaded{};
    if (o.err != platform::DosErr::None) return std::nullopt;
    std::optional<std::string> bytes = read_open_file(o.handle);
    fs.close(o.handle);
    if (!bytes) return std::nullopt;
    return Loaded{formats::read_mehrmen(*bytes).entries, std::move(bytes)};
}

enum class Saved { Yes, Failed, Changed };

// Writes the list whole beside the old file and puts it in its place, only when the file still
// holds what was read (another ZUSATZ may have saved its list meanwhile: Changed, nothing
// written). The file is held against other writers from that look until the new one is in
// place. Failed (the old file as it was) when any step fails.
Saved save_list(const std::vector<MehrmenEntry>& list, const std::optional<std::string>& as_read) {
    platform::DosFs& fs = platform::machine().fs();
    const std::string bytes = formats::write_mehrmen(list);
    const platform::DosFs::Opened o = fs.open(formats::kMehrmenName, 0, 2);  // reading, denying writers
    if (o.err == platform::DosErr::FileNotFound) {
        if (as_read) return Saved::Changed;  // removed meanwhile
        return fs.write_beside(formats::kMehrmenName, kTemporaryStem, bytes) == platform::DosErr::None ? Saved::Yes
                                                                                                       : Saved::Failed;
    }
    if (o.err != platform::DosErr::None) return Saved::Failed;
    const std::optional<std::string> now = read_open_file(o.handle);
    Saved result = Saved::Failed;
    if (now && now != as_read) result = Saved::Changed;
    else if (now && fs.write_beside(formats::kMehrmenName, kTemporaryStem, bytes) == platform::DosErr::None)
        result = Saved::Yes;
    fs.close(o.handle);
    return result;
}

// ---- the screen ------------------------------------------------------------------------------

void put(int row, int col, std::string_view text) {
    con().locate(row, col);
    con().print(text, false);
}

// The frame on rows 2 to 23, columns 3 to 77, with the title in its top line.
void draw_frame() {
    constexpr int kTop = 2, kBottom = 23, kLeft = 3, kRight = 77;
    std::string horizontal;
    for (int c = kLeft + 1; c < kRight; ++c) horizontal += "═"_cp.view();
    put(kTop, kLeft, std::string("╔"_cp) + horizontal + std::string("╗"_cp));
    put(kBottom, kLeft, std::string("╚"_cp) + horizontal + std::string("╝"_cp));
    for (int r = kTop + 1; r < kBottom; ++r) {
        put(r, kLeft, "║"_cp);
        put(r, kRight, "║"_cp);
    }
    constexpr auto kTitle = " Zusatz : programmes en plus du menu "_cp;
    // Centres the title over the 75 columns of the frame: 37 characters leave 38, so it starts at
    // column 3 + 19 = 22.
    put(kTop, kLeft + (kRight - kLeft + 1 - static_cast<int>(kTitle.size())) / 2, kTitle);
}

void blank_row(int row, int col, int count) { put(row, col, std::string(static_cast<std::size_t>(count), ' ')); }

// An entry on its line, both fields as stored.
void show_entry(int row, const MehrmenEntry& e) {
    put(row, kLabelColumn, e.label);
    put(row, kProgramColumn, e.program);
}

void set_up_screen(const std::vector<MehrmenEntry>& list) {
    con().color(15, 1);
    con().cls();
    draw_frame();
    put(4, 4, "Nom d'utilisateur max. 25 caracts. et EXE-nom max. 8 caracts  Return= Fin"_cp);
    put(5, 13, "Dessein: nom d' utilisateur         EXE Nom  (Return)"_cp);
    put(6, 1, "  ╟─────────────────────────────────────────────────────────────────────────╢"_cp);
    con().color(14, 1);
    for (std::size_t i = 0; i < list.size() && i < static_cast<std::size_t>(kLines); ++i)
        show_entry(static_cast<int>(i) + 1 + kLineRowOffset, list[i]);
}

// A message on row 21 after a beep (BEEP: 800 Hz for a quarter of a second), for a pause; then
// the row is blanked.
void show_message(int number) {
    const Message m = message_text(number);
    platform::machine().sound(800, 0.25 * platform::kTicksPerSecond);
    put(kMessageRow, m.column, m.text);
    pause(kMessageSeconds);
    // Columns 4 to 76, so that the frame's sides at 3 and 77 stay.
    blank_row(kMessageRow, 4, 73);
}

[[noreturn]] void goodbye() {
    con().cls();
    put(12, 37, "Bye ...");
    pause(kGoodbyeSeconds);
    start_program(kMenuProgram);
}

std::string read_at(int row, int col) {
    con().locate(row, col);
    return con().line_input(platform::machine().keyboard(), false);
}

// Edits the list line by line until an empty label on a line without an entry, or the last line.
void edit(std::vector<MehrmenEntry>& list) {
    for (std::size_t n = 1;;) {
        if (n > static_cast<std::size_t>(kLines)) {
            show_message(5);
            return;
        }
        const int row = static_cast<int>(n) + kLineRowOffset;
        const bool existing = n <= list.size();
        // Each field is cleared before it is read, so that nothing of the old text stands
        // behind a shorter one typed over it; the line then shows the entry as it is kept.
        blank_row(row, kLabelColumn, static_cast<int>(formats::kMehrmenLabel));
        const std::string label = read_at(row, kLabelColumn);
        if (label.empty()) {
            if (!existing) return;
            show_entry(row, list[n - 1]);
            ++n;
            continue;
        }
        blank_row(row, kProgramColumn, static_cast<int>(formats::kMehrmenProgram));
        const std::string typed = read_at(row, kProgramColumn);
        ProgramName program;
        if (label.size() > formats::kMehrmenLabel || typed.size() > formats::kMehrmenProgram)
            program.message = 1;
        else
            program = complete_program(typed, existing ? list[n - 1].program_text() : std::string());
        if (program.message != 0) {
            show_message(program.message);
            if (program.message == 1) blank_row(row, 5, 72);
            continue;
        }
        const MehrmenEntry entry = formats::make_mehrmen_entry(label, program.name);
        show_entry(row, entry);
        if (existing) list[n - 1] = entry;
        else list.push_back(entry);
        ++n;
    }
}

}  // namespace

Message message_text(int number) {
    static constexpr auto k1 = "*** Longeur de désignation pas possible ***"_cp;
    static constexpr auto k2 = "*** Nom de programme pas possible ***"_cp;
    static constexpr auto k3 = "*** Aucun fichier sera crée ***"_cp;
    static constexpr auto k4 = "*** Seulement  EXE fichiers possible ***"_cp;
    static constexpr auto k5 = "*** Liste pleine, pas d'autre programme ***"_cp;
    static constexpr auto k6 = "*** Erreur : liste pas écrite ***"_cp;
    static constexpr auto k7 = "*** Erreur : liste pas lue ***"_cp;
    static constexpr auto k8 = "*** Liste changée entre-temps, pas écrite ***"_cp;
    switch (number) {
    case 1: return {15, k1};
    case 2: return {20, k2};
    case 3: return {23, k3};
    case 4: return {20, k4};
    case 5: return {15, k5};
    case 6: return {22, k6};
    case 8: return {18, k8};
    default: return {24, k7};
    }
}

ProgramName complete_program(std::string_view typed, std::string_view kept) {
    // The kept name is returned as it is, without the tests below.
    if (typed.empty() && !kept.empty()) return {0, std::string(kept)};
    constexpr std::string_view kExe = ".exe";
    std::string name(typed);
    if (name.find('.') == std::string::npos) name += kExe;
    else if (!name.ends_with(kExe)) return {4, {}};
    // Both branches above leave a name ending in ".exe", so the subtraction cannot go below 0.
    // Nine letters without a dot, typed within the 12 allowed, reach this point and get message 1.
    const std::string_view base = std::string_view(name).substr(0, name.size() - kExe.size());
    if (base.size() > 8) return {1, {}};
    if (base.empty() || base.find_first_of(":\\/") != std::string_view::npos) return {2, {}};
    return {0, name};
}

std::vector<MehrmenEntry> place_end_entry(std::vector<MehrmenEntry> list) {
    if (list.size() >= 4 && begins_with(list[3].program, formats::mehrmen_end::Program)) return list;
    MehrmenEntry end = formats::make_mehrmen_entry(formats::mehrmen_end::Label, formats::mehrmen_end::Program);
    const auto is_end = [](const MehrmenEntry& e) { return e.program_text() == formats::mehrmen_end::Program; };
    // The first end entry is copied before all of them are erased, so its label survives and
    // duplicates shrink to one.
    if (const auto first = std::find_if(list.begin(), list.end(), is_end); first != list.end()) end = *first;
    std::erase_if(list, is_end);
    // Counted without the end entries. Two programs A and B become A, B, empty, end, empty; four,
    // A to D, become A, B, C, end, D. The resize can only lengthen the list, as it holds at most 3
    // here.
    if (list.size() < 4) {
        const MehrmenEntry empty = formats::make_mehrmen_entry("", "");
        list.resize(3, empty);
        list.push_back(end);
        list.push_back(empty);
    } else {
        list.insert(list.begin() + 3, end);
    }
    return list;
}

void main(const std::vector<std::string>&) {
    for (;;) {
        const std::optional<Loaded> loaded = load_list();
        std::vector<MehrmenEntry> list = loaded ? loaded->entries : std::vector<MehrmenEntry>{};
        set_up_screen(list);
        if (!loaded) {
            show_message(7);
            goodbye();
        }
        edit(list);
        if (list.empty()) {
            show_message(3);
            goodbye();
        }
        con().color(15, 1);
        put(kMessageRow, 25, "Toutes données correctes O/N   O"_cp);
        const std::string answer = read_at(kMessageRow, 54);
        con().color(14, 1);
        if (answer == "n" || answer == "N") continue;  // every change dropped: the file's list again
        blank_row(kMessageRow, 4, 73);
        const Saved saved = save_list(place_end_entry(std::move(list)), loaded->bytes);
        if (saved == Saved::Changed) {  // the other program's list is shown, to be edited again
            show_message(8);
            continue;
        }
        if (saved == Saved::Failed) show_message(6);
        goodbye();
    }
}

}  // namespace companions::zusatz
