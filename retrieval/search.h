// Unit RCF (keyword search): the help text SUCHHILFE, the keyword form SUCHMASKE with its line
// editor FELDEIN, the term table, the buffer sizing PUFFERTEST, the progress bar FORTSCHRITT and
// the scan, which reads the source file in blocks of whole records and copies every record in
// which each term occurs in its field, upper-cased, into the result file.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "formats/mskline.h"
#include "retrieval/session.h"

namespace retrieval {

// The pairs that records and terms are upper-cased with: ä Ä ö Ö ü Ü.
std::string_view umlaut_pairs();

// Width of a field's keyword entry: its length, at most 40.
int entry_width(long field_length);
// The keyword form's line of a field: a blank, the first 11 characters of the field name, " :",
// the entry of entry_width() blanks, ":  ". The entry starts at character 15.
std::string form_line(const formats::MaskField& field);

// The help text at column 50, rows 9 to 19.
void SUCHHILFE();

// The keyword form over the session's form lines. status "f5" when it was left with Escape (the
// term table is not touched), else "SPEICHERN" with the term table and the term count built from
// the non-empty terms in field order. `reserved` is not read.
void SUCHMASKE(std::string& status, std::int16_t reserved);

// The line editor the keyword form's list hands each current line to (the list's row editor):
// for the form "SUCHEN.MF" it edits the entry of line `line` at (row, column + 14) and writes
// the upper-cased entry back, except after "f5". After "f3" it answers " 61" (so that the list
// ends as with F3) and takes every term from the form lines, right-trimmed. Other forms: key "".
void FELDEIN(std::string_view formname, std::int16_t row, std::int16_t column, std::int16_t row_again,
             std::int16_t last_column, std::int16_t& line, std::vector<std::string>& formlines,
             std::vector<std::int16_t>& marks, std::string& key);

// The term table from the session's terms of fields 1 to the field count: the non-empty terms
// packed to the front in field order (the terms array packed the same way).
void build_term_table(Session& s);

// Sizes one buffer: budget = free memory for arrays - 30000, at most 65520. When 2 x reclen is
// not smaller than the budget, records = 0 after "Pas assex de mémoire#<Touche>#"; else records
// = budget / reclen. bytes = records x reclen.
void PUFFERTEST(std::int32_t& bytes, std::int32_t reclen, std::int32_t& records);

// The filled part of the progress bar: the first n of 78 ">" with "25%", "50%" and "75%" over
// characters 19, 39 and 59, n = (done x 100 / total, rounded) x width / 100, at least 1.
void FORTSCHRITT(std::int16_t row, std::int16_t column, std::int16_t width, std::int64_t done, std::int64_t total,
                 std::int16_t attribute);
// The empty progress track at column 2, row 24: 78 "▒" with the percent marks.
void progress_track();

// Whether an upper-cased record holds every term in its field (from the term's first position
// for the field's length, clipped to the record), tested in table order.
bool record_matches(std::string_view record, std::span<const Term> terms);

// Steps 1 to 8 of a search: the source opened read-only, the result file created empty, the
// buffers sized, the block loop with the progress bar and Escape between blocks, both files
// closed.
struct ScanOutcome {
    enum class Kind {
        Done,      // scanned (perhaps ended early by Escape)
        Empty,     // the source holds no record or is missing: " aucun fichier existant" shown
        Failed,    // an open, create, read or write failed
        NoMemory,  // a buffer could not be sized: "Pas assex de mémoire" shown
    };
    Kind kind = Kind::Done;
    std::int64_t records = 0;  // N, the source's records
    std::int64_t read = 0;
    std::int64_t hits = 0;
    bool escaped = false;
};
ScanOutcome scan_source(std::string_view source, std::string_view result, std::int32_t reclen,
                        std::span<const Term> terms);

// A whole search run over the session's source into its result path, after the form.
enum class SearchEnd {
    Hits,      // the hit list opens
    NoHits,    // "Aucun mot cléf trouvé" shown: the follow-up menu
    Failed,    // "Traitement interrompu." shown: a new keyword form
    NoMemory,  // back to the start of the main cycle
    Refused,   // the result path is the source path, or the source is too large for DOS:
               // nothing emptied, a new keyword form
};
SearchEnd run_search();

// Whether two paths name the same file (compared as DOS resolves them).
bool same_file(std::string_view a, std::string_view b);

}  // namespace retrieval
