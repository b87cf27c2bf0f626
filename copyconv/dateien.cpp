#include "copyconv/dateien.h"

#include <algorithm>
#include <limits>
#include <optional>

#include "copyconv/fehler.h"
#include "lowlevel/dosname.h"
#include "platform/machine.h"

namespace copyconv {

namespace {

using platform::DosErr;

constexpr std::uint8_t kDirSearch = 0x13;   // read-only, hidden, directory
constexpr std::uint8_t kFileSearch = 0x27;  // read-only, hidden, system, archive
constexpr std::uint8_t kInfoSearch = 0x16;  // hidden, system, directory
// An 8.3 name needs up to 8 + 1 + 3 = 12 characters.
constexpr std::size_t kNameWidth = 12;      // a receiving element holds at least this much

platform::DosFs& fs() { return platform::machine().fs(); }

// Kept in the machine's run state, so the text outlives the call: AKTVERZ fills it and name_buffer
// reads it later.
struct NameBuffer {
    std::string text;
};

// A name DOS is not given: empty or longer than the 64 characters of the name buffer.
bool refused(Guarded& g, std::string_view name) { return !lowlevel::buffer_name(name) && !g.fail(64); }

// The stem of the files the copy writes beside its target ("~ZLBnnnn.TMP").
constexpr std::string_view kTemporaryStem = "ZLB";

// What find-first reports when nothing matches the pattern: the file layer's "no more files"
// (and "file not found" for a name that cannot match).
bool nothing_found(DosErr e) { return e == DosErr::NoMoreFiles || e == DosErr::FileNotFound; }

// The attribute test is needed because a DOS search with the directory bit also returns ordinary
// files. The dot test drops the "." and ".." entries of a sub-directory.
bool counts_as_directory(const platform::FindEntry& e) {
    return (e.attr & platform::attr::Directory) != 0 && !e.name.empty() && e.name[0] != '.';
}

// Every entry of the search after the first.
template <class F>
void each_entry(platform::FindState& st, F&& f) {
    // Call this only after a successful find_first: the body runs before find_next, so the entry
    // already in st.current is handed over too. Any result other than None ends the walk.
    do f(st.current);
    while (fs().find_next(st) == DosErr::None);
}

std::int16_t count_matches(std::string_view pattern, std::uint8_t mask, bool directories) {
    Guarded g;
    if (refused(g, pattern)) return 0;
    platform::FindState st;
    const DosErr e = fs().find_first(pattern, mask, st);
    // The order matters: an empty search leaves before g.ok could store its code, so the number
    // stays 0, while a real failure is recorded.
    if (nothing_found(e) || !g.ok(e)) return 0;
    int n = 0;
    each_entry(st, [&](const platform::FindEntry& en) {
        if (!directories || counts_as_directory(en)) ++n;
    });
    // The count is capped because a larger one would not fit the 16-bit result.
    return static_cast<std::int16_t>(std::min(n, 32767));
}

void list_names(NameList& list, std::uint8_t mask, bool directories) {
    Guarded g;
    // An empty list has no pattern element to read, so it returns with the number still 0.
    if (list.empty() || refused(g, list[0])) return;
    platform::FindState st;
    const DosErr e = fs().find_first(list[0], mask, st);
    if (nothing_found(e)) {
        g.fail(53);
        return;
    }
    if (!g.ok(e)) return;
    std::size_t next = 1;
    // each_entry cannot be left early, so once this flag is set the remaining entries are walked
    // but ignored.
    bool stopped = false;
    each_entry(st, [&](const platform::FindEntry& en) {
        if (stopped || (directories && !counts_as_directory(en))) return;
        // The directory filter comes before this test, so an entry that would not be listed cannot
        // cause the "buffer too small" number.
        if (next >= list.size() || list[next].size() < kNameWidth) {
            // fail returns false, so the negation sets the flag in the same step.
            stopped = !g.fail(DOSCODE(kDosCodeBufferSmall));
            return;
        }
        std::string& slot = list[next++];
        // Overwrites the front and blanks the tail, which keeps the element's length: "DATA.TXT"
        // in a 12-character element gives 8 letters and 4 blanks.
        slot.replace(0, en.name.size(), en.name);
        std::fill(slot.begin() + static_cast<std::ptrdiff_t>(en.name.size()), slot.end(), ' ');
    });
    // The search may have found entries that the filter all dropped, for example only files when
    // directories are wanted; next is then still 1. A listing that was stopped keeps its own
    // number.
    if (!stopped && next == 1) g.fail(53);
}

// The first entry matching the name, or nothing with the error number set (53 when none).
std::optional<platform::FindEntry> first_match(Guarded& g, std::string_view name, std::uint8_t mask) {
    platform::FindState st;
    const DosErr e = fs().find_first(name, mask, st);
    if (nothing_found(e)) {
        g.fail(53);
        return std::nullopt;
    }
    if (!g.ok(e)) return std::nullopt;
    return st.current;
}

// Handles are compared and passed on as unsigned, so the -1 of a failed open becomes 65535 and not
// a small number.
std::uint16_t dos_handle(std::int16_t h) { return static_cast<std::uint16_t>(h); }

void open_file(std::string_view name, int access, int share, std::int16_t& handle) {
    Guarded g;
    // Set before the first check, so every early return leaves the caller with an invalid handle.
    handle = -1;
    if (refused(g, name)) return;
    // The unsigned casts let one comparison catch negative codes as well: -1 becomes 65535.
    if (static_cast<std::uint16_t>(access) > 2 || static_cast<std::uint16_t>(share) > 4) {
        g.fail(DOSCODE(kDosCodeBadParameter));
        return;
    }
    const platform::DosFs::Opened o = fs().open(name, access, share);
    if (g.ok(o.err)) handle = static_cast<std::int16_t>(o.handle);
}

// The number of a refused create of `name`: access denied is told apart by the name's
// attributes (no such file: no free directory entry; a read-only file), as DOS gives no more.
bool create_refused(Guarded& g, DosErr e, std::string_view name) {
    if (e == DosErr::SharingViolation || e == DosErr::LockViolation) e = DosErr::AccessDenied;  // a file held open
    if (e != DosErr::AccessDenied) return !g.ok(e);
    std::uint8_t a = 0;
    const DosErr ae = fs().get_attributes(name, a);
    if (platform::is_critical(ae)) return !g.ok(ae);
    if (ae != DosErr::None) return !g.fail(DOSCODE(kDosCodeDirectoryFull));
    if (a & platform::attr::ReadOnly) return !g.fail(DOSCODE(kDosCodeReadOnly));
    return !g.ok(e);
}

void read_buffer(Guarded& g, std::uint16_t h, std::string& buffer) {
    const platform::DosFs::Transfer t = fs().read(h, buffer.data(), static_cast<std::uint32_t>(buffer.size()));
    // The length is compared only after a transfer without error, so a DOS failure keeps its own
    // number.
    if (g.ok(t.err) && t.done < buffer.size()) g.fail(DOSCODE(kDosCodeShortRead));
}

void write_buffer(Guarded& g, std::uint16_t h, std::string_view buffer) {
    const platform::DosFs::Transfer t = fs().write(h, buffer.data(), static_cast<std::uint32_t>(buffer.size()));
    if (g.ok(t.err) && t.done < buffer.size()) g.fail(DOSCODE(kDosCodeShortWrite));
}

// Moves to block `block` of `length` bytes; refuses a block below 1 or a place beyond 32 bits.
// A place past the largest file (2 GiB) holds nothing: a read there finds no bytes (62), a write
// is refused (82); neither moves the pointer.
bool seek_block(Guarded& g, std::uint16_t h, std::size_t length, std::int32_t block, bool reading) {
    if (block < 1) return g.fail(DOSCODE(kDosCodeBadParameter));
    const std::uint64_t at = static_cast<std::uint64_t>(block - 1) * length;
    if (at > std::numeric_limits<std::uint32_t>::max()) return g.fail(DOSCODE(kDosCodeBadParameter));
    if (platform::too_large(static_cast<std::int64_t>(at)))
        return g.fail(DOSCODE(reading ? kDosCodeShortRead : kDosCodeBadParameter));
    return g.ok(fs().seek(h, static_cast<std::int64_t>(at), 0).err);
}

// The drive number of a drive string: its first character, lower case taken as upper case,
// minus 64 (A = 1; 0, the current drive, for an empty string); nothing for no drive letter.
std::optional<char> drive_letter(std::string_view drive) {
    // The zero character is a valid answer meaning the current drive, so callers must test the
    // optional itself and not the character in it.
    if (drive.empty()) return '\0';
    int c = static_cast<std::uint8_t>(drive[0]);
    // "c" is 99, less 32 is 67, less 64 is 3, which gives "C". A character above "z" is shifted
    // too, but ends above 26 and is rejected.
    if (c >= 97) c -= 32;
    const int n = c - 64;
    if (n == 0) return '\0';
    if (n < 1 || n > 26) return std::nullopt;
    return static_cast<char>('A' + n - 1);
}

// Free or total bytes of a drive, at most 7FFFFFFFh; 0 with 77 (invalid) or 71 (not ready).
std::int32_t drive_bytes(std::string_view drive, std::int64_t (platform::DosFs::*query)(char)) {
    Guarded g;
    const std::optional<char> letter = drive_letter(drive);
    // An unusable letter is turned into -1, so it shares the invalid-drive branch with a query
    // that reports a negative value.
    const std::int64_t bytes = letter ? (fs().*query)(*letter) : -1;
    if (bytes < 0) {
        g.fail(77);
        return 0;
    }
    // A drive with room is ready; one without may be a drive without its disk.
    const std::string root = *letter ? std::string(1, *letter) + ":\\" : std::string("\\");
    // Only a critical error counts here: a full disk that is ready passes through and returns 0
    // with the number still 0.
    if (const DosErr e = bytes > 0 ? DosErr::None : fs().resolve(root).err; platform::is_critical(e)) {
        g.ok(e);
        return 0;
    }
    return static_cast<std::int32_t>(std::min<std::int64_t>(bytes, std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

std::int16_t DIRZAHL(std::string_view pattern) { return count_matches(pattern, kDirSearch, true); }
std::int16_t DATZAHL(std::string_view pattern) { return count_matches(pattern, kFileSearch, false); }
void DIRLESEN(NameList& list) { list_names(list, kDirSearch, true); }
void DATLESEN(NameList& list) { list_names(list, kFileSearch, false); }

// A search that fails also answers 0; the number left by DATZAHL's guard tells it apart from a
// plain miss.
std::int16_t DATEXIST(std::string_view name) { return DATZAHL(name) > 0 ? -1 : 0; }

std::int32_t DATGROESSE(std::string_view name) {
    Guarded g;
    if (refused(g, name)) return -1;
    const auto e = first_match(g, name, kFileSearch);
    return e ? static_cast<std::int32_t>(e->size) : -1;
}

std::int16_t DATZUGROSS(std::string_view name) {
    Guarded g;
    if (refused(g, name)) return 0;
    const auto e = first_match(g, name, kFileSearch);
    // Clears what first_match stored, whether nothing matched or the search failed. A refused name
    // has already returned above and keeps its 64.
    if (!e) FEHLERSETZ(0);
    return e && e->too_large ? -1 : 0;
}

void DATINFO(std::string_view name, FileFacts& facts) {
    Guarded g;
    if (refused(g, name)) return;
    facts[0] = 0;
    const auto e = first_match(g, name, kInfoSearch);
    if (!e) return;
    const std::uint16_t date = e->stamp.date, time = e->stamp.time;
    // Unpacks the DOS stamp, whose seconds are stored halved. Date 1691h gives 11 + 1980 = 1991,
    // month 4, day 17; time 6B4Fh gives 13:26 and 15 x 2 = 30 seconds. A size of 70000 splits into
    // low word 4464 and high word 1; a low word above 32767 shows as negative, so callers must
    // read it as unsigned.
    facts = {static_cast<std::int16_t>((date >> 9) + 1980),
             static_cast<std::int16_t>((date >> 5) & 15),
             static_cast<std::int16_t>(date & 31),
             static_cast<std::int16_t>(time >> 11),
             static_cast<std::int16_t>((time >> 5) & 63),
             static_cast<std::int16_t>((time & 31) * 2),
             static_cast<std::int16_t>(e->size & 0xFFFF),
             static_cast<std::int16_t>(e->size >> 16),
             static_cast<std::int16_t>(e->attr)};
}

void HDLOEFFN(std::string_view name, std::int16_t& handle) { open_file(name, 2, 0, handle); }

void HDLOEFFMOD(std::string_view name, std::int16_t access, std::int16_t share, std::int16_t& handle) {
    open_file(name, access, share, handle);
}

void DATANLEG(std::string_view name) {
    Guarded g;
    if (refused(g, name)) return;
    const platform::DosFs::Opened o = fs().create(name, platform::attr::Archive);
    if (o.err != DosErr::None) {
        create_refused(g, o.err, name);
        return;
    }
    fs().close(o.handle);  // a failing close is not reported
}

void HDLZU(std::int16_t handle) {
    Guarded g;
    // Handles 0 to 4 are the standard DOS devices, which must stay open for the program.
    if (dos_handle(handle) <= 4) {
        g.fail(DOSCODE(6));
        return;
    }
    g.ok(fs().close(dos_handle(handle)));
}

void HDLLESEN(std::int16_t handle, std::string& buffer) {
    Guarded g;
    if (buffer.empty()) g.fail(DOSCODE(kDosCodeBufferSmall));
    else read_buffer(g, dos_handle(handle), buffer);
}

void HDLSCHREIB(std::int16_t handle, std::string_view buffer) {
    Guarded g;
    if (buffer.empty()) g.fail(DOSCODE(kDosCodeBufferSmall));
    else write_buffer(g, dos_handle(handle), buffer);
}

void copy_bytes(std::int16_t from, std::int16_t to, std::int32_t length) {
    Guarded g;
    if (length <= 0) {
        g.fail(DOSCODE(kDosCodeBufferSmall));
        return;
    }
    const std::uint16_t src = dos_handle(from);
    const platform::DosFs::Position size = fs().size(src), at = fs().seek(src, 0, 1);
    if (!g.ok(size.err) || !g.ok(at.err)) return;
    const platform::DosFs::Copied c = fs().copy(src, dos_handle(to), static_cast<std::uint32_t>(length));
    if (!g.ok(c.err) || c.done == static_cast<std::uint32_t>(length)) return;
    // Short: the source ended (a short read), or the target took no more (a short write).
    g.fail(DOSCODE(size.offset - at.offset < length ? kDosCodeShortRead : kDosCodeShortWrite));
}

void BLOCKLESEN(std::int16_t handle, std::string& buffer, std::int32_t block) {
    Guarded g;
    if (buffer.empty()) g.fail(DOSCODE(kDosCodeBufferSmall));
    else if (seek_block(g, dos_handle(handle), buffer.size(), block, true)) read_buffer(g, dos_handle(handle), buffer);
}

void BLOCKSCHREIB(std::int16_t handle, std::string_view buffer, std::int32_t block) {
    Guarded g;
    if (buffer.empty()) g.fail(DOSCODE(kDosCodeBufferSmall));
    else if (seek_block(g, dos_handle(handle), buffer.size(), block, false)) write_buffer(g, dos_handle(handle), buffer);
}

std::int32_t HDLPOS(std::int16_t handle) {
    Guarded g;
    // Moving by 0 from the current position changes nothing and reports where the pointer is.
    const platform::DosFs::Position p = fs().seek(dos_handle(handle), 0, 1);
    return g.ok(p.err) ? static_cast<std::int32_t>(p.offset) : -1;
}

std::int32_t HDLLAENGE(std::int16_t handle) {
    Guarded g;
    const platform::DosFs::Position p = fs().size(dos_handle(handle));
    return g.ok(p.err) ? static_cast<std::int32_t>(p.offset) : -1;
}

void HDLSETZ(std::int16_t handle, std::int32_t position) {
    Guarded g;
    if (handle == 0) g.fail(DOSCODE(6));
    else if (position < 0) g.fail(DOSCODE(kDosCodeBadParameter));
    else g.ok(fs().seek(dos_handle(handle), position, 0).err);
}

void HDLKAPPEN(std::int16_t handle) {
    Guarded g;
    // In DOS a write of zero bytes sets the file's length to the pointer, so no data pointer is
    // needed.
    g.ok(fs().write(dos_handle(handle), nullptr, 0).err);
}

void DATLOESCH(std::string_view name) {
    Guarded g;
    if (!refused(g, name)) g.ok_unrefined(fs().remove(name));
}

namespace {

// Whether a copy of `bytes` bytes onto the existing target fits its disk only in the target's own
// room: too large to go beside it, small enough once the target is emptied. Not for a target
// that is the source itself.
bool fits_only_in_place(std::uint16_t source, std::int64_t bytes, std::string_view target) {
    platform::DosFs& f = fs();
    const platform::DosFs::Resolved r = f.resolve(target);
    if (r.err != DosErr::None || r.dos.empty()) return false;
    const std::int64_t free = f.free_bytes(r.dos[0]);
    if (free < 0 || bytes <= free) return false;
    platform::FindState st;
    if (f.find_first(target, kFileSearch, st) != DosErr::None) return false;
    const std::optional<platform::FileId> from = f.file_id(source), to = f.file_id(target);
    if (!from || !to || *from == *to) return false;
    return bytes <= free + static_cast<std::int64_t>(st.current.bytes);
}

// The source's bytes to the target's handle through the caller's buffer; false, with the error
// number, when a read or a write failed (61 for a short write).
bool copy_through(Guarded& g, std::uint16_t from, std::uint16_t to, std::string& buffer) {
    for (;;) {
        const platform::DosFs::Transfer r = fs().read(from, buffer.data(), static_cast<std::uint32_t>(buffer.size()));
        if (!g.ok(r.err)) return false;
        if (r.done == 0) return true;
        write_buffer(g, to, std::string_view(buffer).substr(0, r.done));
        if (DOSFEHLER()) return false;
    }
}

}  // namespace

void DATKOPIE(std::string_view source, std::string_view target, std::string& buffer, std::int16_t& stage) {
    Guarded g;
    platform::DosFs& f = fs();
    platform::machine().keyboard().flush();
    stage = kStageNothing;
    if (buffer.size() <= lowlevel::kMaxName) {
        g.fail(DOSCODE(kDosCodeBufferSmall));
        return;
    }
    stage = kStageNoSource;
    if (refused(g, source)) return;
    const platform::DosFs::Opened src = f.open(source, 0, 0);
    if (!g.ok_unrefined(src.err)) return;
    platform::DosStamp stamp;
    std::uint16_t tmp = 0;
    std::string tmp_name;
    bool copied = false;
    [&] {
        if (!g.ok(f.get_stamp(src.handle, stamp))) return;
        stage = kStageSourceOpen;
        if (refused(g, target)) return;
        // The target as the create would find it: read-only or a directory refuses it.
        std::uint8_t a = 0;
        const DosErr ae = f.get_attributes(target, a);
        if (platform::is_critical(ae)) return void(g.ok(ae));
        if (ae == DosErr::None && (a & (platform::attr::ReadOnly | platform::attr::Directory)))
            return void(create_refused(g, DosErr::AccessDenied, target));
        // What stopped copies left beside the target goes first.
        f.remove_stale_temporaries(target, kTemporaryStem);
        const platform::DosFs::Position size = f.size(src.handle);
        if (!g.ok(size.err)) return;
        if (fits_only_in_place(src.handle, size.offset, target)) {
            // The disk holds the copy only in the old target's room: the target is emptied and
            // written in place; cut short by a full disk it goes.
            const platform::DosFs::Opened o = f.create(target, 0);
            if (o.err != DosErr::None) return void(create_refused(g, o.err, target));
            const bool whole = copy_through(g, src.handle, o.handle, buffer) && g.ok(f.set_stamp(o.handle, stamp));
            const DosErr closed = f.close(o.handle);
            if (!whole) {
                if (FEHLERNR() == DOSCODE(kDosCodeShortWrite)) f.remove(target);
                return;
            }
            g.ok(closed);
            return;
        }
        // A new file beside the target, put in its place once whole.
        const platform::DosFs::Opened o = f.create_temporary(target, kTemporaryStem, tmp_name);
        if (o.err != DosErr::None) return void(create_refused(g, o.err, target));
        tmp = o.handle;
        if (!copy_through(g, src.handle, tmp, buffer) || !g.ok(f.set_stamp(tmp, stamp))) return;
        copied = true;
    }();
    f.close(src.handle);
    if (copied) g.ok_unrefined(f.commit_temporary(tmp, tmp_name, target));
    else if (tmp) f.discard_temporary(tmp, tmp_name);
}

std::int16_t LWGUELTIG(std::string_view drive) {
    FEHLERSETZ(0);
    if (drive.empty()) return 0;
    int c = static_cast<std::uint8_t>(drive[0]);
    if (c >= 97) c -= 32;
    // Unlike drive_letter, this accepts letters only: "@" or an empty string does not stand for
    // the current drive. The whole chain of conditions decides between -1 and 0.
    return c >= 'A' && c <= 'Z' && fs().drive_mapped(static_cast<char>(c)) ? -1 : 0;
}

std::int32_t LWFREI(std::string_view drive) { return drive_bytes(drive, &platform::DosFs::free_bytes); }
std::int32_t LWGROESSE(std::string_view drive) { return drive_bytes(drive, &platform::DosFs::total_bytes); }

std::int16_t AKTVERZ(std::string_view drive) {
    Guarded g;
    const std::optional<char> letter = drive_letter(drive);
    // The current drive, a zero character, skips the mapping test. On failure the name buffer
    // keeps its earlier text.
    if (!letter || (*letter && !fs().drive_mapped(*letter))) {
        g.fail(77);
        return 0;
    }
    platform::machine().run_state<NameBuffer>().text = fs().current_dir(*letter);
    return -1;
}

// Returns a copy, which a later AKTVERZ does not change.
std::string name_buffer() { return platform::machine().run_state<NameBuffer>().text; }

}  // namespace copyconv
