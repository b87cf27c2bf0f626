// DOS-style files on the host: drive letters mapped to host folders, "\" paths, blank-padded 8.3
// names matched without regard to case, DOS handles with access and share codes (share modes
// held between processes by file locks), find first/next, and the other INT 21h file services.
// Every result is a DOS error code; nothing here shows anything or raises run-time errors.
//
// Names: a path is CP437 bytes, "C:\DATA\PNAME   .QZ1" or relative to the current directory of
// its drive. Each component is an 8.3 name; the blanks that pad name and extension are dropped
// ("PNAME   .QZ1" is PNAME.QZ1), a longer name or extension is cut to 8 and 3 as DOS does, and a
// component matches an existing host entry whose name, upper-cased, is that 8.3 name. New files
// and directories are created with upper-case names. Host entries whose names are not valid 8.3
// names are invisible. ".." above a drive's root, and symbolic links that lead out of the drive's
// folder, give PathNotFound. A path ends at its first zero byte, if any. An unmapped drive letter
// gives InvalidDrive; a mapped folder that is missing or unreadable gives DriveNotReady.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/doserr.h"
#include "platform/settings.h"

namespace platform {

// Packed DOS time (bits 11-15 hour, 5-10 minute, 0-4 seconds/2) and date (bits 9-15 year-1980,
// 5-8 month, 0-4 day).
struct DosStamp {
    std::uint16_t time = 0;
    std::uint16_t date = 0;
};

namespace attr {
inline constexpr std::uint8_t ReadOnly = 0x01;
inline constexpr std::uint8_t Hidden = 0x02;
inline constexpr std::uint8_t System = 0x04;
inline constexpr std::uint8_t Volume = 0x08;
inline constexpr std::uint8_t Directory = 0x10;
inline constexpr std::uint8_t Archive = 0x20;
}  // namespace attr

// The largest file a DOS program can use. File sizes and positions are 32-bit signed numbers
// in the programs and in their routine library, so a file of 2^31 bytes or more would show them
// a negative size. This file layer is the one place that decides it, for every program above it:
// - open() of such a file, create() over it and replace() onto it give AccessDenied (DOS error 5,
//   which the run-time reports as 75, "Path/File access error"), and nothing of it is read,
//   written or cut;
// - find first/next still report it (so it counts as present), with `too_large` set and its
//   real size in `bytes`; remove() and rename() work on it as on any file;
// - no file grows past the limit through this layer: a seek beyond it gives InvalidFunction, a
//   read stops at it and a write that would pass it is short (as on a full disk);
// - size() of an open file that another program has made too large gives AccessDenied.
// A program tests `too_large` (or the routine library's test built on it) before it opens a file
// whose size it works with, to show its own message naming the file.
inline constexpr std::int64_t kMaxFileBytes = 0x7FFFFFFF;
constexpr bool too_large(std::int64_t bytes) { return bytes > kMaxFileBytes; }

// One directory entry as find first/next reports it.
struct FindEntry {
    std::uint8_t attr = 0;    // exactly 10h for a plain directory; 20h for a plain file
    DosStamp stamp;
    std::uint32_t size = 0;   // files over 4 GB report 0xFFFFFFFF
    std::uint64_t bytes = 0;  // the whole size (0 for a directory)
    bool too_large = false;   // a file of kMaxFileBytes + 1 bytes or more
    // A symbolic link on the host (one that stays inside the drive: others are not listed); the
    // other fields describe what it leads to, so a linked directory looks like a plain one.
    bool link = false;
    std::string name;         // upper case, "NAME.EXT" without padding, at most 12 characters
};

// The state of one search (what DOS keeps in a disk transfer area).
struct FindState {
    std::vector<FindEntry> entries;  // the matches, in the host directory's order
    std::size_t next = 0;
    FindEntry current;
};

// Identity of a host file, to tell whether two names or handles denote the same file.
struct FileId {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    friend bool operator==(const FileId&, const FileId&) = default;
};

// Operations a fault hook sees (Find: a find first, with the host path of the directory searched;
// Sync: a file's data sent to the disk, with the file's host path; SyncFolder: a folder's names
// sent to the disk, with the folder's host path).
enum class FsOp { Open, Create, Read, Write, Seek, Close, Remove, Rename, MakeDir, RemoveDir, Find, Sync, SyncFolder };

// Test side: a hook called before each host operation. Returning an error makes the operation
// fail with it (as if the host had failed). For Read and Write, lowering `count` makes a short
// transfer, which is how a full disk looks.
class FaultHook {
public:
    virtual ~FaultHook() = default;
    virtual DosErr before(FsOp op, const std::string& host_path, std::uint32_t& count) = 0;
};

class DosFs {
public:
    // Drives from the setting DOS_DRIVES ("C=/srv/archiv;A=/media/disk"); without it drive C is
    // `start_folder`. The current drive and directory are the DOS view of `start_folder` (the
    // drive whose folder holds it; C:\ when none does). DOS_DRIVE_FREE ("C=100000") caps a
    // drive's free space: writes beyond the cap are short, as on a full disk. DOS_SYNC=0 sends
    // nothing to the disk on purpose (see "durability" below); on by default.
    //
    // Durability: what this layer reports as written survives a power cut, not only a kill.
    // - A file written on a handle (records changed in place, a file created) has its data on
    //   the disk when the handle is closed, and a file the handle created has its name in the
    //   folder on the disk too; a handle that wrote nothing costs nothing at close.
    // - replace() sends the new file's data to the disk before the rename, and the folder after
    //   it, so the name holds the old file or the whole new one (and so do commit_temporary()
    //   and write_beside(), which go through it); rename() sends the folder after it.
    // - sync(), sync_file() and sync_folder() put the order of a longer protocol in the caller's
    //   hands (the append note, the index file's header after its blocks).
    DosFs(const Settings& settings, std::string start_folder);
    ~DosFs();
    DosFs(const DosFs&) = delete;
    DosFs& operator=(const DosFs&) = delete;

