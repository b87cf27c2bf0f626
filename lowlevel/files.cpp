/*
 * Gives handle-based file access: opening, block and string transfers, seeking, record slots in a
 * memory segment and setting a file's length. Reads and writes run through transfer(), which clips
 * them to the caller's buffer and reports status 0 for complete, -1 for short or the DOS code for
 * an error. Offsets and sizes handed back pass through offset_or_fail(), which turns an error or
 * an unrepresentable value into -1. Handles are not tracked here, so whoever opens one must pass
 * it to HCLOSE.
 */
#include "lowlevel/files.h"

#include <algorithm>
#include <cstring>

#include "lowlevel/dosname.h"
#include "platform/machine.h"

namespace lowlevel {

namespace {

using platform::DosErr;

platform::DosFs& fs() { return platform::machine().fs(); }
std::int16_t code_of(DosErr e) { return static_cast<std::int16_t>(platform::code(e)); }

constexpr std::size_t kMaxCount = 65535;

// One DOS read or write of `count` bytes, of which `room` fit the caller's buffer (a transfer
// never passes the buffer's end: fewer bytes are moved and the transfer is short).
template <class Op>
void transfer(std::size_t count, std::size_t room, std::uint16_t& done, std::int16_t& status, Op op) {
    // A count of 0 leaves `done` and `status` as they were, so callers have to preset them, as
    // HGETSTR and HPUTSTR do.
    if (count == 0) return;
    count = std::min(count, kMaxCount);
    const auto n = static_cast<std::uint32_t>(std::min(count, room));
    // No room in the buffer ends here without a call to DOS, where a write of zero bytes would set
    // the file's length at the current position; SETFLEN relies on exactly that.
    if (n == 0) {
        done = 0;
        status = -1;
        return;
    }
    const platform::DosFs::Transfer t = op(n);
    if (t.err != DosErr::None) {
        done = 0;
        status = code_of(t.err);
        return;
    }
    done = static_cast<std::uint16_t>(t.done);
    // Compared with the requested count, not the clipped one: asking for 100 bytes with room for
    // 60 gives done 60 and status -1 even when all 60 arrive.
    status = t.done == count ? 0 : -1;
}

// An offset past the reach gives 0, since the unsigned subtraction would otherwise wrap to a huge
// room.
std::size_t room_from(ConstSegment seg, std::uint16_t offset) { return offset <= reach(seg) ? reach(seg) - offset : 0; }

void read_into(std::uint16_t handle, std::uint8_t* p, std::size_t room, std::size_t count, std::uint16_t& done,
               std::int16_t& status) {
    transfer(count, room, done, status, [&](std::uint32_t n) { return fs().read(handle, p, n); });
}

void write_from(std::uint16_t handle, const std::uint8_t* p, std::size_t room, std::size_t count,
                std::uint16_t& done, std::int16_t& status) {
    transfer(count, room, done, status, [&](std::uint32_t n) { return fs().write(handle, p, n); });
}

// The file layer keeps offsets and sizes within 32 signed bits (platform::kMaxFileBytes).
std::int32_t offset_or_fail(const platform::DosFs::Position& p) {
    return p.err == DosErr::None && !platform::too_large(p.offset) ? static_cast<std::int32_t>(p.offset) : -1;
}

// The slot of record n in a segment, or nothing when it does not lie wholly inside.
bool slot(ConstSegment seg, std::uint16_t offset, std::uint16_t record, std::size_t length, std::size_t& at) {
    if (length > kSegmentBytes) return false;
    // Records count from 1 and the address wraps at 16 bits. Offset 100, record 3 and length 20
    // give 100 + 2 * 20 = 140; offset 65000, record 2 and length 1000 give 66000 - 65536 = 464.
    // Only then does fits() check the whole slot.
    at = static_cast<std::uint16_t>(offset + static_cast<std::uint16_t>(record - 1) * length);
    return fits(seg, at, length);
}

}  // namespace

void HOPEN(std::string_view name, std::int16_t access, std::int16_t share, std::uint16_t& handle,
           std::int16_t& err) {
    const platform::DosFs::Opened o = fs().open(dos_name(name), access & 3, share & 7);
    // A failed open gives handle 0, the value HSEEKABS refuses.
    handle = o.err == DosErr::None ? o.handle : 0;
    err = code_of(o.err);
}

void HCREATE(std::string_view name, std::int16_t attribute, std::uint16_t& handle, std::int16_t& err) {
    const platform::DosFs::Opened o = fs().create(dos_name(name), static_cast<std::uint8_t>(attribute & 0xFF));
    handle = o.err == DosErr::None ? o.handle : 0;
    err = code_of(o.err);
}

void HCLOSE(std::uint16_t handle) { fs().close(handle); }

void BLKREAD(std::uint16_t handle, Segment segment, std::uint16_t offset, std::uint16_t count,
             std::uint16_t& done, std::int16_t& status) {
    // The pointer stops at the segment's end for a larger offset, because merely forming one
    // further out is undefined behaviour.
    read_into(handle, segment.data() + std::min<std::size_t>(offset, segment.size()), room_from(segment, offset),
              count, done, status);
}

void BLKWRITE(std::uint16_t handle, ConstSegment segment, std::uint16_t offset, std::uint16_t count,
              std::uint16_t& done, std::int16_t& status) {
    write_from(handle, segment.data() + std::min<std::size_t>(offset, segment.size()),
               room_from(segment, offset), count, done, status);
}

void HREADBUF(std::uint16_t handle, std::span<std::uint8_t> data, std::uint16_t count, std::uint16_t& done,
              std::int16_t& status) {
    read_into(handle, data.data(), data.size(), count, done, status);
}

void HWRITEBUF(std::uint16_t handle, std::span<const std::uint8_t> data, std::uint16_t count,
               std::uint16_t& done, std::int16_t& status) {
    write_from(handle, data.data(), data.size(), count, done, status);
}

void HREADSTR(std::uint16_t handle, std::string& text, std::uint16_t& done, std::int16_t& status) {
    // The string's present length is the byte count: it is neither grown nor cut, and `done` tells
    // how much of it is new.
    read_into(handle, reinterpret_cast<std::uint8_t*>(text.data()), text.size(), text.size(), done, status);
}

void HWRITESTR(std::uint16_t handle, std::string_view text, std::uint16_t& done, std::int16_t& status) {
    write_from(handle, reinterpret_cast<const std::uint8_t*>(text.data()), text.size(), text.size(), done,
               status);
}

void HGETSTR(std::uint16_t handle, std::string& text, std::int16_t& err) {
    std::uint16_t done = 0;
    std::int16_t status = -1;
    HREADSTR(handle, text, done, status);
    // A short read (-1) still counts as success, so reaching the end of the file is no error here;
    // only DOS codes, which are positive, fail. The empty string needs its own test because its
    // status stays at the preset -1.
    err = text.empty() || status > 0 ? -1 : 0;
}

void HPUTSTR(std::uint16_t handle, std::string_view text, std::int16_t& err) {
    std::uint16_t done = 0;
    std::int16_t status = -1;
    HWRITESTR(handle, text, done, status);
    // Unlike in HGETSTR, a short transfer is a failure here, for instance on a full disk.
    err = text.empty() || status != 0 ? -1 : 0;
}

void RECGET(ConstSegment segment, std::uint16_t offset, std::uint16_t record, std::string& text) {
    std::size_t at = 0;
    // A slot that does not fit leaves the text unchanged, and the caller gets no sign of it.
    if (slot(segment, offset, record, text.size(), at)) std::memcpy(text.data(), segment.data() + at, text.size());
}

void RECPUT(Segment segment, std::uint16_t offset, std::uint16_t record, std::string_view text) {
    std::size_t at = 0;
    if (slot(segment, offset, record, text.size(), at)) std::memcpy(segment.data() + at, text.data(), text.size());
}

void HSEEKABS(std::uint16_t handle, std::int32_t offset, std::int16_t& err) {
    if (handle == 0) {
        err = -1;
        return;
    }
    err = fs().seek(handle, offset, 0).err == DosErr::None ? 0 : -1;
}

std::int32_t HSEEKPOS(std::uint16_t handle, std::int32_t position) {
    // Positions count from 1, so position 1 is offset 0. Widening to 64 bits first keeps the
    // subtraction from overflowing at the lowest 32-bit value.
    return offset_or_fail(fs().seek(handle, static_cast<std::int64_t>(position) - 1, 0));
}

std::int32_t HSEEKREC(std::uint16_t handle, std::uint16_t length, std::uint16_t record) {
    // Record 3 of length 128 starts at 2 * 128 = 256. Record 0 wraps to 65535 records in; even
    // 65535 * 65535 fits the 32 unsigned bits, and an offset beyond the signed range comes back as
    // -1.
    const std::uint32_t offset = static_cast<std::uint32_t>(static_cast<std::uint16_t>(record - 1)) * length;
    return offset_or_fail(fs().seek(handle, offset, 0));
}

std::int32_t HSEEKREL(std::uint16_t handle, std::int32_t distance) {
    if (distance >= 0) return offset_or_fail(fs().seek(handle, distance, 1));
    const platform::DosFs::Position here = fs().seek(handle, 0, 1);
    if (here.err != DosErr::None) return -1;
    // A backward move is turned into an absolute one: from offset 500 a distance of -20 seeks to
    // 480.
    return offset_or_fail(fs().seek(handle, here.offset + static_cast<std::int64_t>(distance), 0));
}

std::int32_t HSEEKEND(std::uint16_t handle) { return offset_or_fail(fs().seek(handle, 0, 2)); }

void HTELL(std::uint16_t handle, std::int32_t& position) {
    const std::int32_t offset = offset_or_fail(fs().seek(handle, 0, 1));
    // The position counts from 1 as in HSEEKPOS, which leaves 0 free to mean failure.
    position = offset < 0 || offset == INT32_MAX ? 0 : offset + 1;  // the last offset has no position
}

void HSIZE(std::uint16_t handle, std::int32_t& size) { size = offset_or_fail(fs().size(handle)); }

void SETFLEN(std::string_view name, std::int32_t length, std::int16_t& err) {
    if (!buffer_name(name)) {
        err = -1;
        return;
    }
    platform::DosFs& f = fs();
    // Opened for reading and writing, not created, so a missing file gives -1.
    const platform::DosFs::Opened o = f.open(dos_name(name), 2, 0);
    if (o.err != DosErr::None) {
        err = -1;
        return;
    }
    bool ok = f.seek(o.handle, length, 0).err == DosErr::None;
    // The zero-byte write makes the position just sought the file's new end, cutting or extending
    // it; the null pointer is fine because no byte is read from it.
    ok = ok && f.write(o.handle, nullptr, 0).err == DosErr::None;
    // close() stands first in the condition so that the handle is released even when the seek or
    // the write failed.
    ok = f.close(o.handle) == DosErr::None && ok;
    err = ok ? 0 : -1;
}

}  // namespace lowlevel
