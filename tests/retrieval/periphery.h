// The retrieval program's periphery (annex menu, printing, film reader) on the test archive: whole
// runs in a chosen customer variant, the keys from the keyword form to the hit list and into the
// annex menu, the screens shown while a message stood for a time, and every screen a dialog
// showed while it waited for keys.
#pragma once

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "archive.h"
#include "fixture.h"
#include "formats/mskline.h"
#include "platform/cp437.h"
#include "retrieval/rcf.h"

namespace retrieval_test {

using platform::RunOutcome;
using platform::testing::wait_text;
using RunEnd = RunOutcome::End;

class Periphery : public Archive {
protected:
    Periphery() { tm.machine().keyboard().set_source(&recorder); }
    explicit Periphery(platform::testing::TestMachine::Options o) : Archive(std::move(o)) {
        tm.machine().keyboard().set_source(&recorder);
    }

    formats::MaskDesign design = mask_design(fields, data_length);
    Recorder recorder{tm.script(), tm.video()};
    std::set<std::string> presented;  // every row shown before a sleep (UTF-8)

    // The archive with the fixture's mask design.
    void install_archive(const std::vector<std::string>& records) {
        install(records);
        tm.write_file("ARCHIV/TEST.MSK", formats::write_mask(design));
    }

    RunOutcome run_variant(int variant) {
        return tm.run([variant](const std::vector<std::string>& args) { retrieval::run(args, variant); });
    }

    // From the keyword form to the hit list of `term` typed in the first field ("?": every record).
    void to_list(std::size_t hits, std::string_view term = "?") {
        tm.keys(wait_text(7, 3, " NAME        :"), term, platform::keys::F3,
                wait_text(2, 22, " Nombre: " + std::to_string(hits) + " "));
    }
    // F7, then the annex line whose hot key (the character at column 2 of the line) is `hot`.
    void annex(char hot) {
        tm.keys(platform::keys::F7, wait_text(11, 36, " 1 Sauveg"), platform::char_key(static_cast<std::uint8_t>(hot)),
                platform::keys::Enter);
    }
    // The file-name dialog: the field cleared (F4; a name asked again keeps the last one), a
    // name typed, Enter.
    void name(std::string_view typed) {
        tm.keys(wait_text(7, 47, "Indiquer nom fichier"), platform::keys::F4, typed, platform::keys::Enter);
    }
    // Waits until the hit list is back (its status line).
    void back_in_list() { tm.keys(wait_text(24, 2, "ESC=Fin F1=Auxiliaire")); }
    // Puts `hook` on the file layer once the hit list shows, so that the search is not hit.
    void fault_in_list(platform::FaultHook& hook) {
        recorder.on_new_shot = [this, &hook](const Shot& s) {
            if (s.at(2, 23, 7) == "Nombre:") tm.machine().fs().set_fault_hook(&hook);
        };
    }
    // Another run of the program on the same drive: the launch token again, the shots cleared.
    void again() {
        tm.machine().fs().set_fault_hook(nullptr);
        tm.write_file("QUARN.QZ1", "");
        recorder.shots.clear();
    }

    // Collects the rows of every screen the program showed before it slept (a message shown
    // for a time is on it).
    void watch_timed_messages() {
        tm.on_present([this, last = std::string()](const platform::Video& v) mutable {
            std::string now = v.dump_text(1, 1, 25, 80);
            if (now == last) return;
            last = std::move(now);
            for (int r = 1; r <= 25; ++r) presented.insert(platform::cp437::to_utf8(v.text(r, 1, 80)));
        });
    }
    bool was_presented(std::string_view utf8) const {
        for (const std::string& row : presented)
            if (row.find(utf8) != std::string::npos) return true;
        return false;
    }
    // Whether any screen shown while waiting for a key held the text.
    bool ever_shown(std::string_view utf8) const {
        for (const Shot& s : recorder.shots)
            for (int r = 1; r <= 25; ++r)
                if (s.at(r, 1, 80).find(utf8) != std::string::npos) return true;
        return false;
    }

    std::string data_file() const { return tm.read_file("ARCHIV/" + data_name); }
    std::string end_of(std::string_view name12, std::string_view text = formats::endtext::Search) const {
        return formats::end_record(text, name12, reclen());
    }
    // Whether a temporary file was left beside the data file.
    bool temp_left() const {
        for (const auto& e : std::filesystem::directory_iterator(tm.path("ARCHIV")))
            if (e.path().extension() == ".TMP") return true;
        return false;
    }
};

// A disk that is full once: the write to a host file whose path holds `part` that follows the
// first `allowed` of them is short; the writes after it go through (rewriting bytes the file
// already has needs no room).
class FullDisk final : public platform::FaultHook {
public:
    explicit FullDisk(std::string part, int allowed = 0) : part_(std::move(part)), allowed_(allowed) {}
    platform::DosErr before(platform::FsOp op, const std::string& host_path, std::uint32_t& count) override {
        if (op == platform::FsOp::Write && host_path.find(part_) != std::string::npos && count > 0 && allowed_-- == 0)
            count /= 2;
        return platform::DosErr::None;
    }

private:
    std::string part_;
    int allowed_;
};

}  // namespace retrieval_test
