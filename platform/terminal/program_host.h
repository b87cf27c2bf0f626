// The programs' folder on the host: a chain start's program name ("Zobl.EXE", "QAZP.exe") is
// found there without regard to case and without its extension. The folder is the setting
// DOS_PROGRAMS, else the folder of the running executable.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/machine.h"

namespace platform::terminal {

class FolderProgramHost final : public ProgramHost {
public:
    // A relative folder is taken from the current working directory now, so that the paths
    // found stay right after the chain start has changed it.
    explicit FolderProgramHost(const std::string& folder);
    // From the setting DOS_PROGRAMS, else the running executable's folder.
    static std::string folder_from(const Settings& s);

    // Only regular files that may be executed count. Of several matches a file named exactly
    // as the program (without extension) wins, then the first by name.
    std::optional<std::string> find_program(std::string_view name) override;
    const std::string& folder() const { return folder_; }

private:
    std::string folder_;
};

// The program's base name from a DOS name: drive and directories dropped, the extension
// dropped, lower case ("C:\BIN\Zobl.EXE" -> "zobl"); empty when nothing is left.
std::string program_base_name(std::string_view name);

}  // namespace platform::terminal
