// Directory, drive and printer routines of the library: a directory search with first/next
// whose current entry (attribute, name, size, date and time) survives every other call, file
// tests and counts, file size and deletion, the drive test, the current drive and directory,
// splitting a path, and the printer status. Results go into the arguments after the inputs, or
// are returned by the functions. Nothing here shows anything.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "lowlevel/dosname.h"

namespace lowlevel {

// ---- directory search (one search at a time; a new FFIRST abandons the previous one) --------
// result 0: an entry was found and is current; 2, 3 or 18 (the DOS code): nothing found; -1: an
// empty pattern, no search. The pattern may hold "*" and "?"; it ends at a zero byte.
void FFIRST(std::string_view pattern, std::int16_t mask, std::int16_t& result);
// result 0: the next entry is current; 18: no more entries.
void FNEXT(std::int16_t& result);
// The current entry's attribute byte, name, size, time and date (year 1980 + the stored year;
// seconds are always even). FNAME writes the name into the first characters of a string of at
// least 12 characters and gives its length; a shorter string gets nothing and length -1.
void FATTR(std::int16_t& attribute);
void FNAME(std::string& name, std::int16_t& length);
// FSIZEW gives the size's two 16-bit words as DOS has them; FSIZE gives -1 for a file too large
// for DOS (2^31 bytes or more, see platform::kMaxFileBytes), never a negative size.
void FSIZEW(std::uint16_t& low, std::uint16_t& high);
void FSIZE(std::int32_t& size);
void FTIME(std::int16_t& hour, std::int16_t& minute, std::int16_t& second);
void FDATE(std::int16_t& month, std::int16_t& day, std::int16_t& year);

// ---- file tests (names of at most 64 characters; files are found with mask 27h: hidden and
// system files count, directories and volume labels do not) -------------------------------------
// -1 when at least one file matches, else 0 (also for an empty or longer name).
std::int16_t FILETEST(std::string_view name);
// The number of matching files (0 for an empty or longer pattern; `limit` is the longest pattern
// taken, kMaxName unless a caller's own buffer holds another).
std::int16_t FILEMATCHES(std::string_view pattern, std::size_t limit = kMaxName);
// The number of matching plain sub-directories: attribute exactly 10h, name not beginning with
// "." (0 for an empty or longer pattern; `limit` as for FILEMATCHES).
std::int16_t SUBDIRCOUNT(std::string_view pattern, std::size_t limit = kMaxName);
// The size of the first matching file; -1 when none matches, the name is empty or longer, or the
// file is too large for DOS (2^31 bytes or more: file_too_large tells it from a missing one).
std::int32_t FILESIZE(std::string_view name);
// Whether the first file matching `name` is too large for DOS (the file layer's rule, which
// also refuses to open it); its whole size goes into `bytes` when asked for. false when none
// matches or the name is empty or longer.
bool file_too_large(std::string_view name, std::int64_t* bytes = nullptr);
// Deletes exactly the named file (a name with "*" or "?" names none): err 0 deleted; -1 when it
// does not exist or the name is empty or longer; otherwise the DOS code (3 path not found, 5
// access denied).
void FILEKILL(std::string_view name, std::int16_t& err);

// ---- drives, directories, paths, printer ----------------------------------------------------
// -1 when a file can be created in the current directory of the drive (its first character; an
// empty string is the current drive), else 0. The test creates a scratch file under a name that
// does not exist yet and deletes only that file; a critical error (drive not ready, write
// protection) gives 0 without any prompt.
std::int16_t DRVTEST(std::string_view drive);
// "\" and the current directory of the drive (an empty string: the current drive): "\DATA\OLD",
// "\" for the root.
std::string DIRCUR(std::string_view drive);
// The current drive's letter into the string's first character.
void DRVLETTER(std::string& drive);
// Splits the path into drive letter (into drive[0]; has_drive 1 when the path names one),
// directory and name, written into the first characters of their strings; the lengths say how
// many were written, for the caller to cut. The directory is "\" for a file in the root. An
// empty path, or one over 64 characters, gives 0 for all three results.
void PATHSPLIT(std::string_view path, std::string& drive, std::int16_t& has_drive, std::string& directory,
               std::int16_t& directory_length, std::string& name, std::int16_t& name_length);
// -1 when printer 1 to 3 (LPT1 to LPT3) reports exactly the status 90h (not busy, selected, no
// error), else 0; another number gives 0.
void PRNREADY(std::int16_t printer, std::int16_t& ready);

}  // namespace lowlevel
