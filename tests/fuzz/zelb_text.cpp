// Fuzz target: a text of arbitrary bytes as the copy program's text import reads it: its lines
// (ended by LF, a CR before it dropped, the text ended by byte 1Ah), each cut to what a record
// keeps of it, must come out the same whatever the blocks the text arrives in, and as a plain
// reading of the whole text gives them; every record made of a line is one record long.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "copyconv/textfile.h"
#include "fuzz_machine.h"

namespace {

std::vector<std::string> plainly(std::string_view text, std::size_t keep) {
    text = text.substr(0, text.find('\x1A'));
    std::vector<std::string> lines;
    while (!text.empty()) {
        const std::size_t lf = text.find('\n');
        std::string_view line = text.substr(0, lf);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.emplace_back(line.substr(0, keep));
        text = lf == std::string_view::npos ? std::string_view() : text.substr(lf + 1);
    }
    return lines;
}

std::vector<std::string> read(std::string_view text, std::size_t keep, std::size_t block) {
    copyconv::TextLines r(keep);
    std::vector<std::string> lines;
    std::size_t at = 0;
    for (;;) {
        while (r.hungry()) {
            const std::string_view b = text.substr(at, block);
            at += b.size();
            r.feed(b);
        }
        if (r.at_end()) return lines;
        lines.emplace_back(r.next());
        if (lines.size() > text.size() + 1) fuzz::finding("more lines than bytes");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = fuzz::bytes_of(data, size);
    for (const std::uint32_t L : {21u, 100u, 999u}) {
        const std::size_t keep = L - 20;
        const std::vector<std::string> expected = plainly(text, keep);
        for (const std::size_t block : {std::size_t{1}, std::size_t{3}, std::size_t{64}, std::size_t{65536}})
            if (read(text, keep, block) != expected) fuzz::finding("the lines depend on the blocks");
        std::string records;
        std::uint32_t n = 0;
        for (const std::string& line : expected) copyconv::append_record(records, {L, true, true}, ++n, line);
        if (records.size() != static_cast<std::size_t>(n) * L) fuzz::finding("a record of another length");
    }
    return 0;
}
