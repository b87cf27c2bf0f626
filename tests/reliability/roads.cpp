/*
 * Drives the archive programs for the reliability tests: it lays out a demo archive and the
 * request files, queues the keys of a user's way through the screens, and judges a run by how it
 * ended. The key functions only queue steps, so call them in the order of the screens and before
 * the function that runs the program. A run counts as good only if its script was also played to
 * the end. Answers stands in front of that script and replies to messages that may come up at any
 * moment.
 */
#include "roads.h"

#include <algorithm>
#include <filesystem>

#include "copyconv/zelb.h"
#include "formats/mskline.h"
#include "formats/qazx.h"
#include "formats/sortinf.h"
#include "indexbuilder/qazm1.h"
#include "indexengine/idxfile.h"
#include "outside/mkarchiv/producers.h"
#include "platform/cp437.h"
#include "rearrange/u.h"
#include "retrieval/rcf.h"
#include "sortmerge/qmp.h"

namespace reliability::roads {

using namespace platform::literals;
using platform::testing::Step;
using platform::testing::wait_text;
namespace keys = platform::keys;

bool has(const std::string& host, std::string_view part) { return host.find(part) != std::string::npos; }

// True only if the program ended by chaining to `next` and no scripted step is left over; a run
// that chains too early therefore fails even with the right name.
bool ran(TestMachine& tm, const platform::ProgramMain& main, std::string_view next) {
    const platform::RunOutcome out = tm.run(main);
    return out.end == RunEnd::Chain && out.chain_name == next && tm.script().done();
}

// ---- answers -------------------------------------------------------------------------------------

Answers::Answers(TestMachine& tm, std::vector<Answer> answers)
    : tm_(tm), answers_(std::move(answers)), counts_(answers_.size()) {
    // Takes the script's place as key source. The object must live as long as the runs it answers,
    // since the destructor gives the keyboard back to the script.
    tm.machine().keyboard().set_source(this);
}

Answers::~Answers() { tm_.machine().keyboard().set_source(&tm_.script()); }

// A message gets its key once while it stays up, or at every look if `again` is set. If the
// keyboard does not accept the key, answered_ stays as it was and the next look tries again.
// Otherwise the script supplies the keys, even with an answered message still showing.
void Answers::pump(platform::Keyboard& kb, bool block) {
    const int now = showing();
    if (now >= 0 && (now != answered_ || answers_[static_cast<std::size_t>(now)].again) &&
        kb.push(answers_[static_cast<std::size_t>(now)].key)) {
        answered_ = now;
        ++counts_[static_cast<std::size_t>(now)];
        return;
    }
    // Once the message is gone it counts as new, so the same text coming up later is answered and
    // counted again.
    if (now < 0) answered_ = -1;
    tm_.script().pump(kb, block);
}

// The message on the screen, looked for again only when the screen has changed.
int Answers::showing() {
    constexpr std::size_t kColumns = platform::Video::kColumns, kBytes = platform::Video::kRows * kColumns * 2;
    const std::uint8_t* cells = tm_.video().shown();
    // The size test fails on the first call, when no screen has been kept yet, and so forces a
    // first search.
    if (screen_.size() == kBytes && std::equal(screen_.begin(), screen_.end(), cells)) return showing_;
    screen_.assign(cells, cells + kBytes);
    showing_ = -1;
    std::string text;
    // Each cell is two bytes with the character first; the step of 2 leaves out the attributes, so
    // colour does not matter to the search.
    for (std::size_t k = 0; k < kBytes; k += 2) text += static_cast<char>(cells[k]);
    // The earliest entry in the list wins when several messages show. Rows are searched one by
    // one, so a text that runs over a row's end is not found.
    for (std::size_t i = 0; i < answers_.size() && showing_ < 0; ++i)
        for (std::size_t at = 0; at < text.size() && showing_ < 0; at += kColumns)
            if (std::string_view(text).substr(at, kColumns).find(answers_[i].text) != std::string_view::npos)
                showing_ = static_cast<int>(i);
    return showing_;
}

// ---- the archive -------------------------------------------------------------------------------

void archive(TestMachine& tm, int records) { producers::make_demo_archive(tm.folder(), static_cast<std::uint64_t>(records)); }

// Reads the mask from the archive on the test machine, so archive() has to come first. The data
// arrives in blocks, which are joined into one string.
std::string other_records(const TestMachine& tm, int n, std::string_view name12) {
    const formats::MaskFile mask = formats::read_mask(tm.read_file("ARCHIV/DEMO.MSK"));
    std::string out;
    producers::DataOptions o;
    o.records = static_cast<std::uint64_t>(n);
    o.seed = 99;
    producers::generate_data(mask, name12, o, [&](std::string_view block) { out += block; });
    return out;
}

// Keeps the file's last kL bytes behind the first n records: n = 3 on a file of 11 records gives
// records 1, 2, 3 and 11. A file shorter than kL makes the subtraction wrap and substr throw.
std::string first_records(const std::string& file, int n) {
    return file.substr(0, static_cast<std::size_t>(n) * kL) + file.substr(file.size() - kL);
}

// The folder bears the same name as the file in it: DEMO gives ARCHIV/DEMO.I01/DEMO.I01.
void name_index(TestMachine& tm, std::string_view name) {
    const std::string dir = "ARCHIV/" + std::string(name) + ".I01";
    std::filesystem::create_directories(tm.path(dir));
    tm.write_file(dir + "/" + std::string(name) + ".I01",
                  indexengine::new_index_bytes(20, false, indexengine::make_keydesc({{20, 21, false}}, false)));
}

// ---- the retrieval program ----------------------------------------------------------------------

bool retrieval(TestMachine& tm, int variant, RunEnd end) {
    tm.write_file("QUARN.QZ1", "");
    const platform::RunOutcome out = tm.run([variant](const std::vector<std::string>& a) { retrieval::run(a, variant); });
    return out.end == end && tm.script().done();
}

// The closing wait keeps steps queued later from reaching the program before the list is up.
void to_list(TestMachine& tm, std::string_view term) {
    tm.keys(wait_text(7, 3, " NAME        :"), term, keys::F3, wait_text(2, 23, "Nombre:"));
}

void annex(TestMachine& tm, char hot) {
    tm.keys(keys::F7, wait_text(11, 36, " 1 Sauveg"), platform::char_key(static_cast<std::uint8_t>(hot)), keys::Enter);
}

void file_name(TestMachine& tm, std::string_view typed) {
    tm.keys(wait_text(7, 47, "Indiquer nom fichier"), keys::F4, typed, keys::Enter);
}

void back_in_list(TestMachine& tm) { tm.keys(wait_text(24, 2, "ESC=Fin F1=Auxiliaire")); }

void leave_list(TestMachine& tm) { tm.keys(keys::Esc, wait_text(7, 3, " NAME        :"), keys::Esc); }

// F9 marks and also moves down a row: from row 5 one Down leads to row 7, and the third F9 marks
// row 8 with no Down. Row 6 stays unmarked.
void mark_three(TestMachine& tm) {
    tm.keys(keys::F9, wait_text(5, 2, "√"), keys::Down, keys::F9, wait_text(7, 2, "√"), keys::F9, wait_text(8, 2, "√"));
}

// The third record starts at 2 * kL and the name is the 20 bytes at offset 20, cut at the first
// blank. A name that fills the field has no blank; find then gives npos and the whole field is
// returned.
std::string third_name(const TestMachine& tm) {
    const std::string n = platform::cp437::to_utf8(tm.read_file("ARCHIV/DEMO.100").substr(2 * kL + 20, 20));
    return n.substr(0, n.find(' '));
}

const std::string kAbandoned = "Traitement abandonnée"_cp;

// ---- the index builder ----------------------------------------------------------------------------

bool qazp(TestMachine& tm) {
    tm.write_file("QUARN.QZ1", "");
    return ran(tm, indexbuilder::program(indexbuilder::kQAZP), "zobl.exe");
}

// `data12` takes the padded form of the mask's name beside it: eight characters filled with
// blanks, the point, three more.
void hand_off(TestMachine& tm, std::string_view data12, long first) {
    tm.write_file("QAZX.QZ1", formats::write_hand_off("C:\\ARCHIV\\DEMO    .MSK", "C:\\ARCHIV\\" + std::string(data12), first,
                                                      formats::CountForm::LeadingBlank));
}

const std::string kBuilderError = "F E H L E R :";

// ---- the rearrangement program --------------------------------------------------------------------

bool rearrangement(TestMachine& tm, std::string_view next) {
    tm.write_file("QUARN.QZ1", "");
    return ran(tm, rearrange::main, next);
}

// `item` 1 goes Up from where the menu opens, any other value Down. The target length 080 is the
// length that the two rows of kSwap fill.
void select(TestMachine& tm, std::string_view name, int item) {
    tm.keys(wait_text(8, 31, "  Sélect fichier"), "s", wait_text(5, 10, " Sélection fichier départ"), keys::Enter);
    tm.keys(wait_text(10, 25, "Longueur du fichier but:"), keys::F4, "080", keys::Enter);
    tm.keys(wait_text(7, 51, "Fichier but"), name, keys::Enter, wait_text(13, 31, " Réécrire "));
    tm.keys(item == 1 ? keys::Up : keys::Down, keys::Enter);
}

void road(TestMachine& tm, std::string_view table) {
    tm.keys(wait_text(8, 31, "  Sélect fichier"), "r", wait_text(12, 20, "F1= Aux. │ Nom tableau  :"), keys::F4, table,
            keys::Enter, wait_text(13, 31, "Réagencement fichier"));
}

void leave_menu(TestMachine& tm) { tm.keys(wait_text(8, 31, "  Sélect fichier"), keys::Esc); }

// Ends are inclusive: row(1, 41, 40, 1) gives 001, from 041 to 080, length 040, to 001 through
// 040. Values must lie in 0 to 999; a fourth digit would make 3 - s.size() wrap and the string
// constructor throw.
formats::UmwRow row(int n, int from, int length, int to) {
    const auto three = [](int v) {
        const std::string s = std::to_string(v);
        return std::string(3 - s.size(), '0') + s;
    };
    return {three(n), three(from), three(from + length - 1), three(length), "N", "", three(to), three(to + length - 1)};
}

// Exchanges the halves of an 80-byte record: 41-80 go to 1-40, and 1-40 go to 41-80.
const std::vector<formats::UmwRow> kSwap = {row(1, 41, 40, 1), row(2, 1, 40, 41)};

// Answers compares with the raw bytes of the screen, so texts with accents must be turned into its
// code page by _cp. Entries without a key use the default of Answer.
std::vector<Answers::Answer> run_stopped() {
    return {{"Réagencement interrompu"_cp},
            {"QAZX.QZ1 non écrit"_cp},
            {" Accès interdit"_cp, platform::char_key('i')},
            {"Tableau non sauvegardé"_cp}};
}

// ---- the sort and the run-merge programs ----------------------------------------------------------

const std::map<std::string, std::string> kTenRecordSegments = {
    {"DOS_MEM_FREE", std::to_string(sortmerge::qmp::kReserve + 11 * 100)}};

// Positions count from one: 21 with length 20 is the name that third_name() reads at offset 20.
// The second key ends at 71 + 10 - 1 = 80, inside the record of 100.
void request(TestMachine& tm) {
    const std::vector<formats::RequestedKey> keys = {{21, 20, "AUF"}, {71, 10, "AB"}};
    tm.write_file("sort.inf", formats::write_sort_request("C:\\ARCHIV\\DEMO.100", 100, keys));
}

std::vector<Answers::Answer> sort_stopped() { return {{"Place disque insuffisante"}, {"Erreur disque"}}; }

// ---- ZELB -------------------------------------------------------------------------------------

platform::ProgramMain zelb_program(int variant) {
    // The variant is captured by value because the returned function outlives this call.
    return [variant](const std::vector<std::string>& a) { copyconv::run(a, variant); };
}

bool zelb(TestMachine& tm, int variant, std::string_view next) {
    tm.write_file("QUARN.QZ1", "");
    return ran(tm, zelb_program(variant), next);
}

namespace {

// A name typed into a field of eight characters: Enter after a shorter one.
void name_field(TestMachine& tm, char drive, std::string_view name) {
    tm.keys(drive ? platform::char_key(static_cast<std::uint8_t>(drive)) : keys::Enter, name);
    if (name.size() < 8) tm.keys(keys::Enter);
}

constexpr std::string_view kZelbMenu = "Sauvegarde/copie/interclas./conversion";

// Items count from 1 and the menu opens on the first, so item 3 takes two Downs.
void menu_item(TestMachine& tm, int item) {
    tm.keys(wait_text(2, 22, kZelbMenu));
    for (int i = 1; i < item; ++i) tm.keys(keys::Down);
    tm.keys(keys::Enter);
}

// Pass 0 when the target does not exist yet: the wait would otherwise look for a question that
// never comes.
void if_there(TestMachine& tm, char existing) {
    if (existing) tm.keys(wait_text(0, 0, "déjà existant"), platform::char_key(static_cast<std::uint8_t>(existing)));
}

}  // namespace

void copy_keys(TestMachine& tm, const std::vector<CopyRow>& rows, std::string_view target, char drive, char existing) {
    menu_item(tm, 1);
    for (const CopyRow& r : rows) {
        name_field(tm, r.drive, r.name);
        tm.keys(std::to_string(r.from), keys::Enter, std::to_string(r.to), keys::Enter);
    }
    // F1 ends the list early; after a fifth row the form goes on by itself. More than five rows do
    // not fit these keys.
    if (rows.size() < 5) tm.keys(keys::F1);
    name_field(tm, drive, target);
    if_there(tm, existing);
}

void export_keys(TestMachine& tm, std::string_view source, std::string_view target, char drive, char existing) {
    menu_item(tm, 2);
    name_field(tm, 0, source);
    name_field(tm, drive, target);
    tm.keys("CR1", keys::Enter);  // the extension, typed on at its place
    if_there(tm, existing);
}

// Unlike name_field(), the target here is followed by Enter whatever its length.
void import_keys(TestMachine& tm, std::string_view source, std::string_view target, char existing) {
    menu_item(tm, 3);
    name_field(tm, 0, source);
    tm.keys(keys::Enter);  // the extension shown, kept
    tm.keys(keys::Enter, target, keys::Enter);
    if_there(tm, existing);
}

void leave_zelb(TestMachine& tm) { tm.keys(wait_text(2, 22, kZelbMenu), keys::Esc); }

// With `again` set, each look at the keys sends the answer while the message stands, so a program
// that repeats its question without clearing the screen still gets a reply. `change` adds the
// answer for the request to change the disk.
std::vector<Answers::Answer> copy_stopped(bool change) {
    std::vector<Answers::Answer> a = {{"changement disque"_cp, platform::char_key('I'), true},
                                      {"DOS signale défaut"_cp, platform::char_key('I'), true}};
    if (change) a.push_back({"<C>hanger disque"_cp, platform::char_key('C'), true});
    return a;
}

bool qaz(TestMachine& tm) {
    tm.write_file("QUARN.QZ1", "");
    return ran(tm, indexbuilder::program(indexbuilder::kQAZ), "ZELB.exe");
}

// ---- ZUSATZ -------------------------------------------------------------------------------------

std::vector<Step> list_keys() {
    // The steps are returned, not queued, so the caller decides where in its script they go.
    std::vector<Step> s(4, platform::testing::press(keys::Enter));  // the four entries kept
    for (const std::string_view typed : {"Jeu", "jeu"}) {
        for (const Step& k : platform::testing::type(typed)) s.push_back(k);
        s.push_back(platform::testing::press(keys::Enter));
    }
    s.push_back(platform::testing::press(keys::Enter));  // the line after it ends the list
    s.push_back(platform::testing::press(keys::Enter));  // "O"
    return s;
}

}  // namespace reliability::roads
