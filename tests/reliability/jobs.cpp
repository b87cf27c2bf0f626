// The table of jobs: each program of the system on a small demo archive, with its keys and the
// rules for the files it touches (campaign.h). A job of another program is one more entry.
#include <cctype>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>

#include "campaign.h"
#include "companions/zusatz.h"
#include "formats/mehrmen.h"
#include "formats/umw.h"
#include "indexbuilder/qazm1.h"
#include "platform/cp437.h"
#include "rearrange/u.h"
#include "roads.h"
#include "sortmerge/qmp.h"
#include "sortmerge/velkorpa.h"

namespace reliability {

using namespace roads;
using namespace platform::literals;
using platform::testing::wait_text;
namespace keys = platform::keys;
namespace fs = std::filesystem;

namespace {

// ---- the retrieval program ----------------------------------------------------------------------

// A job of the retrieval program that goes back to the hit list and out: `road` its keys, then its
// run and its run on a full disk, where the message that the work was abandoned ends it.
void back_in_the_list(Job& j, int variant, const std::function<void(TestMachine&)>& road) {
    j.run = [variant, road](TestMachine& tm) {
        road(tm);
        back_in_list(tm);
        leave_list(tm);
        return retrieval(tm, variant);
    };
    j.on_full_disk = [variant, road](TestMachine& tm) {
        road(tm);
        Answers a(tm, {{kAbandoned}});
        back_in_list(tm);
        leave_list(tm);
        return retrieval(tm, variant) && a.shown(0) == 1;
    };
}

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
    back_in_the_list(j, 4, [target, choice](TestMachine& tm) {
        to_list(tm);
        annex(tm, '1');
        file_name(tm, target.substr(0, target.find('.')));
        if (choice) tm.keys(wait_text(13, 31, " Réécrire"), *choice, keys::Enter);
    });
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
    back_in_the_list(j, 5, [](TestMachine& tm) {
        to_list(tm, third_name(tm));
        tm.keys(keys::F7, wait_text(11, 36, " 1 Sauveg"), platform::char_key('4'), keys::Down, keys::Enter);
        tm.keys(wait_text(9, 37, " - Mot de passe ? - "), "xov", keys::Enter);
    });
    j.counts = [](const std::string& h) { return has(h, "~RET") || has(h, "ARCHIV/DEMO.100"); };
    j.rules = {{"ARCHIV/DEMO.100", Kind::Replaced}};
    return j;
}

// ---- the index builder ----------------------------------------------------------------------------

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

// The first run of a builder on a drive without idx.max, which it writes with the limit it takes.
Job limit_job() {
    Job j;
    j.name = "index builder writing idx.max";
    j.set_up = [](TestMachine& tm) { archive(tm, 50); };
    j.run = qazp;
    // The run-time error box, answered with A: the builder ends before any index.
    j.on_full_disk = [](TestMachine& tm) {
        Answers a(tm, {{"Diskette/Platte voll : 61", platform::char_key('a')}});
        tm.write_file("QUARN.QZ1", "");
        const platform::RunOutcome out = tm.run(indexbuilder::program(indexbuilder::kQAZP));
        return out.end == RunEnd::ToDos && a.shown(0) == 1;
    };
    j.counts = [](const std::string& h) { return has(h, "IDX.MAX") || has(h, "~QAZ"); };
    j.rules = {{"ARCHIV/DEMO.100", Kind::Source}, {"IDX.MAX", Kind::Replaced}, {"ARCHIV/DEMO.I01/DEMO.I01", Kind::Index}};
    return j;
}

// ---- the rearrangement program --------------------------------------------------------------------

// DEMO.100 run through a saved table over NEU.100, which is indexed: the hand-off file for the
// index builder, then the builder's start.
Job rearrangement_job() {
    Job j;
    j.name = "rearrangement run over an indexed target";
    j.set_up = [](TestMachine& tm) {
        archive(tm, 1400);  // three blocks of the run
        tm.write_file("ARCHIV/NEU.100", other_records(tm, 5, "NEU     .100"));
        name_index(tm, "NEU");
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
        tm.write_file("QUARN.QZ1", "");
        const platform::RunOutcome out = tm.run(rearrange::main);
        // A run stopped part-way still hands its target to the index builder; one whose hand-off
        // file found no room leaves the target as it was and goes back to the launcher.
        if (out.end == RunEnd::Chain && out.chain_name == "QAZP.exe") return a.shown(0) >= 1;
        return out.end == RunEnd::Chain && out.chain_name == "Zobl.EXE" && tm.script().done() &&
               a.shown(0) + a.shown(1) >= 1;
    };
    j.counts = [](const std::string& h) {
        return has(h, "ARCHIV/NEU.100") || has(h, "~APP") || has(h, "~UMW") || has(h, "QAZX.QZ1");
    };
    j.rules = {{"ARCHIV/DEMO.100", Kind::Source},
               {"ARCHIV/T1.UMW", Kind::Source},
               {"ARCHIV/NEU.100", Kind::Records, kL},
               {"QAZX.QZ1", Kind::Replaced, 0, true}};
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

Job sort_job() {
    Job j;
    j.name = "sort in three segments";
    j.settings = kTenRecordSegments;
    j.set_up = [](TestMachine& tm) {
        archive(tm, 30);
        fs::remove_all(tm.path("ARCHIV/DEMO.I01"));  // an indexed file goes on to the index builder
    };
    j.run = [](TestMachine& tm) {
        request(tm);
        return ran(tm, sortmerge::qmp::main, "VELKORPA.EXE");
    };
    j.on_full_disk = [](TestMachine& tm) {
        request(tm);
        Answers a(tm, sort_stopped());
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
        fs::remove_all(tm.path("ARCHIV/DEMO.I01"));  // an indexed file goes on to the index builder
        request(tm);
        tm.run(sortmerge::qmp::main);
    };
    j.run = [](TestMachine& tm) {
        tm.write_file("PELLUM.QZ1", "");  // made by the sort before it starts the merge
        return ran(tm, sortmerge::velkorpa::main, "zobl.exe");
    };
    j.on_full_disk = [](TestMachine& tm) {
        tm.write_file("PELLUM.QZ1", "");
        Answers a(tm, sort_stopped());
        return ran(tm, sortmerge::velkorpa::main, "zobl.exe") && a.shown(0) + a.shown(1) == 1;
    };
    j.rules = {{"ARCHIV/DEMO.100", Kind::Replaced}, {"sort.inf", Kind::Source}};
    return j;
}

// ---- ZUSATZ -------------------------------------------------------------------------------------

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

// ---- ZELB ---------------------------------------------------------------------------------------

constexpr int kZelbVariant = 4;     // the build's variant: the index check
constexpr int kLocationVariant = 8; // copies the location files of the last source too

// A job of the copy program that goes back to its menu and out: `road` its keys, then its run
// and its run on a full disk, where one of the messages `stops` (answered "I") ends it.
void back_at_the_menu(Job& j, int variant, const std::function<void(TestMachine&)>& road,
                      std::vector<Answers::Answer> stops = copy_stopped()) {
    j.run = [variant, road](TestMachine& tm) {
        road(tm);
        leave_zelb(tm);
        return zelb(tm, variant, "zobl.exe");
    };
    j.on_full_disk = [variant, road, stops](TestMachine& tm) {
        road(tm);
        Answers a(tm, stops);
        leave_zelb(tm);
        const bool ended = zelb(tm, variant, "zobl.exe");
        int shown = 0;
        for (std::size_t i = 0; i < stops.size(); ++i) shown += a.shown(i);
        return ended && shown >= 1;
    };
}

// Two ranges of two sources into NEU.100, which does not exist (after a kill it does, and is
// written anew), with the location files of the last source copied beside it.
Job copy_job() {
    Job j;
    j.name = "ZELB copy of two ranges into a new target";
    j.set_up = [](TestMachine& tm) {
        archive(tm, 700);
        tm.write_file("ARCHIV/ZWEI.100", other_records(tm, 400, "ZWEI    .100"));
        tm.write_file("ARCHIV/ZWEI.RFP", "25\r\n0\r\n0\r\n4\r\n40\r\n");
        tm.write_file("ARCHIV/ZWEI.MOD", std::string(300, 'M'));
    };
    std::vector<Answers::Answer> stops = copy_stopped();
    stops.push_back({"Impossiblité copie correcte"_cp, platform::char_key('I'), true});
    stops.push_back({"Impossibilité copie correcte"_cp, platform::char_key('I'), true});
    back_at_the_menu(j, kLocationVariant, [](TestMachine& tm) {
        copy_keys(tm, {{"DEMO", 101, 700}, {"ZWEI", 51, 350}}, "NEU", 0, tm.exists("ARCHIV/NEU.100") ? 'E' : 0);
    }, stops);
    j.counts = [](const std::string& h) { return has(h, "ARCHIV/NEU.") || has(h, "~APP") || has(h, "~ZLB"); };
    j.rules = {{"ARCHIV/DEMO.100", Kind::Source},
               {"ARCHIV/ZWEI.100", Kind::Source},
               {"ARCHIV/ZWEI.RFP", Kind::Source},
               {"ARCHIV/ZWEI.MOD", Kind::Source},
               {"ARCHIV/NEU.100", Kind::Records, kL},
               {.path = "ARCHIV/NEU.RFP", .kind = Kind::Replaced, .own_step = true},
               {.path = "ARCHIV/NEU.MOD", .kind = Kind::Replaced, .own_step = true}};
    return j;
}

// The lines of the data records of a data file (its end record left out).
std::string text_of(const std::string& data) {
    std::string out;
    for (std::size_t at = 0; at + 2 * kL <= data.size(); at += kL) out += data.substr(at + 20, kL - 20) + "\r\n";
    return out;
}

// 700 records of `source` (set up by `add_source`) appended to DEMO.100 of 300, which is
// indexed, through `road`, the keys up to the target's dialogue: the hand-off file, then the index
// builder that extends the index and starts the copy program again. After a kill a data file that
// is as it was gets the append again, and the index is rebuilt from record 1.
Job indexed_target_job(std::string name, std::string source, const std::function<void(TestMachine&)>& add_source,
                       const std::function<void(TestMachine&)>& road) {
    Job j;
    j.name = std::move(name);
    j.settings = {{"DOS_MEM_POOL", "-24576"}, {"DOS_DISK_CACHE", "0"}};  // the index's blocks reach the disk one by one
    j.set_up = [add_source](TestMachine& tm) {
        archive(tm, 300);
        qazp(tm);
        add_source(tm);
    };
    const auto append = [road](TestMachine& tm) {
        road(tm);
        return zelb(tm, kZelbVariant, "QAZ.EXE");
    };
    j.run = [append](TestMachine& tm) { return append(tm) && qaz(tm); };
    j.next = [append](TestMachine& tm) {
        if (tm.read_file("ARCHIV/DEMO.100").size() == 301 * kL && !append(tm)) return false;
        hand_off(tm, "DEMO    .100", 1);
        return qaz(tm);
    };
    // The copy program stopped by its message ends at the builder's start, or back at its menu
    // (waiting for a key that does not come); the builder stopped by its own error ends as it does.
    j.on_full_disk = [road](TestMachine& tm) {
        road(tm);
        int shown = 0;
        {
            Answers a(tm, copy_stopped());
            tm.write_file("QUARN.QZ1", "");
            const platform::RunOutcome out = tm.run(zelb_program(kZelbVariant));
            shown = a.shown(0) + a.shown(1);
            if (out.end == RunEnd::ScriptExhausted)
                return shown > 0 && has(tm.screen_utf8(), "Sauvegarde/copie/interclas./conversion");
            if (out.end != RunEnd::Chain || out.chain_name != "QAZ.EXE") return false;
        }
        Answers b(tm, {{kBuilderError}, {"Diskette/Platte voll", platform::char_key('a')}});
        const platform::RunOutcome out = tm.run(indexbuilder::program(indexbuilder::kQAZ));
        return shown + b.shown(0) + b.shown(1) > 0 && (out.end == RunEnd::Chain || out.end == RunEnd::ToDos);
    };
    j.counts = [](const std::string& h) {
        return has(h, "ARCHIV/DEMO.100") || has(h, "~APP") || has(h, "QAZX.QZ1") || has(h, "~ZLB") || has(h, "DEMO.I01/") ||
               has(h, "START.QZ1") || has(h, "~QAZ");
    };
    j.rules = {{std::move(source), Kind::Source},
               {"ARCHIV/DEMO.100", Kind::Records, kL},
               {.path = "QAZX.QZ1", .kind = Kind::Replaced, .own_step = true, .next_writes = true},
               {.path = "START.QZ1", .kind = Kind::Replaced, .own_step = true},
               {"ARCHIV/DEMO.I01/DEMO.I01", Kind::Index}};
    return j;
}

Job indexed_append_job() {
    return indexed_target_job(
        "ZELB append to an indexed target", "ARCHIV/ZWEI.100",
        [](TestMachine& tm) { tm.write_file("ARCHIV/ZWEI.100", other_records(tm, 700, "ZWEI    .100")); },
        [](TestMachine& tm) { copy_keys(tm, {{"ZWEI", 1, 700}}, "DEMO", 0, 'A'); });
}

// The text of 700 records, IN.CR1, read into the data file.
void import_source(TestMachine& tm) { tm.write_file("ARCHIV/IN.CR1", text_of(other_records(tm, 700, "IN      .100"))); }

Job indexed_import_job() {
    return indexed_target_job("ZELB text import into an indexed target", "ARCHIV/IN.CR1", import_source,
                              [](TestMachine& tm) { import_keys(tm, "IN", "", 'A'); });
}

// The data file as a text, AUS.CR1, new or appended to (an old text of 30 lines that ends in the
// byte 26).
Job text_export_job(std::string title, bool append) {
    Job j;
    j.name = std::move(title);
    j.set_up = [append](TestMachine& tm) {
        archive(tm, 1500);
        if (append) tm.write_file("ARCHIV/AUS.CR1", text_of(other_records(tm, 30, "AUS     .100")) + "\x1A");
    };
    back_at_the_menu(j, kZelbVariant, [append](TestMachine& tm) {
        export_keys(tm, "DEMO", "AUS", 0, append ? 'A' : tm.exists("ARCHIV/AUS.CR1") ? 'E' : 0);
    });
    j.counts = [](const std::string& h) { return has(h, "ARCHIV/AUS.CR1") || has(h, "~ZLB") || has(h, "~APP"); };
    j.rules = {{"ARCHIV/DEMO.100", Kind::Source},
               append ? Rule{.path = "ARCHIV/AUS.CR1", .kind = Kind::Lines, .reclen = kL - 18}
                      : Rule{.path = "ARCHIV/AUS.CR1", .kind = Kind::Replaced, .kept_lines = kL - 18}};
    return j;
}

// IN.CR1 into NEU.100, new (written anew after a kill) or appended to (30 records).
Job text_import_job(std::string title, bool append) {
    Job j;
    j.name = std::move(title);
    j.set_up = [append](TestMachine& tm) {
        archive(tm, 10);
        import_source(tm);
        if (append) tm.write_file("ARCHIV/NEU.100", other_records(tm, 30, "NEU     .100"));
    };
    back_at_the_menu(j, kZelbVariant, [append](TestMachine& tm) {
        import_keys(tm, "IN", "NEU", append ? 'A' : tm.exists("ARCHIV/NEU.100") ? 'E' : 0);
    });
    j.counts = [](const std::string& h) { return has(h, "ARCHIV/NEU.100") || has(h, "~APP"); };
    j.rules = {{"ARCHIV/IN.CR1", Kind::Source}, {"ARCHIV/NEU.100", Kind::Records, kL}};
    return j;
}

// 603 records onto drive A, whose disk holds 40000 bytes: the first disk's file ends with the
// end record that sends on to the next disk, and the copy goes on into a new file there.
Job next_disk_job() {
    Job j;
    j.name = "ZELB copy going on on the next disk";
    j.extra_drives = {'A'};
    j.media = {{'A', {-1}}};
    j.settings = {{"DOS_DRIVE_FREE", "A=40000"}};
    j.full_drive = 'A';
    j.set_up = [](TestMachine& tm) {
        archive(tm, 600);
        tm.write_file("ARCHIV/ZWEI.100", other_records(tm, 3, "ZWEI    .100"));
    };
    const auto road = [](TestMachine& tm) {
        copy_keys(tm, {{"ZWEI", 1, 3}, {"DEMO", 1, 600}}, "NEU", 'A', tm.exists("NEU.100", 'A') ? 'E' : 0);
    };
    // The disk change answered "C" (a next run after a kill may find room enough on the first
    // disk, once the killed run's file there is deleted).
    j.run = [road](TestMachine& tm) {
        road(tm);
        Answers a(tm, {{"<C>hanger disque"_cp, platform::char_key('C')}});
        leave_zelb(tm);
        return zelb(tm, kZelbVariant, "zobl.exe") && a.shown(0) <= 1;
    };
    j.on_full_disk = [road](TestMachine& tm) {
        road(tm);
        Answers a(tm, copy_stopped(true));
        leave_zelb(tm);
        return zelb(tm, kZelbVariant, "zobl.exe") && a.shown(1) + a.shown(2) >= 1;
    };
    j.counts = [](const std::string& h) { return has(h, "NEU.100") || has(h, "~APP"); };
    j.rules = {{"ARCHIV/DEMO.100", Kind::Source},
               {"ARCHIV/ZWEI.100", Kind::Source},
               {.path = "A:NEU.100", .kind = Kind::Records, .reclen = kL, .part_on_disks = true},
               {.path = "A.1:NEU.100", .kind = Kind::Records, .reclen = kL, .part_on_disks = true}};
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
        limit_job(),
        rearrangement_job(),
        table_job(),
        sort_job(),
        merge_job(),
        zusatz_job(),
        copy_job(),
        indexed_append_job(),
        next_disk_job(),
        text_export_job("ZELB text export into a new text", false),
        text_export_job("ZELB text export appended to a text", true),
        text_import_job("ZELB text import into a new data file", false),
        text_import_job("ZELB text import appended to a data file", true),
        indexed_import_job(),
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
