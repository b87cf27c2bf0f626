/*
 * Runs directory searches, file tests, a drive probe and path splitting through the file system of
 * the running machine. FFIRST and FNEXT advance one shared search state, and FATTR, FNAME, FSIZEW,
 * FSIZE, FTIME and FDATE only decode its current entry, so they need a search that found something
 * first. The file tests go through each_match, which searches with a state of its own. Most
 * results come back as small integers, with -1 meaning yes in the tests but failure or no value
 * elsewhere.
 */
#include "lowlevel/dir.h"

#include <algorithm>
#include <cstring>

#include "lowlevel/dosname.h"
#include "lowlevel/strings.h"
#include "platform/machine.h"

namespace lowlevel {

namespace {

using platform::DosErr;

platform::DosFs& fs() { return platform::machine().fs(); }
std::int16_t code_of(DosErr e) { return static_cast<std::int16_t>(platform::code(e)); }

constexpr std::uint8_t kFileMask = 0x27;  // read-only, hidden, system, archive
// DOS treats a search attribute as an addition, so a search with this mask can return ordinary
// files besides directories; SUBDIRCOUNT therefore checks the attribute again.
constexpr std::uint8_t kDirMask = 0x10;

// The search of FFIRST and FNEXT: kept apart from the searches of the file tests, so that a
// search in progress survives every other routine.
struct PrivateFind {
    platform::FindState state;
};
// The state is fetched from the running machine at each call, which is how FFIRST, FNEXT and the
// readers of the current entry share it without passing it around.
PrivateFind& private_find() { return platform::machine().run_state<PrivateFind>(); }
const platform::FindEntry& current() { return private_find().state.current; }

// Runs a search of the file tests and calls `take` for each entry until it returns false or
// DOS reports no more entries (or any error).
template <class F>
void each_match(std::string_view pattern, std::uint8_t mask, F take) {
    platform::FindState st;  // the file tests' own find buffer
    platform::DosFs& f = fs();
    for (DosErr e = f.find_first(dos_name(pattern), mask, st); e == DosErr::None; e = f.find_next(st))
        if (!take(st.current)) return;
}

// Copies `src` into the first characters of `dst` (as many as fit) and returns their count.
std::int16_t put(std::string& dst, std::string_view src) {
    // The string keeps its size and gets no padding: a 5-character name put into 12 characters
    // leaves the last 7 as they were, so callers must use the returned count.
    const std::size_t n = std::min(dst.size(), src.size());
    std::memcpy(dst.data(), src.data(), n);
    return static_cast<std::int16_t>(n);
}

}  // namespace

void FFIRST(std::string_view pattern, std::int16_t mask, std::int16_t& result) {
    if (pattern.empty()) {
        result = -1;
        return;
    }
    // Only the low byte of the mask counts. An empty pattern has returned before this, so it
    // leaves an earlier search and its current entry untouched.
    result = code_of(fs().find_first(dos_name(pattern), static_cast<std::uint8_t>(mask & 0xFF), private_find().state));
}

void FNEXT(std::int16_t& result) { result = code_of(fs().find_next(private_find().state)); }

void FATTR(std::int16_t& attribute) { attribute = current().attr; }

void FNAME(std::string& name, std::int16_t& length) {
    // 12 is the longest 8.3 name: 8 characters, the dot and 3 more.
    if (name.size() < 12) {
        length = -1;
        return;
    }
    length = put(name, current().name);
}

// The two words are the halves of one 32-bit size: 0x00012345 gives low 0x2345 and high 1.
void FSIZEW(std::uint16_t& low, std::uint16_t& high) {
    low = static_cast<std::uint16_t>(current().size & 0xFFFF);
    high = static_cast<std::uint16_t>(current().size >> 16);
}

// The flag is tested before the cast, because a size of 2^31 or more does not fit the signed
// result.
void FSIZE(std::int32_t& size) { size = current().too_large ? -1 : static_cast<std::int32_t>(current().size); }

void FTIME(std::int16_t& hour, std::int16_t& minute, std::int16_t& second) {
    // The packed time holds hours in the top 5 bits, minutes in the next 6 and seconds halved in
    // the low 5: 0x6D4F gives 13, 42 and 15 * 2 = 30.
    const std::uint16_t t = current().stamp.time;
    hour = static_cast<std::int16_t>(t >> 11);
    minute = static_cast<std::int16_t>((t >> 5) & 0x3F);
    second = static_cast<std::int16_t>((t & 0x1F) * 2);
}

void FDATE(std::int16_t& month, std::int16_t& day, std::int16_t& year) {
    const std::uint16_t d = current().stamp.date;
    month = static_cast<std::int16_t>((d >> 5) & 0x0F);
    day = static_cast<std::int16_t>(d & 0x1F);
    // The top 7 bits count years from 1980, so a stored 21 gives 2001.
    year = static_cast<std::int16_t>(1980 + (d >> 9));
}

std::int16_t FILETEST(std::string_view name) {
    if (!buffer_name(name)) return 0;
    bool found = false;
    each_match(name, kFileMask, [&](const platform::FindEntry&) {
        found = true;
        // Returning false ends the search at the first match; the counting functions return true
        // to see every entry.
        return false;
    });
    return found ? -1 : 0;
}

std::int16_t FILEMATCHES(std::string_view pattern, std::size_t limit) {
    if (!buffer_name(pattern, limit)) return 0;
    std::int16_t n = 0;
    each_match(pattern, kFileMask, [&](const platform::FindEntry&) {
        ++n;
        return true;
    });
    return n;
}

std::int16_t SUBDIRCOUNT(std::string_view pattern, std::size_t limit) {
    if (!buffer_name(pattern, limit)) return 0;
    std::int16_t n = 0;
    each_match(pattern, kDirMask, [&](const platform::FindEntry& e) {
        // The exact comparison also leaves out directories that carry a further attribute, such as
        // hidden; the name test drops the "." and ".." entries.
        if (e.attr == kDirMask && !e.name.empty() && e.name[0] != '.') ++n;
        return true;
    });
    return n;
}

std::int32_t FILESIZE(std::string_view name) {
    if (!buffer_name(name)) return -1;
    std::int32_t size = -1;
    each_match(name, kFileMask, [&](const platform::FindEntry& e) {
        if (!e.too_large) size = static_cast<std::int32_t>(e.size);
        return false;
    });
    return size;
}

bool file_too_large(std::string_view name, std::int64_t* bytes) {
    if (!buffer_name(name)) return false;
    bool large = false;
    each_match(name, kFileMask, [&](const platform::FindEntry& e) {
        large = e.too_large;
        // Written only when a file matches, so a caller that reads it must set it beforehand.
        if (bytes) *bytes = static_cast<std::int64_t>(e.bytes);
        return false;
    });
    return large;
}

void FILEKILL(std::string_view name, std::int16_t& err) {
    const std::string_view n = dos_name(name);
    // Wildcards are looked for in the same converted name that is passed to remove.
    if (!buffer_name(name) || n.find_first_of("*?") != std::string_view::npos) {
        err = -1;
        return;
    }
    const DosErr e = fs().remove(n);
    // A missing file is folded into -1, while a missing path keeps its own DOS code.
    err = e == DosErr::FileNotFound ? -1 : code_of(e);
}

std::int16_t DRVTEST(std::string_view drive) {
    // The scratch name is one that does not exist yet: the file is created exclusively, and a
    // name that is taken is passed over for the next one.
    const std::string prefix = drive.empty() ? std::string() : std::string(1, drive[0]) + ":";
    platform::DosFs& f = fs();
    // If all 1000 names are taken the drive counts as not writable.
    for (int k = 0; k < 1000; ++k) {
        std::string name = prefix + "LIKE-WOW.MAN";
        if (k > 0) {
            // Adding 1000 and cutting the first digit keeps leading zeros: k = 7 gives "1007",
            // then "007", which replaces the three characters after "LIKE-".
            const std::string digits = std::to_string(1000 + k).substr(1);
            name.replace(prefix.size() + 5, 3, digits);  // LIKE-001.MAN, LIKE-002.MAN, ...
        }
        const platform::DosFs::Opened o = f.create_new(name, platform::attr::Archive);
        if (o.err == DosErr::FileExists) continue;
        if (o.err != DosErr::None) return 0;  // not writable, not ready, no such drive or directory
        // The handle is closed before the removal, so the scratch file is no longer open when it
        // is deleted.
        f.close(o.handle);
        f.remove(name);
        return -1;
    }
    return 0;
}

std::string DIRCUR(std::string_view drive) {
    // A zero letter stands for the current drive.
    const char letter = drive.empty() ? '\0' : static_cast<char>(fold_az(static_cast<std::uint8_t>(drive[0])));
    return "\\" + fs().current_dir(letter);
}

void DRVLETTER(std::string& drive) {
    if (!drive.empty()) drive[0] = fs().current_drive();
}

void PATHSPLIT(std::string_view path, std::string& drive, std::int16_t& has_drive, std::string& directory,
               std::int16_t& directory_length, std::string& name, std::int16_t& name_length) {
    // Cleared first, so that each early return reports the parts it did not reach as absent.
    has_drive = 0;
    directory_length = 0;
    name_length = 0;
    if (path.empty() || path.size() > kMaxName) return;
    const std::size_t sep = path.find_last_of("\\:");
    name_length = put(name, sep == std::string_view::npos ? path : path.substr(sep + 1));
    if (sep == std::string_view::npos) return;
    std::size_t colon = std::string_view::npos;
    if (path[sep] == ':') {
        colon = sep;
    } else {
        colon = path.substr(0, sep).rfind(':');
        const std::size_t from = colon == std::string_view::npos ? 0 : colon + 1;
        // "C:\DATA\A.TXT" has its last separator at 7 and the directory starts at 2, giving
        // "\DATA". In "C:\A.TXT" both are 2, so nothing lies between them and the root is put in.
        // "C:A.TXT" never gets here and keeps directory length 0.
        const std::string_view dir = sep > from ? path.substr(from, sep - from) : std::string_view("\\");
        directory_length = put(directory, dir);
    }
    // A colon at position 0 has no letter before it, so it names no drive.
    if (colon != std::string_view::npos && colon > 0) {
        put(drive, path.substr(colon - 1, 1));
        has_drive = 1;
    }
}

void PRNREADY(std::int16_t printer, std::int16_t& ready) {
    platform::Printer* p = platform::machine().printer(printer);
    // The pointer is tested before the status is read, so a number without a printer gives 0.
    ready = p && p->status() == 0x90 ? -1 : 0;
}

}  // namespace lowlevel
