// The text import: every line of a text (in variant 10 every taken record of a record file)
// becomes the data part of a new record behind a header with a running number, in batches of 79
// records, the target drive's free space tested before each, a full disk closed with its end
// record and changed for the next one. The target data file is written in place, its append note
// held from before its first record until it is whole; an indexed target goes to the index
// builder at the end.
#include <algorithm>
#include <variant>

#include "copyconv/dateien.h"
#include "copyconv/fehler.h"
#include "copyconv/kopier.h"
#include "copyconv/konvert.h"
#include "copyconv/textfile.h"
#include "copyconv/zdialog.h"
#include "copyconv/zeichen.h"
#include "copyconv/zelb.h"
#include "copyconv/ziel.h"
#include "formats/appendnote.h"
#include "formats/datrec.h"
#include "formats/text.h"
#include "platform/cp437.h"
#include "platform/machine.h"

namespace copyconv {

using namespace platform::literals;
using konvert::File;
using konvert::refuse;
using konvert::refuse_indexed;
using konvert::Verdict;

namespace {

constexpr std::size_t kHead = 512;

std::string cp(std::string_view text) { return std::string(text); }

bool record_file() { return zelb().variant == 10; }

// The first bytes of a file (at most 512); nothing when it cannot be read.
std::optional<std::string> head_of(std::string_view path) {
    std::int16_t h = 0;
    HDLOEFFMOD(path, 0, 0, h);
    if (DOSFEHLER()) return std::nullopt;
    const std::int32_t size = HDLLAENGE(h);
    std::string head(static_cast<std::size_t>(std::clamp<std::int32_t>(size, 0, kHead)), '\0');
    if (!DOSFEHLER() && !head.empty()) HDLLESEN(h, head);
    const bool read = !DOSFEHLER();
    HDLZU(h);
    if (!read) return std::nullopt;
    return head;
}

// A record file whose record length cannot be told: its message.
bool record_length_unknown(std::string_view head) {
    const std::optional<std::uint32_t> R = record_file_length(head);
    if (R && *R >= 2) return false;
    konvert::tell("▒ Impossible déterminer long. blocs ▒"_cp);
    return true;
}

Verdict check_target(const File& source, const File& target) {
    const std::string path = target.path();
    for (;;) {
        if (!DATEXIST(path)) {
            if (DOSFEHLER() && FEHLERNR() != 53) {
                if (DOSFEHLBOX() == "I") return Verdict::End;
                continue;
            }
            return Verdict::New;
        }
        const std::string answer = message_at(7, 5,
                                              cp("▒ Fichier "_cp) + STRTRIM(target.name) + cp(" ▒ déjà existant ▒"_cp) +
                                                  cp("▒@▒ <E>ffacem   <A>dd  <N>ouvel essai ▒"_cp),
                                              "ZEAN", 3);
        if (answer == "N") return Verdict::Back;
        const bool is_source = path == source.path() || same_file(path, source.path());
        if (answer == "A") {
            if (is_source) {
                refuse("▒ fichier départ identique celui but ▒"_cp, " d'où ajout non réalisable ▒"_cp);
                return Verdict::Back;
            }
            return refuse_too_large(path, 7, 5) ? Verdict::Back : Verdict::Append;
        }
        if (answer != "E") return Verdict::End;
        if (is_source) {
            refuse("▒ fichier départ identique celui but ▒"_cp, " d'où effacement non réalisable ▒"_cp);
            return Verdict::Back;
        }
        const std::optional<bool> indexed = target_indexed(path, zelb().mask_path);
        if (!indexed) return Verdict::End;
        if (*indexed) {
            refuse_indexed();
            return Verdict::Back;
        }
        formats::settle_appends_beside(platform::machine().fs(), path);  // no note of the old file outlives it
        DATLOESCH(path);
        if (!DOSFEHLER() || FEHLERNR() == 53) return Verdict::New;
        if (DOSFEHLBOX() == "I") return Verdict::End;
    }
}

enum class Flow { Go, End };

// The lines of the source, from a text or from a record file.
struct Lines {
    std::variant<TextLines, RecordLines> reader;
    bool hungry() const {
        return std::visit([](const auto& r) { return r.hungry(); }, reader);
    }
    void feed(std::string_view block) {
        std::visit([&](auto& r) { r.feed(block); }, reader);
    }
    bool at_end() const {
        return std::visit([](const auto& r) { return r.at_end(); }, reader);
    }
    std::optional<std::string_view> next() {
        return std::visit([](auto& r) -> std::optional<std::string_view> { return r.next(); }, reader);
    }
    // The line in which byte 1Ah ended a text before its end.
    std::optional<std::int64_t> cut_at_line() const {
        const TextLines* t = std::get_if<TextLines>(&reader);
        return t ? t->cut_at_line() : std::nullopt;
    }
};

// One import from the opening of its files to the end steps.
class ImportJob {
public:
    ImportJob(std::uint32_t L, File source, std::string target, bool append)
        : L_(L), source_(std::move(source)), target_(std::move(target)), append_(append) {
        const Zelb& z = zelb();
        form_ = {L, z.settings.hexadecimal, z.settings.header_status};
    }
    void run();

private:
    bool fill(Lines& lines, konvert::SourceBlocks& blocks);
    bool test_indexed();
    Flow open_target(bool append);
    Flow write_batch();
    Flow disk_change();
    void close_target();
    void location_files();

