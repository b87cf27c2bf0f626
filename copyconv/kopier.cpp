#include "copyconv/kopier.h"

#include <array>
#include <memory>
#include <utility>

#include "copyconv/basis7.h"
#include "copyconv/dateien.h"
#include "copyconv/fehler.h"
#include "copyconv/quelltab.h"
#include "copyconv/zdialog.h"
#include "copyconv/zelb.h"
#include "copyconv/ziel.h"
#include "formats/appendnote.h"
#include "formats/datrec.h"
#include "formats/endrec.h"
#include "formats/qazx.h"
#include "formats/text.h"
#include "platform/cp437.h"
#include "platform/machine.h"

namespace copyconv {

using namespace platform::literals;

namespace {

// The upper limit of a chunk; copy_rows rounds it down to whole records.
constexpr std::int64_t kChunkBytes = 30000;
constexpr std::string_view kStem = "ZLB";
// A hand-off file that stood before a job is put back when it is no larger (three lines of paths
// and a number are far less).
constexpr std::int32_t kMostHandOffBytes = 4096;

platform::DosFs& fs() { return platform::machine().fs(); }

std::string cp(std::string_view text) { return std::string(text); }

std::string counter(std::int64_t n) { return RECHTSBUND(std::to_string(n), 8, " "); }

std::string name12(std::string_view path) { return std::string(formats::last_chars(path, 12)); }

// The bytes of a small file read whole, at most `most` of them; nothing when it is missing or
// cannot be read.
std::optional<std::string> small_file(std::string_view path, std::int32_t most) {
    if (!DATEXIST(path) || DATZUGROSS(path)) return std::nullopt;
    std::int16_t h = 0;
    HDLOEFFMOD(path, 0, 0, h);
    if (DOSFEHLER()) return std::nullopt;
    // A failed length query may give a negative number, which is raised to 0 so that the buffer
    // size stays valid.
    std::string bytes(static_cast<std::size_t>(std::max<std::int32_t>(std::min(HDLLAENGE(h), most), 0)), '\0');
    if (!DOSFEHLER() && !bytes.empty()) HDLLESEN(h, bytes);
    // The outcome of the read is noted before HDLZU, so the handle is closed on success and
    // failure alike.
    const bool read = !DOSFEHLER();
    HDLZU(h);
    if (!read) return std::nullopt;
    return bytes;
}

// Go carries on. EndCopy stops early but keeps what was copied and finishes normally. Abort leads
// to CopyJob::abort.
enum class Flow { Go, EndCopy, Abort };

// One copy job from its first opening of the target to its end.
class CopyJob {
public:
    CopyJob(std::uint32_t L, bool dossier, const DossierParams& params, const SourceTable& table, std::string target,
            bool append)
        : L_(L), dossier_(dossier), params_(params), table_(table), target_(std::move(target)), append_(append) {}
    void run();

private:
    Flow open_target(bool first);
    Flow copy_rows();
    Flow copy_chunk(int row, std::int64_t at, std::int64_t chunk, bool row_ends);
    bool renumbered(std::int64_t part, std::int64_t chunk, bool row_ends, std::optional<std::string>& typed);
    Flow at_file_limit();
    void count(int row, std::int64_t records);
    void show_count(int row);
    void forget_lost();
    Flow disk_change(std::int64_t chunk);
    Flow close_target(int kind);
    void close_source();
    void close_waiting_source();
    std::string ask_last_number();
    void location_files();
    void copy_location(std::string_view extension, bool name_source);
    void abort();

