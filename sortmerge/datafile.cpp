/*
 * Opens record files of fixed length, moves data in all-or-nothing transfers and passes control to
 * another program. A data file is accepted only when its extension, size and last record agree
 * with the record length; it comes back positioned at its start, with an open handle that passes
 * to the caller. Drives are compared and measured by resolved path.
 */
#include "sortmerge/datafile.h"

#include "formats/appendnote.h"
#include "formats/datrec.h"
#include "formats/endrec.h"
#include "formats/tokens.h"
#include "platform/machine.h"
#include "platform/program.h"

namespace sortmerge {

using platform::DosErr;

namespace {
platform::DosFs& fs() { return platform::machine().fs(); }

char drive_of(std::string_view path) {
    const platform::DosFs::Resolved r = fs().resolve(path);
    return r.err == DosErr::None && !r.dos.empty() ? r.dos[0] : '\0';
}
}  // namespace

std::string_view file_name_of(std::string_view path) {
    const std::size_t cut = path.rfind('\\');
    return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

DataFile open_data_file(std::string_view path, int L) {
    DataFile d;
    platform::DosFs& f = fs();
    // Must come before the lookup and the size query, so that both see the file as it is after
    // settling.
    formats::settle_appends_beside(f, path);
    platform::FindState found;
    if (f.find_first(path, 0, found) != DosErr::None || found.current.too_large) return d;
    const auto by_extension = formats::record_length_of_path(path);
    if (!by_extension || static_cast<int>(*by_extension) != L) return d;
    const platform::DosFs::Opened o = f.open(path, 0, 2);
    if (o.err == DosErr::SharingViolation || o.err == DosErr::LockViolation) d.fault = DataFault::InUse;
    if (o.err != DosErr::None) return d;
    const platform::DosFs::Position size = f.size(o.handle);
    char first = 0;
    // With L = 128 and 384 bytes, the byte at 256, where the last record starts, must be
    // kEndRecordByte. The order counts: size >= L keeps the seek offset from going negative, and
    // the last seek puts the position back to 0.
    const bool whole = size.err == DosErr::None && size.offset >= L && formats::whole_records(static_cast<std::uint64_t>(size.offset), static_cast<std::uint32_t>(L)) &&
                       f.seek(o.handle, size.offset - L, 0).err == DosErr::None && read_exactly(o.handle, &first, 1) &&
                       first == formats::kEndRecordByte && f.seek(o.handle, 0, 0).err == DosErr::None;
    if (!whole) {
        f.close(o.handle);
        return d;
    }
    d.fault = DataFault::None;
    d.handle = o.handle;
    d.size = size.offset;
    return d;
}

std::int64_t free_bytes_for(std::string_view path) {
    const char drive = drive_of(path);
    // -1 stands for a path that does not resolve, distinct from 0 for a full drive.
    return drive == '\0' ? -1 : fs().free_bytes(drive);
}

bool same_drive(std::string_view a, std::string_view b) {
    const char d = drive_of(a);
    // Two unresolvable paths both yield '\0' and must not pass as the same drive.
    return d != '\0' && d == drive_of(b);
}

bool read_exactly(std::uint16_t handle, void* buffer, std::uint32_t n) {
    const platform::DosFs::Transfer t = fs().read(handle, buffer, n);
    // A short count fails even without an error code, as when the file ends early.
    return t.err == DosErr::None && t.done == n;
}

bool write_exactly(std::uint16_t handle, const void* buffer, std::uint32_t n) {
    // A DOS write of zero bytes sets the file's length to the current position, so an empty write
    // must not get that far.
    if (n == 0) return true;
    const platform::DosFs::Transfer t = fs().write(handle, buffer, n);
    return t.err == DosErr::None && t.done == n;
}

void hand_over(std::string_view program, std::string_view what, std::string_view consequence) {
    const platform::DosFs::Opened o = fs().create(formats::kReturnToken);
    if (o.err == DosErr::None) fs().close(o.handle);
    platform::machine().rt().close_all();
    platform::chain_start(program);
    // Reached only when chain_start returned without starting the program; the token is taken back
    // because no handover took place.
    fs().remove(formats::kReturnToken);
    std::string line = std::string(what) + " " + std::string(program) + " is missing";
    if (!consequence.empty()) line += ": " + std::string(consequence);
    platform::end_to_dos(1, line);
}

}  // namespace sortmerge
