/*
 * Takes keywords from a form, scans the source file for records that hold all of them and copies
 * those into a result file. SUCHMASKE shows the form, with FELDEIN editing its lines;
 * build_term_table then turns the filled entries into terms with record positions. run_search
 * passes them to scan_source, which reads and writes in blocks, and adds the end record
 * afterwards. Form lines, terms and paths lie in the shared session, so the form must be finished
 * before a search. Keywords and records are upper-cased with the same letter pairs, which makes
 * the comparison ignore case.
 */
#include "retrieval/search.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "formats/datrec.h"
#include "lowlevel/dir.h"
#include "lowlevel/files.h"
#include "lowlevel/keyboard.h"
#include "lowlevel/strings.h"
#include "lowlevel/video.h"
#include "platform/cp437.h"
#include "platform/machine.h"
#include "dialog/screen.h"
#include "retrieval/dialogs.h"
#include "retrieval/feldein.h"
#include "retrieval/project.h"
#include "retrieval/rcf.h"
#include "retrieval/records.h"
#include "retrieval/variant.h"

namespace retrieval {

using namespace platform::literals;

namespace {

// Each small letter is followed directly by its capital.
constexpr auto kPairs = "äÄöÖüÜ"_cp;
constexpr auto kFormTitle = "Keywords with AND combinations"_cp;
constexpr auto kFootText = "    F3= Recherche           ESC= Fin "_cp;
constexpr std::string_view kFormName = "SUCHEN.MF";
constexpr std::int32_t kReserve = 30000;
// Below 65536, so the byte count of a full buffer fits the 16-bit counts of BLKREAD and BLKWRITE.
constexpr std::int32_t kMaxBuffer = 65520;
constexpr std::size_t kEntryStart = 14;  // character 15 of a form line, from 0

// The characters a keyword may hold, in this order (§ is byte 21).
std::string allowed_keyword_characters() {
    return std::string("ABCDEFGHIJKLMNOPQRSTUVWXYZ abcdefghijklmnopqrstuvwxyz1234567890!§$%&/()=?*+#,.-;:_<>@üÜöÖäÄß'`åÅæÆ¢¥"_cp) +
           '"';
}

const std::array<std::string, 11>& help_lines() {
    static const std::array<std::string, 11> lines = {
        "              Donnez cléf-mots"_cp, "              Trouvées seront "_cp, "              les récords dans"_cp,
        "              lesquels toutes "_cp, "              les cléf-mots   "_cp, "              existent, ou    "_cp,
        "              une ou plusiers "_cp, "              points d'inter- "_cp, "              rogation se     "_cp,
        "              trouvent à la   "_cp, "              place des cléfs "_cp,
    };
    return lines;
}

// 78 characters with "25%", "50%" and "75%" over characters 19, 39 and 59.
std::string with_percent_marks(char c) {
    std::string bar(78, c);
    bar.replace(18, 3, "25%");
    bar.replace(38, 3, "50%");
    bar.replace(58, 3, "75%");
    return bar;
}

// The entry of a form line, `width` characters from character 15 (blank-padded).
std::string entry_of(const std::string& line, int width) {
    std::string e = line.size() > kEntryStart ? line.substr(kEntryStart, static_cast<std::size_t>(width)) : std::string();
    e.resize(static_cast<std::size_t>(width), ' ');
    return e;
}

// The entry should be exactly width characters: a shorter one would pull the closing colon to the
// left.
void put_entry(std::string& line, int width, std::string_view entry) {
    if (line.size() < kEntryStart + static_cast<std::size_t>(width)) line.resize(kEntryStart + static_cast<std::size_t>(width), ' ');
    line.replace(kEntryStart, static_cast<std::size_t>(width), entry.substr(0, static_cast<std::size_t>(width)));
}

// Another key polled here does not stop the scan.
bool escape_pressed() {
    std::int16_t ascii = 0, scan = 0, left = 0, right = 0;
    lowlevel::KEYPOLL(0, ascii, scan, left, right);
    return ascii == 27;
}

}  // namespace

std::string_view umlaut_pairs() { return kPairs; }

// A field of 60 characters gets an entry of 40, yet its term is still looked for in all 60.
int entry_width(long field_length) { return static_cast<int>(std::clamp<long>(field_length, 0, 40)); }

// The part before the entry is 1 + 11 + 2 = 14 characters, which must agree with kEntryStart.
// Longer names are cut and shorter ones padded, so the entries line up.
std::string form_line(const formats::MaskField& field) {
    std::string name = field.name.substr(0, 11);
    name.resize(11, ' ');
    return " " + name + " :" + std::string(static_cast<std::size_t>(entry_width(field.length)), ' ') + ":  ";
}

void SUCHHILFE() {
    std::int16_t row = 9;
    for (const std::string& line : help_lines()) lowlevel::VIDPRINT(50, row++, line, 0x30);
}

// Edits one line of the form and reports through key how the list should go on. f5 drops the edit;
// other keys store it in the line, and f3 in addition collects the terms from all lines, not just
// the edited one.
void FELDEIN(std::string_view formname, std::int16_t row, std::int16_t column, std::int16_t /*row_again*/,
             std::int16_t /*last_column*/, std::int16_t& line, std::vector<std::string>& formlines,
             std::vector<std::int16_t>& /*marks*/, std::string& key) {
    key.clear();
    Session& s = session();
    // A call for another form or for a line outside the table changes nothing and leaves key
    // empty.
    if (formname != kFormName || line < 1 || static_cast<std::size_t>(line) >= formlines.size()) return;
    const auto i = static_cast<std::size_t>(line);
    const int w = i < s.fields.field.size() ? entry_width(s.fields.field[i].length) : 0;
    std::string value = entry_of(formlines[i], w);
    std::int16_t cursor = 1;
    std::string allowed = allowed_keyword_characters(), change;
    FELDEINGABE(row, static_cast<std::int16_t>(column + 14), cursor, "NBN", 0, value, "", allowed, "3457890A3", "", "1",
                key, change);
    lowlevel::UPCASEX(value, kPairs);
    if (key == "f5") return;
    put_entry(formlines[i], w, value);
    if (key != "f3") return;
    // One of the two codes SUCHMASKE gives LISTWAHL in params[13].
    key = " 61";
    s.terms.assign(formlines.size(), std::string());
    for (std::size_t k = 1; k < formlines.size(); ++k) {
        const int wk = k < s.fields.field.size() ? entry_width(s.fields.field[k].length) : 0;
        std::string t = entry_of(formlines[k], wk);
        // An entry left blank becomes empty, which is how build_term_table recognises it; trailing
        // blanks would otherwise be part of the keyword.
        RTRIMALL(t);
        s.terms[k] = std::move(t);
    }
}

// Closes the gaps between filled entries and notes the field of each. With keywords in fields 2
// and 5 of 6, terms 1 and 2 hold them, the table lists fields 2 and 5, and term_count is 2.
void build_term_table(Session& s) {
    s.terms.resize(std::max<std::size_t>(s.terms.size(), static_cast<std::size_t>(std::max<int>(s.field_count, 0)) + 1));
    s.term_table.clear();
    std::size_t k = 1;
    for (std::size_t i = 1; i <= static_cast<std::size_t>(std::max<int>(s.field_count, 0)); ++i) {
        if (s.terms[i].empty()) continue;
        // k never exceeds i, so the target has been dealt with already. The test avoids moving a
        // string onto itself, and the clear is needed because a moved-from string has no defined
        // content.
        if (k != i) {
            s.terms[k] = std::move(s.terms[i]);
            s.terms[i].clear();
        }
        const formats::MaskField& f = s.fields.field[i];
        s.term_table.push_back(Term{s.terms[k], static_cast<std::int16_t>(i), static_cast<std::int32_t>(f.record_first()),
                                    static_cast<std::int32_t>(f.length), static_cast<std::int32_t>(f.record_last())});
        ++k;
    }
    s.term_count = static_cast<std::int16_t>(k - 1);
}

void SUCHMASKE(std::string& status, std::int16_t /*reserved*/) {
    Session& s = session();
    const std::string footer = std::string(" \x18\x19") + std::string(kFootText);
    std::size_t width = std::max(kFormTitle.size(), footer.size());
    for (std::size_t i = 1; i < s.form_lines.size(); ++i) width = std::max(width, s.form_lines[i].size());
    // The widest text decides: a form line with a 40-character entry has 14 + 40 + 3 = 57, so the
    // width is 59.
    width += 2;
    std::vector<std::string> params(21);
    params[0] = "-1!";
    params[1] = std::to_string(width);
    params[2] = "2";
    params[3] = "4";
    params[4] = "20";
    params[5] = std::string(kFormTitle);
    params[6] = footer;
    params[7] = "1";
    params[8] = "-1";
    params[9] = "0";
    params[10] = "-1";
    params[11] = std::string(kFormName);
    // FELDEIN ignores calls whose form name differs from this one.
    params[12] = "3";
    params[13] = " 61 63";
    params[14] = "-1";
    std::vector<std::int16_t> marks(s.form_lines.size(), 0);
    std::int16_t selection = 1;
    LISTWAHL(s.form_lines, marks, params, selection,
             [](std::string_view id, std::int16_t row, std::int16_t column, std::int16_t row_again, std::int16_t last_column,
                std::int16_t& index, std::vector<std::string>& items, std::vector<std::int16_t>& m, std::string& key) {
                 FELDEIN(id, row, column, row_again, last_column, index, items, m, key);
             });
    // The term table is left as it was, so callers must look at the status before using it.
    if (selection == 0) {
        status = "f5";
        return;
    }
    status = "SPEICHERN";
    build_term_table(s);
}

void PUFFERTEST(std::int32_t& bytes, std::int32_t reclen, std::int32_t& records) {
    // With 200000 bytes free the cap of 65520 applies: at 128 bytes a record that is 511 records
    // and 65408 bytes. Less free memory than the reserve makes the budget negative, which the next
    // test refuses too.
    const long budget = std::min<long>(platform::machine().memory().array_free() - kReserve, kMaxBuffer);
    if (reclen <= 0 || 2L * reclen >= budget) {
        records = 0;
        bytes = 0;
        tell("Pas assex de mémoire#<Touche>#"_cp);
        return;
    }
    records = static_cast<std::int32_t>(budget / reclen);
    bytes = records * reclen;
}

void FORTSCHRITT(std::int16_t row, std::int16_t column, std::int16_t width, std::int64_t done, std::int64_t total,
                 std::int16_t attribute) {
    static const std::string bar = with_percent_marks('>');
    const long percent = total > 0 ? std::lround(static_cast<double>(done) * 100.0 / static_cast<double>(total)) : 100;
    // At 25 percent and width 78 this is 78 x 25 / 100 = 19 characters. At least one is shown, and
    // a total of 0 counts as done.
    const long n = std::clamp<long>(percent * width / 100, 1, static_cast<long>(bar.size()));
    lowlevel::VIDPRINT(column, row, std::string_view(bar).substr(0, static_cast<std::size_t>(n)), attribute);
}

void progress_track() { lowlevel::VIDPRINT(2, 24, with_percent_marks('\xB1'), 0x70); }

// Each term must occur somewhere inside its own field; an empty term list matches every record.
bool record_matches(std::string_view record, std::span<const Term> terms) {
    for (const Term& t : terms) {
        const std::int64_t lo = std::max<std::int64_t>(static_cast<std::int64_t>(t.first) - 1, 0);
        // t.first counts from 1: first 21 and length 10 give bytes 20 to 29, cut at the record's
        // end.
        const std::int64_t hi = std::min<std::int64_t>(static_cast<std::int64_t>(t.first) - 1 + t.length,
                                                       static_cast<std::int64_t>(record.size()));
        if (lo >= hi) return false;
        const std::string_view window = record.substr(static_cast<std::size_t>(lo), static_cast<std::size_t>(hi - lo));
        if (lowlevel::WILDFIND(1, window, t.text) == 0) return false;
    }
    return true;
}

// Needs upper-cased terms. The source is opened before the result is created, so an open error
// other than a missing source leaves an earlier result file as it was.
ScanOutcome scan_source(std::string_view source, std::string_view result, std::int32_t reclen,
                        std::span<const Term> terms) {
    ScanOutcome out;
    platform::DosFs& fs = platform::machine().fs();
    const auto L = static_cast<std::size_t>(reclen);

    // 1-2. The source, read-only; a missing one counts as empty and is not created.
    std::uint16_t src = 0, dst = 0;
    std::int16_t err = 0;
    lowlevel::HOPEN(std::string(source) + '\0', 0, kNetwork ? 4 : 0, src, err);
    const bool missing = err == platform::code(platform::DosErr::FileNotFound) ||
                         err == platform::code(platform::DosErr::PathNotFound);
    if (err != 0 && !missing) {
        lowlevel::HCLOSE(src);
        out.kind = ScanOutcome::Kind::Failed;
        return out;
    }
    const std::int64_t size = missing ? 0 : fs.size(src).offset;
    // One record's length leaves no room for data beside an end record.
    if (size <= reclen) {
        lowlevel::HCLOSE(src);
        tell(" aucun fichier existant#<Return>#"_cp);
        // The result then holds nothing but its end record.
        lowlevel::HCREATE(std::string(result) + '\0', 0, dst, err);
        lowlevel::HCLOSE(dst);
        out.kind = err == 0 ? ScanOutcome::Kind::Empty : ScanOutcome::Kind::Failed;
        return out;
    }

    // 3. The result file, created empty.
    lowlevel::HCREATE(std::string(result) + '\0', 0, dst, err);
    lowlevel::HCLOSE(dst);
    dst = 0;
    if (err == 0) lowlevel::HOPEN(std::string(result) + '\0', 2, 0, dst, err);
    if (err != 0) {
        lowlevel::HCLOSE(src);
        lowlevel::HCLOSE(dst);
        out.kind = ScanOutcome::Kind::Failed;
        return out;
    }

    // 4-5. Buffers of whole records, none larger than the source.
    std::int32_t bytes = 0, source_records = 0, hit_records = 0;
    PUFFERTEST(bytes, reclen, source_records);
    // The second call is skipped after a failure, so the message appears once.
    if (source_records > 0) PUFFERTEST(bytes, reclen, hit_records);
    if (source_records == 0 || hit_records == 0) {
        lowlevel::HCLOSE(src);
        lowlevel::HCLOSE(dst);
        out.kind = ScanOutcome::Kind::NoMemory;
        return out;
    }
    const std::int64_t N = formats::record_count(static_cast<std::uint64_t>(size), static_cast<std::uint32_t>(reclen));
    out.records = N;
    source_records = static_cast<std::int32_t>(std::min<std::int64_t>(source_records, N));
    hit_records = static_cast<std::int32_t>(std::min<std::int64_t>(hit_records, N));
    std::int64_t to_read = N * reclen;
    const std::int64_t block = static_cast<std::int64_t>(source_records) * reclen;
    // The source buffer is upper-cased a block at a time: the same bytes as upper-casing each
    // record copied out of it.
    std::string source_buffer(static_cast<std::size_t>(block + 1) & ~std::size_t{1}, '\0');
    // Points into the string's own memory, so source_buffer must keep its size from here on.
    const lowlevel::Segment source_segment(reinterpret_cast<std::uint8_t*>(source_buffer.data()), source_buffer.size());
    std::vector<std::uint8_t> hit_buffer(static_cast<std::size_t>(static_cast<std::int64_t>(hit_records) * reclen + 1) &
                                         ~std::size_t{1});

    // 6. The progress track.
    progress_track();
    std::int32_t held = 0;
    bool error = false;
    const auto write_held = [&] {
        const auto n = static_cast<std::uint16_t>(static_cast<std::size_t>(held) * L);
        std::uint16_t done = 0;
        std::int16_t status = 0;
        lowlevel::BLKWRITE(dst, hit_buffer, 0, n, done, status);
        held = 0;
        if (status != 0 || done != n) error = true;
    };

    // 7. The block loop.
    while (to_read > 0 && !error) {
        std::uint16_t done = 0;
        std::int16_t status = 0;
        lowlevel::BLKREAD(src, source_segment, 0, static_cast<std::uint16_t>(std::min(to_read, block)), done, status);
        if (done == 0 || status != 0) {
            error = true;
            break;
        }
        to_read -= done;
        const std::size_t in_block = done / L;
        lowlevel::UPCASEX(source_buffer, kPairs);
        for (std::size_t k = 0; k < in_block && !error; ++k) {
            const std::string_view record(source_buffer.data() + k * L, L);
            ++out.read;
            if (record_matches(record, terms) && held < hit_records) {
                // The copy comes from the upper-cased buffer, so the result file holds the records
                // in capitals.
                std::memcpy(hit_buffer.data() + static_cast<std::size_t>(held) * L, record.data(), L);
                ++held;
                ++out.hits;
            }
            // Written when full, which also guarantees room for the next hit, and at the last
            // record, so that no hit stays behind in memory.
            if (held == hit_records || (held > 0 && out.read == N)) write_held();
        }
        if (error) break;
        FORTSCHRITT(24, 2, 78, out.read, N, 0x70);
        if (escape_pressed()) {
            // Hits found so far are kept and the outcome stays Done unless their write fails, so
            // run_search goes on as after a full scan.
            out.escaped = true;
            if (held > 0) write_held();
            break;
        }
    }

    // 8. Both files closed, the buffers released.
    lowlevel::HCLOSE(src);
    lowlevel::HCLOSE(dst);
    out.kind = error ? ScanOutcome::Kind::Failed : ScanOutcome::Kind::Done;
    return out;
}

// Compares the resolved names first, then the file ids, which catch one file under two names. When
// an id is absent, files with different names count as different.
bool same_file(std::string_view a, std::string_view b) {
    platform::DosFs& fs = platform::machine().fs();
    const platform::DosFs::Resolved ra = fs.resolve(a), rb = fs.resolve(b);
    if (ra.err == platform::DosErr::None && rb.err == platform::DosErr::None && ra.dos == rb.dos) return true;
    const auto ia = fs.file_id(a), ib = fs.file_id(b);
    return ia && ib && *ia == *ib;
}

SearchEnd run_search() {
    Session& s = session();
    // Creating the result would empty the source if both were one file.
    if (same_file(s.result_path, s.source_path)) {
        tell(" Fichier de recherche = fichier source #<Return>#"_cp);
        return SearchEnd::Refused;
    }
    settle_appends_beside(s.source_path);
    if (refuse_too_large(s.source_path)) return SearchEnd::Refused;
    const ScanOutcome o = scan_source(s.source_path, s.result_path, s.reclen, s.term_table);
    // PUFFERTEST has already shown the message for this case.
    if (o.kind == ScanOutcome::Kind::NoMemory) return SearchEnd::NoMemory;
    draw_main_frame("--------.---");
    if (o.kind == ScanOutcome::Kind::Failed) {
        tell("Traitement interrompu. #<Return>#");
        return SearchEnd::Failed;
    }
    ENDSATZ(s.result_path, s.reclen);
    s.last_hits = o.hits;
    const std::int32_t size = lowlevel::FILESIZE(s.result_path);
    // The end record alone takes one record length, so real hits make the file larger: three of
    // 128 bytes give 512.
    if (o.hits > 0 && size > s.reclen) return SearchEnd::Hits;
    tell("Aucun mot cléf trouvé#<Return>#"_cp);
    return SearchEnd::NoHits;
}

}  // namespace retrieval
