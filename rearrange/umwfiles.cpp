/*
 * Reads or writes a small file in one piece under the runtime's error trap. DOS errors are raised
 * inside the guarded block, so the trap can run that block again or give up, which the caller sees
 * as nothing or false.
 */
#include "rearrange/umwfiles.h"

#include <algorithm>

#include "platform/machine.h"

namespace rearrange {

namespace {

using platform::DosErr;
using platform::Runtime;

[[noreturn]] void raise_dos(DosErr e) { Runtime::raise(platform::runtime_error_of(e)); }

}  // namespace

std::optional<std::string> read_whole(std::string_view path, std::size_t limit) {
    platform::Machine& m = platform::machine();
    platform::DosFs& fs = m.fs();
    std::string bytes;
    const bool ok = m.rt().guarded([&] {
        // A retry runs the block from its start, so bytes from a failed attempt are dropped first.
        bytes.clear();
        const platform::DosFs::Opened o = fs.open(path, 0, 2);
        if (o.err != DosErr::None) raise_dos(o.err);
        const platform::DosFs::Position size = fs.size(o.handle);
        DosErr err = size.err;
        if (err == DosErr::None) {
            bytes.resize(static_cast<std::size_t>(std::min<std::int64_t>(size.offset, static_cast<std::int64_t>(limit))));
            const platform::DosFs::Transfer t = fs.read(o.handle, bytes.data(), static_cast<std::uint32_t>(bytes.size()));
            err = t.err;
            bytes.resize(t.done);
        }
        // The handle is closed before the error is raised; raising first would leave another file
        // open at each retry.
        fs.close(o.handle);
        if (err != DosErr::None) raise_dos(err);
    });
    if (!ok) return std::nullopt;
    return bytes;
}

bool write_beside(std::string_view path, std::string_view bytes) {
    platform::Machine& m = platform::machine();
    return m.rt().guarded([&] {
        if (const DosErr e = m.fs().write_beside(path, kTemporaryStem, bytes); e != DosErr::None) raise_dos(e);
    });
}

}  // namespace rearrange