    // Called at each host operation; the machine repaints the terminal from it during long work.
    void set_idle_hook(std::function<void()> hook);
    void set_fault_hook(FaultHook* hook);

    // ---- drives and directories -------------------------------------------------------
    bool drive_mapped(char letter) const;
    // Host folder of a drive, "" when the letter is not mapped.
    std::string drive_folder(char letter) const;
    char current_drive() const;                  // upper-case letter
    DosErr set_current_drive(char letter);       // InvalidDrive for an unmapped letter
    // Current directory of a drive as DOS function 47h gives it: no drive, no leading or trailing
    // "\", "" for the root. `letter` 0 means the current drive.
    std::string current_dir(char letter = 0) const;
    DosErr chdir(std::string_view path);         // changes the current directory of the path's drive
    // Free bytes of a drive (0 = current), within its cap; -1 for an unmapped drive.
    std::int64_t free_bytes(char letter = 0);
    // The user has put another disk into the drive (a program's "change the disk" answer). A
    // free-space cap is per medium: the count of bytes added starts again. A current directory
    // of the drive that the new medium lacks becomes its root. Refused (SharingViolation, nothing
    // changed) while this program has a file open on the drive; InvalidDrive for an unmapped
    // letter. On a terminal the drive's folder stays (a removable disk mounted there); on the
    // test side the medium hook gives the new medium's folder and cap.
    DosErr medium_changed(char letter);
    // Test side: the medium a change puts into a drive, or nothing to keep its folder and cap.
    // A medium with a cap is a disk of that free space, whatever the host has.
    struct Medium {
        std::string folder;    // host folder
        std::int64_t cap = -1; // free-space cap in bytes; -1 none
    };
    void set_medium_hook(std::function<std::optional<Medium>(char letter)> hook);
    // Size in bytes of a drive's medium (0 = current; the host file system holding its folder,
    // 0 when that cannot be read); -1 for an unmapped drive.
    std::int64_t total_bytes(char letter = 0);
    // The host path that a DOS path names (whether or not it exists), or the error that the path
    // gives (InvalidDrive, PathNotFound for a missing directory or an escape, FileNotFound is not
    // given here). Used by the devices and the chain start; the programs never see host paths.
    struct Resolved {
        std::string host;
        std::string dos;  // canonical full DOS path "C:\DIR\NAME.EXT"
        DosErr err = DosErr::None;
    };
    Resolved resolve(std::string_view path) const;
    std::optional<FileId> file_id(std::string_view path) const;

