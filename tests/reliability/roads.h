// The roads through each program that the campaign's jobs and the two-process tests take: the
// demo archive, the keys of each program's dialogues, whole runs, and a key source that answers
// the programs' messages.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "formats/umw.h"
#include "platform/keys.h"
#include "platform/program.h"
#include "platform/testing/test_machine.h"

namespace reliability::roads {

using platform::testing::TestMachine;
using RunEnd = platform::RunOutcome::End;

bool has(const std::string& host, std::string_view part);
// A whole run that ends with the chain start of `next`, every key of the script taken.
bool ran(TestMachine& tm, const platform::ProgramMain& main, std::string_view next);

// Answers the program's messages, whichever shows (anywhere on the screen) and as often as one
// shows while the program waits for a key, each with its key (Enter unless said otherwise); the
// test's key script goes on around them. A key of the script meant for after a message waits
// for a text that the message covers.
class Answers final : public platform::KeySource {
public:
    struct Answer {
        std::string text;  // CP437
        platform::Key key = platform::keys::Enter;
        // A box that may show again as soon as it is answered (the same failure met once more
        // on the way out): answered at every look at the keys while it shows. Only for a
        // program that takes no second key while the answered box is still on the screen.
        bool again = false;
    };
    Answers(TestMachine& tm, std::vector<Answer> answers);
    ~Answers() override;
    Answers(const Answers&) = delete;
    Answers& operator=(const Answers&) = delete;
    void pump(platform::Keyboard& kb, bool block) override;
    // How often message i was answered.
    int shown(std::size_t i) const { return counts_[i]; }

private:
    int showing();
    TestMachine& tm_;
    std::vector<Answer> answers_;
    std::vector<int> counts_;
    int answered_ = -1;
    std::vector<std::uint8_t> screen_;
    int showing_ = -1;
};

// ---- the archive ----
inline constexpr std::size_t kL = 100;
// The demo archive: DEMO.MSK, DEMO.100 of `records` records, PNAME.QZ1, the first file of one
// index on the name (DEMO.I01) and QAZX.QZ1 for every record.
void archive(TestMachine& tm, int records);
// Records of the demo mask from another seed, closed by an end record naming `name12`.
std::string other_records(const TestMachine& tm, int n, std::string_view name12);
// The first n records of a data file and its end record.
std::string first_records(const std::string& file, int n);
// The first index file of an index on the name, beside ARCHIV/<name>.100.
void name_index(TestMachine& tm, std::string_view name);

// ---- the retrieval program ----
bool retrieval(TestMachine& tm, int variant, RunEnd end = RunEnd::Chain);
// From the keyword form to the hit list of a term typed in the first field ("?": every record).
void to_list(TestMachine& tm, std::string_view term = "?");
// F7, then the annex line whose hot key is `hot`.
void annex(TestMachine& tm, char hot);
void file_name(TestMachine& tm, std::string_view typed);
// The list's status line, drawn again after the progress bar of an annex action and its message.
void back_in_list(TestMachine& tm);
// From the hit list out of the program.
void leave_list(TestMachine& tm);
// The first, third and fourth line of the list marked (F9 marks a line and goes to the next).
void mark_three(TestMachine& tm);
// The name of the data file's third record, a term some records hold.
std::string third_name(const TestMachine& tm);
extern const std::string kAbandoned;  // "Traitement abandonnée"

// ---- the index builder ----
bool qazp(TestMachine& tm);
void hand_off(TestMachine& tm, std::string_view data12, long first);
extern const std::string kBuilderError;  // "F E H L E R :"

// ---- the rearrangement program ----
bool rearrangement(TestMachine& tm, std::string_view next);
// " Sélect fichier": DEMO.100 (the first data file listed) into ARCHIV/<name>.100, written anew
// (item 1) or extended (item 3).
void select(TestMachine& tm, std::string_view name, int item);
// " Réagencement" with the table `name`, which exists, up to its action menu.
void road(TestMachine& tm, std::string_view table);
void leave_menu(TestMachine& tm);
// A copying row of a table: source from, length, target from.
formats::UmwRow row(int n, int from, int length, int to);
// The halves of the data part swapped.
extern const std::vector<formats::UmwRow> kSwap;
// A failed open or write: the error trap's box, given up, then the run's message.
std::vector<Answers::Answer> run_stopped();

// ---- the sort and the run-merge programs ----
// Segments of 10 records of 100 bytes.
extern const std::map<std::string, std::string> kTenRecordSegments;
// The caller's request: by name, ascending, then by date, descending.
void request(TestMachine& tm);
// Refused for want of room before anything is written, or stopped by a failed write.
std::vector<Answers::Answer> sort_stopped();

// ---- ZELB ----
platform::ProgramMain zelb_program(int variant);
// A run of the copy program in `variant` (the launch token made first) that ends with the chain
// start of `next`, every key taken.
bool zelb(TestMachine& tm, int variant, std::string_view next);
// A source row of the copy: a file of the working directory (or of `drive`) and a range.
struct CopyRow {
    std::string name;
    int from = 1, to = 1;
    char drive = 0;
};
// Menu item 1: the rows, F1, the target's name (in the working directory, or on `drive`) and,
// for one that exists, `existing` ('A' to append, 'E' to write it anew).
void copy_keys(TestMachine& tm, const std::vector<CopyRow>& rows, std::string_view target, char drive = 0,
               char existing = 0);
// Menu item 2: the data file `source` of the working directory into the text `target`.CR1 (on
// `drive`), and for one that exists `existing` ('A' to append, 'E' to write it anew).
void export_keys(TestMachine& tm, std::string_view source, std::string_view target, char drive = 0, char existing = 0);
// Menu item 3: the text `source`.CR1 of the working directory into the data file `target` (empty:
// the current one, which the dialogue shows), and for one that exists `existing`.
void import_keys(TestMachine& tm, std::string_view source, std::string_view target, char existing = 0);
// Back at the main menu, and out to the launcher.
void leave_zelb(TestMachine& tm);
// The messages that end a copy or a conversion on a full disk, each answered "I": the box without
// a disk change and the DOS error boxes; with `change`, the disk change answered "C" too.
std::vector<Answers::Answer> copy_stopped(bool change = false);
// The index builder's build that goes back to the copy program, from the hand-off file as it is.
bool qaz(TestMachine& tm);

// ---- ZUSATZ ----
// The four entries of the list kept, "Jeu" added, the answer "O".
std::vector<platform::testing::Step> list_keys();

}  // namespace reliability::roads
