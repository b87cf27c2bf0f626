/*
 * Builds the names of index directories and files from a data path; the constructor splits the
 * path and picks the letter once, and the path-building methods join those parts.
 */
#include "formats/idxdir.h"

#include "formats/text.h"

namespace formats {

char index_letter(std::string_view mask_path) {
    if (ends_with_nocase(mask_path, "MT1")) return 'J';
    if (ends_with_nocase(mask_path, "MI1")) return 'K';
    return 'I';
}

bool counts_as_index_dir(std::uint8_t attribute, std::string_view name) {
    return attribute == 0x10 && !name.empty() && name.front() != '.';
}

std::optional<std::string> two_digits(int n) {
    if (n < 1 || n > 99) return std::nullopt;
    return right_aligned(std::to_string(n), 2, '0');
}

IDXDIR::IDXDIR(std::string_view data_path, std::string_view mask_path)
    : letter_(index_letter(mask_path)) {
    // The file name must be padded to 12 characters: from C:\ARCHIV\DEMO.100 the last 12 would be
    // HIV\DEMO.100, and the directory would be cut short.
    const std::string_view name12 = last_chars(data_path, 12);
    directory_ = remove_blanks(data_path.substr(0, data_path.size() - name12.size()));
    name_ = remove_blanks(name12.substr(0, 9));
}

std::string IDXDIR::pattern() const { return directory_ + name_ + letter_ + "*"; }

std::optional<std::string> IDXDIR::dir_name(int d) const {
    const auto dd = two_digits(d);
    if (!dd) return std::nullopt;
    return name_ + letter_ + *dd;
}

std::optional<std::string> IDXDIR::IDXPATH(int d, int f) const {
    const auto dir = dir_name(d);
    const auto ff = two_digits(f);
    if (!dir || !ff) return std::nullopt;
    return directory_ + *dir + "\\" + name_ + letter_ + *ff;
}

std::string IDXDIR::first_file_of(std::string_view found_name) const {
    const std::string name = remove_blanks(found_name);
    const std::size_t dot = name.find('.');
    // A name without a dot gets one; DEMO.I03 gives the stem "DEMO." and, with letter I, a path
    // ending in DEMO.I03\DEMO.I01.
    const std::string stem = dot == std::string::npos ? name + "." : name.substr(0, dot + 1);
    return directory_ + name + "\\" + stem + letter_ + "01";
}

}  // namespace formats
