// What the copy and the text conversions share about the files they write: the index test of a
// target, the index builder started in the program's place, where an append goes on in a data
// file and the note held while it runs, a target's bytes gathered into pieces that end on 64 KB
// boundaries, a target closed at its logical end, and the change of a full disk.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "formats/appendnote.h"

namespace copyconv {

char upper_letter(char c);

// The index directories beside the target, by the naming every program shares; nothing when the
// search failed (the library's error state tells why).
std::optional<int> index_dirs(std::string_view target, std::string_view mask_path);
// Whether the target is indexed, the DOS error box shown while the search fails; nothing after
// its "I".
std::optional<bool> target_indexed(std::string_view target, std::string_view mask_path);

// The launch token and the index builder QAZ.EXE in the program's place; when it cannot be
// started the DOS error box tells it, and after "I" the call returns (QAZX.QZ1 stays for a later
// build).
void start_builder();

// The bytes of an append note for a new data file (its fixed part, no end record).
inline constexpr std::int64_t kNewFileNoteBytes = formats::kAppendNoteBytes;

// A data file opened to be appended to: where its records end (its whole records, less one when
// an end record stands last, formats/datrec.h) and the note that undoes the append. False, with
// the library's error state, when it could not be read.
bool append_point(std::int16_t handle, std::uint32_t L, std::int64_t& records_end, formats::AppendNote& note);
// Writes the note beside the data file at `path`, the DOS error box shown while it cannot be
// written; false after its "I" (nothing may be written to the file then).
bool hold_note(formats::AppendGuard& guard, std::string_view path, const formats::AppendNote& note);

// A target file written at its logical end: the bytes gathered and written in pieces that end on
// 64 KB boundaries of the file, the rest waiting for more (the host writes such pieces at the
// speed of a plain file copy, where small ones cost it several times as long).
class Gathered {
public:
    // The open file, where its logical end is, and the length of the units (records, lines) that
    // start there.
    void start(std::int16_t handle, std::int64_t end, std::uint32_t unit);
    std::int64_t end() const { return written_ + waiting(); }
    std::int64_t waiting() const { return static_cast<std::int64_t>(pending_.size()) + range_bytes_; }
    // The whole units added since start().
    std::int64_t units() const { return (end() - base_) / unit_; }
    // The bytes behind what waits; what ends on the last 64 KB boundary is written. False, with
    // nothing changed and the library's error state, when the write failed.
    bool add(std::string_view bytes);
    // `n` bytes of the open source file from `at`, behind what waits: the host moves them
    // itself, without passing them through the program, in pieces that end on megabyte
    // boundaries of the file (a kernel copy costs per call). False, with nothing changed and the library's error
    // state, when a copy failed. A source must stay open while its bytes wait (waits_for).
    bool copy(std::int16_t source, std::int64_t at, std::int64_t n);
    bool waits_for(std::int16_t source) const { return range_bytes_ > 0 && range_source_ == source; }
    // What waits, written.
    bool flush();
    // Gives up what waits: the logical end goes back to the last whole unit on the disk.
    void give_up();

private:
    // Copies the first `n` bytes of the waiting range.
    bool copy_range(std::int64_t n);

    std::int16_t handle_ = 0;
    std::int64_t base_ = 0, written_ = 0;
    std::uint32_t unit_ = 1;
    std::string pending_;
    // Bytes of a source file that wait to be copied (after `pending_`, which is empty then).
    std::int16_t range_source_ = 0;
    std::int64_t range_at_ = 0, range_bytes_ = 0;
};

// Closes a target at its logical end: what waits written, the file cut there. False, with the
// library's error state, when that failed (the file stays open).
bool cut_at_end(std::int16_t handle, Gathered& out);

// A data file written at its logical end: appended to, or created empty, its append note held
// from before its first record until it is closed whole with its end record.
class DataTarget {
public:
    // Opens the file (the notes beside it settled first), the DOS error box shown while that
    // fails. `ready` runs once the records it holds are known, before its note is written; false
    // gives up. False after "I", or when `ready` gave up: the file is closed then as it stands,
    // nothing written to it (one this call created goes again).
    bool open(std::string_view path, std::uint32_t L, bool append, const std::function<bool(std::int64_t held)>& ready = {});
    bool is_open() const { return handle_ != 0; }
    // Whether the file's logical end is known (its records counted).
    bool end_known() const { return handle_ != 0 && known_; }
    Gathered& out() { return out_; }
    // Closes the file whole: its records written, the file cut after them, the end record of the
    // kind (ENDBLKSCHR), the note gone. "I" in the DOS error box first gives up the records that
    // cannot be written (the file then ends with the last whole record on the disk; a file the
    // job created that none reached goes again, false then), then the file, which its note puts
    // back as it was: false then.
    bool close(int kind);
    // The job given up: a file it created and wrote no record into goes again (the data file
    // has no such name, as before the job); any other file is closed whole as by close(1).
    void give_up();
    // Whether the file the job created went again, given up before its first record.
    bool removed() const { return removed_; }
    // The records given up that had been added (out()) but never reached the file whole: those
    // a close could not write, or every one when the file was put back; counted from open() or
    // the last call.
    std::int64_t take_lost() { return std::exchange(lost_, 0); }
    // The room left below the largest file for records of L bytes, the end record kept room for:
    // `wanted` bytes, or the whole records of them that fit.
    std::int64_t room_below_limit(std::int64_t wanted) const;
    // Lets go of the file as it stands, without an end record.
    void abandon();

private:
    void remove_created();
    void put_back();

    std::string path_;
    std::uint32_t L_ = 0;
    std::int16_t handle_ = 0;
    bool known_ = false;
    bool created_ = false;  // the file did not exist before open() made it
    bool removed_ = false;
    std::int64_t lost_ = 0;
    Gathered out_;
    std::unique_ptr<formats::AppendGuard> guard_;
};

// Tells that the file has reached the largest size a file may have (2 GiB), so the job ends
// there (a box at row 6, column 15).
void tell_file_limit(std::string_view path);

// Reads a key without waiting; true when it was Escape and the user answered "O" to the question
// (a box at row 6, column 15).
bool escape_asked(std::string_view question);

// The box of a full target disk until a disk with `needed` free bytes is in the drive (each
// answer other than "I", or Escape when `escape_ends`, means a new disk): true then, false when
// the user gave up.
bool new_medium(char drive, std::string_view text, bool escape_ends, std::int64_t needed);

}  // namespace copyconv
