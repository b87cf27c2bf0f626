// Fuzz target: a port settings file <device>.COM of arbitrary bytes: its line as the serial
// ports parse it (a line they take must be one the port can be set to), and the file read by
// the retrieval program's film-reader set-up.
#include <termios.h>

#include <cstddef>
#include <cstdint>

#include "fuzz_machine.h"
#include "platform/devices.h"
#include "platform/serial_termios.h"
#include "retrieval/fm03no1.h"
#include "retrieval/session.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes = fuzz::bytes_of(data, size);
    if (const auto cs = platform::parse_com_settings(bytes)) {
        termios t{};
        if (!platform::apply_com_settings(t, *cs)) fuzz::finding("a settings line the port cannot be set to");
    }
    fuzz::put("MAP.COM", bytes);
    fuzz::run("PORTLESEN", [] {
        retrieval::Session& s = retrieval::session();
        s.device_type = "MAP";
        retrieval::PORTLESEN();
    });
    return 0;
}
