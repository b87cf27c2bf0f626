/*
 * Turns a host path into a headless machine on the file's folder plus an upper-case DOS name; a
 * failure is reported in the error field, and no scope is made then.
 */
#include "indexengine/toolhost.h"

#include <cctype>
#include <filesystem>

#include "platform/headless.h"

namespace indexengine {

ToolHost tool_host(const std::string& host_path) {
    ToolHost t;
    std::error_code ec;
    const std::filesystem::path p = std::filesystem::absolute(host_path, ec);
    std::string name = p.filename().string();
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (ec || !platform::DosFs::valid_83(name)) {
        t.error = "not an 8.3 file name: " + host_path;
        return t;
    }
    try {
        t.machine = platform::make_headless_machine(p.parent_path().string());
    } catch (const platform::UnusableSetting& e) {
        t.error = e.what();
        t.setting = true;
        return t;
    }
    // Made after the machine it refers to, and as the later member of ToolHost destroyed before
    // it.
    t.scope = std::make_unique<platform::MachineScope>(*t.machine);
    t.dos_name = name;
    return t;
}

}  // namespace indexengine
