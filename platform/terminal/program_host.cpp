/*
 * Reduces a DOS program name to a bare lower-case base name and scans one host folder for an
 * executable file whose name, lower-cased and with or without its extension, is the same. The
 * folder is settled at construction; each search reads the directory afresh, so programs added
 * later are found.
 */
#include "platform/terminal/program_host.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

namespace platform::terminal {

namespace {
std::string lower(std::string s) {
    for (auto& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return s;
}

std::string without_extension(std::string s) {
    // The first dot counts, not the last: "a.b.exe" becomes "a", and a name that begins with a dot
    // becomes empty.
    const auto dot = s.find('.');
    if (dot != std::string::npos) s.erase(dot);
    return s;
}
}  // namespace

std::string program_base_name(std::string_view name) {
    const auto slash = name.find_last_of("\\/:");
    if (slash != std::string_view::npos) name.remove_prefix(slash + 1);
    std::string base = lower(without_extension(std::string(name)));
    while (!base.empty() && base.back() == ' ') base.pop_back();
    while (!base.empty() && base.front() == ' ') base.erase(0, 1);
    return base;
}

FolderProgramHost::FolderProgramHost(const std::string& folder) {
    std::error_code ec;
    const auto abs = std::filesystem::absolute(folder, ec);
    folder_ = ec ? folder : abs.lexically_normal().string();
    while (folder_.size() > 1 && folder_.back() == '/') folder_.pop_back();
}

std::string FolderProgramHost::folder_from(const Settings& s) {
    if (auto p = s.get("DOS_PROGRAMS"); p && !p->empty()) return *p;
    std::error_code ec;
    // The link names the running executable itself, whatever argv[0] or the current directory
    // says; when it cannot be read, the current directory serves.
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return ".";
    return exe.parent_path().string();
}

std::optional<std::string> FolderProgramHost::find_program(std::string_view name) {
    const std::string base = program_base_name(name);
    if (base.empty()) return std::nullopt;
    std::error_code ec;
    std::vector<std::string> exact, by_stem;
    // An unreadable folder gives no entries, and an error midway ends the scan with the matches
    // found so far still considered.
    for (std::filesystem::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string entry = it->path().filename().string();
        const std::string low = lower(entry);
        const bool is_exact = low == base;
        if (!is_exact && without_extension(low) != base) continue;
        const std::string path = it->path().string();
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || ::access(path.c_str(), X_OK) != 0)
            continue;
        (is_exact ? exact : by_stem).push_back(path);
    }
    for (auto* list : {&exact, &by_stem}) {
        if (list->empty()) continue;
        // Directory order is unspecified, so sorting makes the choice repeatable.
        std::sort(list->begin(), list->end());
        return list->front();
    }
    return std::nullopt;
}

}  // namespace platform::terminal
