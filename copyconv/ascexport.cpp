// The text export: a data file into a text of one line per record, in batches of 79 records,
// the target drive's free space tested before each, a full disk changed for the next one. A new
// text is written beside its name and put in its place whenever it is closed; an appended one
// goes on where its text ends.

#include <algorithm>
#include <memory>

#include "copyconv/dateien.h"
#include "copyconv/fehler.h"
#include "copyconv/konvert.h"
#include "copyconv/textfile.h"
#include "copyconv/zdialog.h"
#include "copyconv/zeichen.h"
#include "copyconv/zelb.h"
#include "copyconv/ziel.h"
#include "formats/appendnote.h"
#include "formats/datrec.h"
#include "formats/endrec.h"
#include "formats/text.h"
#include "platform/cp437.h"
#include "platform/machine.h"

namespace copyconv {

using namespace platform::literals;
using konvert::File;
using konvert::refuse;
using konvert::Verdict;

namespace {

constexpr std::string_view kStem = "ZLB";

platform::DosFs& fs() { return platform::machine().fs(); }

std::string cp(std::string_view text) { return std::string(text); }

// The box of a target that cannot be opened or written: "I" or another answer. A write that
// would take the text past the largest file the programs can use names that limit.
std::string target_failure(std::string_view target = {}, bool past_limit = false) {
    if (past_limit)
        return message_at(6, 20,
                          cp("▒ Fichier "_cp) + std::string(formats::last_chars(target, 12)) +
                              cp(" ▒ limite de 2 Go atteinte ▒ lignes suivantes non écrites ▒"_cp) +
                              cp("▒@▒  <I>nterruption   <N>ouvel essai  ▒"_cp),
                          "ZIN", 3);
    return message_at(6, 20,
                      cp("▒ DOS signale défaut ci-après  ▒▒ "_cp) + FEHLERTEXT(FEHLERNR()) + cp(" ▒"_cp) +
                          cp("▒@▒  <I>nterruption   <N>ouvel essai  ▒"_cp),
                      "ZIN", 3);
}

// The box of a failed erasure: "I" or another answer.
std::string erase_failure(std::string_view prompt) {
    return message_at(6, 20, cp("▒  DOS signale défaut ci-après: ▒▒ "_cp) + FEHLERTEXT(FEHLERNR()) + cp(" ▒"_cp) + std::string(prompt),
                      "ZIN", 3);
}

std::string upper(std::string_view text) {
    std::string t(text);
    GROSSTAB(t, kUmlautPairs);
    return t;
}

// Whether the target may be erased: not the source (by name, wherever it lies, or as the same
// file) and not an indexed data file (a text beside one is erased). Nothing after "I" in the DOS
// error box.
std::optional<bool> erasable(const File& source, std::string_view target) {
    if (upper(formats::last_chars(target, 12)) == upper(source.name) || same_file(target, source.path())) {
        refuse(" Fichier départ identique celui but  ▒"_cp, " d'où effacement non réalisable ▒"_cp);
        return false;
    }
    const std::optional<bool> indexed = konvert::indexed_data_file(target);
    if (!indexed) return std::nullopt;
    if (*indexed) konvert::refuse_indexed();
    return !*indexed;
}

Verdict check_target(const File& source, const File& target) {
    const std::string path = target.path();
    const std::string name = STRTRIM(target.name);
    for (;;) {
        if (DATEXIST(path)) {
            const std::string answer =
                message_at(7, 5, cp("▒ Fichier "_cp) + name + cp(" ▒ déjà existant ▒"_cp) +
                                     cp("▒@▒ <E>ffacem.   <A>dd       <N>ouvel essai ▒"_cp),
                           "ZEAN", 3);
            if (answer == "N") return Verdict::Back;
            if (answer == "A") {
                if (same_file(path, source.path())) {
                    refuse(" Fichier départ identique celui but  ▒"_cp, " d'où ajout non réalisable ▒"_cp);
                    return Verdict::Back;
                }
                return refuse_too_large(path, 7, 5) ? Verdict::Back : Verdict::Append;
            }
            if (answer != "E") return Verdict::End;
            const std::optional<bool> may = erasable(source, path);
            if (!may) return Verdict::End;
            if (!*may) return Verdict::Back;
            formats::settle_appends_beside(fs(), path);  // no note of the old text outlives it
            DATLOESCH(path);
            if (!DOSFEHLER() || FEHLERNR() == 53) return Verdict::New;
            if (erase_failure("▒@▒  <I>nterruption   <N>ouvel essai  ▒"_cp) == "I") return Verdict::End;
            continue;
        }
        if (!DOSFEHLER() || FEHLERNR() == 53) return Verdict::New;
        const std::string answer =
            message_at(6, 20, cp("▒  DOS signale défaut ci-après ▒▒ "_cp) + FEHLERTEXT(FEHLERNR()) + cp(" ▒"_cp) +
                                  cp("▒@▒  <I>nterrompre <N>ouvel essai ▒"_cp),
                       "ZIN", 3);
        if (answer == "I") return Verdict::End;
    }
}

enum class Flow { Go, End };

// One export from the opening of its files to their closing.
class ExportJob {
public:
    ExportJob(std::uint32_t L, File source, std::string target, bool append)
        : L_(L), source_(std::move(source)), target_(std::move(target)), append_(append) {}
    void run();

private:
    Flow open_target(bool append);
    bool text_end(std::int64_t& end, char& last);
    bool text_note(std::int64_t end, formats::AppendNote& note);
    Flow write_batch();
    Flow disk_change();
    Flow close_target();
    // The failure box of a write of `bytes` more at the target's logical end.
    std::string write_failure(std::int64_t bytes) {
        return target_failure(target_, out_.end() + bytes > platform::kMaxFileBytes);
    }

