// Index directories (`IDXDIR`): a data file is indexed when sub-directories named like it stand
// beside it, one per index, each holding that index's files. The naming every program shares:
//
//   data path   C:\ARCHIV\DEMO    .100        directory part  C:\ARCHIV\  (blanks removed)
//   NAME        the first 9 of the 12-character name, blanks removed: "DEMO."
//   letter      "I"; "J" when the mask path ends "MT1", "K" when it ends "MI1" (any case)
//   index d     directory NAME + letter + dd:  C:\ARCHIV\DEMO.I01, DEMO.I02, ... (d = 1 to 50)
//   file f      NAME + letter + ff inside it:  DEMO.I01\DEMO.I01 (first), DEMO.I01\DEMO.I02, ...
//   counting    entries matching directory part + NAME + letter + "*" whose attribute byte is
//               exactly 10h and whose name does not begin with "."
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace formats {

inline constexpr int kMaxIndexDirs = 50;

// "I", "J" or "K" by the mask path's last three characters.
char index_letter(std::string_view mask_path);

// Whether a directory entry counts as an index directory: attribute exactly 10h (no read-only,
// hidden, system or archive bit besides it) and a name not beginning with ".".
bool counts_as_index_dir(std::uint8_t attribute, std::string_view name);

// The two-digit number of a directory or file: 1 is "01", 12 is "12". Nothing outside 1 to 99,
// where two digits cannot name the number (100 would become "00" and wrap onto another file).
std::optional<std::string> two_digits(int n);

// The naming of one data file's indexes.
class IDXDIR {
public:
    IDXDIR(std::string_view data_path, std::string_view mask_path);

    const std::string& directory() const { return directory_; }  // "C:\ARCHIV\"
    const std::string& name() const { return name_; }            // "DEMO."
    char letter() const { return letter_; }

    // The search pattern that counts the index directories: "C:\ARCHIV\DEMO.I*".
    std::string pattern() const;
    // Directory of index d: "DEMO.I01".
    std::optional<std::string> dir_name(int d) const;
    // Path of file f of index d: "C:\ARCHIV\DEMO.I12\DEMO.I03" for (12, 3).
    std::optional<std::string> IDXPATH(int d, int f) const;
    // Path of the first index file inside a directory found by name (as a directory listing
    // gives it, padded or not): directory part + the name without blanks + "\" + the name up to
    // and including its dot + letter + "01".
    std::string first_file_of(std::string_view found_name) const;

private:
    std::string directory_;
    std::string name_;
    char letter_ = 'I';
};

}  // namespace formats