    const std::uint32_t L_;
    const bool dossier_;
    const DossierParams params_;
    const SourceTable& table_;
    const std::string target_;
    bool append_;
    bool indexed_ = false, emptied_ = false, written_ = false;
    HandOff hand_off_;
    DataTarget out_;                           // the target file
    std::int16_t sh_ = 0;                      // the current source's handle
    std::int16_t waiting_sh_ = 0;              // a source done with, whose last bytes wait in the target
    std::int64_t held_before_ = 0;             // records the target file held before the job (0 after a disk change)
    std::array<std::int64_t, 6> rows_{};         // records written from each row
    std::int64_t job_count_ = 0;
    int last_row_ = 0;
    std::string buffer_;
};

void CopyJob::run() {
    const Zelb& z = zelb();
    emptied_ = !append_;
    if (z.settings.index_check) {
        const std::optional<bool> indexed = target_indexed(target_, z.mask_path);
        if (!indexed) return;
        indexed_ = *indexed;
    }
    Flow f = open_target(true);
    if (f == Flow::Go) f = copy_rows();
    if (f != Flow::Abort && out_.is_open()) f = close_target(1);
    if (f == Flow::Abort) return abort();
    close_source();
    close_waiting_source();
    location_files();
    if (indexed_) start_builder();
}

Flow CopyJob::open_target(bool first) {
    // Copied before the member is cleared, as this opening still needs the old value.
    const bool append = append_;
    append_ = false;  // every later opening, on the next disk, makes a new file
    const bool opened = out_.open(target_, L_, append, [&](std::int64_t held) {
        held_before_ = first ? held : 0;
        // The hand-off names the first new record: with 120 records held it says 121. It is needed
        // only once, for an indexed target at the first opening; a failed write makes the opening
        // fail.
        return !first || !indexed_ || hand_off_.write(target_, held + 1);
    });
    return opened ? Flow::Go : Flow::Abort;
}

Flow CopyJob::copy_rows() {
    const Zelb& z = zelb();
    for (int r = 1; r <= 5; ++r) {
        if (!table_.takes_part(r, z.drive_letters)) continue;
        const std::int64_t from = formats::read_decimal(table_.cell[r][3]), to = formats::read_decimal(table_.cell[r][4]);
        if (from < 1 || to < from) continue;
        if (escape_asked("▒ Souhaitez-vous bien ▒ interrompre copie? ▒@▒ <O>ui    <N>o, sorry   ▒"_cp))
            return Flow::EndCopy;
        last_row_ = r;
        const std::string path = table_.path(r);
        formats::settle_appends_beside(fs(), path);
        for (;;) {
            HDLOEFFMOD(path, 0, 0, sh_);
            if (!DOSFEHLER()) HDLSETZ(sh_, static_cast<std::int32_t>((from - 1) * L_));
            if (!DOSFEHLER()) break;
            close_source();
            if (DOSFEHLBOX() == "I") return Flow::Abort;
        }
        std::int64_t at = (from - 1) * L_, left = (to - from + 1) * L_;
        while (left > 0) {
            const std::int64_t chunk = left > kChunkBytes ? kChunkBytes / L_ * L_ : left;
            if (const Flow f = copy_chunk(r, at, chunk, chunk == left); f != Flow::Go) return f;
            at += chunk;
            left -= chunk;
        }
        // A source whose last bytes still wait to be copied stays open until they are.
        if (sh_ > 0 && out_.out().waits_for(sh_)) {
            close_waiting_source();
            waiting_sh_ = std::exchange(sh_, 0);
        } else {
            close_source();
        }
    }
    return Flow::Go;
}

// One chunk from the source at `at` to the target's end; a retry starts both files again at the
// chunk's start. A target file near the largest file size takes the whole records that still
// fit, and the copy ends there.
Flow CopyJob::copy_chunk(int row, std::int64_t at, std::int64_t chunk, bool row_ends) {
    std::optional<std::string> typed;  // the last dossier number, asked once
    for (;;) {
        while (LWFREI(target_) < out_.out().waiting() + chunk + static_cast<std::int64_t>(L_))
            if (const Flow f = disk_change(chunk); f != Flow::Go) return f;
        const std::int64_t part = out_.room_below_limit(chunk);
        if (part == 0) return at_file_limit();
        HDLSETZ(sh_, static_cast<std::int32_t>(at));
        // Records copied unchanged go from file to file inside the host; dossier numbers are
        // rewritten in the program's buffer.
        const bool written = dossier_ ? !DOSFEHLER() && renumbered(part, chunk, row_ends, typed) && out_.out().add(buffer_)
                                      : !DOSFEHLER() && out_.out().copy(sh_, at, part);
        if (waiting_sh_ > 0 && !out_.out().waits_for(waiting_sh_)) close_waiting_source();
        if (written) {
            count(row, part / L_);
            return part < chunk ? at_file_limit() : Flow::Go;
        }
        if (DOSFEHLBOX() == "I") return Flow::Abort;
    }
}

// The chunk's `part` bytes read from the source's pointer into the buffer, their dossier numbers
// rewritten; false with the library's error state when a read failed.
bool CopyJob::renumbered(std::int64_t part, std::int64_t chunk, bool row_ends, std::optional<std::string>& typed) {
    buffer_.resize(static_cast<std::size_t>(part));
    HDLLESEN(sh_, buffer_);
    if (DOSFEHLER()) return false;
    LastNumber last;
    if (part < chunk || !row_ends) {
        std::string next(L_, ' ');
        HDLLESEN(sh_, next);
        last.next_record = next;
    } else {
        if (!typed) typed = ask_last_number();
        last.typed = *typed;
    }
    if (DOSFEHLER()) return false;
    rewrite_numbers(buffer_, L_, params_, last);
    return true;
}

Flow CopyJob::at_file_limit() {
    tell_file_limit(target_);
    return Flow::EndCopy;
}

// The counters show the records written: the row's at its line, the job's (with the records the
// target file held before) in the total box.
void CopyJob::count(int row, std::int64_t records) {
    rows_[static_cast<std::size_t>(row)] += records;
    job_count_ += records;
    written_ = true;
    show_count(row);
}

void CopyJob::show_count(int row) {
    print_at(row + 7, 63, counter(rows_[static_cast<std::size_t>(row)]), kOnGrey);
    print_at(14, 63, counter(job_count_ + held_before_), kOnGrey);
}

// Records counted that a close of the target gave up: off the counters, the latest rows first.
void CopyJob::forget_lost() {
    std::int64_t lost = std::min(out_.take_lost(), job_count_);
    if (lost == 0) return;
    job_count_ -= lost;
    for (int r = last_row_; r >= 1 && lost > 0; --r) {
        const std::int64_t n = std::min(lost, rows_[static_cast<std::size_t>(r)]);
        if (n == 0) continue;
        rows_[static_cast<std::size_t>(r)] -= n;
        lost -= n;
        show_count(r);
    }
}

Flow CopyJob::disk_change(std::int64_t chunk) {
    const char drive = upper_letter(target_[0]);
    // An indexed target must stay in one piece, and a drive that also holds a participating source
    // cannot have its disk taken out.
    bool changeable = !indexed_;
    for (int r = 1; r <= 5; ++r)
        if (table_.takes_part(r, zelb().drive_letters) && upper_letter(table_.path(r)[0]) == drive) changeable = false;
    // The target is finished before the user is asked, while its disk is still in the drive. Kind
    // 2 marks a file that continues on another disk, kind 1 a final end.
    if (out_.is_open() && close_target(changeable ? 2 : 1) == Flow::Abort) return Flow::Abort;
    const std::string head = cp("▒ Défaut:▒ place mémoire dispo sur ▒ "_cp) + " Drive " + drive +
                             cp(" capacité restante drive insuffisante ▒ "_cp);
    if (!changeable) {
        message_at(6, 15, head + cp(" changement disque non réalisable ▒@▒ <I>nterruption ▒"_cp), "ZI", 3);
        // EndCopy rather than Abort: the records copied so far remain as a complete file.
        return Flow::EndCopy;
    }
    // The new disk must hold the pending chunk, one extra record and the note bytes of a new file,
    // otherwise the copy could stop again at once.
    if (!new_medium(drive, head + cp(" Pouvez à présent ▒@▒ <C>hanger disque ou <I>nterruption ▒"_cp), false,
                    chunk + L_ + kNewFileNoteBytes))
        return Flow::EndCopy;
    return open_target(false);
}

// The target file closed whole (DataTarget::close); one that cannot be made whole is put back as
// it was before the job.
Flow CopyJob::close_target(int kind) {
    const bool whole = out_.close(kind);
    forget_lost();
    return whole ? Flow::Go : Flow::Abort;
}

void CopyJob::close_source() {
    if (sh_ > 0) HDLZU(sh_);
    sh_ = 0;
}

void CopyJob::close_waiting_source() {
    if (waiting_sh_ > 0) HDLZU(waiting_sh_);
    waiting_sh_ = 0;
}

std::string CopyJob::ask_last_number() {
    const int n = params_.N;
    // The box of the question goes again once it is answered.
    FENSTSTAPEL(0, 1, 13, 16, static_cast<std::int16_t>(n + 23), 3, kOnGrey, 1, ' ', 1);
    print_at(17, 16, "Letzte Bildnummer: " + std::string(static_cast<std::size_t>(n), ' '), kOnGrey);
    std::string text(static_cast<std::size_t>(n), ' '), key;
    locate(17, 35);
    std::int16_t cursor = 1;
    // The mask of "0" admits digits only, and "R0" right-aligns the result with leading zeros: 57
    // in four positions becomes "0057". Esc gives all zeros instead.
    FELDEDIT("023112", text, std::string(static_cast<std::size_t>(n), '0'), "R0", classes::kDigits, "", cursor, key);
    FENSTZU();
    return key == "esc" ? std::string(static_cast<std::size_t>(n), '0') : RECHTSBUND(text, static_cast<std::int16_t>(n), "0");
}

void CopyJob::location_files() {
    // last_row_ is 0 when no row was begun, and then there is no source to take the files from.
    if (zelb().settings.option_word != "RF" || last_row_ == 0) return;
    copy_location("RFP", true);
    copy_location("MOD", false);
}

// The last source's file of the extension beside the target; a missing one is no error.
void CopyJob::copy_location(std::string_view extension, bool name_source) {
    const std::string source = table_.path(last_row_);
    // Swaps the last three characters, so both paths must end in a three-character extension.
    const std::string from = source.substr(0, source.size() - 3) + std::string(extension);
    const std::string to = target_.substr(0, target_.size() - 3) + std::string(extension);
    // Copying a file onto itself is ruled out twice, by the text of the path and by same_file for
    // different spellings.
    if (!DATEXIST(from) || from == to || same_file(from, to)) return;
    const std::string text =
        name_source ? cp("▒  Impossiblité copie correcte "_cp) + name12(from) + cp(" ▒ Fichier localisation (rech. données) ▒"_cp) +
                          cp("▒@▒  <I>nterruption  <N>ouvel essai  ▒"_cp)
                    : cp("▒ Impossibilité copie correcte "_cp) + name12(to) + cp(" ▒ fichier MOD  ▒"_cp) +
                          cp("▒@▒  <I>nterruption   <N>ouvel essai  ▒"_cp);
    std::string buffer(4096, ' ');
    for (;;) {
        std::int16_t stage = 0;
        DATKOPIE(from, to, buffer, stage);
        // Only "N" tries again. Any other answer drops this one file and lets the job finish.
        if (!DOSFEHLER() || message_at(8, 5, text, "ZIN", 3) != "N") return;
    }
}

// "I" in the DOS error box: the target closed whole (one the job created and wrote nothing into
// goes again); an indexed target that the job emptied or wrote goes to the builder all the same,
// else the hand-off is taken back.
void CopyJob::abort() {
    if (out_.end_known()) out_.give_up();
    forget_lost();
    out_.abandon();  // given up before its end was known: left as it was
    close_source();
    close_waiting_source();
    if (indexed_ && !out_.removed() && (emptied_ || written_)) {
        if (hand_off_.written() || HANDOFFWRITE(target_, zelb().mask_path, 1)) start_builder();
        return;
    }
    hand_off_.take_back();
}

std::optional<DossierParams> load_dossier_params(std::string_view data_path, std::uint32_t L) {
    const std::string path = std::string(data_path.substr(0, data_path.size() - 3)) + "rfp";
    const std::optional<std::string> bytes = small_file(path, 4096);
    if (!bytes) return std::nullopt;
    return dossier_params(*bytes, L);
}

}  // namespace

void ENDBLKSCHR(std::int16_t handle, int kind, std::uint32_t L, std::string_view name) {
    // Each step runs only if the one before it succeeded, which leaves the first DOS error
    // standing for the caller to query.
    const std::int32_t end = HDLLAENGE(handle);
    if (!DOSFEHLER()) HDLSETZ(handle, end);
    if (!DOSFEHLER())
        HDLSCHREIB(handle, formats::end_record(kind == 1 ? formats::endtext::CopyEnd.view() : formats::endtext::NextDisk.view(),
                                               name, L));
}

namespace {

std::string hand_off_path() { return zelb().start_folder + std::string(formats::kHandOffName); }

}  // namespace

bool HANDOFFWRITE(std::string_view data_path, std::string_view mask_path, std::int64_t first) {
    Guarded g;
    return g.ok(fs().write_beside(hand_off_path(), kStem,
                                  formats::write_hand_off(mask_path, data_path, first, formats::CountForm::LeadingBlank)));
}

bool HandOff::write(std::string_view target, std::int64_t first) {
    // The earlier file is read only before the first write; later it would be the job's own
    // hand-off that got saved.
    if (!written_) {
        // Asks for one byte more than the limit: a result of 4097 bytes reveals a file that is too
        // large, which is then not kept.
        before_ = small_file(hand_off_path(), kMostHandOffBytes + 1);
        if (before_ && before_->size() > static_cast<std::size_t>(kMostHandOffBytes)) before_.reset();
    }
    while (!HANDOFFWRITE(target, zelb().mask_path, first))
        if (DOSFEHLBOX() == "I") return false;
    written_ = true;
    return true;
}

// Does nothing unless a hand-off was written, and clears the flag so that a second call has no
// effect. With no earlier content kept, the file is deleted.
void HandOff::take_back() {
    if (!written_) return;
    written_ = false;
    if (!before_) return DATLOESCH(hand_off_path());
    Guarded g;
    g.ok(fs().write_beside(hand_off_path(), kStem, *before_));
}

// Takes the end record off the count: 1000 bytes at L = 100 give 9 records with an end record and
// 10 without. A trailing partial record is dropped by the division, and a file shorter than one
// record counts as empty.
TargetRecords target_records(std::int64_t size, std::uint32_t L, char first_byte_of_last_record) {
    if (L == 0 || size < static_cast<std::int64_t>(L)) return {};
    const bool end = first_byte_of_last_record == formats::kEndRecordByte;
    return {size / L - (end ? 1 : 0), end};
}

std::optional<DossierParams> dossier_params(std::string_view bytes, std::uint32_t L) {
    const std::vector<std::string> items = input_items(bytes);
    if (items.size() < 5) return std::nullopt;
    const long S = formats::read_decimal(items[0]), N = formats::read_decimal(items[3]), E = formats::read_decimal(items[4]);
    const long length = static_cast<long>(L);
    // Both number fields must start at position 21 or later and lie wholly inside the record. With
    // L = 128 and N = 4 the last allowed start is 125. These limits keep the substr and replace
    // calls of rewrite_numbers in range.
    if (N < 1 || N > 9 || S < 21 || E < 21 || S > length || E > length || S + N - 1 > length || E + N - 1 > length)
        return std::nullopt;
    return DossierParams{static_cast<int>(S), static_cast<int>(N), static_cast<int>(E)};
}

// Writes into each record the number just before the one its successor starts with. If the numbers
// at S are 100 and 105 and the next record has 112, the fields at E become 104 and 111, padded
// with zeros to N digits.
void rewrite_numbers(std::string& chunk, std::uint32_t L, const DossierParams& p, const LastNumber& last) {
    // Positions count from 1 in the parameters and from 0 in the string.
    const std::size_t k = chunk.size() / L, S = static_cast<std::size_t>(p.S) - 1, E = static_cast<std::size_t>(p.E) - 1,
                      N = static_cast<std::size_t>(p.N);
    const auto number_at = [&](std::string_view record) { return formats::read_decimal(record.substr(S, N)); };
    const auto put = [&](std::size_t j, std::string_view digits) {
        chunk.replace(j * L + E, N, RECHTSBUND(digits, static_cast<std::int16_t>(N), "0"));
    };
    // Goes upwards, so the number of record j + 1 is read before that record is written. This
    // keeps the result right even where the S and E fields overlap.
    for (std::size_t j = 0; j < k; ++j) {
        long next = 0;
        if (j + 1 < k) next = number_at(std::string_view(chunk).substr((j + 1) * L, L));
        else if (last.next_record) next = number_at(*last.next_record);
        else {
            // No following record exists, so the number the user typed is taken as it is, without
            // subtracting 1.
            put(j, last.typed);
            continue;
        }
        // A successor without a positive number gives nothing to count back from, and the field
        // keeps its old content.
        if (next > 0) put(j, std::to_string(next - 1));
    }
}

void KOPIERMISCH(bool dossier) {
    const Zelb& z = zelb();
    const std::uint32_t L = formats::record_length_of_path(z.data_path).value_or(0);
    // A path that yields no record length ends the function, as all positions in the job are
    // multiples of L.
    if (L == 0) return;
    DossierParams params;
    if (dossier) {
        const std::optional<DossierParams> p = load_dossier_params(z.data_path, L);
        if (!p) {
            message_at(6, 15, "▒ Localisation dossier non N° ▒ retourner menu précéd. N° 8 ▒ localis. rech. ▒@▒Return▒"_cp,
                       "Z", 0, false);
            return;
        }
        params = *p;
    }
    copy_screen(dossier);
    SourceTable table;
    std::string target = z.data_path, result;
    // Any other result of the target dialogue leads back to the source table, with the entries and
    // the target name kept.
    for (;;) {
        key_line("ESC=Fin  F1=Fichier but  F4=Effacem champ  F6=Champ précéd. "_cp);
        std::string key;
        QUELLTAB(table, L, key);
        if (key == "esc") return;
        key_line("ESC=Fin F1=Fichier départ F4=Effacem champ F6= Champ précéd."_cp);
        ZIELDIALOG(target, table, result);
        if (result == "esc") return;
        if (result == "anf" || result == "ok") break;
    }
    // "anf" appends to the existing target, "ok" makes a new one.
    CopyJob(L, dossier, params, table, target, result == "anf").run();
}

}  // namespace copyconv
