/*
 * Reads and writes the two-line project file and brings its paths into the fixed form with a
 * 12-character name. Each line of a two-line file first passes the soundness test and is then
 * mended if possible; mending relies on split_path_form both to recognise a finished path and to
 * confirm its own result.
 */
#include "formats/pname.h"

#include "formats/text.h"

namespace formats {

bool project_line_sound(std::string_view line) {
    if (line.find_first_not_of(' ') == std::string_view::npos) return false;  // empty or blanks
    if (line.find('\0') != std::string_view::npos) return false;
    if (line.find('\x1A') != std::string_view::npos) return false;
    return line.find('.') != std::string_view::npos && line.find(":\\") != std::string_view::npos;
}

std::optional<PathForm> split_path_form(std::string_view path) {
    // 15 is drive and colon, a directory of at least "\", and the 12-character name; the directory
    // length below is therefore at least 1.
    if (path.size() < 15 || path[1] != ':') return std::nullopt;
    PathForm f;
    f.drive = path[0];
    f.directory = std::string(path.substr(2, path.size() - 14));
    f.name = std::string(last_chars(path, 12));
    if (f.directory.front() != '\\' || f.directory.back() != '\\') return std::nullopt;
    // The "\" test is needed besides the dot: "C:\A\HIV\DEMO.100" splits into "\A\" and
    // "HIV\DEMO.100", whose ninth character is a dot.
    if (f.name[8] != '.' || f.name.find('\\') != std::string::npos) return std::nullopt;
    return f;
}

std::optional<std::string> mend_path_form(std::string_view path) {
    if (split_path_form(path)) return std::string(path);
    const std::size_t slash = path.rfind('\\');
    if (slash == std::string_view::npos) return std::nullopt;
    const std::string_view name = path.substr(slash + 1);
    if (name.find('.') == std::string_view::npos) return std::nullopt;
    const std::optional<std::string> padded = pad_83(name);
    if (!padded) return std::nullopt;
    std::string mended = std::string(path.substr(0, slash + 1)) + *padded;
    // Padding mends only the name, so a path such as "\ARCHIV\DEMO.100", without a drive, is
    // turned away here.
    if (!split_path_form(mended)) return std::nullopt;
    return mended;
}

namespace {
ProjectLine checked(std::string_view line) {
    ProjectLine l;
    if (!project_line_sound(line)) {
        l.state = LineState::Failed;
        l.path = std::string(kNoFileMark);
        return l;
    }
    l.state = LineState::Sound;
    l.path = std::string(line);
    // A line that cannot be mended stays Sound with its text as read; only path_form tells the two
    // cases apart.
    if (std::optional<std::string> mended = mend_path_form(line)) {
        l.path = *mended;
        l.path_form = true;
    }
    return l;
}

ProjectLine failed() {
    return ProjectLine{LineState::Failed, std::string(kNoFileMark), false};
}
}  // namespace

ProjectFile read_project_file(std::optional<std::string_view> bytes) {
    ProjectFile p;
    // Both lines start as Failed, so the early returns below need to set only what differs.
    p.mask = failed();
    p.data = failed();
    if (!bytes || bytes->size() < kProjectFileMinSize) return p;
    p.found = true;
    const auto lines = split_lines(*bytes);
    p.lines = static_cast<int>(lines.size() < 2 ? lines.size() : 2);
    if (lines.empty()) return p;
    if (lines.size() == 1) {
        p.mask = ProjectLine{LineState::Unread, std::string(lines[0]), false};
        return p;
    }
    p.mask = checked(lines[0]);
    p.data = checked(lines[1]);
    return p;
}

std::string write_project_file(std::string_view mask_path, std::string_view data_path) {
    std::string out;
    out.reserve(mask_path.size() + data_path.size() + 4);
    out.append(mask_path).append("\r\n").append(data_path).append("\r\n");
    return out;
}

}  // namespace formats