    // ---- handles (INT 21h 3Ch, 3Dh, 3Eh, 3Fh, 40h, 42h, 5Bh, 57h) --------------------
    // access: 0 read, 1 write, 2 both (low two bits used). share: 0 compatibility, 1 deny all,
    // 2 deny write, 3 deny read, 4 deny none (low three bits used). Handles are numbers from 5
    // up; 0 is never a handle. Share modes are held against other processes with file locks; a
    // compatibility-mode open shuts out other processes' writers. Within one process
    // compatibility-mode opens of the same file never conflict.
    struct Opened {
        std::uint16_t handle = 0;
        DosErr err = DosErr::None;
    };
    Opened open(std::string_view path, int access, int share);
    // Creates the file, or truncates an existing one to 0 bytes (not one too large: AccessDenied);
    // open for reading and writing in compatibility mode. attr: ReadOnly/Hidden/System/Archive bits (read-only is kept as a
    // host file without write permission once closed).
    Opened create(std::string_view path, std::uint8_t attribute = 0);
    // As create, but FileExists when the file is already there (5Bh); exclusive on the host.
    Opened create_new(std::string_view path, std::uint8_t attribute = 0);
    // A handle that wrote (or created its file) sends it to the disk first (see "durability");
    // a failed sync still closes the handle and gives its error.
    DosErr close(std::uint16_t handle);
    void close_all();
    // Commit (INT 21h 68h): what was written through the handle is on the disk when None comes
    // back; for a file the handle created, its name in the folder too. None at once with
    // DOS_SYNC=0.
    DosErr sync(std::uint16_t handle);
    // The same for a file named by its path, whichever of this process's handles wrote it (or
    // none); FileNotFound for a missing file.
    DosErr sync_file(std::string_view path);
    // The names in the folder that holds `path` (created, renamed and removed ones) are on the
    // disk when None comes back.
    DosErr sync_folder(std::string_view path);
    bool is_open(std::uint16_t handle) const;
    std::optional<FileId> file_id(std::uint16_t handle) const;

    struct Transfer {
        std::uint32_t done = 0;
        DosErr err = DosErr::None;
    };
    // Reads up to n bytes at the file pointer; done < n at the end of the file.
    Transfer read(std::uint16_t handle, void* buffer, std::uint32_t n);
    // Writes n bytes; done < n when the disk (or the drive's cap) is full or the file would pass
    // kMaxFileBytes. n == 0 sets the file's length to the file pointer (cutting or extending it
    // with zeros).
    Transfer write(std::uint16_t handle, const void* buffer, std::uint32_t n);
    // Copies up to n bytes from `from`'s file pointer to `to`'s, as a read and a write of the
    // same bytes would, inside the host's kernel where it can; both pointers move by the bytes
    // copied. done < n at the end of the source, or where the target takes no more (as for a
    // write). A failure with nothing copied gives its error, and `in_write` tells whether it was
    // the target's.
    struct Copied {
        std::uint32_t done = 0;
        DosErr err = DosErr::None;
        bool in_write = false;
    };
    Copied copy(std::uint16_t from, std::uint16_t to, std::uint32_t n);

    struct Position {
        std::int64_t offset = 0;
        DosErr err = DosErr::None;
    };
    // whence 0 from the start, 1 from the current offset, 2 from the end. A resulting offset
    // below 0 or beyond kMaxFileBytes gives InvalidFunction and leaves the pointer.
    Position seek(std::uint16_t handle, std::int64_t distance, int whence);
    Position size(std::uint16_t handle);  // the pointer stays where it is
    // Disk cache for a file this process holds alone, as a disk-cache program gave DOS: whole,
    // aligned blocks of `block_bytes` read and written through the handle stay in memory (at
    // most DOS_DISK_CACHE bytes, default 16 MB; the least recently used leave first) and a
    // changed block reaches the file when it leaves the cache, before any other kind of
    // transfer, a length change, a record lock or a stamp, and at close (a write-back that fails
    // there keeps the handle open and reports the error, so the close can be tried again).
    // InvalidFunction with DOS_DISK_CACHE below one block, on a drive with a free-space cap, or
    // while the file is open on another handle; opening it on another handle ends the cache.
    DosErr enable_block_cache(std::uint16_t handle, std::uint32_t block_bytes);
    // INT 21h 5Ch: locks (lock = true) or unlocks `length` bytes of the handle's file from
    // `offset` against every other handle, of this process or another. LockViolation when
    // another handle holds any of them, unless `wait` is true: then it waits until they are
    // free (for short operations that must not interleave). Closing the handle drops its locks.
    DosErr lock_region(std::uint16_t handle, std::uint32_t offset, std::uint32_t length, bool lock,
                       bool wait = false);
    DosErr get_stamp(std::uint16_t handle, DosStamp& out);
    DosErr set_stamp(std::uint16_t handle, DosStamp stamp);

