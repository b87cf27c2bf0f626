/*
 * Turns the length of a file into a record number and writes the end record there. Both public
 * functions run through write_end and differ only in the offset, 0 or 1, added to the count of
 * record slots.
 */
#include "rearrange/addeof.h"

#include <algorithm>

#include "formats/datrec.h"
#include "formats/endrec.h"
#include "platform/machine.h"

namespace rearrange {

namespace {

constexpr int kChannel = 99;

// Writes the end record as record `slots` + `after` of the file (at least record 1).
void write_end(std::string_view path, std::int16_t reclen, std::int64_t after) {
    if (reclen < 1) return;
    platform::Runtime& rt = platform::machine().rt();
    rt.close(kChannel);
    rt.open_random(kChannel, path, reclen);
    if (!rt.is_open(kChannel)) return;
    const auto L = static_cast<std::uint32_t>(reclen);
    const std::int64_t size = rt.lof(kChannel);
    const std::int64_t n = formats::record_slots(static_cast<std::uint64_t>(std::max<std::int64_t>(size, 0)), L) + after;
    rt.record(kChannel) = formats::end_record(formats::endtext::Rearrange, path, L);
    // An n of 0 is raised to 1, because the records of a random file count from 1.
    rt.put(kChannel, std::max<std::int64_t>(n, 1));
    rt.close(kChannel);
}

}  // namespace

void ADDEOF(std::string_view path, std::int16_t reclen) { write_end(path, reclen, 0); }

void APPENDEOF(std::string_view path, std::int16_t reclen) { write_end(path, reclen, 1); }

}  // namespace rearrange
