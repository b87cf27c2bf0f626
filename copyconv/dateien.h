// File, directory and drive routines of the copy program's support library. Every routine that
// calls DOS is a guarded operation: it starts with the error number 0, never shows a prompt or
// raises a run-time error, and leaves its outcome as the library error number (DOSFEHLER,
// FEHLERNR) beside its failure result. Names are 1 to 64 characters (else number 64, DOS not
// called), passed to DOS as written, drive, path and "?" and "*" where DOS allows them.
// Handles are 16-bit DOS handles (-1 when an open fails); positions are byte offsets from 0,
// block numbers count from 1.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace copyconv {

// A name list: element 0 holds the search pattern, elements 1, 2, ... receive names.
using NameList = std::vector<std::string>;

// File facts: year (1980 and later), month, day, hour, minute, second (even), size low word,
// size high word, attribute byte.
using FileFacts = std::array<std::int16_t, 9>;

// DATKOPIE's stages: nothing done (buffer too small), source not opened, source opened.
inline constexpr std::int16_t kStageNothing = 0, kStageNoSource = 1, kStageSourceOpen = 2;

// ---- directory searches --------------------------------------------------------------------
// Sub-directories matching the pattern (search attributes 13h, directory attribute set, name
// not beginning with "."). Nothing found: 0, no error; another failure: 0 and its number.
std::int16_t DIRZAHL(std::string_view pattern);
// Files matching the pattern (search attributes 27h: read-only, hidden and system files too).
// Nothing found: 0, no error; another failure: 0 and its number.
std::int16_t DATZAHL(std::string_view pattern);
// The names DIRZAHL counts for the pattern in list[0], into elements 1, 2, ... in DOS order:
// left-aligned, the rest of the element blanks, its length kept. An element shorter than 12
// characters, or a match beyond the last element, stops the listing with 83 (nothing is written
// beyond the list); nothing written: 53; a failing search: its number.
void DIRLESEN(NameList& list);
// The same for every entry found with search attributes 27h; nothing found gives 53.
void DATLESEN(NameList& list);
// -1 when a file matches the name (search attributes 27h), else 0; nothing found is no error.
std::int16_t DATEXIST(std::string_view name);
// The size of the first matching file; -1 and the number on failure (53 when none matches).
std::int32_t DATGROESSE(std::string_view name);
// -1 when the first file matching the name is too large for the programs (2 GiB or more: the
// file layer refuses to open it), else 0; nothing found is no error.
std::int16_t DATZUGROSS(std::string_view name);
// The facts of the first entry matching the name (search attributes 16h). The year element is
// 0 first: a failing search writes only it; a refused name writes nothing (64).
void DATINFO(std::string_view name, FileFacts& facts);

