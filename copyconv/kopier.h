// The copy and merge engine: up to five source ranges written one after the other into a target
// data file, replacing it or appending to it, in chunks of whole records; a full target disk is
// closed with an end record saying the copy goes on, and the copy goes on into a file of the same
// name on the next disk. At the end the end record, the location files of the last source (variants
// that copy them) and, for an indexed target, the hand-off to the index builder, started in the
// program's place. Also the end-record and hand-off writers that the text import shares.
//
// The source is read one chunk (INT(30000 / L) records) at a time, the free space tested before
// each; the target's bytes are gathered and written in pieces that end on 64 KB boundaries of the
// file, so that a large copy runs at the speed of a plain file copy.
//
// Every way out of a copy (the Escape question, "I" at a disk change, "I" in the DOS error box)
// leaves each target file it wrote with whole records and one end record at their end, and every
// file closed; while a target file is written an append note beside it lets the next program undo
// what a kill left (formats/appendnote.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace copyconv {

// Appends the end record at the end of the open file: kind 1 "-Fin fichier depuis : ", any other
// "-disque suivant : ", then the last 12 characters of `name`, "-" to L bytes. The library's error
// state tells whether it was written whole.
void ENDBLKSCHR(std::int16_t handle, int kind, std::uint32_t L, std::string_view name);

// Writes QAZX.QZ1 in the folder the program started in (a whole new file, put in place in one
// step): the mask path, the data path and `first`, the number of the first record the job
// writes, with a leading blank. False, with the library's error state, when it could not be
// written.
bool HANDOFFWRITE(std::string_view data_path, std::string_view mask_path, std::int64_t first);

// The hand-off of a job's indexed target, written before the target's first record; taken back
// when the job gives up before it changed the target: the hand-off file that stood there before
// the job is put back byte for byte (none when none stood there, or when it could not be read).
class HandOff {
public:
    // HANDOFFWRITE with the mask path of the program's start, the DOS error box shown while it
    // fails: false after its "I".
    bool write(std::string_view target, std::int64_t first);
    bool written() const { return written_; }
    void take_back();

private:
    std::optional<std::string> before_;
    bool written_ = false;
};

// What a target holds, from its size and the first byte of its last whole record: the whole
// records, less one when an end record stands last (a file shorter than one record holds none; one
// cut short keeps its last whole record).
struct TargetRecords {
    std::int64_t held = 0;
    bool end_record_last = false;
};
TargetRecords target_records(std::int64_t size, std::uint32_t L, char first_byte_of_last_record);

// The dossier-number parameters from the items of the data file's location file (".rfp"): the
// start-number position S (item 1), the number length N (item 4) and the end-number position E
// (item 5), positions in the record counted from 1. Nothing unless 1 <= N <= 9, S >= 21,
// E >= 21 and both numbers fit the record of length L.
struct DossierParams {
    int S = 0, N = 0, E = 0;
};
std::optional<DossierParams> dossier_params(std::string_view location_file_bytes, std::uint32_t L);
// Rewrites the dossier numbers of a chunk of whole records: the N characters at E of each record
// receive the number at S of the record after it, minus 1, zero-filled in N characters; a next
// number not above 0 leaves the field. The last record takes `last`: the next record of the
// source when the row goes on (its number minus 1 as above), or the text the user typed
// (right-aligned, zero-filled).
struct LastNumber {
    std::optional<std::string> next_record;  // the record after the chunk
    std::string typed;                       // otherwise: the number the user gave
};
void rewrite_numbers(std::string& chunk, std::uint32_t L, const DossierParams& p, const LastNumber& last);

// Menu item 1 (and the dossier-number copy of variant 8): the whole job, from the copy screen to
// the end; returns to the menu, or starts the index builder and does not return.
void KOPIERMISCH(bool dossier);

}  // namespace copyconv
