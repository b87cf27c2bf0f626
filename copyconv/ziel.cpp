/*
 * Writes target data files so that a failed job can be undone. DataTarget opens the file, finds
 * where its records end and holds an append note before the first record; records then collect in
 * Gathered, as bytes or as a range of an open source file, and reach the disk in pieces ending on
 * block boundaries. Closing writes what waits, cuts the file, adds the end record and only then
 * lets the note go. Failures travel in the library's error state, which DOSFEHLBOX shows: "I"
 * gives up, any other answer repeats the step.
 */
#include "copyconv/ziel.h"

#include "copyconv/dateien.h"
#include "copyconv/fehler.h"
#include "copyconv/kopier.h"
#include "copyconv/zdialog.h"
#include "copyconv/zelb.h"
#include "formats/idxdir.h"
#include "formats/text.h"
#include "formats/tokens.h"
#include "platform/cp437.h"
#include "platform/machine.h"
#include "platform/program.h"

namespace copyconv {

using platform::DosErr;

namespace {

constexpr std::int64_t kWriteBlock = 65536;
// Bytes the host copies from a source wait for a boundary of this many: a kernel copy costs the
// host per call, not per byte.
constexpr std::int64_t kCopyBlock = 16 * kWriteBlock;
constexpr std::string_view kBuilder = "QAZ.EXE";

platform::DosFs& fs() { return platform::machine().fs(); }

}  // namespace

char upper_letter(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

std::optional<int> index_dirs(std::string_view target, std::string_view mask_path) {
    Guarded g;
    platform::FindState found;
    const DosErr e = fs().find_first(formats::IDXDIR(target, mask_path).pattern(), platform::attr::Directory, found);
    // A search that finds nothing, or a directory that does not exist, is the answer 0 and not a
    // failure.
    if (e == DosErr::NoMoreFiles || e == DosErr::FileNotFound || e == DosErr::PathNotFound) return 0;
    if (!g.ok(e)) return std::nullopt;
    int n = 0;
    // A DOS search with the directory attribute also returns ordinary files, so each entry is
    // tested again.
    for (const platform::FindEntry& entry : found.entries)
        if (formats::counts_as_index_dir(entry.attr, entry.name)) ++n;
    return n;
}

std::optional<bool> target_indexed(std::string_view target, std::string_view mask_path) {
    for (;;) {
        // The condition tests whether the search succeeded, not the count: 0 directories also ends
        // the loop, with false.
        if (const std::optional<int> n = index_dirs(target, mask_path)) return *n > 0;
        if (DOSFEHLBOX() == "I") return std::nullopt;
    }
}

void start_builder() {
    const std::string token = zelb().start_folder + std::string(formats::kLaunchToken);
    for (;;) {
        DATANLEG(token);
        if (!DOSFEHLER()) {
            // Every open file is closed before the program is replaced, so after a return from
            // here no handle opened earlier may be used.
            fs().close_all();
            platform::chain_start(kBuilder);
            // Reached only when the builder did not start; the number gives the box below an error
            // to show.
            FEHLERSETZ(53);
        }
        if (DOSFEHLBOX() == "I") {
            DATLOESCH(token);
            return;
        }
    }
}

bool append_point(std::int16_t handle, std::uint32_t L, std::int64_t& records_end, formats::AppendNote& note) {
    const std::int32_t size = HDLLAENGE(handle);
    if (DOSFEHLER()) return false;
    const std::int64_t whole = size / L;
    std::string last(L, ' ');
    if (whole >= 1) {
        // The last whole record is read because its first byte helps target_records tell an end
        // record from data.
        HDLSETZ(handle, static_cast<std::int32_t>((whole - 1) * L));
        if (!DOSFEHLER()) HDLLESEN(handle, last);
        if (DOSFEHLER()) return false;
    }
    const TargetRecords t = target_records(size, L, whole >= 1 ? last[0] : '\0');
    // With L = 128 and 1000 bytes there are 7 whole records: new records start at 896, or at 768
    // when the seventh is an end record, which they overwrite.
    records_end = t.held * L;
    note.reclen = L;
    note.old_length = 0;
    note.old_end_record.clear();
    if (t.end_record_last) {
        // What stands behind the end record is no part of the file.
        note.old_length = static_cast<std::uint32_t>(whole * L);
        note.old_end_record = last;
    } else if (size >= static_cast<std::int32_t>(L)) {
        // Without an end record the last L bytes are saved, wherever they start. A broken piece
        // behind the whole records is shorter than L, so it lies within them: for 1000 bytes and L
        // = 128 they run from 872, and the append overwrites from 896.
        HDLSETZ(handle, size - static_cast<std::int32_t>(L));
        if (!DOSFEHLER()) HDLLESEN(handle, last);
        if (DOSFEHLER()) return false;
        note.old_length = static_cast<std::uint32_t>(size);
        note.old_end_record = last;
    }
    return true;
}

bool hold_note(formats::AppendGuard& guard, std::string_view path, const formats::AppendNote& note) {
    while (!guard.begin(fs(), path, note)) {
        const std::int64_t note_bytes = kNewFileNoteBytes + static_cast<std::int64_t>(note.old_end_record.size());
        // begin() tells only that it failed, so the error shown is chosen here by whether the
        // drive has room for the note.
        FEHLERSETZ(LWFREI(path) < note_bytes ? DOSCODE(kDosCodeShortWrite) : DOSCODE(5));
        if (DOSFEHLBOX() == "I") return false;
    }
    return true;
}

void Gathered::start(std::int16_t handle, std::int64_t end, std::uint32_t unit) {
    handle_ = handle;
    base_ = written_ = end;
    // A unit of 0 would divide by zero in units() and give_up().
    unit_ = unit ? unit : 1;
    pending_.clear();
    range_bytes_ = 0;
}

bool Gathered::add(std::string_view bytes) {
    // Bytes and a source range never wait together; flushing the range first keeps the file's
    // order.
    if (range_bytes_ > 0 && !flush()) return false;
    const std::size_t waiting = pending_.size();
    const std::int64_t end = written_ + static_cast<std::int64_t>(waiting + bytes.size());
    // With 60000 written, 1000 waiting and 10000 new, the end is 71000 and the boundary 65536:
    // 5536 bytes go out, 4536 of them new, and 5464 wait.
    const std::int64_t n = end / kWriteBlock * kWriteBlock - written_;  // what is written now
    if (n <= 0) {
        pending_ += bytes;
        return true;
    }
    // One write of what waits and the new bytes up to the boundary; each byte is copied once at
    // most (none of them when nothing waits).
    const std::size_t from_bytes = static_cast<std::size_t>(n) - waiting;
    std::string_view piece = bytes.substr(0, from_bytes);
    if (waiting > 0) {
        pending_.append(piece);
        piece = pending_;
    }
    HDLSETZ(handle_, static_cast<std::int32_t>(written_));
    if (!DOSFEHLER()) HDLSCHREIB(handle_, piece);
    if (DOSFEHLER()) {
        // Takes the new bytes off again; written_ has not moved, so a retry writes over whatever
        // part reached the disk.
        pending_.resize(waiting);
        return false;
    }
    pending_.assign(bytes.substr(from_bytes));
    written_ += n;
    return true;
}

bool Gathered::copy(std::int16_t source, std::int64_t at, std::int64_t n) {
    if (!pending_.empty() && !flush()) return false;
    // Only a range that continues the waiting one in the same source can be joined to it; anything
    // else is copied out first.
    if (range_bytes_ > 0 && (range_source_ != source || range_at_ + range_bytes_ != at) && !flush()) return false;
    if (range_bytes_ == 0) {
        range_source_ = source;
        range_at_ = at;
    }
    range_bytes_ += n;
    const std::int64_t end = written_ + range_bytes_;
    // With 1000000 written and a range of 100000, 48576 bytes are copied up to 1048576 and 51424
    // wait.
    const std::int64_t now = end / kCopyBlock * kCopyBlock - written_;
    if (now > 0 && !copy_range(now)) {
        range_bytes_ -= n;
        return false;
    }
    return true;
}

bool Gathered::copy_range(std::int64_t n) {
    HDLSETZ(range_source_, static_cast<std::int32_t>(range_at_));
    if (!DOSFEHLER()) HDLSETZ(handle_, static_cast<std::int32_t>(written_));
    if (!DOSFEHLER()) copy_bytes(range_source_, handle_, static_cast<std::int32_t>(n));
    if (DOSFEHLER()) return false;
    written_ += n;
    range_at_ += n;
    range_bytes_ -= n;
    return true;
}

bool Gathered::flush() {
    // Clears an old error, since with nothing waiting no library call follows and cut_at_end would
    // take it for a failure of its own.
    FEHLERSETZ(0);
    if (range_bytes_ > 0) return copy_range(range_bytes_);
    if (pending_.empty()) return true;
    HDLSETZ(handle_, static_cast<std::int32_t>(written_));
    if (!DOSFEHLER()) HDLSCHREIB(handle_, pending_);
    if (DOSFEHLER()) return false;
    written_ += static_cast<std::int64_t>(pending_.size());
    pending_.clear();
    return true;
}

void Gathered::give_up() {
    pending_.clear();
    range_bytes_ = 0;
    // Rounds down to whole units counted from base_: from 1000 to 65536 with units of 100 is 645
    // units, so the end becomes 65500. The 36 bytes beyond stay in the file until cut_at_end.
    written_ = base_ + (written_ - base_) / unit_ * unit_;
}

bool cut_at_end(std::int16_t handle, Gathered& out) {
    if (out.flush()) HDLSETZ(handle, static_cast<std::int32_t>(out.end()));
    // The file is cut at its current position, hence the seek before; a failed flush leaves its
    // error set and skips the cut.
    if (!DOSFEHLER()) HDLKAPPEN(handle);
    return !DOSFEHLER();
}

bool DataTarget::open(std::string_view path, std::uint32_t L, bool append,
                      const std::function<bool(std::int64_t held)>& ready) {
    path_ = std::string(path);
    L_ = L;
    known_ = false;
    removed_ = false;
    lost_ = 0;
    // Notes left beside the file are settled before its existence and length are looked at, as
    // settling can change both.
    formats::settle_appends_beside(fs(), path_);
    // Must be asked before DATANLEG makes the file. If the test itself fails, the file counts as
    // not created and is never deleted.
    created_ = !append && !DATEXIST(path_) && !DOSFEHLER();
    for (;;) {
        // Each try opens anew: what the last one left in the error state tells nothing now.
        handle_ = 0;
        FEHLERSETZ(0);
        if (!append) DATANLEG(path_);
        if (!DOSFEHLER()) HDLOEFFN(path_, handle_);
        if (!DOSFEHLER()) break;
        handle_ = 0;
        if (DOSFEHLBOX() == "I") return false;
    }
    // Until the note is held nothing may be written to the file: given up before, it is let go
    // as it stands.
    const auto let_go = [&] {
        // Closes the file before remove_created() may delete it.
        abandon();
        remove_created();
        return false;
    };
    formats::AppendNote note;
    note.reclen = L;
    std::int64_t end = 0;
    if (append) {
        while (!append_point(handle_, L, end, note))
            if (DOSFEHLBOX() == "I") return let_go();
    }
    out_.start(handle_, end, L);
    known_ = true;
    if (ready && !ready(end / L)) return let_go();
    guard_ = std::make_unique<formats::AppendGuard>();
    if (!hold_note(*guard_, path_, note)) return let_go();
    return true;
}

bool DataTarget::close(int kind) {
    if (!handle_) return true;
    for (;;) {
        if (cut_at_end(handle_, out_)) ENDBLKSCHR(handle_, kind, L_, path_);
        if (!DOSFEHLER()) break;
        if (DOSFEHLBOX() != "I") continue;
        // The first "I" drops only the waiting records and tries again with the shorter file; with
        // nothing left waiting, the next one puts the whole file back.
        if (out_.waiting()) {
            const std::int64_t added = out_.units();
            out_.give_up();
            // If 700 units had been added and 645 remain, 55 are lost.
            lost_ += added - out_.units();
            if (created_ && out_.end() == 0) {  // not one record reached the file the job created
                // Does not come back into close(): give_up() calls it only for a file that was not
                // created here or has records.
                give_up();
                return false;
            }
            continue;
        }
        put_back();
        return false;
    }
    // The records sure on the disk before the note goes; "I" puts the file back as it was.
    while (guard_ && !guard_->done()) {
        Guarded g;
        g.ok(DosErr::WriteFault);
        if (DOSFEHLBOX() != "I") continue;
        put_back();
        return false;
    }
    abandon();
    return true;
}

// The file given up whole: its note puts it back as it was before the job (one the job created
// goes again), and every record added counts as lost.
void DataTarget::put_back() {
    // Counted before abandon(), which resets out_ and with it the units.
    lost_ += out_.units();
    abandon();
    formats::settle_appends_beside(fs(), path_);
    remove_created();
}

void DataTarget::give_up() {
    if (!handle_) return;
    if (!created_ || out_.end() > 0) {
        close(1);
        return;
    }
    HDLZU(handle_);
    handle_ = 0;
    remove_created();
    if (guard_) guard_->done();
    abandon();
}

std::int64_t DataTarget::room_below_limit(std::int64_t wanted) const {
    // One record of L bytes is held back for the end record. With L = 100, 250 bytes of room and
    // 1000 wanted, the result is 200; a negative room gives 0.
    const std::int64_t room = platform::kMaxFileBytes - out_.end() - static_cast<std::int64_t>(L_);
    return room >= wanted ? wanted : std::max<std::int64_t>(room, 0) / L_ * L_;
}

// A file this target created that holds nothing goes again; the error state stays as it was.
void DataTarget::remove_created() {
    if (!created_) return;
    const std::int16_t number = FEHLERNR();
    if (DATGROESSE(path_) == 0) {
        DATLOESCH(path_);
        removed_ = !DOSFEHLER();
    }
    created_ = false;
    FEHLERSETZ(number);
}

void DataTarget::abandon() {
    if (handle_ > 0) HDLZU(handle_);
    handle_ = 0;
    known_ = false;
    out_ = Gathered();
    guard_.reset();
}

void tell_file_limit(std::string_view path) {
    using namespace platform::literals;
    message_at(6, 15,
               std::string("▒ Fichier "_cp) + std::string(formats::last_chars(path, 12)) +
                   std::string(" ▒ atteint limite 2 Go par fichier ▒"_cp) + std::string(" suite non écrite ▒"_cp),
               "Z", 3);
}

bool escape_asked(std::string_view question) {
    // A key other than Escape is read here too and not passed on.
    const auto k = platform::machine().keyboard().read_nowait();
    if (!k || k->ascii != 27) return false;
    return message_at(6, 15, question, "ZON", 3) == "O";
}

bool new_medium(char drive, std::string_view text, bool escape_ends, std::int64_t needed) {
    do {
        const std::string answer = message_at(6, 15, text, "ZCI", 3);
        if (answer == "I" || (escape_ends && answer == "\x1B")) return false;
        // The file system is told of the change before the free space is asked for, and a disk
        // still too small brings the box back.
        fs().medium_changed(drive);
    } while (LWFREI(std::string(1, drive)) < needed);
    return true;
}

}  // namespace copyconv