    const std::uint32_t L_;
    const File source_;
    const std::string target_;
    const bool append_;
    std::int16_t sh_ = 0, th_ = 0;
    std::string temporary_;      // the new text written beside the target; empty when appending
    std::unique_ptr<formats::AppendGuard> guard_;  // the note of a text appended to in place
    Gathered out_;               // the target file's lines
    std::int64_t start_ = 0;     // where this job's lines start in the target file
    std::string ending_;         // the line end the appended text's last line lacks, written first
    bool touched_ = false;       // a write to the target file was tried
    std::int64_t lines_ = 0;     // lines written to the current target file
    std::int64_t line_ends_ = 0; // records written whose data part holds a CR or a LF
    std::int64_t text_ends_ = 0; // records written whose data part holds byte 1Ah
    std::string batch_, text_;
};

void ExportJob::run() {
    const std::string source = source_.path();
    formats::settle_appends_beside(fs(), source);
    std::int32_t size = -1;
    if (!konvert::open_source(source, sh_, size)) return;
    if (open_target(append_) == Flow::Go) {
        const std::int64_t N = size > 0 ? formats::record_count(static_cast<std::uint64_t>(size), L_) : 0;
        konvert::progress_box("modif. bloc: ");
        konvert::SourceBlocks records(sh_, 0, N * L_, static_cast<std::int64_t>(kBatchRecords) * L_);
        const auto question = "▒ Souhaitez-vous bien interrompre opér. ▒ conversion ▒@▒ <O>ui    <N>on, sorry ▒"_cp;
        for (std::int64_t i = 0; i < N;) {
            // A key looked at before each record; the batch read with its first.
            const std::int64_t n = std::min<std::int64_t>(kBatchRecords, N - i);
            bool stop = false;
            for (std::int64_t k = 0; k < n && !stop; ++k)
                stop = escape_asked(question) || (k == 0 && !records.next(batch_));
            if (stop || write_batch() == Flow::End) break;
            i += n;
        }
        close_target();
    }
    HDLZU(sh_);
    if (line_ends_ == 0 && text_ends_ == 0) return;
    std::string text = cp("▒ Attention:"_cp);
    if (line_ends_ > 0) text += " " + std::to_string(line_ends_) + cp(" blocs avec CR/LF ▒"_cp);
    if (text_ends_ > 0) text += " " + std::to_string(text_ends_) + cp(" blocs avec 1Ah (fin texte) ▒"_cp);
    message_at(6, 15, text + cp(" reconversion ASCII non fiable ▒@▒Return▒"_cp), "Z", 0);
}

Flow ExportJob::open_target(bool append) {
    th_ = 0;
    temporary_.clear();
    ending_.clear();
    touched_ = false;
    std::int64_t end = 0;
    char last = '\n';
    if (append) {
        // A text appended to in place holds a note beside it from before its first line until it
        // is closed with whole lines, so that what a kill leaves is cut back to the old text.
        formats::settle_appends_beside(fs(), target_);
        formats::AppendNote note;
        for (;;) {
            HDLOEFFN(target_, th_);
            if (!DOSFEHLER() && text_end(end, last) && text_note(end, note)) break;
            if (th_ > 0) HDLZU(th_);
            th_ = 0;
            if (target_failure() == "I") return Flow::End;
        }
        guard_ = std::make_unique<formats::AppendGuard>();
        if (!hold_note(*guard_, target_, note)) {
            guard_.reset();
            HDLZU(th_);
            th_ = 0;
            return Flow::End;
        }
    } else {
        // A note left for an older file of the target's name would cut the new text back.
        formats::settle_appends_beside(fs(), target_);
        for (;;) {
            fs().remove_stale_temporaries(target_, kStem);
            Guarded g;
            const platform::DosFs::Opened o = fs().create_temporary(target_, kStem, temporary_);
            if (g.ok(o.err)) {
                th_ = static_cast<std::int16_t>(o.handle);
                break;
            }
            if (target_failure() == "I") return Flow::End;
        }
    }
    // A last line without its end gets one, so that the first new line is a line of its own (a
    // LF alone ends a line as well).
    if (last == '\r') ending_ = "\n";
    else if (last != '\n') ending_ = "\r\n";
    start_ = end + static_cast<std::int64_t>(ending_.size());
    out_.start(th_, start_, L_ - 18);
    lines_ = 0;
    return Flow::Go;
}

// Where the text of the target ends: before the bytes 1Ah it ends in, so that the lines written
// there are read back; and its last byte there (a LF for an empty text).
bool ExportJob::text_end(std::int64_t& end, char& last) {
    last = '\n';
    end = HDLLAENGE(th_);
    if (DOSFEHLER()) return false;
    while (end > 0) {
        std::string tail(static_cast<std::size_t>(std::min<std::int64_t>(4096, end)), '\0');
        HDLSETZ(th_, static_cast<std::int32_t>(end - static_cast<std::int64_t>(tail.size())));
        if (!DOSFEHLER()) HDLLESEN(th_, tail);
        if (DOSFEHLER()) return false;
        std::size_t kept = tail.size();
        while (kept > 0 && tail[kept - 1] == formats::kEndRecordByte) --kept;
        end -= static_cast<std::int64_t>(tail.size() - kept);
        if (kept > 0) {
            last = tail[kept - 1];
            break;
        }
    }
    return true;
}

// The note of a text appended to from `end` on: its length, and its bytes from `end` (the bytes 26
// that the new lines take the place of; the last byte when there are none).
bool ExportJob::text_note(std::int64_t end, formats::AppendNote& note) {
    const std::int32_t size = HDLLAENGE(th_);
    if (DOSFEHLER()) return false;
    note.old_length = static_cast<std::uint32_t>(size);
    note.reclen = static_cast<std::uint32_t>(std::max<std::int64_t>(1, size - end));
    note.old_end_record.clear();
    if (size == 0) return true;
    note.old_end_record.assign(note.reclen, '\0');
    HDLSETZ(th_, size - static_cast<std::int32_t>(note.reclen));
    if (!DOSFEHLER()) HDLLESEN(th_, note.old_end_record);
    return !DOSFEHLER();
}

Flow ExportJob::write_batch() {
    while (LWFREI(target_) - out_.waiting() < batch_free_space(L_))
        if (disk_change() == Flow::End) return Flow::End;
    touched_ = true;
    while (!ending_.empty()) {
        HDLSETZ(th_, static_cast<std::int32_t>(start_ - static_cast<std::int64_t>(ending_.size())));
        if (!DOSFEHLER()) HDLSCHREIB(th_, ending_);
        if (!DOSFEHLER()) ending_.clear();
        else if (write_failure(0) == "I") return Flow::End;
    }
    text_.clear();
    std::int64_t line_ends = 0, text_ends = 0;
    for (std::size_t at = 0; at + L_ <= batch_.size(); at += L_) {
        const std::string_view record(batch_.data() + at, L_);
        append_line(text_, record);
        if (holds_line_end(record)) ++line_ends;
        if (holds_text_end(record)) ++text_ends;
    }
    while (!out_.add(text_))
        if (write_failure(static_cast<std::int64_t>(text_.size())) == "I") return Flow::End;
    lines_ += static_cast<std::int64_t>(batch_.size() / L_);
    line_ends_ += line_ends;
    text_ends_ += text_ends;
    konvert::show_count(lines_);
    return Flow::Go;
}

Flow ExportJob::disk_change() {
    const char drive = upper_letter(target_[0]);
    const bool changeable = upper_letter(source_.dir.empty() ? ' ' : source_.dir[0]) != drive;
    if (close_target() == Flow::End) return Flow::End;
    const std::string head = cp("▒ placo mémoire dispo sur ▒ "_cp) + " Drive " + drive +
                             cp(" capacité drive restante insuffisante ▒ "_cp);
    if (!changeable) {
        message_at(6, 15, head + cp(" changement disquette non réalisable ▒@▒ <I>nterrompre ▒"_cp), "ZI", 3);
        return Flow::End;
    }
    if (!new_medium(drive, head + cp(" Pouvez à présent ▒@▒ <C>hanger disquette ou <I>nterrompre ▒"_cp), true,
                    batch_free_space(L_)))
        return Flow::End;
    // A file of the target's path on the new disk is appended to or erased.
    const Verdict v = konvert::target_on_new_disk(target_, "▒@▒ <E>ffacement <A>dd ▒"_cp, konvert::indexed_data_file,
                                                  [] { return erase_failure("▒@▒  <I>nterruption   <N>ouvel essai ▒"_cp) == "I"; });
    return v == Verdict::End ? Flow::End : open_target(v == Verdict::Append);
}

// The target file closed with whole lines: a new one put in the target's place (removed when it
// holds none), an appended one cut after its last line (left as it was when it got none; cut back
// to its old text by its note when a write failed before its first line stood, or when not even
// whole lines can be made).
Flow ExportJob::close_target() {
    if (!th_) return Flow::Go;
    const bool wrote = out_.end() != start_;
    Flow f = Flow::Go;
    while ((wrote || !temporary_.empty()) && !cut_at_end(th_, out_)) {
        if (write_failure(0) != "I") continue;
        if (out_.waiting()) {
            out_.give_up();
            continue;
        }
        f = Flow::End;  // not even whole lines can be made: a new text goes, an appended one goes back
        break;
    }
    if (temporary_.empty()) {
        // A failed write may have left a piece of a line behind the text (a write stopped at the
        // largest file): without a line of this job, the text goes back as it was.
        bool undo = f == Flow::End || (!wrote && touched_);
        const std::int32_t size = HDLLAENGE(th_);
        // The lines sure on the disk before the note goes; "I" puts the text back as it was.
        while (!undo && guard_ && !guard_->done()) {
            Guarded g;
            g.ok(platform::DosErr::WriteFault);
            if (target_failure() == "I") {
                undo = true;
                f = Flow::End;
            }
        }
        HDLZU(th_);
        guard_.reset();
        if (undo) formats::settle_appends_beside(fs(), target_);
        else if (size == 0) DATLOESCH(target_);
    } else if (f == Flow::End || out_.end() == 0) {
        fs().discard_temporary(static_cast<std::uint16_t>(th_), temporary_);
    } else {
        for (;;) {
            formats::settle_appends_beside(fs(), target_);
            Guarded g;
            if (g.ok(fs().replace(temporary_, target_))) {
                fs().close(static_cast<std::uint16_t>(th_));
                break;
            }
            if (target_failure() == "I") {
                fs().discard_temporary(static_cast<std::uint16_t>(th_), temporary_);
                f = Flow::End;
                break;
            }
        }
    }
    th_ = 0;
    temporary_.clear();
    out_ = Gathered();
    return f;
}

}  // namespace

void ASCEXPORT() {
    const Zelb& z = zelb();
    const std::uint32_t L = formats::record_length_of_path(z.data_path).value_or(0);
    if (L <= formats::kHeaderLength) return;
    const std::string ext = z.settings.kind_texts ? "DAT" : "CR1";
    konvert::Dialogue d;
    d.key_line = cp("ESC= FIN    F4= Effacem champ   F6= Champ précéd."_cp);
    d.title = cp(" indiquez départ et but         "_cp);
    d.source_label = cp("champ départ "_cp);
    d.target_label = "champ but    ";
    d.source_label_column = d.target_label_column = 22;
    d.source = {z.working_dir, std::string(formats::last_chars(z.data_path, 12))};
    d.target = {z.working_dir, d.source.name.substr(0, 9) + ext};
    d.source_field = {"*." + std::string(formats::last_chars(z.data_path, 3)), "UFGDN", 0, cp("!!!!!!!!■■■■"_cp), false,
                      cp("▒ aucun blanc admis intérieur  nom fichier ▒"_cp)};
    d.target_field = {"*." + ext, "UFGD", 1, cp(z.settings.kind_texts ? "!!!!!!!!■■■■"_cp : "!!!!!!!!■!!!"_cp), true,
                      cp("▒ aucun blanc admis intérieuer nom fichier ▒"_cp)};
    d.source_check = [L](const File& f) {
        const std::string path = f.path();
        formats::settle_appends_beside(fs(), path);
        if (refuse_too_large(path, 15, 15)) return false;
        if (DATGROESSE(path) > static_cast<std::int32_t>(L)) return true;
        konvert::tell(cp("▒ fichier "_cp) + f.name + cp(" vierge ou non ▒ existant ▒"_cp));
        return false;
    };
    d.target_check = check_target;
    const Verdict v = konvert::run_dialogue(d);
    if (v != Verdict::New && v != Verdict::Append) return;
    ExportJob(L, d.source, d.target.path(), v == Verdict::Append).run();
}

}  // namespace copyconv