// ---- handles -------------------------------------------------------------------------------
// Opens an existing file for reading and writing in compatibility mode; handle -1 on failure
// (sharing 86, lock 85, other access denied 75, not found 53, no path 76, too many files 78).
void HDLOEFFN(std::string_view name, std::int16_t& handle);
// Opens with an access code (0 read, 1 write, 2 both) and a share code (0 compatibility, 1 deny
// all, 2 deny writing, 3 deny reading, 4 deny none); a code out of range gives -1 and 82
// without calling DOS; other failures as HDLOEFFN.
void HDLOEFFMOD(std::string_view name, std::int16_t access, std::int16_t share, std::int16_t& handle);
// Creates the file with the archive attribute, an existing one cut to 0 bytes, and closes it.
// Refused: 87 for a read-only file, 67 when no such file exists (no free entry), else 75 (also
// while another program holds it open).
void DATANLEG(std::string_view name);
// Closes the handle (the variable keeps its value); handles 0 to 4 (taken as unsigned) are
// refused with 52 without calling DOS, as is any handle DOS does not know.
void HDLZU(std::int16_t handle);
// As many bytes as the buffer is long, at the file pointer, into its characters: an empty
// buffer 83 (nothing read); fewer bytes 62, the bytes read in place and the rest as it was.
void HDLLESEN(std::int16_t handle, std::string& buffer);
// The buffer's characters at the file pointer: an empty buffer 83; fewer bytes written (a full
// disk) 61.
void HDLSCHREIB(std::int16_t handle, std::string_view buffer);
// `length` bytes from `from`'s file pointer to `to`'s, as HDLLESEN of a buffer that long and
// HDLSCHREIB of it would, with their numbers (fewer bytes in the source 62, a full disk 61); the
// host moves the bytes itself where it can, without passing them through the program.
void copy_bytes(std::int16_t from, std::int16_t to, std::int32_t length);
// Block n of the buffer's length L: moves to byte (n - 1) x L and reads or writes L bytes. An
// empty buffer gives 83 (no move); a block below 1, or a place beyond 32 bits, 82 (no move). No
// file reaches past 2 GiB: a read from a place there finds nothing (62), a write there is refused
// with 82, neither moving the pointer. Short transfers as HDLLESEN and HDLSCHREIB.
void BLOCKLESEN(std::int16_t handle, std::string& buffer, std::int32_t block);
void BLOCKSCHREIB(std::int16_t handle, std::string_view buffer, std::int32_t block);
// The file pointer; -1 and the number on failure.
std::int32_t HDLPOS(std::int16_t handle);
// The file's length, the pointer left where it was; -1 and the number on failure.
std::int32_t HDLLAENGE(std::int16_t handle);
// Moves the file pointer to the position: handle 0 gives 52 and a negative position 82, both
// without calling DOS. A position beyond the end is allowed (the next read comes back short).
void HDLSETZ(std::int16_t handle, std::int32_t position);

// Cuts the file at the file pointer: its length becomes the pointer's position.
void HDLKAPPEN(std::int16_t handle);

// ---- whole files ---------------------------------------------------------------------------
// Deletes the file (53 not found, 76 no path, 75 read-only, a directory or held open).
void DATLOESCH(std::string_view name);
// Copies the source file into the target through the buffer (more than 64 characters) and gives
// the target the source's date and time. The copy goes into a new file "~ZLBnnnn.TMP" beside the
// target that is put in the target's place only when every byte is written, so any failure
// leaves the target as it was (and none when there was none); such files that stopped copies
// left there and no program holds open are removed first. Only where the disk has no room for
// the copy beside the old target but has it once that is emptied, the target is emptied and
// written in place: a full disk then leaves no target (61), another failure the part written. Stage: kStageNothing with 83 for a
// short buffer; kStageNoSource when a name is refused (64) or the source cannot be opened;
// otherwise kStageSourceOpen, with the error number telling success (0), a full disk (61) or
// another failure. A source or a target another program holds open gives 75, as the create
// refuses it. Keys waiting in the keyboard buffer are discarded first.
void DATKOPIE(std::string_view source, std::string_view target, std::string& buffer, std::int16_t& stage);

// ---- drives and directories ----------------------------------------------------------------
// -1 when the drive named by the string's first letter ("c", "C:") exists, else 0 (also for an
// empty string). Sets the error number to 0; not a guarded operation.
std::int16_t LWGUELTIG(std::string_view drive);
// Free bytes of the drive (empty: the current drive), at most 7FFFFFFFh; an invalid drive gives
// 0 and 77, a drive that is not ready 0 and 71.
std::int32_t LWFREI(std::string_view drive);
// Total bytes of the drive, as LWFREI.
std::int32_t LWGROESSE(std::string_view drive);
// Reads the drive's current directory (empty: the current drive) into the library's name
// buffer (no drive, no leading "\", empty for the root): -1, or 0 and the number (77 for an
// invalid drive).
std::int16_t AKTVERZ(std::string_view drive);
// The library's name buffer, as AKTVERZ left it.
std::string name_buffer();

}  // namespace copyconv
