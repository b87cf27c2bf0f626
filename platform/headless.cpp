/*
 * Assembles a machine with no key source or presenter, running on the real clock.
 */
#include "platform/headless.h"

namespace platform {

namespace {
class NoPrograms final : public ProgramHost {
public:
    // Machine refuses to start without a host, so this one finds nothing.
    std::optional<std::string> find_program(std::string_view) override { return std::nullopt; }
};
}  // namespace

std::unique_ptr<Machine> make_headless_machine(const std::string& start_folder) {
    Machine::Parts parts;
    parts.settings = Settings::from_environment();
    // Checked before the machine is built from these settings.
    if (const auto why = unusable_setting(parts.settings, start_folder)) throw UnusableSetting(*why);
    parts.start_folder = start_folder;
    parts.clock = std::make_unique<RealClock>();
    parts.host = std::make_unique<NoPrograms>();
    return std::make_unique<Machine>(std::move(parts));
}

}  // namespace platform
