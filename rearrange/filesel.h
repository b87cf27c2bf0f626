// The source and target selection of the rearrangement program: FILESEL fills the selection
// FILESET from a list of the source directory, a target data length and a target name
// (TGTNAME); TGTEXIST asks what to do with a target that exists. Also the one-line input window
// INPWIN, and the program's error trap UERRTRAP with the error flag it sets.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace rearrange {

// The current selection, slots 1 to 11 (element 0 unused):
//   1 source drive letter, 2 source directory, 3 source name (12 characters, blank-padded 8.3),
//   4 source path, 5 target drive letter, 6 target directory, 7 target name, 8 target path,
//   9 not used, 10 source record length (3 digits), 11 target record length (3 digits).
using FILESET = std::array<std::string, 12>;

// What a completed selection decided about the target.
enum class TargetMode { New, Overwrite, Append };

// The largest target data length (a record of at most 512 bytes).
inline constexpr int kMaxDataLength = 492;

// FILESEL works on a copy of the selection and puts it in place only when it ends with "NEU",
// "UEBERSCHREIBEN" or "ANHÄNGEN" (with `mode` New, Overwrite or Append); every other ending
// ("ABBRUCH", "f5") leaves the selection and `mode` as they were. An existing target chosen with
// " Réécrire " is not touched here: the run empties it.
void FILESEL(FILESET& fileset, std::string& result, TargetMode& mode);

// The target name box at `position` ("0742": row 7, column 42 of its inner area): "NEU", "ALT"
// (the file exists), "f5" or "ABBRUCH" (a DOS error box was ended). A name with a blank name
// part or extension, or with a blank before or inside its name part, is asked again.
void TGTNAME(std::string_view drive, std::string_view directory, std::string& name, std::string_view templ,
             std::string& result, std::string_view position);

// " Réécrire " "UEBERSCHREIBEN", " Nouvelle donnée" "NEUE WAHL", " Rajouter " "ANHÄNGEN",
// " Interruption" or leaving "ABBRUCH".
void TGTEXIST(std::string_view path, std::string& result);

// A framed one-line input with its label; the key that ended the input comes back.
void INPWIN(std::int16_t row, std::int16_t column, std::string_view label, std::string& value, std::string& allowed,
            std::string_view exitkeys, std::string_view format, std::string_view templ, std::string& key);

// The error trap: the menu " Accès interdit     " with " Réessayer " (the failed operation is
// done again) and " Interruption  " (the error flag becomes -1 and the program goes on after
// it). Installed by FILESEL and the run, and in force from then on.
void install_error_trap();
// The error flag the trap sets: -1 after Interruption, else 0.
std::int16_t& error_flag();

// Whether two paths name one file (the same host file; paths compared as texts when either
// cannot be looked at).
bool same_file(std::string_view a, std::string_view b);

// "Fichier NAME    .EXT trop grand (2 Go et plus)" when the file is 2 GiB or more: true after
// the message.
bool refuse_too_large(std::string_view path);

// The program's own message box: "Avis", tone 1, row 15, column 15, waiting for a key.
void tell(std::string_view text);

}  // namespace rearrange
