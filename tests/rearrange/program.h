// A small archive for the rearrangement program on the test machine: a mask of 80 data bytes,
// a source data file of generated records, the project file and the launch token; selections
// and conversion tables built in code; whole runs of the program, and the keys of its dialogues.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "fixture.h"
#include "formats/datrec.h"
#include "formats/endrec.h"
#include "formats/mskline.h"
#include "formats/pname.h"
#include "platform/keys.h"
#include "platform/testing/test_machine.h"
#include "rearrange/filesel.h"
#include "rearrange/u.h"
#include "rearrange/umwtable.h"

namespace rearrange_test {

using platform::testing::idle;
using platform::testing::wait_text;
namespace keys = platform::keys;

// The data part of generated record n: `length` bytes that differ from record to record and
// from position to position.
inline std::string data_of(std::uint32_t n, std::size_t length) {
    std::string d(length, ' ');
    for (std::size_t i = 0; i < length; ++i) d[i] = static_cast<char>('A' + (n * 7 + i * 3) % 26);
    return d;
}
inline std::string record_of(std::uint32_t n, std::size_t L) {
    return formats::make_header(' ', ' ', formats::format_record_number(n), "F3", "F4") + data_of(n, L - 20);
}
// Records first..last of length L, then (unless `end` is empty) the end record of that name.
inline std::string data_file(std::uint32_t first, std::uint32_t last, std::size_t L, std::string_view end_name) {
    std::string out;
    for (std::uint32_t n = first; n <= last; ++n) out += record_of(n, L);
    if (!end_name.empty()) out += formats::end_record(formats::endtext::Search, end_name, L);
    return out;
}
inline std::string our_end(std::string_view name12, std::size_t L) {
    return formats::end_record(formats::endtext::Rearrange, name12, L);
}

// One row of a table: length, source from ("000" for a constant), target from, the text.
struct Row {
    int length = 0, source_from = 0, target_from = 0;
    std::string text;
};
inline rearrange::UMWTABLE table_of(const std::vector<Row>& rows) {
    rearrange::UMWTABLE t;
    rearrange::reset_at_start(t);
    for (std::size_t k = 0; k < rows.size(); ++k) {
        const int n = static_cast<int>(k + 1);
        const auto i = static_cast<std::size_t>(n);
        t.length[i] = rearrange::three_digits(rows[k].length);
        t.source_from[i] = rearrange::three_digits(rows[k].source_from);
        t.target_from[i] = rearrange::three_digits(rows[k].target_from);
        t.flag[i] = rows[k].source_from == 0 ? "O" : "N";
        t.text[i] = rows[k].text;
        rearrange::derive_source_to(t, n);
        rearrange::derive_target_to(t, n);
    }
    return t;
}

// A selection of C:\ARCHIV\<source> into C:\ARCHIV\<target> (12-character names).
inline rearrange::FILESET selection(std::string_view source, std::string_view target) {
    rearrange::FILESET f;
    f[1] = f[5] = "C";
    f[2] = f[6] = "\\ARCHIV\\";
    f[3] = std::string(source);
    f[4] = "C:\\ARCHIV\\" + std::string(source);
    f[7] = std::string(target);
    f[8] = "C:\\ARCHIV\\" + std::string(target);
    f[10] = std::string(source.substr(9));
    f[11] = std::string(target.substr(9));
    return f;
}

class Archive : public Screen {
protected:
    static constexpr std::size_t kL = 100;  // DEMO.100

    // The mask (data length 80, or another), DEMO.100 with `records` records and its end
    // record, the project file and the launch token.
    void install(std::uint32_t records, int mask_data_length = 80) {
        formats::MaskDesign d;
        d.title = "Demo";
        d.data_length = mask_data_length;
        d.fields.push_back({"NAME", "Nom", 20, 1});
        tm.write_file("ARCHIV/DEMO.MSK", formats::write_mask(d));
        tm.write_file("ARCHIV/DEMO.100", source_bytes(records));
        tm.write_file("PNAME.QZ1", formats::write_project_file("C:\\ARCHIV\\DEMO    .MSK", "C:\\ARCHIV\\DEMO    .100"));
        tm.write_file("QUARN.QZ1", "");
    }
    static std::string source_bytes(std::uint32_t records) { return data_file(1, records, kL, "DEMO    .100"); }

    platform::RunOutcome run() { return tm.run(rearrange::main); }
    // Files left in ARCHIV beside the data files: temporary files and append notes ("~...").
    static std::vector<std::string> leftovers(const platform::testing::TestMachine& m) {
        std::vector<std::string> out;
        for (const auto& e : std::filesystem::directory_iterator(m.path("ARCHIV")))
            if (e.path().filename().string()[0] == '~') out.push_back(e.path().filename().string());
        return out;
    }
    std::vector<std::string> leftovers() const { return leftovers(tm); }
    bool shows(std::string_view utf8) const { return screen().find(utf8) != std::string::npos; }

    // ---- keys of the dialogues ----
    // The main menu's items by their hot keys.
    void select_files() { tm.keys(wait_text(8, 31, "  Sélect fichier"), "s"); }
    void rearrange_road() { tm.keys(wait_text(8, 31, "  Sélect fichier"), "r"); }
    // The first file of the source list.
    void first_source() { tm.keys(wait_text(5, 10, " Sélection fichier départ"), keys::Enter); }
    // The target data length typed in place of the proposal.
    void target_length(std::string_view digits) {
        tm.keys(wait_text(10, 25, "Longueur du fichier but:"), keys::F4, digits, keys::Enter);
    }
    // The target name typed into the name box.
    void target_name(std::string_view name) { tm.keys(wait_text(7, 51, "Fichier but"), name, keys::Enter); }
    // The menu for an existing target: 1 " Réécrire ", 2 " Nouvelle donnée", 3 " Rajouter ", 4 " Interruption".
    void on_existing(int item) {
        tm.keys(wait_text(13, 31, " Réécrire "));
        for (int k = 2; k < item; ++k) tm.keys(keys::Down);
        for (int k = item; k < 2; ++k) tm.keys(keys::Up);
        tm.keys(keys::Enter);
    }
    // A whole selection of DEMO.100 into a new target.
    void select_new(std::string_view name, std::string_view length) {
        select_files();
        first_source();
        target_length(length);
        target_name(name);
    }
    // The table name typed in the naming dialogue.
    void table_name(std::string_view name) {
        tm.keys(wait_text(12, 20, "F1= Aux. │ Nom tableau  :"), keys::F4, name, keys::Enter);
    }
    // The program's "Avis" box: its text line at row 17 from column 16, answered with Enter.
    void avis(std::string_view first_line) { tm.keys(wait_text(17, 16, first_line), keys::Enter); }
    // Escape in the main menu.
    void leave() { tm.keys(wait_text(8, 31, "  Sélect fichier"), keys::Esc); }
};

}  // namespace rearrange_test
