#include "companions/hilfe.h"

#include "companions/chain.h"
#include "lowlevel/dir.h"
#include "lowlevel/dosname.h"
#include "platform/cp437.h"
#include "platform/machine.h"
#include "platform/program.h"

namespace companions::hilfe {

using namespace platform::literals;

namespace {

constexpr std::int16_t kFileMask = 0x27;  // read-only, hidden, system, archive: files only
constexpr std::int16_t kFound = 0;

// What the run found: whether work is pending, and the notes to show.
struct Run {
    bool pending = false;
    std::vector<std::string> notes;

    // Deletes the file; one that stays is noted and counts as pending work. A file gone by the
    // time of the deletion is no failure; a name longer than the routines take is one.
    void remove(const std::string& path) {
        std::int16_t err = -1;
        if (lowlevel::buffer_name(path)) lowlevel::FILEKILL(path, err);
        else err = 3;
        if (err == 0 || err == -1) return;
        pending = true;
        notes.push_back(std::string("*** Fichier pas effacé : "_cp) + path + " ***");
    }
};

// Whether the directory entry is a symbolic link to a directory (the file layer follows links
// that stay inside the drive and shows them as plain directories).
bool linked_directory(const std::string& path) {
    platform::FindState st;
    return platform::machine().fs().find_first(path, platform::attr::Directory, st) == platform::DosErr::None &&
           (st.current.attr & platform::attr::Directory) != 0 && st.current.link;
}

// Every file of the pattern's directory, deleted one by one over the search that finds them;
// true when the search found any.
bool clear_directory(Run& run, const std::string& pattern) {
    const std::string directory = pattern.substr(0, pattern.rfind('\\') + 1);
    std::int16_t result = 0;
    lowlevel::FFIRST(pattern, kFileMask, result);
    if (result != kFound) return false;
    for (; result == kFound; lowlevel::FNEXT(result)) {
        std::string name(12, ' ');
        std::int16_t length = 0;
        lowlevel::FNAME(name, length);
        if (length > 0) run.remove(directory + name.substr(0, static_cast<std::size_t>(length)));
    }
    return true;
}

// Whether any file matches (a search over a pattern of any length, as the file tests take only
// 64 characters).
bool any_file(const std::string& pattern) {
    std::int16_t result = 0;
    lowlevel::FFIRST(pattern, kFileMask, result);
    return result == kFound;
}

void show_notes(const std::vector<std::string>& notes) {
    if (notes.empty()) return;
    platform::Console& con = platform::machine().console();
    con.color(7, 0);
    const int rows = platform::Video::kRows - kNoteRow + 1;
    const std::size_t width = platform::Video::kColumns - kNoteColumn + 1;
    for (std::size_t i = 0; i < notes.size(); ++i) {
        const int row = kNoteRow + static_cast<int>(i % static_cast<std::size_t>(rows));
        if (row == kNoteRow && i > 0) {  // the rows are full: the next page after the pause
            pause(kNoteSeconds);
            con.cls();
        }
        con.locate(row, kNoteColumn);
        con.print(std::string_view(notes[i]).substr(0, width), false);
    }
    pause(kNoteSeconds);
}

}  // namespace

std::string work_pattern(char drive, std::string_view dircur, std::string_view directory) {
    std::string p(1, drive);
    p += ':';
    if (dircur != "\\") p += dircur;
    p += '\\';
    p += directory;
    p += "\\*.*";
    return p;
}

void main(const std::vector<std::string>&) {
    platform::Console& con = platform::machine().console();
    con.cls();
    Run run;
    for (const char* name : {"C.ODE", "PNAME.QZ1"})
        if (lowlevel::FILETEST(name)) run.remove(name);

    std::string drive(1, ' ');
    lowlevel::DRVLETTER(drive);
    const std::string dircur = lowlevel::DIRCUR("");
    const std::string arbeit = work_pattern(drive[0], dircur, "ARBEIT");
    if (linked_directory(arbeit.substr(0, arbeit.rfind('\\')))) {
        run.pending = true;
        run.notes.push_back(std::string("*** ARBEIT : lien, rien effacé ***"_cp));
    } else if (clear_directory(run, arbeit)) {
        run.pending = true;
    }
    if (any_file(work_pattern(drive[0], dircur, "USER"))) run.pending = true;
    con.cls();

    if (!run.pending && lowlevel::FILETEST("BMD.BMD")) run.remove("BMD.BMD");
    show_notes(run.notes);
    if (!run.pending && platform::program_exists(kNextProgram)) start_program(kNextProgram);
    start_program(kMenu);
}

}  // namespace companions::hilfe
