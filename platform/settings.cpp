/*
 * Collects the environment variables that start with DOS_ into a name-to-text map and answers
 * lookups from it, with a fallback for names that are absent. Values stay text until a caller asks
 * for a number. Two free functions split semicolon lists, the drive list parser building on the
 * general splitter.
 */
#include "platform/settings.h"

#include <cstdlib>
#include <cstring>

extern char** environ;

namespace platform {

Settings Settings::from_environment() {
    Settings s;
    for (char** e = environ; e && *e; ++e) {
        const char* kv = *e;
        if (std::strncmp(kv, "DOS_", 4) != 0) continue;
        const char* eq = std::strchr(kv, '=');
        if (!eq) continue;
        // Splits at the first '=', so a value may contain more of them; the name keeps its DOS_
        // prefix.
        s.set(std::string(kv, eq), std::string(eq + 1));
    }
    return s;
}

std::optional<std::string> Settings::get(std::string_view name) const {
    auto it = values_.find(name);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

std::string Settings::get_or(std::string_view name, std::string_view fallback) const {
    auto v = get(name);
    return v ? *v : std::string(fallback);
}

long Settings::get_long(std::string_view name, long fallback) const {
    auto v = get(name);
    if (!v || v->empty()) return fallback;
    char* end = nullptr;
    const long n = std::strtol(v->c_str(), &end, 10);
    // The whole value must be a number: "12x" gives the fallback, not 12.
    if (end == v->c_str() || *end != '\0') return fallback;
    return n;
}

void Settings::erase(std::string_view name) {
    auto it = values_.find(name);
    if (it != values_.end()) values_.erase(it);
}

// The views point into the caller's text, which must outlive them. Empty items are dropped: "a;;b"
// gives two.
std::vector<std::string_view> setting_items(std::string_view list) {
    std::vector<std::string_view> items;
    while (!list.empty()) {
        const std::size_t semi = list.find(';');
        const std::string_view item = list.substr(0, semi);
        if (!item.empty()) items.push_back(item);
        list = semi == std::string_view::npos ? std::string_view{} : list.substr(semi + 1);
    }
    return items;
}

std::map<char, std::string> parse_drive_list(std::string_view list) {
    std::map<char, std::string> out;
    for (const std::string_view item : setting_items(list)) {
        const std::size_t eq = item.find('=');
        // The name must be one character: "c=/x" maps 'C' to "/x", while "cd=/x" is skipped. A
        // repeated letter keeps its last path.
        if (eq != 1) continue;
        char letter = item[0];
        if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 32);
        if (letter < 'A' || letter > 'Z') continue;
        out[letter] = std::string(item.substr(2));
    }
    return out;
}

}  // namespace platform
