// Fuzz target: a file of arbitrary bytes as variant 10's record import reads it: the record
// length from its first "#" (a file without a usable one is refused, never divided by), then
// records 2 up to its record count, of which only those starting with "#" and holding bytes from
// the blank to A0h are taken, the same whatever the blocks, and as a plain reading gives them.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "copyconv/textfile.h"
#include "formats/datrec.h"
#include "fuzz_machine.h"

namespace {

std::vector<std::string> read(std::string_view file, std::uint32_t R, std::size_t block) {
    copyconv::RecordLines r(R, static_cast<std::int64_t>(file.size()));
    if (r.end() > static_cast<std::int64_t>(file.size())) fuzz::finding("records beyond the file's end");
    std::vector<std::string> taken;
    std::int64_t at = r.start();
    for (;;) {
        while (r.hungry()) {
            const auto n = static_cast<std::size_t>(std::min<std::int64_t>(static_cast<std::int64_t>(block), r.end() - at));
            r.feed(file.substr(static_cast<std::size_t>(at), n));
            at += static_cast<std::int64_t>(n);
        }
        if (r.at_end()) return taken;
        if (const auto rec = r.next()) taken.emplace_back(*rec);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view file = fuzz::bytes_of(data, size);
    const auto R = copyconv::record_file_length(file);
    if (!R || *R < 2) return 0;  // refused by the import
    if (*R >= 512) fuzz::finding("a record length from beyond the first 512 bytes");
    std::vector<std::string> expected;
    const std::int64_t count = formats::record_count(size, *R);
    for (std::int64_t i = 2; i <= count; ++i) {
        const std::string_view rec = file.substr(static_cast<std::size_t>((i - 1) * *R), *R);
        if (rec.size() != *R) fuzz::finding("the record count reaches beyond the file");
        if (copyconv::taken_record(rec)) expected.emplace_back(rec);
    }
    for (const std::size_t block : {std::size_t{1}, std::size_t{7}, std::size_t{65536}})
        if (read(file, *R, block) != expected) fuzz::finding("the taken records depend on the blocks");
    return 0;
}
