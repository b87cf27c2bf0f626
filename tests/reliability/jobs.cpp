// The table of jobs: each program of the system on a small demo archive, with its keys and the
// rules for the files it touches (campaign.h). A job of another program is one more entry.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <stdexcept>

#include "campaign.h"
#include "companions/zusatz.h"
#include "formats/endrec.h"
#include "formats/mehrmen.h"
#include "formats/mskline.h"
#include "formats/qazx.h"
#include "formats/sortinf.h"
#include "formats/umw.h"
#include "indexbuilder/qazm1.h"
#include "indexengine/idxfile.h"
#include "outside/mkarchiv/producers.h"
#include "platform/cp437.h"
#include "platform/keys.h"
#include "rearrange/u.h"
#include "retrieval/rcf.h"
#include "sortmerge/qmp.h"
#include "sortmerge/velkorpa.h"

namespace reliability {

using platform::testing::Step;
using platform::testing::wait_text;
using RunEnd = platform::RunOutcome::End;
namespace keys = platform::keys;
namespace fs = std::filesystem;

namespace {

bool has(const std::string& host, std::string_view part) { return host.find(part) != std::string::npos; }
bool ran(TestMachine& tm, const platform::ProgramMain& main, std::string_view next) {
    const platform::RunOutcome out = tm.run(main);
    return out.end == RunEnd::Chain && out.chain_name == next && tm.script().done();
}

// Answers the program's messages, whichever shows (anywhere on the screen) and as often as one
// shows while the program waits for a key, each with its key (Enter unless said otherwise); the
// test's key script goes on around them. `shown(i)` tells how often message i was answered.
class Answers final : public platform::KeySource {
public:
    struct Answer {
        std::string text;  // CP437, anywhere on the screen
        platform::Key key = keys::Enter;
    };
    Answers(TestMachine& tm, std::vector<Answer> answers) : tm_(tm), answers_(std::move(answers)), counts_(answers_.size()) {
        tm.machine().keyboard().set_source(this);
    }
    ~Answers() override { tm_.machine().keyboard().set_source(&tm_.script()); }
    Answers(const Answers&) = delete;
    Answers& operator=(const Answers&) = delete;
    void pump(platform::Keyboard& kb, bool block) override {
        const int now = showing();
        if (now >= 0 && now != answered_ && kb.push(answers_[static_cast<std::size_t>(now)].key)) {
            answered_ = now;
            ++counts_[static_cast<std::size_t>(now)];
            return;
        }
        if (now < 0) answered_ = -1;
        tm_.script().pump(kb, block);
    }
    int shown(std::size_t i) const { return counts_[i]; }

private:
    // The message on the screen, looked for again only when the screen has changed.
    int showing() {
        constexpr std::size_t kBytes = platform::Video::kRows * platform::Video::kColumns * 2;
        const std::uint8_t* cells = tm_.video().shown();
        if (screen_.size() == kBytes && std::equal(screen_.begin(), screen_.end(), cells)) return showing_;
        screen_.assign(cells, cells + kBytes);
        showing_ = -1;
        std::string text;
        for (std::size_t k = 0; k < kBytes; k += 2) text += static_cast<char>(cells[k]);
        for (std::size_t i = 0; i < answers_.size() && showing_ < 0; ++i)
            for (std::size_t row = 0; row < platform::Video::kRows && showing_ < 0; ++row)
                if (std::string_view(text).substr(row * platform::Video::kColumns, platform::Video::kColumns).find(answers_[i].text) !=
                    std::string_view::npos)
                    showing_ = static_cast<int>(i);
        return showing_;
    }
    TestMachine& tm_;
    std::vector<Answer> answers_;
    std::vector<int> counts_;
    int answered_ = -1;
    std::vector<std::uint8_t> screen_;
    int showing_ = -1;
};

// ---- the archive -------------------------------------------------------------------------------

// The demo archive: DEMO.MSK, DEMO.100 of `records` records, PNAME.QZ1, the first file of one
// index on the name (DEMO.I01) and QAZX.QZ1 for every record.
void archive(TestMachine& tm, int records) { producers::make_demo_archive(tm.folder(), static_cast<std::uint64_t>(records)); }

// Records of the demo mask from another seed, closed by an end record naming `name12`.
std::string other_records(const TestMachine& tm, int n, std::string_view name12) {
    const formats::MaskFile mask = formats::read_mask(tm.read_file("ARCHIV/DEMO.MSK"));
    std::string out;
    producers::DataOptions o;
    o.records = static_cast<std::uint64_t>(n);
    o.seed = 99;
    producers::generate_data(mask, name12, o, [&](std::string_view block) { out += block; });
    return out;
}

constexpr std::size_t kL = 100;
std::string first_records(const std::string& file, int n) { return file.substr(0, n * kL) + file.substr(file.size() - kL); }

// ---- the retrieval program ----------------------------------------------------------------------

bool retrieval(TestMachine& tm, int variant, RunEnd end = RunEnd::Chain) {
    tm.write_file("QUARN.QZ1", "");
    const platform::RunOutcome out = tm.run([variant](const std::vector<std::string>& a) { retrieval::run(a, variant); });
    return out.end == end && tm.script().done();
}
// From the keyword form to the hit list of a term typed in the first field ("?": every record).
void to_list(TestMachine& tm, std::string_view term = "?") {
    tm.keys(wait_text(7, 3, " NAME        :"), term, keys::F3, wait_text(2, 23, "Nombre:"));
}
// F7, then the annex line whose hot key is `hot`.
void annex(TestMachine& tm, char hot) {
    tm.keys(keys::F7, wait_text(11, 36, " 1 Sauveg"), platform::char_key(static_cast<std::uint8_t>(hot)), keys::Enter);
}
void file_name(TestMachine& tm, std::string_view typed) {
    tm.keys(wait_text(7, 47, "Indiquer nom fichier"), keys::F4, typed, keys::Enter);
}
// The list's status line, drawn again after the progress bar of an annex action and its message.
void back_in_list(TestMachine& tm) { tm.keys(wait_text(24, 2, "ESC=Fin F1=Auxiliaire")); }
// From the hit list out of the program.
void leave_list(TestMachine& tm) { tm.keys(keys::Esc, wait_text(7, 3, " NAME        :"), keys::Esc); }
// The first, third and fourth line of the list marked (F9 marks a line and goes to the next).
void mark_three(TestMachine& tm) {
    tm.keys(keys::F9, wait_text(5, 2, "√"), keys::Down, keys::F9, wait_text(7, 2, "√"), keys::F9, wait_text(8, 2, "√"));
}
// The name of the data file's third record, a term some records hold.
std::string third_name(const TestMachine& tm) {
    std::string n = platform::cp437::to_utf8(tm.read_file("ARCHIV/DEMO.100").substr(2 * kL + 20, 20));
    return n.substr(0, n.find(' '));
}

using namespace platform::literals;
const std::string kAbandoned = "Traitement abandonnée"_cp;

// An export of every hit into ARCHIV/<target>: `choice` picks what to do with an existing one
// (Up " Réécrire", Down " Rajouter").
Job export_job(std::string title, std::string target, std::optional<platform::Key> choice) {
    Job j;
    j.name = std::move(title);
    j.settings = {{"DOS_MEM_FREE", "30300"}};  // buffers of a few records: several writes
    j.set_up = [target, choice](TestMachine& tm) {
        archive(tm, 24);
        if (choice) tm.write_file("ARCHIV/" + target, other_records(tm, 5, "OLD     .100"));
    };
    const auto road = [target, choice](TestMachine& tm) {
        to_list(tm);
        annex(tm, '1');
        file_name(tm, target.substr(0, target.find('.')));
        if (choice) tm.keys(wait_text(13, 31, " Réécrire"), *choice, keys::Enter);
    };
    j.run = [road](TestMachine& tm) {
        road(tm);
        back_in_list(tm);
        leave_list(tm);
        return retrieval(tm, 4);
    };
    j.on_full_disk = [road](TestMachine& tm) {
        road(tm);
        Answers a(tm, {{kAbandoned}});
        back_in_list(tm);
        leave_list(tm);
        return retrieval(tm, 4) && a.shown(0) == 1;
    };
    j.counts = [target](const std::string& h) { return has(h, "ARCHIV/" + target) || has(h, "~RET") || has(h, "~APP"); };
    j.rules = {{"ARCHIV/DEMO.100", Kind::Source}, {"ARCHIV/" + target, Kind::Replaced}};
    return j;
}

// The marked records deleted from the result file. The run ends in the annex menu, waiting for a
// key that does not come, so that the result file is there to be looked at.
Job compaction_job() {
    Job j;
    j.name = "retrieval compaction of the result file";
    j.settings = {{"DOS_MEM_FREE", "30300"}};
    j.set_up = [](TestMachine& tm) { archive(tm, 24); };
    const auto stay = [](TestMachine& tm, int hits) {
        back_in_list(tm);
        tm.keys(wait_text(2, 22, " Nombre: " + std::to_string(hits) + " "), keys::F7, wait_text(11, 36, " 1 Sauveg"));
        return retrieval(tm, 4, RunEnd::ScriptExhausted);
    };
    j.lead_in = [stay](TestMachine& tm) {
        to_list(tm);
        mark_three(tm);
        return stay(tm, 24);
    };
    j.run = [stay](TestMachine& tm) {
        to_list(tm);
        mark_three(tm);
        annex(tm, '4');
        return stay(tm, 21);
    };
    j.on_full_disk = [stay](TestMachine& tm) {
        to_list(tm);
        mark_three(tm);
        annex(tm, '4');
        Answers a(tm, {{kAbandoned}});
        return stay(tm, 24) && a.shown(0) == 1;
    };
    j.counts = [](const std::string& h) { return has(h, "~RET"); };
    j.rules = {{"ARCHIV/DEMO.100", Kind::Source}, {"ARCHIV/SUCHD001.SUC", Kind::Replaced}};
    return j;
}

// Variant 5: the records that hold the term of the search deleted from the data file itself.
Job deletion_job() {
    Job j;
    j.name = "retrieval deletion from the data file";
    j.settings = {{"DOS_MEM_FREE", "30300"}};
    j.set_up = [](TestMachine& tm) {
        archive(tm, 24);
        fs::remove_all(tm.path("ARCHIV/DEMO.I01"));  // an indexed file is refused
    };
    const auto road = [](TestMachine& tm) {
        to_list(tm, third_name(tm));
        tm.keys(keys::F7, wait_text(11, 36, " 1 Sauveg"), platform::char_key('4'), keys::Down, keys::Enter);
        tm.keys(wait_text(9, 37, " - Mot de passe ? - "), "xov", keys::Enter);
    };
    j.run = [road](TestMachine& tm) {
        road(tm);
        back_in_list(tm);
        leave_list(tm);
        return retrieval(tm, 5);
    };
    j.on_full_disk = [road](TestMachine& tm) {
        road(tm);
        Answers a(tm, {{kAbandoned}});
        back_in_list(tm);
        leave_list(tm);
        return retrieval(tm, 5) && a.shown(0) == 1;
    };
    j.counts = [](const std::string& h) { return has(h, "~RET") || has(h, "ARCHIV/DEMO.100"); };
    j.rules = {{"ARCHIV/DEMO.100", Kind::Replaced}};
    return j;
}

// ---- the index builder ----------------------------------------------------------------------------

bool qazp(TestMachine& tm) {
    tm.write_file("QUARN.QZ1", "");
    return ran(tm, indexbuilder::program(indexbuilder::kQAZP), "zobl.exe");
}
void hand_off(TestMachine& tm, std::string_view data12, long first) {
    tm.write_file("QAZX.QZ1", formats::write_hand_off("C:\\ARCHIV\\DEMO    .MSK", std::string("C:\\ARCHIV\\") + std::string(data12),
                                                      first, formats::CountForm::LeadingBlank));
}
const std::string kBuilderError = "F E H L E R :";

// 400 records into index files of 150 keys, the engine with two block buffers and no disk cache
// (every block it lets go is a host write): from record 1, or extending an index of 300.
Job index_job(bool extend) {
    Job j;
    j.name = extend ? "index builder extending an index" : "index builder from record 1";
    j.settings = {{"DOS_MEM_POOL", "-24576"}, {"DOS_DISK_CACHE", "0"}};
    j.set_up = [extend](TestMachine& tm) {
        archive(tm, 400);
        tm.write_file("idx.max", "150\r\n");
        if (!extend) return;
        const std::string all = tm.read_file("ARCHIV/DEMO.100");
        tm.write_file("ARCHIV/DEMO.100", first_records(all, 300));
        qazp(tm);
        tm.write_file("ARCHIV/DEMO.100", all);
        hand_off(tm, "DEMO    .100", 301);
    };
    j.run = qazp;
    j.on_full_disk = [](TestMachine& tm) {
        Answers a(tm, {{kBuilderError}});
        return qazp(tm) && a.shown(0) >= 1;
    };
    if (extend)
        j.next = [](TestMachine& tm) {
            hand_off(tm, "DEMO    .100", 1);
            return qazp(tm);
        };
    j.counts = [](const std::string& h) { return has(h, "DEMO.I01/"); };
    j.rules = {{"ARCHIV/DEMO.100", Kind::Source}, {"ARCHIV/DEMO.I01/DEMO.I01", Kind::Index}};
    return j;
}

// ---- the rearrangement program --------------------------------------------------------------------

bool rearrangement(TestMachine& tm, std::string_view next) {
    tm.write_file("QUARN.QZ1", "");
    return ran(tm, rearrange::main, next);
}
// " Sélect fichier": DEMO.100 (the first data file listed) into ARCHIV/<name>.100, written anew
// (item 1) or extended (item 3).
void select(TestMachine& tm, std::string_view name, int item) {
    tm.keys(wait_text(8, 31, "  Sélect fichier"), "s", wait_text(5, 10, " Sélection fichier départ"), keys::Enter);
    tm.keys(wait_text(10, 25, "Longueur du fichier but:"), keys::F4, "080", keys::Enter);
    tm.keys(wait_text(7, 51, "Fichier but"), name, keys::Enter, wait_text(13, 31, " Réécrire "));
    tm.keys(item == 1 ? keys::Up : keys::Down, keys::Enter);
}
// " Réagencement" with the table `name`, which exists.
void road(TestMachine& tm, std::string_view table) {
    tm.keys(wait_text(8, 31, "  Sélect fichier"), "r", wait_text(12, 20, "F1= Aux. │ Nom tableau  :"), keys::F4, table,
            keys::Enter, wait_text(13, 31, "Réagencement fichier"));
}
void leave_menu(TestMachine& tm) { tm.keys(wait_text(8, 31, "  Sélect fichier"), keys::Esc); }

formats::UmwRow row(int n, int from, int length, int to) {
    const auto three = [](int v) {
        std::string s = std::to_string(v);
        return std::string(3 - s.size(), '0') + s;
    };
    return {three(n), three(from), three(from + length - 1), three(length), "N", "", three(to), three(to + length - 1)};
}
// The halves of the data part swapped.
const std::vector<formats::UmwRow> kSwap = {row(1, 41, 40, 1), row(2, 1, 40, 41)};

// A failed write: the error trap's box, given up, then the run's message.
std::vector<Answers::Answer> run_stopped() {
    return {{"Réagencement interrompu"_cp},
            {"QAZX.QZ1 non écrit"_cp},
            {" Accès interdit"_cp, platform::char_key('i')},
            {"Tableau non sauvegardé"_cp}};
}

// DEMO.100 run through a saved table over NEU.100, which is indexed: the hand-off file for the
// index builder, then the builder's start.
Job rearrangement_job() {
    Job j;
    j.name = "rearrangement run over an indexed target";
    j.set_up = [](TestMachine& tm) {
        archive(tm, 1400);  // three blocks of the run
        tm.write_file("ARCHIV/NEU.100", other_records(tm, 5, "NEU     .100"));
        fs::create_directories(tm.path("ARCHIV/NEU.I01"));
        tm.write_file("ARCHIV/NEU.I01/NEU.I01",
                      indexengine::new_index_bytes(20, false, indexengine::make_keydesc({{20, 21, false}}, false)));
        tm.write_file("ARCHIV/T1.UMW", formats::write_umw(kSwap));
    };
    const auto keys_to_run = [](TestMachine& tm) {
        select(tm, "neu", 1);
        road(tm, "t1");
        tm.keys(keys::Enter);
    };
    j.run = [keys_to_run](TestMachine& tm) {
        keys_to_run(tm);
        return rearrangement(tm, "QAZP.exe");
    };
    j.on_full_disk = [keys_to_run](TestMachine& tm) {
        keys_to_run(tm);
        Answers a(tm, run_stopped());
        leave_menu(tm);
        return rearrangement(tm, "Zobl.EXE") && a.shown(0) + a.shown(1) >= 1;
    };
    j.counts = [](const std::string& h) {
        return has(h, "ARCHIV/NEU.100") || has(h, "~APP") || has(h, "~UMW") || has(h, "QAZX.QZ1");
    };
    j.rules = {{"ARCHIV/DEMO.100", Kind::Source},
               {"ARCHIV/T1.UMW", Kind::Source},
               {"ARCHIV/NEU.100", Kind::Records, kL},
               {"QAZX.QZ1", Kind::Replaced}};
    return j;
}

// A table of one row changed in the editor (a second row typed), saved with F2 and run
// appending to SUITE.100.
Job table_job() {
    Job j;
    j.name = "rearrangement table saved and run appending";
    j.set_up = [](TestMachine& tm) {
        archive(tm, 1400);  // three blocks of the run
        tm.write_file("ARCHIV/SUITE.100", other_records(tm, 5, "SUITE   .100"));
        tm.write_file("ARCHIV/T2.UMW", formats::write_umw(std::vector<formats::UmwRow>{kSwap[0]}));
    };
    const auto keys_to_run = [](TestMachine& tm) {
        select(tm, "suite", 3);
        road(tm, "t2");
        tm.keys(keys::Down, keys::Enter);  // " Change tableau"
        tm.keys(wait_text(12, 10, "002"), "40", keys::Enter, "1", keys::Enter, "41", keys::Enter);
        tm.keys(wait_text(13, 10, "003"), keys::F2);
    };
    j.run = [keys_to_run](TestMachine& tm) {
        keys_to_run(tm);
        leave_menu(tm);
        return rearrangement(tm, "Zobl.EXE");
    };
    j.on_full_disk = [keys_to_run](TestMachine& tm) {
        keys_to_run(tm);
        Answers a(tm, run_stopped());
        leave_menu(tm);
        return rearrangement(tm, "Zobl.EXE") && a.shown(0) + a.shown(3) >= 1;
    };
    j.counts = [](const std::string& h) {
        return has(h, "ARCHIV/SUITE.100") || has(h, "~APP") || has(h, "~UMW") || has(h, "T2.UMW");
    };
    j.rules = {{"ARCHIV/DEMO.100", Kind::Source},
               {"ARCHIV/T2.UMW", Kind::Replaced, 0, true},
               {"ARCHIV/SUITE.100", Kind::Records, kL}};
    return j;
}

// ---- the sort and the run-merge programs ----------------------------------------------------------

// Segments of 10 records of 100 bytes.
const std::map<std::string, std::string> kTenRecordSegments = {
    {"DOS_MEM_FREE", std::to_string(sortmerge::qmp::kReserve + 11 * 100)}};

// The caller's request: by name, ascending, then by date, descending.
void request(TestMachine& tm) {
    const std::vector<formats::RequestedKey> keys = {{21, 20, "AUF"}, {71, 10, "AB"}};
    tm.write_file("sort.inf", formats::write_sort_request("C:\\ARCHIV\\DEMO.100", 100, keys));
}
// Refused for want of room before anything is written, or stopped by a failed write.
std::vector<Answers::Answer> stopped() { return {{"Place disque insuffisante"}, {"Erreur disque"}}; }

Job sort_job() {
    Job j;
    j.name = "sort in three segments";
    j.settings = kTenRecordSegments;
    j.set_up = [](TestMachine& tm) { archive(tm, 30); };
    j.run = [](TestMachine& tm) {
        request(tm);
        return ran(tm, sortmerge::qmp::main, "VELKORPA.EXE");
    };
    j.on_full_disk = [](TestMachine& tm) {
        request(tm);
        Answers a(tm, stopped());
        return ran(tm, sortmerge::qmp::main, "mirk.exe") && a.shown(0) + a.shown(1) == 1;
    };
    j.rules = {{"ARCHIV/DEMO.100", Kind::Replaced}};
    return j;
}

Job merge_job() {
    Job j;
    j.name = "merge of three segments";
    j.settings = kTenRecordSegments;
    j.set_up = [](TestMachine& tm) {
        archive(tm, 30);
        request(tm);
        tm.run(sortmerge::qmp::main);
    };
    j.run = [](TestMachine& tm) {
        tm.write_file("PELLUM.QZ1", "");  // made by the sort before it starts the merge
        return ran(tm, sortmerge::velkorpa::main, "zobl.exe");
    };
    j.on_full_disk = [](TestMachine& tm) {
        tm.write_file("PELLUM.QZ1", "");
        Answers a(tm, stopped());
        return ran(tm, sortmerge::velkorpa::main, "zobl.exe") && a.shown(0) + a.shown(1) == 1;
    };
    j.rules = {{"ARCHIV/DEMO.100", Kind::Replaced}, {"sort.inf", Kind::Source}};
    return j;
}

// ---- ZUSATZ -------------------------------------------------------------------------------------

std::vector<Step> list_keys() {
    std::vector<Step> s(4, platform::testing::press(keys::Enter));  // the four entries kept
    for (const std::string_view typed : {"Jeu", "jeu"}) {
        for (const Step& k : platform::testing::type(typed)) s.push_back(k);
        s.push_back(platform::testing::press(keys::Enter));
    }
    s.push_back(platform::testing::press(keys::Enter));  // the line after it ends the list
    s.push_back(platform::testing::press(keys::Enter));  // "O"
    return s;
}

Job zusatz_job() {
    Job j;
    j.name = "ZUSATZ writing the list of extra programs";
    j.set_up = [](TestMachine& tm) {
        std::vector<formats::MehrmenEntry> list;
        for (const auto& [label, program] : std::vector<std::pair<const char*, const char*>>{
                 {"Menu", "mirk.exe"}, {"Texte", "calc.exe"}, {"Liste", "liste.exe"}, {"Fin programme", "ende"}})
            list.push_back(formats::make_mehrmen_entry(label, program));
        tm.write_file("MEHRMEN.QZ1", formats::write_mehrmen(list));
    };
    j.run = [](TestMachine& tm) {
        tm.keys(list_keys());
        return ran(tm, companions::zusatz::main, "Mirk.EXE");
    };
    j.on_full_disk = [](TestMachine& tm) {
        const companions::zusatz::Message m = companions::zusatz::message_text(6);
        bool shown = false;
        tm.on_present([&](const platform::Video& v) {
            shown = shown || v.text(21, m.column, static_cast<int>(m.text.size())) == m.text;
        });
        tm.keys(list_keys());
        const bool ok = ran(tm, companions::zusatz::main, "Mirk.EXE");
        tm.on_present(nullptr);
        return ok && shown;
    };
    j.rules = {{"MEHRMEN.QZ1", Kind::Replaced}};
    return j;
}

std::vector<Job> table() {
    return {
        export_job("retrieval export into a new file", "NEW.100", std::nullopt),
        export_job("retrieval export over a file", "OLD.100", keys::Up),
        export_job("retrieval export appended to a file", "OLD.100", keys::Down),
        compaction_job(),
        deletion_job(),
        index_job(false),
        index_job(true),
        rearrangement_job(),
        table_job(),
        sort_job(),
        merge_job(),
        zusatz_job(),
    };
}

}  // namespace

const std::vector<Job>& jobs() {
    static const std::vector<Job> t = table();
    return t;
}

const Job& job(std::string_view name) {
    for (const Job& j : jobs())
        if (j.name == name) return j;
    throw std::out_of_range(std::string(name));
}

std::vector<std::string> job_names() {
    std::vector<std::string> out;
    for (const Job& j : jobs()) out.push_back(j.name);
    return out;
}

std::string job_test_name(const ::testing::TestParamInfo<std::string>& info) {
    std::string s;
    for (const char c : info.param) s += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return s;
}

}  // namespace reliability
