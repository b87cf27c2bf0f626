// The append note: a small file that a program writes beside a data file before it appends
// records to it in place (or beside a text before it appends lines), and removes once the append
// is whole. It holds what the data file was
// before the append, so that a program killed in the middle (the data file then ends in a piece
// of the append, without its end record) leaves nothing that the next program cannot undo:
// every program, before it opens a data file, settles the notes beside it (settle_appends_beside), which
// cuts an unfinished append off again. Named "~APPnnnn.JNL" (nnnn from 0001) in the data file's
// directory; a note that its writer still holds open is never settled.
//
// Order on the disk (so that it holds after a power cut too): the note and its name before the
// first byte of the append, the data file before the note goes, the removal before the writer
// reports the append done; a settled note likewise goes only after its data file is cut back
// on the disk.
//
//   | bytes          | content                                                          |
//   |----------------|------------------------------------------------------------------|
//   | 1 - 8          | "ANHANG" 1Ah, then 01h, or 02h for a note with the file identity |
//   | 9 - 20         | the data file's name as its end record names it ("OLD     .135") |
//   | 21 - 24        | its length before the append, 32-bit little-endian               |
//   | 25 - 28        | its record length L, 32-bit little-endian                        |
//   | (02h) + 16     | the data file's identity: host device and file number, 64-bit LE |
//   | then E         | its end record before the append (E = L, or 0 for an empty file) |
//   | then 4         | "ENDE"                                                           |
//
// A note that is empty, or not whole (its writer was stopped while writing it, before the data
// file was touched), stands for nothing and is removed; so is one whose name is not the 8.3 name
// of a file beside it (a path leading elsewhere), and one whose data file is not the very file it
// was written for (erased and made anew, or replaced by a file written beside since). A note
// without the identity (from an older version of the programs) is settled by the name alone.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/dosfs.h"

namespace formats {

inline constexpr std::string_view kAppendNotePattern = "~APP????.JNL";
// The bytes of a note beside the old end record it holds (the room a note takes on the disk).
inline constexpr std::uint32_t kAppendNoteBytes = 48;

struct AppendNote {
    std::string name;            // 12 characters, blank-padded 8.3
    std::uint32_t old_length = 0;
    std::uint32_t reclen = 0;
    std::string old_end_record;  // L bytes, empty when old_length is 0
    // The data file's identity when the note was written; none in an older note.
    std::optional<platform::FileId> file;
};

std::string write_append_note(const AppendNote& note);
// Nothing for bytes that are not one whole note, or whose name is not one 8.3 name.
std::optional<AppendNote> read_append_note(std::string_view bytes);

// Settles every note in the directory of the file `path` ("C:\ARCHIV\OLD     .135") that no
// program holds open: its data file is cut back to its old length and gets its old end record
// again, and the note is removed. A note whose data file is missing, another file than the one
// it was written for, or shorter than what the append left untouched, is removed without
// touching anything; a
// note whose data file another program holds open stays for later.
void settle_appends_beside(platform::DosFs& fs, std::string_view path);

// The writer's side: the note for one append, held open from before the first record is
// written until the append is whole.
class AppendGuard {
public:
    AppendGuard() = default;
    ~AppendGuard();
    AppendGuard(const AppendGuard&) = delete;
    AppendGuard& operator=(const AppendGuard&) = delete;

    // Writes the note for the data file at `path` beside it. false when it cannot be written
    // whole (nothing is left then, and the append must not start).
    bool begin(platform::DosFs& fs, std::string_view path, const AppendNote& note);
    // The data file is whole again (the append done, or undone by the writer itself): the note
    // goes. Until then a note stays behind for the next program to settle, also when the writer
    // lets go of the guard without saying so. false when the data file could not be sent to the
    // disk: the note then stays (done() may be tried again), so that the next program cuts the
    // append back unless a later try succeeds.
    bool done();

private:
    platform::DosFs* fs_ = nullptr;
    std::string data_path_;
    std::string path_;
    std::uint16_t handle_ = 0;
};

}  // namespace formats
