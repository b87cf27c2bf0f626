// The project file PNAME.QZ1 ("PNAME   .QZ1" in the program directory): the mask path and the
// data path of the database in use, and the path form every mask and data path has.
//
//   | line | content        | ended by |
//   |------|----------------|----------|
//   | 1    | the mask path  | CR LF    |
//   | 2    | the data path  | CR LF    |
//
//   path form:  D:\DIR\...\NAME    .EXT   drive, ":", directory beginning and ending with "\",
//               then exactly 12 characters: the name padded to 8 with blanks, ".", extension.
//
// A line is sound when it is not empty, not all blanks, holds no byte 0 and no byte 1Ah, and
// contains both "." and ":\". A file shorter than 18 bytes counts as missing.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace formats {

inline constexpr std::string_view kProjectFileName = "PNAME   .QZ1";
inline constexpr std::size_t kProjectFileMinSize = 18;
// What stands in place of a path that failed its check.
inline constexpr std::string_view kNoFileMark = "-:--------.---";

bool project_line_sound(std::string_view line);

// A path in path form, taken apart as the programs take it: the drive is the first character,
// the directory the characters from position 3 up to the last 12, the name the last 12.
struct PathForm {
    char drive = 0;
    std::string directory;  // "\ARCHIV\"
    std::string name;       // "DEMO    .100"
};
// Nothing when the path is not in path form.
std::optional<PathForm> split_path_form(std::string_view path);

// The path in path form: unchanged when it already is; a name part that is not blank-padded
// ("C:\ARCHIV\DEMO.100") split at its dot and padded again ("C:\ARCHIV\DEMO    .100"). Nothing
// when it cannot be brought into the form (no "\", no dot in the name part, a name longer than
// 8 or an extension longer than 3 characters, no drive and ":").
std::optional<std::string> mend_path_form(std::string_view path);

// One line of the project file as a reader takes it.
enum class LineState {
    Unread,  // the file ended before this line was checked (the caller's status stays as it was)
    Failed,  // missing or not sound: the path is the mark "-:--------.---"
    Sound,
};
struct ProjectLine {
    LineState state = LineState::Unread;
    std::string path;        // the line as read; the mark when Failed; mended when Sound and mendable
    bool path_form = false;  // Sound, and in path form (as read or after mending)
};

struct ProjectFile {
    bool found = false;  // present and at least 18 bytes long
    int lines = 0;       // lines read (0 to 2)
    ProjectLine mask;
    ProjectLine data;
};

// Reads the project file from its bytes (nothing when it does not exist):
// - missing or shorter than 18 bytes, or no line at all: both lines Failed;
// - one line only: the data line Failed, the mask line Unread (its path is the line as read);
// - two lines: each Sound or Failed by the line rule.
ProjectFile read_project_file(std::optional<std::string_view> bytes);

// The file's bytes: the two paths, each followed by CR LF.
std::string write_project_file(std::string_view mask_path, std::string_view data_path);

}  // namespace formats
