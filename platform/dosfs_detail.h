// Inside the DOS file layer: the name rules (8.3 components, padding, cutting, upper case,
// FCB-style wildcard matching, which host names DOS can see), the host errno -> DOS error table,
// and the share-mode table that holds DOS share modes with open file description locks.
// Used by dosfs.cpp and the platform tests only; the programs see dosfs.h.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/dosfs.h"

namespace platform::dosfs_detail {

// ---- names ----------------------------------------------------------------------------------
// Upper and lower case of a CP437 byte: a-z and the letters that have both forms in the code
// page (ü ä ö é å æ ç ñ); every other byte stays as it is.
char upper_cp(char c);
char lower_cp(char c);
std::string upper(std::string_view s);
std::string lower(std::string_view s);
// A character DOS allows in a file name (letters, digits, ! # $ % & ' ( ) - @ ^ _ ` { } ~ and
// the bytes from 128 up).
bool name_char(unsigned char c);

// One path component as DOS reads it.
struct Component {
    enum class Kind { Name, Wild, Dot, DotDot, Invalid };
    Kind kind = Kind::Invalid;
    std::string name;     // upper case "NAME.EXT": padding dropped, cut to 8.3 (Name and Wild)
    std::string written;  // the same, in the caller's case (the first spelling tried on the host)
};
Component parse_component(std::string_view raw);

// The 11-character FCB form of a name or pattern: name padded to 8, extension to 3, a "*"
// filling the rest of its part with "?". "." and ".." keep their dots in the name part.
std::array<char, 11> fcb11(std::string_view name_or_pattern);
bool fcb_match(const std::array<char, 11>& pattern, std::string_view name);

// The DOS name under which a host entry (UTF-8) is seen, "" when DOS cannot see it (not a valid
// 8.3 name once upper-cased, or a character outside CP437).
std::string dos_name_of_host(std::string_view host_name);
// The host (UTF-8) spelling of a DOS (CP437) name.
std::string host_name_of_dos(std::string_view dos_name);

// ---- host errors ------------------------------------------------------------------------------
// The DOS error that a failed host call of operation `op` stands for. ENOENT is FileNotFound
// for operations on files and PathNotFound for directory operations; the resolver tells the
// two apart by which component is missing before it calls the host. ENOSPC on a write is not
// an error (the write is short), so it never reaches this table from a write.
DosErr dos_error_of_errno(int host_errno, FsOp op);

// ---- share modes ------------------------------------------------------------------------------
// DOS codes of one open: access 0 read, 1 write, 2 both; share 0 compatibility, 1 deny all,
// 2 deny write, 3 deny read, 4 deny none.
struct OpenMode {
    int access = 0;
    int share = 0;
};

// Whether two opens of one file by the same process conflict (compatibility-mode opens never
// conflict with each other).
bool conflict_in_process(OpenMode held, OpenMode wanted);

// The share modes of one DosFs (one DOS process) over all the host files it has open. Each
// host file this process has open gets one dedicated lock descriptor, whose open file
// description locks stand for the union of the process's opens of that file:
//
//   lock byte (offset)     held (read lock) while the process has ...
//   kLockBase + 0  gate    taken exclusively around check-and-set (when the file is writable)
//   kLockBase + 1  R       an open with read access
//   kLockBase + 2  W       an open with write access
//   kLockBase + 3  DR      an open that denies reading to others
//   kLockBase + 4  DW      an open that denies writing to others
//
//   share code          denies            compatibility mode, as others see it
//   0 compatibility     see right         read-only: deny write; with write access: deny all
//   1 deny all          read and write
//   2 deny write        write
//   3 deny read         read
//   4 deny none         nothing
//
// A new open conflicts with another process when it wants read and another holds DR, wants
// write and another holds DW, denies read and another holds R, or denies write and another
// holds W. So a compatibility-mode open shuts out other processes' writers, and two read-only
// compatibility-mode opens coexist. Within the process the same rules hold between its opens,
// except that compatibility-mode opens never conflict with each other. Locks are raised under
// the gate and lowered on close; closing the last handle closes the lock descriptor, which
// drops them all.
class ShareTable {
public:
    static constexpr std::int64_t kLockBase = std::int64_t{1} << 62;

    ShareTable() = default;
    ~ShareTable();
    ShareTable(const ShareTable&) = delete;
    ShareTable& operator=(const ShareTable&) = delete;

    // Records the open `handle` of the file `id` (at `host_path`) with `mode`. SharingViolation
    // when it conflicts with an open of this process or of another one.
    DosErr acquire(const FileId& id, const std::string& host_path, OpenMode mode,
                   std::uint16_t handle);
    void release(const FileId& id, std::uint16_t handle);
    // Whether this process or another one has the file open.
    bool in_use(const FileId& id, const std::string& host_path) const;
    // Whether another process has the file open (this process's own opens do not count).
    bool in_use_elsewhere(const FileId& id, const std::string& host_path) const;
    // Whether this process has the file open.
    bool open_here(const FileId& id) const { return files_.count({id.device, id.inode}) != 0; }
    void clear();

private:
    struct File {
        int lock_fd = -1;
        bool gate = false;  // the descriptor is writable, so the gate can be taken
        unsigned held = 0;  // lock bytes held (bits R, W, DR, DW)
        std::vector<std::pair<std::uint16_t, OpenMode>> opens;
    };
    using Key = std::pair<std::uint64_t, std::uint64_t>;
    std::map<Key, File> files_;
};

// Lock bits of one open (R, W, DR, DW) as ShareTable holds them.
unsigned lock_bits(OpenMode m);

}  // namespace platform::dosfs_detail