    // ---- names ------------------------------------------------------------------------
    // One file; no wildcards (FileNotFound); AccessDenied when read-only or a directory;
    // SharingViolation while this or another process has it open.
    DosErr remove(std::string_view path);
    // Within a drive (NotSameDevice across drives), files or directories, into another directory
    // too; AccessDenied when `to` exists; SharingViolation while the file is open.
    DosErr rename(std::string_view from, std::string_view to);
    // Puts the file `from` in the place of the file `to` in one step, so that `to` is at every
    // moment either the old or the new file (the way to rewrite a file without losing it on a
    // failure or a kill): `from` first takes the host permission bits of an existing `to`, then
    // is renamed over it; a missing `to` is simply created by the rename. Plain files on one
    // drive only (NotSameDevice across drives, AccessDenied for a directory, a read-only or a
    // too large `to`); SharingViolation while another process has `from` or `to` open. This
    // process's own handles may stay open: one on `from` goes on with the file under its new
    // name (so a file written beside can be held open, safe from another program's clean-up,
    // until it is in place); one on `to` keeps reading and writing the old file until closed.
    DosErr replace(std::string_view from, std::string_view to);
    DosErr mkdir(std::string_view path);  // AccessDenied when the name exists

    // ---- files written beside a file before they take its place (as INT 21h 5Ah) --------
    // Each program writes a whole new version of a file into a temporary file in the same
    // directory and then puts it in place with replace(), so that a failure or a kill leaves
    // the old file or the new one, never half of one. The temporary files are named
    // "~<stem>nnnn.TMP" (the stem up to 3 characters, one per program; nnnn from 0001).
    //
    // Creates the first free such name in the directory of `path` exclusively, open for
    // reading and writing; `created` gets its full DOS path. FileExists when all 9999 are
    // taken, else the create's own error.
    Opened create_temporary(std::string_view path, std::string_view stem, std::string& created);
    // The same for any numbered name "<prefix>nnnn.<extension>" (nnnn from 0001).
    Opened create_numbered(std::string_view path, std::string_view prefix, std::string_view extension,
                           std::string& created);
    // Puts the temporary file (still open on `handle`) in place of `target` and closes it; when
    // it cannot be put there it is closed and removed, and the target stays as it was. None only
    // when the new file is in place and closed.
    DosErr commit_temporary(std::uint16_t handle, std::string_view temporary, std::string_view target);
    // Closes and removes a temporary file that is not to take any file's place.
    void discard_temporary(std::uint16_t handle, std::string_view temporary);
    // Removes the files "~<stem>????.TMP" in the directory of `path` that no process holds open:
    // what stopped programs left behind. Those another process holds open stay. The number
    // removed.
    int remove_stale_temporaries(std::string_view path, std::string_view stem);
    // A small file written whole: the stale temporary files of `stem` beside `path` removed,
    // `bytes` written into a new temporary file there and put in the place of `path`. None only
    // when the new file is in place; DiskFull when the write was short; on any failure the
    // temporary file is gone and `path` is as it was (or still missing).
    DosErr write_beside(std::string_view path, std::string_view stem, std::string_view bytes);
    // A small file read whole (opened for reading in compatibility mode); nothing when it cannot
    // be opened or a read fails.
    std::optional<std::string> read_whole(std::string_view path);
    // AccessDenied when not empty; CurrentDirectory for the current directory of its drive.
    DosErr rmdir(std::string_view path);
    DosErr get_attributes(std::string_view path, std::uint8_t& out);
    DosErr set_attributes(std::string_view path, std::uint8_t attribute);

    // Find first (4Eh) / next (4Fh). The pattern's last component may hold "*" and "?" (DOS
    // rules: "*" fills the rest of the name or extension with "?", "?" matches any character or
    // none at the end, "*.*" matches every name). attr_mask: plain files always match; hidden,
    // system and directory entries only when their bit is in the mask; the volume label never.
    // "." and ".." are reported in directories other than the root when the mask has 10h.
    // Read-only is a file without write permission for its owner; hidden, system and the volume
    // label are never set. Results: None with st.current set; NoMoreFiles when nothing matches,
    // PathNotFound for a missing directory, FileNotFound for an invalid name.
    DosErr find_first(std::string_view pattern, std::uint8_t attr_mask, FindState& st);
    DosErr find_next(FindState& st);

    // DOS name rules, exposed for the routines that build names.
    static bool valid_83(std::string_view name);               // "NAME.EXT" without padding
    static std::string trim_component(std::string_view comp);  // drops 8.3 padding blanks
    static bool wildcard_match(std::string_view pattern, std::string_view name);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Packs a host modification time (seconds since the epoch, local time) into a DOS stamp.
DosStamp dos_stamp_of(std::int64_t unix_seconds);

}  // namespace platform
