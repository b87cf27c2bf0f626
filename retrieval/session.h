// Program-wide state of the retrieval program's main road, one object per run (reached through
// session()): the variant words, the paths of the database in use, the mask's field tables, the
// keyword form and its term table, and the outcome of the last search and follow-up choice. The
// dialog layer's own state (status word, colours, message settings) is in state.h.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "retrieval/mask.h"
#include "retrieval/variant.h"

namespace retrieval {

struct HitList;

// One entry of the term table: the term (upper-cased, right-trimmed), its field, the field's first
// record position (field start + 20), its length and its last record position (field end + 20).
struct Term {
    std::string text;
    std::int16_t field = 0;
    std::int32_t first = 0;
    std::int32_t length = 0;
    std::int32_t last = 0;
};

struct Session {
    // ---- variant and device ------------------------------------------------------------------
    int variant = kVariant;
    std::string device_word;  // "LOCHER" or "MAP"
    std::string mode_word;    // "  " or "FI"
    std::string device_type;  // the device word, or the type read from mpf.mpf (variant 7)
    bool device_active = true;
    std::string port_status = "-";  // serial settings line of the film device; "-" = none
    std::string version = std::string(kVersion);
    bool exit_to_dos = false;  // the exit-mode file was there at start
    bool leaving = false;      // AUSGANG has begun

    // ---- scroll bars of the hit list ---------------------------------------------------------
    std::uint8_t bar_arrow_attr = 0x70, bar_track_attr = 0x70, bar_line_attr_first = 0x70, bar_line_attr = 0x30;
    char bar_thumb = '\xB0', bar_track = '\xB1', bar_vline = '\xB3', bar_hline = '\xC4';  // ░ ▒ │ ─

    // ---- folders and paths ---------------------------------------------------------------------
    // The folder the program was started in ("C:\" or "C:\DIR\"): the tokens live there.
    std::string start_folder;
    // The program directory (own files: PNAME   .QZ1, mpf.mpf, ...), the mask's drive and directory
    // (working), the data file's.
    char program_drive = 'C', work_drive = 'C', data_drive = 'C';
    std::string program_dir = "\\", work_dir = "\\", data_dir = "\\";
    std::string mask_path, data_path;
    std::string start_data_path;  // the data file the program started with ("Fichier départ")
    std::string source_path;      // the file the next search scans
    std::string result_path;      // the result file the next search writes
    std::string data_extension;   // for the record export
    // Whether the data file may be written (export into it, deletion): its length is a whole
    // number of records and its extension gives the mask's record length. It is searched all the
    // same.
    bool data_writable = true;

    // ---- mask ----------------------------------------------------------------------------------
    FieldTables fields;
    MaskSettings mask_settings;
    std::int16_t field_count = 0;
    std::int32_t reclen = 0;
    std::int32_t location = 0;  // location position in the record; 0 without a film location field
    std::string title;          // the main frame's title
    std::string printer_state;

    // ---- keyword form --------------------------------------------------------------------------
    std::vector<std::string> form_lines;  // line i for field i (from 1)
    std::vector<std::string> terms;       // term i (from 1)
    std::vector<Term> term_table;         // entry k at index k - 1
    std::int16_t term_count = 0;

    // ---- last search and follow-up ---------------------------------------------------------------
    std::int64_t last_hits = 0;
    std::string last_follow_up;  // the follow-up menu's last answer ("" before the first)

    // ---- annex menu and film reader ----------------------------------------------------------------
    std::string annex_choice = "1";     // the annex menu's last answer; its bar starts there
    std::int16_t current_cassette = 0;  // the cassette last asked for

    // ---- hooks of the hit list for the features that plug into it --------------------------------
    // F7: the annex menu (save, print, delete). F2: send the current record's film location; F10:
    // send it and query the device. Empty hooks do nothing.
    std::function<void(HitList&)> annex, film_send, film_query;

    std::int32_t data_length() const { return reclen - 20; }
};

Session& session();

}  // namespace retrieval
