// Unit PNAME: the rearrangement program's reader of the project file PNAME.QZ1 (layout and line
// rule in formats/pname.h), closing a file with its entry in the file-status table, and the
// writer of a project file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace rearrange {

// Reads the project file at `path` through file number `fileno`. status "PNAME OK" when the data
// path is sound, "PNAME FEHLER" otherwise, "ABBRUCH" when a drive error was answered with "end"
// in the DOS error box. A missing file, one of 17 bytes or less, or one without a line: "PNAME
// FEHLER", "MSK !OK", "DAT !OK" and the paths as they were. One line: it becomes the mask path,
// "PNAME FEHLER" and "DAT !OK", the mask status as it was. Two lines: each sound line gives
// "MSK OK" / "DAT OK" and its path (a name part that is not blank-padded is padded to 8.3), a
// failing one "MSK !OK" / "DAT !OK" and the mark "-:--------.---". The file is closed before the
// routine returns.
void PNAME(std::int16_t fileno, std::string_view path, std::string& maskpath, std::string& datapath,
           std::string& status, std::string& maskstatus, std::string& datastatus);

// Closes the file number; its file-status entry becomes "FILE CLOSED".
void PNCLOSE(std::int16_t fileno);

// Probes the drive (CHECKLW): status "ABBRUCH" and nothing written when the user chose to end;
// otherwise writes the two paths as the project file, records its path in the file number's
// file-status entry, closes it (PNCLOSE) and gives "OK".
void PNAMESAVE(std::int16_t fileno, std::string_view path, std::string_view drive, std::string_view maskpath,
               std::string_view datapath, std::string& status);

}  // namespace rearrange
