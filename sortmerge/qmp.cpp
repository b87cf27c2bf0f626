#include "sortmerge/qmp.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "dialog/screen.h"
#include "formats/tokens.h"
#include "lowlevel/video.h"
#include "platform/cp437.h"
#include "platform/machine.h"
#include "platform/program.h"
#include "rearrange/frame.h"
#include "rearrange/low.h"
#include "rearrange/meldung.h"
#include "rearrange/state.h"
#include "sortmerge/datafile.h"
#include "sortmerge/indexes.h"
#include "sortmerge/keys.h"
#include "sortmerge/segsort.h"

namespace sortmerge::qmp {

using namespace platform::literals;
using platform::DosErr;

namespace {

// The key table as UTF-8 source text, turned into CP437 when it is drawn.
constexpr std::array<std::string_view, 15> kTable = {
    "┌───────────────────────────────────────┐", "│   Tri comme suit :                    │",
    "├─────┬───────────┬────────┬────────────┤", "│ N°  │ de colonne│longueur│crois./décr.│",
    "├─────┼───────────┼────────┼────────────┤", "│     │           │        │            │",
    "│     │           │        │            │",  "│     │           │        │            │",
    "│     │           │        │            │",  "│     │           │        │            │",
    "│     │           │        │            │",  "│     │           │        │            │",
    "│     │           │        │            │",  "│     │           │        │            │",
    "└─────┴───────────┴────────┴────────────┘",
};
constexpr auto kPlaceholder = "-:│--------.---"_cp;
constexpr auto kTitle = "Tri fichier: "_cp;

// The program's messages on row 21 (each waits for a key, then the program ends as usual).
constexpr auto kNoSortInf = "sort.inf absent ou incorrect - tri impossible"_cp;
constexpr auto kKey = "Clé"_cp;
constexpr auto kKeyWrong = " incorrecte dans sort.inf - tri impossible"_cp;
constexpr auto kKeyDirection = ": sens inconnu (AUF ou AB) - tri impossible"_cp;
constexpr auto kKeysTooLong = "Clés trop longues (240 octets au plus) - tri impossible"_cp;
constexpr auto kTextAfterKeys = "sort.inf: texte après la dernière clé - tri impossible"_cp;
constexpr auto kDataWrong = "Fichier données incorrect: "_cp;
constexpr auto kImpossible = " - tri impossible"_cp;
constexpr auto kNoMemory = "Mémoire insuffisante - tri impossible"_cp;
constexpr auto kNoSpace = "Place disque insuffisante - tri impossible"_cp;
constexpr auto kInUse = "Fichier utilisé par un autre programme - tri impossible"_cp;
constexpr auto kDiskError = "Erreur disque - tri abandonné, fichier inchangé"_cp;
constexpr auto kIndexedNoMask = "Fichier indexé sans masque connu (PNAME.QZ1) - tri impossible"_cp;
constexpr auto kIndexedOtherLength = "Fichier indexé: longueur différente du masque - tri impossible"_cp;
constexpr auto kNoHandOff = "QAZX.QZ1 non écrit - tri abandonné, fichier inchangé"_cp;

constexpr auto kFileSize = "Taille fichier:"_cp;
constexpr auto kSortingData = "Tri données "_cp;
constexpr auto kSegments = " Segments"_cp;
constexpr auto kEscapeHint = "ESC= Fin - tri seulement partiel fichier."_cp;
constexpr auto kSortingSegment = "Tri segment: "_cp;
constexpr auto kMerging = "Fusion des Segments"_cp;
constexpr auto kPleaseWait = " Attendez SVP  "_cp;

constexpr std::string_view kMergeProgram = "VELKORPA.EXE";
constexpr std::string_view kMenuProgram = "mirk.exe";
constexpr std::size_t kWriteChunk = 256 * 1024;  // bytes of sorted records written at a time

platform::DosFs& fs() { return platform::machine().fs(); }

// MID$(line, at) = text: the characters from position `at` replaced, the line's length kept.
void overwrite(std::string& line, std::size_t at, std::string_view text) {
    // Positions count from 1. Text that would run past the line's end is cut, so the table's frame
    // keeps its width; a start outside the line changes nothing.
    if (at < 1 || at > line.size()) return;
    line.replace(at - 1, std::min(text.size(), line.size() - at + 1), text.substr(0, line.size() - at + 1));
}

// The exit-mode file, as FIEXIST finds it.
bool exit_mode() {
    std::int16_t code = 0, err = 0;
    rearrange::FIEXIST(formats::kExitModeFile, code, err);
    return code == 1;
}

// The end when nothing (more) is to be merged: to DOS with EXE-EXEP.QZ1, else the menu program.
[[noreturn]] void normal_end() {
    platform::Machine& m = platform::machine();
    if (exit_mode()) {
        m.console().color(7, 0);
        m.console().cls();
        // Only this way out closes the files itself; hand_over does it for the other.
        m.rt().close_all();
        platform::end_to_dos(0);
    }
    hand_over(kMenuProgram, "the menu program");
}

// A message on row 21 in yellow on red; a key; the normal end.
[[noreturn]] void refuse(std::string_view text) {
    // From column 5, 75 characters end at column 79, so the message stays on its row.
    lowlevel::COLPRINT(5, 21, 14, 4, text.substr(0, 75));
    platform::machine().keyboard().wait();
    normal_end();
}

[[noreturn]] void refuse_request(const formats::SortInf& inf, bool read) {
    // A sort.inf that could not be read has no fault worth naming, so this test comes before the
    // switch. Each refuse ends the program, so no case falls through to the next.
    if (!read) refuse(kNoSortInf);
    const std::string k = std::string(kKey) + dialog::number_text(inf.fault_key);
    switch (inf.fault) {
    case formats::RequestFault::Key: refuse(k + std::string(kKeyWrong));
    case formats::RequestFault::Direction: refuse(k + std::string(kKeyDirection));
    case formats::RequestFault::KeysTooLong: refuse(kKeysTooLong);
    default: refuse(kNoSortInf);
    }
}

void show(int column, int row, std::string_view text) { lowlevel::COLPRINT(static_cast<std::int16_t>(column), static_cast<std::int16_t>(row), 0, 3, text); }

// ---- sort.inf's segment list -------------------------------------------------------------------

// Cuts sort.inf back to the length it had.
void cut_back(std::int64_t length) {
    const platform::DosFs::Opened o = fs().open(formats::kSortInfName, 1, 0);
    if (o.err != DosErr::None) return;
    // In DOS a write of zero bytes sets the file's length to the file pointer, so seeking to the
    // old length and writing nothing cuts off what was appended. Errors are ignored, since the
    // caller is already reporting one.
    if (fs().seek(o.handle, length, 0).err == DosErr::None) fs().write(o.handle, "", 0);
    fs().close(o.handle);
}

// The segment list for S segments of n records of which the first `done` are listed: its
// lines one after another, a block of them at a time, behind `lead` (the line end that a
// request without one at its end needs first).
template <class Sink>
bool segment_list(std::string_view lead, std::int64_t segments, std::int64_t n, std::int64_t done, Sink sink) {
    std::string block = std::string(lead) + formats::segment_list_line(segments);
    for (std::int64_t s = 0; s < done; ++s) {
        block += formats::segment_list_line(1 + s * n);
        if (block.size() >= 65536) {
            if (!sink(block)) return false;
            block.clear();
        }
    }
    return sink(block);
}

// Appends the list; the length sort.inf had before, or nothing when the list could not be
// appended whole (sort.inf is then as it was).
std::optional<std::int64_t> append_list(std::string_view lead, std::int64_t segments, std::int64_t n, std::int64_t done) {
    const platform::DosFs::Opened o = fs().open(formats::kSortInfName, 1, 0);
    if (o.err != DosErr::None) return std::nullopt;
    const platform::DosFs::Position end = fs().seek(o.handle, 0, 2);
    const bool ok = end.err == DosErr::None && segment_list(lead, segments, n, done, [&](std::string_view b) {
                        return write_exactly(o.handle, b.data(), static_cast<std::uint32_t>(b.size()));
                    });
    const bool closed = fs().close(o.handle) == DosErr::None;
    if (ok && closed) return end.offset;
    if (end.err == DosErr::None) cut_back(end.offset);
    return std::nullopt;
}

// ---- the sort ------------------------------------------------------------------------------------

struct Job {
    std::string path;
    int L = 0;
    KeyOrder order;
    std::uint16_t data = 0;  // open, denying writes
    std::int64_t size = 0;
    std::string temporary;
    // 0 while there is no temporary file to discard.
    std::uint16_t out = 0;
};

// Gives up: the temporary file goes, the data file is closed unchanged, the message.
[[noreturn]] void abandon(Job& job, std::string_view text) {
    // If creating the temporary file failed, out is still 0 and there is nothing to discard.
    if (job.out != 0) fs().discard_temporary(job.out, job.temporary);
    fs().close(job.data);
    refuse(text);
}

// Writes the block's records in the given order, a chunk at a time.
bool write_in_order(const Job& job, const std::vector<std::uint8_t>& block, const std::vector<std::uint32_t>& order,
                    std::vector<std::uint8_t>& chunk) {
    const std::size_t L = static_cast<std::size_t>(job.L);
    std::size_t held = 0;
    for (const std::uint32_t r : order) {
        // The order holds record indexes within the block, from 0, so the block stays as it is and
        // only the chunk receives records in sorted order.
        std::copy_n(block.data() + r * L, L, chunk.data() + held);
        held += L;
        // The chunk goes out once another whole record would not fit. This relies on a chunk of at
        // least L bytes, which sort_file provides.
        if (held + L > chunk.size()) {
            if (!write_exactly(job.out, chunk.data(), static_cast<std::uint32_t>(held))) return false;
            held = 0;
        }
    }
    return write_exactly(job.out, chunk.data(), static_cast<std::uint32_t>(held));
}

// Copies the rest of the data file (the end record, and after an Escape the unsorted records)
// through the block.
bool copy_rest(const Job& job, std::int64_t from, std::vector<std::uint8_t>& block) {
    // No seek is made: the data file's pointer must already stand at `from`, as it does after the
    // segments before it were read in sequence. The block is only a buffer here, and its sorted
    // contents have been written by then.
    for (std::int64_t at = from; at < job.size;) {
        const auto n = static_cast<std::uint32_t>(std::min<std::int64_t>(static_cast<std::int64_t>(block.size()), job.size - at));
        if (!read_exactly(job.data, block.data(), n) || !write_exactly(job.out, block.data(), n)) return false;
        at += n;
    }
    return true;
}

[[noreturn]] void sort_file(const formats::SortInf& inf, std::string_view name) {
    platform::Machine& m = platform::machine();
    Job job;
    job.path = inf.path;
    job.L = inf.record_length;
    job.order = KeyOrder::in_records(inf.keys);
    const std::string_view lead = inf.ends_with_line_end ? "" : "\r\n";
    const std::string unusable = std::string(kDataWrong) + std::string(name) + std::string(kImpossible);

    const DataFile d = open_data_file(job.path, job.L);
    if (d.fault == DataFault::InUse) refuse(kInUse);
    if (d.fault != DataFault::None) refuse(unusable);
    job.data = d.handle;
    job.size = d.size;
    if (job.size <= job.L) {  // nothing but the end record
        fs().close(job.data);
        normal_end();
    }
    // Sorting moves every record under the file's indexes: they are rebuilt afterwards, which
    // needs the mask they were made with.
    const Indexes indexes = indexes_of(job.path, job.L);
    if (indexes.state == Indexes::State::NoMask || indexes.state == Indexes::State::OtherLength) {
        fs().close(job.data);
        refuse(indexes.state == Indexes::State::NoMask ? std::string_view(kIndexedNoMask) : std::string_view(kIndexedOtherLength));
    }
    show(50, 5, std::string(kFileSize) + dialog::number_text(static_cast<long>(job.size)));

    const std::int64_t total = job.size / job.L - 1;
    const std::int64_t free = m.memory().array_free() - kReserve;
    const std::int64_t n = segment_records(job.size, job.L, free);
    if (n < 1 || (job.size > free && n < 2)) {
        fs().close(job.data);
        refuse(kNoMemory);
    }
    const std::int64_t segments = (total + n - 1) / n;
    std::int64_t need = job.size;
    if (same_drive(job.path, formats::kSortInfName))
        segment_list(lead, segments, n, segments, [&](std::string_view b) {
            need += static_cast<std::int64_t>(b.size());
            return true;
        });
    if (free_bytes_for(job.path) < need) {
        fs().close(job.data);
        refuse(kNoSpace);
    }
    show(50, 6, std::string(kSortingData) + dialog::number_text(static_cast<long>(segments)) + std::string(kSegments));
    show(5, 24, kEscapeHint);

    fs().remove_stale_temporaries(job.path, kTemporaryStem);
    const platform::DosFs::Opened out = fs().create_temporary(job.path, kTemporaryStem, job.temporary);
    if (out.err != DosErr::None) abandon(job, kDiskError);
    job.out = out.handle;

    std::vector<std::uint8_t> block(static_cast<std::size_t>(n * job.L));
    // A whole number of records and at least one, even for a very long record: L = 100 gives 2,621
    // records, 262,100 bytes.
    std::vector<std::uint8_t> chunk(std::max<std::size_t>(kWriteChunk / static_cast<std::size_t>(job.L), 1) * static_cast<std::size_t>(job.L));
    // next is the number, from 1, of the first record not yet read; left counts those still to be
    // sorted.
    std::int64_t next = 1, left = total;
    std::int64_t done = 0;
    bool escaped = false;
    while (left > 0) {
        show(50, 8, std::string(kSortingSegment) + dialog::number_text(static_cast<long>(done + 1)));
        const std::int64_t count = std::min(n, left);
        left -= count;
        const auto bytes = static_cast<std::uint32_t>(count * job.L);
        if (!read_exactly(job.data, block.data(), bytes)) abandon(job, kDiskError);
        const std::vector<std::uint32_t> order = sort_segment(block.data(), static_cast<std::size_t>(count), static_cast<std::size_t>(job.L), job.order);
        if (!write_in_order(job, block, order, chunk)) abandon(job, kDiskError);
        next += count;
        ++done;
        // Looked at only after a segment is written whole, so an Escape leaves complete segments
        // followed by the untouched records. Any other key read here is dropped.
        const std::optional<platform::Key> k = m.keyboard().read_nowait();
        if (k && k->ascii == 27) {
            escaped = true;
            break;
        }
    }
    // After a full run only the end record remains: with 9,999 records of 100 bytes, next is
    // 10,000 and copying starts at byte 999,900.
    if (!copy_rest(job, (next - 1) * job.L, block)) abandon(job, kDiskError);

    // The list for the segments sorted, then the sorted file in the data file's place.
    const std::optional<std::int64_t> before = append_list(lead, segments, n, done);
    if (!before) abandon(job, kDiskError);
    // The rebuild of the indexes is asked for before the records move, so that a program
    // stopped in between leaves it for the launcher's index builder.
    if (indexes.found() && !write_rebuild_hand_off(indexes, kTemporaryStem)) {
        cut_back(*before);
        abandon(job, kNoHandOff);
    }
    const DosErr put = fs().commit_temporary(job.out, job.temporary, job.path);
    job.out = 0;
    fs().close(job.data);
    if (put != DosErr::None) {
        cut_back(*before);
        refuse(put == DosErr::SharingViolation || put == DosErr::LockViolation ? std::string_view(kInUse) : std::string_view(kDiskError));
    }

    if (indexes.found() && (escaped || segments == 1)) hand_to_index_builder();
    if (escaped || segments == 1) normal_end();
    show(50, 13, kMerging);
    lowlevel::COLPRINT(50, 15, 14, 12, kPleaseWait);
    hand_over(kMergeProgram, "the run-merge program", "the data file is sorted in segments only");
}

}  // namespace

std::array<std::string, 15> key_table(std::span<const formats::SortKey> keys) {
    std::array<std::string, 15> t;
    // Converted first, because CP437 has one byte per character and the positions below then match
    // screen columns.
    for (std::size_t i = 0; i < t.size(); ++i) t[i] = platform::cp437::from_utf8(kTable[i]);
    for (int k = 1; k <= kShownKeys; ++k) {
        // The first key row is t[5], below the five heading lines. Rows without a key still get
        // their number.
        std::string& line = t[static_cast<std::size_t>(k + 4)];
        overwrite(line, 4, std::to_string(k));
        if (static_cast<std::size_t>(k) > keys.size()) continue;
        const formats::SortKey& key = keys[static_cast<std::size_t>(k - 1)];
        // Columns below 21 show as Intern, and the rest count from there: column 21 appears as 1.
        overwrite(line, 11, key.column < 21 ? std::string("Intern") : dialog::number_text(key.column - 20));
        overwrite(line, 23, dialog::number_text(key.length));
        overwrite(line, 30, key.ascending() ? "Asc" : "Des");
    }
    return t;
}

void draw_screen(std::string_view name, std::span<const formats::SortKey> keys) {
    rearrange::State& s = rearrange::state();
    s.COLTAB[0] = s.COLTAB[1] = rearrange::colour(0, 3);
    rearrange::RAHMSPEC(rearrange::main_frame());
    rearrange::VERTLINE(1, 3, 4, "┬"_cp, 0, 3);
    rearrange::VERTLINE(1, 3, 17, "╥"_cp, 0, 3);
    rearrange::VERTLINE(1, 3, 64, "╥"_cp, 0, 3);
    rearrange::VERTLINE(1, 3, 67, "┬"_cp, 0, 3);
    lowlevel::COLPRINT(29, 2, 14, 4, std::string(kTitle) + std::string(name));
    show(2, 2, kPlaceholder);
    show(65, 2, kPlaceholder);
    platform::machine().console().locate(5, 3);
    dialog::hide_cursor();
    const std::array<std::string, 15> table = key_table(keys);
    rearrange::VIDLINES(table, 15, 1, 41, 0x70);
}

std::int64_t segment_records(std::int64_t size, int L, std::int64_t free) {
    // A file that fits gives all its records but the end record, hence one segment. Otherwise
    // memory sets the size: 250,000 free bytes with L = 100 give 2,499. Too little memory gives a
    // result below 1, which sort_file refuses.
    const double records = size > free ? static_cast<double>(free) / L - 1 : static_cast<double>(size) / L - 1;
    return static_cast<std::int64_t>(std::nearbyint(records));
}

void main(const std::vector<std::string>&) {
    platform::Machine& m = platform::machine();
    m.rt().close_all();
    const std::optional<std::string> bytes = fs().read_whole(formats::kSortInfName);
    const formats::SortInf inf = formats::read_sort_inf(bytes.value_or(std::string()));
    const std::string_view name = file_name_of(inf.path);
    draw_screen(name, inf.keys);
    if (!bytes || !inf.sound()) refuse_request(inf, bytes.has_value());
    if (inf.text_after_keys) refuse(kTextAfterKeys);
    sort_file(inf, name);
}

}  // namespace sortmerge::qmp
