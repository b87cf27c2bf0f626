// The machine of the index tools run from the shell: a headless machine whose drive C: is the
// folder of the host file a tool is given (unless DOS_DRIVES maps the drives), and the file's
// DOS name there. The checker and the producer of first index files share it.
#pragma once

#include <memory>
#include <string>

#include "platform/machine.h"

namespace indexengine {

struct ToolHost {
    std::unique_ptr<platform::Machine> machine;
    std::unique_ptr<platform::MachineScope> scope;
    std::string dos_name;  // the file's 8.3 name, relative to the current directory
    std::string error;     // why the host path or the settings cannot be used; empty when they can
    bool setting = false;  // the error is an unusable DOS_* setting
};

// Sets up the machine for `host_path` and makes it the running one.
ToolHost tool_host(const std::string& host_path);

}  // namespace indexengine
