// Fuzz target: a device type file mpf.mpf of arbitrary bytes, read by the retrieval program's
// film-reader set-up.
#include <cstddef>
#include <cstdint>

#include "fuzz_machine.h"
#include "retrieval/fm03no1.h"
#include "retrieval/session.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::put("MPF.MPF", fuzz::bytes_of(data, size));
    fuzz::run("MPFLESEN", [] {
        retrieval::Session& s = retrieval::session();
        s.device_type = "MAP";
        retrieval::MPFLESEN();
        if (s.device_type != "MAP" && s.device_type != "SAUL" && s.device_type != "-")
            fuzz::finding("the device type " + s.device_type);
    });
    return 0;
}
