// Fuzz target: a printer driver file "DRUCKER .TRB" of arbitrary bytes, read by the retrieval
// program's print command and turned into control strings.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_machine.h"
#include "retrieval/druck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::put("DRUCKER.TRB", fuzz::bytes_of(data, size));
    fuzz::run("TRBLESEN", [] {
        std::vector<std::string> lines;
        std::string status;
        retrieval::TRBLESEN("C:\\DRUCKER .TRB", lines, status);
        if (status == "VORHANDEN") retrieval::TRBCODES(lines);
        if (lines.size() < retrieval::kCodeSlots) fuzz::finding("fewer code slots than the listing sends");
    });
    return 0;
}
