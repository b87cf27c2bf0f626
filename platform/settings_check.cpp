// The settings a machine cannot run with, found before a program takes the screen.
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <system_error>
#include <vector>

#include "platform/dosfs.h"
#include "platform/settings.h"
#include "platform/video.h"

namespace platform {

namespace {

std::string in_quotes(std::string_view v) { return "\"" + std::string(v) + "\""; }

// A whole number from `low` to `high`, nothing else.
bool whole_number(const std::string& v, long long low, long long high) {
    if (v.empty()) return false;
    // strtoll sets errno on overflow but does not clear it on success, so an old error would make
    // a good number fail.
    errno = 0;
    char* end = nullptr;
    const long long n = std::strtoll(v.c_str(), &end, 10);
    // The end pointer must have reached the terminator: "12x" stops at the x and is refused. A
    // number too large for long long sets errno.
    return errno == 0 && end != v.c_str() && *end == '\0' && n >= low && n <= high;
}

// At least one character must follow the "=": "C=" is refused, "C=/" passes. The size is tested
// first, so item[1] is not read from a shorter item.
bool letter_item(std::string_view item) {
    const char c = item.empty() ? 0 : item[0];
    return item.size() > 2 && item[1] == '=' && ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'));
}

// Why a host folder cannot serve, or nothing.
std::optional<std::string> folder_fault(const std::string& folder) {
    // With an error code, status does not throw for a missing folder; the result then fails the
    // exists test below.
    std::error_code ec;
    const auto st = std::filesystem::status(folder, ec);
    if (!std::filesystem::exists(st)) return "the folder " + folder + " does not exist";
    if (!std::filesystem::is_directory(st)) return folder + " is not a folder";
    // Read permission lets the folder be listed, search permission lets the files in it be
    // reached; both are needed.
    if (::access(folder.c_str(), R_OK | X_OK) != 0) return "the folder " + folder + " cannot be read";
    return std::nullopt;
}

std::optional<std::string> drives_fault(const Settings& s, const std::string& start_folder) {
    const std::optional<std::string> value = s.get("DOS_DRIVES");
    if (!value || value->empty()) return std::nullopt;  // drive C is the start folder
    std::set<char> seen;
    for (const std::string_view item : setting_items(*value)) {
        if (!letter_item(item))
            return in_quotes(item) + " is not LETTER=FOLDER (such as C=/srv/archiv;A=/media/disk)";
        // Clearing bit 0x20 upper-cases an ASCII letter: 'c' (0x63) becomes 'C' (0x43), so
        // "c=/x;C=/y" counts as a drive given twice. This holds only because letter_item has let
        // nothing but letters through.
        const char letter = static_cast<char>(item[0] & ~0x20);
        if (!seen.insert(letter).second) return std::string("drive ") + letter + ": is given twice";
    }
    // Reached with a value such as ";", which is not empty but has no items, so the loop found
    // nothing to refuse.
    if (seen.empty()) return in_quotes(*value) + " names no drive (such as C=/srv/archiv;A=/media/disk)";
    // Built only once the list has passed the checks above. It settles which drive the start
    // folder lies on, and only that drive's folder is examined.
    const DosFs fs(s, start_folder);
    const char current = fs.current_drive();
    if (!fs.drive_mapped(current))
        return std::string("the current folder lies on no drive and there is no drive ") + current + ": to start on";
    if (auto why = folder_fault(fs.drive_folder(current))) return *why + " (drive " + current + ":)";
    return std::nullopt;
}

// For "C=100000" the number tested is "100000", the text from the third character on. letter_item
// runs first and ensures that there is such text. An empty value has no items and passes.
std::optional<std::string> caps_fault(const Settings& s) {
    const std::optional<std::string> value = s.get("DOS_DRIVE_FREE");
    if (!value) return std::nullopt;
    for (const std::string_view item : setting_items(*value))
        if (!letter_item(item) || !whole_number(std::string(item.substr(2)), 0, LLONG_MAX))
            return in_quotes(item) + " is not LETTER=BYTES (such as C=100000)";
    return std::nullopt;
}

// Memory the programs are told is free must be memory the host can give them: they size their
// buffers by it. Asked for once (address space only, nothing touched) and given back.
std::optional<std::string> memory_fault(const Settings& s) {
    // A missing setting reads as 0, and then there is nothing to try.
    const long bytes = s.get_long("DOS_MEM_FREE", 0);
    if (bytes <= 0) return std::nullopt;
    void* p = ::mmap(nullptr, static_cast<std::size_t>(bytes), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return std::to_string(bytes) + " bytes are more memory than this machine can give";
    ::munmap(p, static_cast<std::size_t>(bytes));
    return std::nullopt;
}

}  // namespace

// The checks run in turn and the first fault found is the answer. The helpers give only the
// reason; `named` puts the setting's name before it.
std::optional<std::string> unusable_setting(const Settings& s, const std::string& start_folder) {
    const auto named = [](std::string_view name, const std::string& why) {
        return std::string(name) + ": " + why;
    };
    if (auto why = drives_fault(s, start_folder)) return named("DOS_DRIVES", *why);
    if (auto why = caps_fault(s)) return named("DOS_DRIVE_FREE", *why);

    // Both bounds are inclusive. The upper bound LONG_MAX fits get_long, which returns a long.
    struct Number {
        std::string_view name;
        long long low, high;
        std::string_view what;
    };
    for (const Number& n : {Number{"DOS_MEM_FREE", 0, LONG_MAX, "a whole number of bytes, 0 or more"},
                            Number{"DOS_MEM_POOL", LONG_MIN, LONG_MAX, "a whole number of bytes"},
                            Number{"DOS_EMS_PAGES", 0, 65535, "a whole number of pages from 0 to 65535"},
                            Number{"DOS_DISK_CACHE", 0, LONG_MAX, "a whole number of bytes, 0 or more"},
                            Number{"DOS_SYNC", 0, 1, "0 (nothing sent to the disk on purpose) or 1"}}) {
        const std::optional<std::string> v = s.get(n.name);
        // A missing or empty setting passes. DOS_SYNC set to "2" lies above its high of 1, and the
        // line begins: DOS_SYNC: "2" is not 0.
        if (v && !v->empty() && !whole_number(*v, n.low, n.high))
            return named(n.name, in_quotes(*v) + " is not " + std::string(n.what));
    }
    // Must follow the loop above: get_long turns text that is not a number into the fallback 0,
    // which memory_fault lets pass.
    if (auto why = memory_fault(s)) return named("DOS_MEM_FREE", *why);
    if (const auto v = s.get("DOS_ADAPTER"); v && !v->empty() && !adapter_from_setting(*v))
        return named("DOS_ADAPTER", in_quotes(*v) + " is not colour, cga or mono");
    // The comparison is exact, so "Bell" is refused.
    if (const auto v = s.get("DOS_SPEAKER"); v && !v->empty() && *v != "bell" && *v != "off")
        return named("DOS_SPEAKER", in_quotes(*v) + " is not bell or off");
    for (const std::string name : {"DOS_LPT1", "DOS_LPT2", "DOS_LPT3"}) {
        const std::optional<std::string> v = s.get(name);
        if (!v || v->empty()) continue;  // not connected
        bool known = false;
        // Something must follow the prefix: "file:" alone is refused, "file:out.txt" passes.
        // Whether the path or command works is not tried here.
        for (const std::string_view prefix : {"file:", "device:", "pipe:"})
            known = known || (v->starts_with(prefix) && v->size() > prefix.size());
        if (!known) return named(name, in_quotes(*v) + " is not file:PATH, device:PATH or pipe:COMMAND");
    }
    // Held to the same test as the start drive's folder: it must exist, be a folder and be
    // readable.
    if (const auto v = s.get("DOS_PROGRAMS"); v && !v->empty())
        if (auto why = folder_fault(*v)) return named("DOS_PROGRAMS", *why);
    return std::nullopt;
}

}  // namespace platform
