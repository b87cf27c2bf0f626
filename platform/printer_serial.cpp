// Placeholder until the printer and serial ports land: nothing is connected.
#include "platform/devices.h"

namespace platform {
struct Printer::Impl {};
Printer::Printer(std::string mapping) : mapping_(std::move(mapping)) {}
Printer::~Printer() = default;
std::uint8_t Printer::status() { return 0x08; }
int Printer::write(std::string_view) { return 68; }
int Printer::end_job() { return 0; }
bool Printer::job_open() const { return false; }
std::optional<ComSettings> parse_com_settings(std::string_view) { return std::nullopt; }
SerialPorts::SerialPorts(const Settings&) {}
std::unique_ptr<SerialPort> SerialPorts::open(const ComSettings&, int& err) { err = 68; return nullptr; }
}  // namespace platform