    const std::uint32_t L_;
    const File source_;
    const std::string target_;
    const bool append_;
    NewRecords form_;
    bool indexed_ = false;
    bool given_up_ = false;  // "I" in the DOS error box
    HandOff hand_off_;
    std::int16_t sh_ = 0;
    DataTarget out_;                                // the target file
    std::uint32_t last_ = 0;                        // the number of the last record of the target file
    std::vector<std::string> parts_;                // the batch: data parts
    std::size_t held_ = 0;                          // parts in the batch
    std::string records_;
};

void ImportJob::run() {
    const std::string source = source_.path();
    // 1. The source, read only; a record file's record length.
    std::int32_t size = -1;
    if (!konvert::open_source(source, sh_, size)) return;
    std::optional<Lines> lines;
    std::optional<konvert::SourceBlocks> blocks;
    if (record_file()) {
        std::string head(static_cast<std::size_t>(std::clamp<std::int32_t>(size, 0, kHead)), '\0');
        for (;;) {
            HDLSETZ(sh_, 0);
            if (!DOSFEHLER() && !head.empty()) HDLLESEN(sh_, head);
            if (!DOSFEHLER()) break;
            if (DOSFEHLBOX() == "I") return HDLZU(sh_);
        }
        if (record_length_unknown(head)) return HDLZU(sh_);
        const RecordLines r(*record_file_length(head), size);
        blocks.emplace(sh_, r.start(), r.end());
        lines.emplace(Lines{r});
    } else {
        blocks.emplace(sh_, 0, size);
        lines.emplace(Lines{TextLines(L_ - formats::kHeaderLength)});
    }
    // 2-3. The index test; the target.
    if (!test_indexed()) return HDLZU(sh_);
    if (open_target(append_) == Flow::End) return HDLZU(sh_);
    // 4-5. The lines, in batches.
    konvert::progress_box("modif. bloc      ");
    parts_.assign(kBatchRecords, std::string());
    const auto question = "▒ souhaitez-vous bien interrompre opér. ▒ conversion ? ▒@▒ <O>ui    <N>on, sorry  ▒"_cp;
    std::int64_t count = 0;
    bool read_whole = false;  // every line up to the text's end taken and written
    for (;;) {
        if (!fill(*lines, *blocks)) break;
        if ((read_whole = lines->at_end())) break;
        ++count;
        if (escape_asked(question)) break;
        konvert::show_count(count);
        std::optional<std::string_view> part;
        bool read = true;
        while (!(part = lines->next()) && !lines->at_end())
            if (!(read = fill(*lines, *blocks))) break;
        if (!read) break;
        if (part) parts_[held_++].assign(*part);
        if (!fill(*lines, *blocks)) break;
        if (held_ > 0 && (held_ == kBatchRecords || lines->at_end()) && write_batch() == Flow::End) break;
    }
    // 6. The end steps; a target the import created and gave up before its first record goes.
    if (given_up_) out_.give_up();
    else close_target();
    if (!out_.removed()) location_files();
    HDLZU(sh_);
    if (const std::optional<std::int64_t> line = read_whole ? lines->cut_at_line() : std::nullopt)
        message_at(6, 15, cp("▒ Attention: caractère 1Ah (fin texte) ▒ ligne "_cp) + std::to_string(*line) +
                              cp(" ▒ suite du texte non convertie ▒@▒Return▒"_cp),
                   "Z", 0);
    if (out_.removed()) hand_off_.take_back();
    else if (indexed_) start_builder();
}

// Feeds the reader until it can tell its next line; false after "I" in the DOS error box.
bool ImportJob::fill(Lines& lines, konvert::SourceBlocks& blocks) {
    std::string block;
    while (lines.hungry()) {
        if (!blocks.next(block)) {
            given_up_ = true;
            return false;
        }
        lines.feed(block);
    }
    return true;
}

// Whether the target (on the disk in its drive now) is indexed, in the variants that look:
// indexed_ set; false when its index directories could not be counted ("I" in the error box).
bool ImportJob::test_indexed() {
    if (!zelb().settings.index_check) return true;
    const std::optional<bool> indexed = target_indexed(target_, zelb().mask_path);
    if (!indexed) return false;
    indexed_ = *indexed;
    return true;
}

// Opens the target, and writes the hand-off for an indexed one before its first record (on the
// first disk or on a later one); given up, no hand-off is left of it.
Flow ImportJob::open_target(bool append) {
    const bool opened = out_.open(target_, L_, append, [&](std::int64_t held) {
        last_ = static_cast<std::uint32_t>(held);
        return !indexed_ || hand_off_.write(target_, held + 1);
    });
    if (opened) return Flow::Go;
    hand_off_.take_back();
    indexed_ = false;
    return Flow::End;
}

Flow ImportJob::write_batch() {
    while (LWFREI(target_) - out_.out().waiting() < batch_free_space(L_))
        if (disk_change() == Flow::End) return Flow::End;
    // A target file near the largest file size takes the records that still fit; the import
    // ends there.
    const std::size_t fit = static_cast<std::size_t>(out_.room_below_limit(static_cast<std::int64_t>(held_ * L_)) / L_);
    records_.clear();
    for (std::size_t i = 0; i < fit; ++i) append_record(records_, form_, last_ + 1 + static_cast<std::uint32_t>(i), parts_[i]);
    while (!records_.empty() && !out_.out().add(records_))
        if (DOSFEHLBOX() == "I") {
            given_up_ = true;
            return Flow::End;
        }
    last_ += static_cast<std::uint32_t>(fit);
    const bool all = fit == held_;
    held_ = 0;
    if (all) return Flow::Go;
    tell_file_limit(target_);
    return Flow::End;
}

Flow ImportJob::disk_change() {
    const char drive = upper_letter(target_[0]);
    const bool changeable = !indexed_ && upper_letter(source_.dir.empty() ? ' ' : source_.dir[0]) != drive;
    close_target();
    const std::string head = cp("▒ place mémoire dispo sur ▒ "_cp) + " Drive    " + drive +
                             cp(" capacité drive restante insuffisante ▒ "_cp);
    if (!changeable) {
        message_at(6, 15, head + cp(" changement disquette non réalisable ▒@▒ <I>nterruption ▒"_cp), "ZI", 3);
        return Flow::End;
    }
    if (!new_medium(drive, head + cp(" pouvez à présent ▒@▒ <C>hanger disquette ou <I>nterruption ▒"_cp), true,
                    batch_free_space(L_) + kNewFileNoteBytes + L_))
        return Flow::End;
    // A file of the target's path on the new disk is appended to or erased.
    const Verdict v =
        konvert::target_on_new_disk(target_, "▒@▒ <E>ffacem.  <A>dd ▒"_cp, konvert::indexed_target,
                                    [] { return DOSFEHLBOX() == "I"; });
    if (v == Verdict::End) return Flow::End;
    // The file on the new disk is tested for its index directories as the first disk's was.
    if (!test_indexed()) return Flow::End;
    return open_target(v == Verdict::Append);
}

// The target file closed whole with "-Fin fichier depuis : " (DataTarget::close).
void ImportJob::close_target() { out_.close(1); }

// The data file's location files beside a target that has none; a missing one is no error.
void ImportJob::location_files() {
    const std::string& data_path = zelb().data_path;
    const auto stem = [](std::string_view path) {
        std::string s(path.substr(0, path.size() - std::min<std::size_t>(4, path.size())));
        s.erase(s.find_last_not_of(' ') + 1);
        return s;
    };
    for (const std::string_view extension : {".MOD", ".RFP"}) {
        const std::string from = stem(data_path) + std::string(extension), to = stem(target_) + std::string(extension);
        if (DATEXIST(to) || !DATEXIST(from) || same_file(from, to)) continue;
        std::string buffer(4096, ' ');
        for (;;) {
            std::int16_t stage = 0;
            DATKOPIE(from, to, buffer, stage);
            if (!DOSFEHLER() || DOSFEHLBOX() == "I") break;
        }
    }
}

}  // namespace

void ASCIMPORT() {
    const Zelb& z = zelb();
    const std::uint32_t L = formats::record_length_of_path(z.data_path).value_or(0);
    if (L <= formats::kHeaderLength) return;
    const std::string data_name(formats::last_chars(z.data_path, 12));
    const std::string ext = record_file() ? "DTA" : z.settings.kind_texts ? "DAT" : "CR1";
    konvert::Dialogue d;
    d.key_line = cp("ESC= FIN    F4= Effacem champ  F6= Champ précéd."_cp);
    d.title = cp(" Indiquez départ et but "_cp);
    d.source_label = cp("Fichier départ:  "_cp);
    d.source_label_column = 18;
    d.target_label = "fichier but :  ";
    d.target_label_column = 19;
    d.source = {z.working_dir, data_name.substr(0, 9) + ext};
    d.target = {z.working_dir, data_name};
    d.source_field = {record_file() ? "*.DTA" : z.settings.kind_texts ? "*.DAT" : "*.*  ", "UFGD", 0,
                      cp("!!!!!!!!■■■■"_cp), true, cp("▒ aucun blanc admis intérieur nom fichier ▒"_cp)};
    d.target_field = {"*." + std::string(formats::last_chars(z.data_path, 3)), "UFGDN", 1, cp("!!!!!!!!■■■■"_cp), false,
                      cp("▒ aucun blanc admis dans nom fichier ▒"_cp)};
    d.source_check = [](const File& f) {
        const std::string path = f.path();
        formats::settle_appends_beside(platform::machine().fs(), path);  // a text that an export appended to
        if (refuse_too_large(path, 15, 15)) return false;
        if (DATGROESSE(path) < 2) {
            konvert::tell(cp("▒ Fichier "_cp) + f.name + cp(" vierge ou non ▒ existant  ▒"_cp));
            return false;
        }
        if (!record_file()) return true;
        // A record file is refused here already, before a target is erased for it.
        const std::optional<std::string> head = head_of(path);
        if (!head) {
            DOSFEHLBOX();
            return false;
        }
        return !record_length_unknown(*head);
    };
    d.target_check = check_target;
    const Verdict v = konvert::run_dialogue(d);
    if (v != Verdict::New && v != Verdict::Append) return;
    ImportJob(L, d.source, d.target.path(), v == Verdict::Append).run();
}

}  // namespace copyconv
