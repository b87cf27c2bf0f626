// Settings of the machine: the drive map, device mappings, sizes. On a terminal they come from
// environment variables of the same names (documented in the README); tests set them directly.
#pragma once

#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class Settings {
public:
    // Every variable whose name begins with "DOS_" from the process environment.
    static Settings from_environment();

    std::optional<std::string> get(std::string_view name) const;
    std::string get_or(std::string_view name, std::string_view fallback) const;
    // A whole number, or `fallback` when the setting is missing or not a number.
    long get_long(std::string_view name, long fallback) const;
    void set(std::string name, std::string value) { values_[std::move(name)] = std::move(value); }
    void erase(std::string_view name);
    const std::map<std::string, std::string, std::less<>>& all() const { return values_; }

private:
    std::map<std::string, std::string, std::less<>> values_;
};

// The items of a list "C=...;A=..." in their order, empty items left out.
std::vector<std::string_view> setting_items(std::string_view list);

// Splits "C=/srv/archiv;A=/media/disk" into letter -> value pairs (letters upper-cased). Items
// without "=" or with a name that is not one letter are ignored.
std::map<char, std::string> parse_drive_list(std::string_view list);

// Why the machine cannot run with the settings, as one line naming the setting and what is wrong
// with it ("DOS_DRIVES: ..."), or nothing when it can. `start_folder` is the host folder the
// program is started in. Looked at: the drive list (every item LETTER=FOLDER, no letter twice,
// the drive the program starts on mapped to a folder that can be read; other drives may be
// missing, they are drives that are not ready), the free-space caps, the numbers, the adapter,
// the speaker, the printer ports and the programs' folder. A program ends on such a setting
// before it takes the screen, with that line on standard error and exit status 2.
std::optional<std::string> unusable_setting(const Settings& s, const std::string& start_folder);

// Thrown by a machine made for a tool when a setting cannot be used (what() is that line).
struct UnusableSetting : std::runtime_error {
    using std::runtime_error::runtime_error;
};

}  // namespace platform
