// The DOS file layer on the host: drives, path resolution, handles, find first/next and the
// name services. Name rules are in dospath.cpp, share modes in doslocks.cpp.
#include "platform/dosfs.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>

#include "platform/diskcache.h"
#include "platform/dirnames.h"
#include "platform/dosfs_detail.h"
#include "platform/rangecopy.h"

namespace platform {

using namespace dosfs_detail;

namespace {

// Handles run from 5 to 254, so 250 files can be open at once. DOS itself gives a program the
// handles 0 to 4, and 0 is therefore free to mean that no handle was given.
constexpr std::uint16_t kFirstHandle = 5;
constexpr std::uint16_t kLastHandle = 254;

// The owner's write bit alone stands for the DOS read-only attribute: mode 0444 is read-only, 0644
// is not. What this process may really do is left to the host's own calls.
bool owner_writable(const struct stat& st) { return (st.st_mode & S_IWUSR) != 0; }

// A folder gets the directory bit alone, whatever its mode is. A file always carries the archive
// bit, and read-only beside it when its owner may not write.
std::uint8_t attr_of(const struct stat& st) {
    if (S_ISDIR(st.st_mode)) return attr::Directory;
    return static_cast<std::uint8_t>(attr::Archive | (owner_writable(st) ? 0 : attr::ReadOnly));
}

std::uint32_t dos_size(const struct stat& st) {
    if (S_ISDIR(st.st_mode)) return 0;
    // A DOS directory entry has 32 bits for the size, so a longer file shows 4294967295 and not
    // the remainder of a cut number.
    return st.st_size > 0xFFFFFFFFLL ? 0xFFFFFFFFu : static_cast<std::uint32_t>(st.st_size);
}

bool too_large_file(const struct stat& st) { return S_ISREG(st.st_mode) && too_large(st.st_size); }

// A transfer of `count` bytes from `pos`, cut so that it stops at the largest DOS file.
std::uint32_t below_limit(std::int64_t pos, std::uint32_t count) {
    // With 100 bytes left below the limit a transfer of 512 becomes 100; at or past the limit it
    // becomes 0 and not a negative number turned into a huge unsigned one.
    if (pos + count <= kMaxFileBytes) return count;
    return static_cast<std::uint32_t>(std::max<std::int64_t>(kMaxFileBytes - pos, 0));
}

FileId id_of(const struct stat& st) {
    return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

std::string real_path(const std::string& p) {
    char buf[PATH_MAX];
    // Empty when the path does not resolve, as with a missing file or a dangling link. The callers
    // take empty as not inside the drive.
    if (!::realpath(p.c_str(), buf)) return {};
    return buf;
}

bool inside(const std::string& path, const std::string& root) {
    // Both paths must be resolved ones, since the test compares text only. The character after the
    // root has to be a slash: with root /data the path /data/a is inside and /database is not. The
    // root "/" already ends in its slash and needs its own case.
    if (root == "/") return !path.empty();
    return path == root || (path.size() > root.size() && path.compare(0, root.size(), root) == 0 &&
                            path[root.size()] == '/');
}

// A drive's host folder as the layer keeps it: absolute, normal, without a trailing "/".
std::string drive_folder_of(const std::string& folder) {
    std::error_code ec;
    std::string s = std::filesystem::absolute(std::filesystem::path(folder), ec).lexically_normal().string();
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return s;
}

// The last component of a host path.
std::string_view base_name(std::string_view host) { return host.substr(host.rfind('/') + 1); }

std::string join(const std::string& dir, std::string_view name) {
    std::string out = dir;
    // A drive mapped to "/" keeps its slash, so the test gives "/A.TXT" there and not "//A.TXT".
    if (out.empty() || out.back() != '/') out += '/';
    out += name;
    return out;
}

}  // namespace

// The state behind DosFs and the steps its calls share. open, remove and rename show the usual
// order: walk the path, check what was found, ask the fault hook, call tick, and only then act on
// the host, so that an error from the hook leaves the files as they were.
struct DosFs::Impl {
    struct Drive {
        std::string folder;             // host folder as configured (absolute)
        // Kept as DOS names, not as a host path: every relative walk looks them up again from the
        // drive's folder.
        std::vector<std::string> cwd;   // DOS components of the current directory
        std::int64_t cap = -1;          // bytes that may still be added; -1 no cap
        // Falls below 0 when more is deleted than written, and the room then grows: a cap of 1000
        // with -300 added leaves 1300.
        std::int64_t added = 0;         // bytes added to the drive during this process's life
        bool own_size = false;          // a test medium: its cap is its free space, whatever the host has
        // The host file system's free bytes as last asked, and when: a program that tests the
        // free space before every block of writing would otherwise ask the host each time.
        std::int64_t host_free = -1;
        // Without meaning while host_free is -1, which makes free_bytes ask the host first.
        std::chrono::steady_clock::time_point host_free_at;
    };
    // Destroying a Handle does not close fd: the code that drops one must release its share entry
    // and close the descriptor itself, as close and create_file do. The cache works on the same
    // descriptor, so it has to be flushed before that.
    struct Handle {
        int fd = -1;
        // The DOS file pointer, kept here: a seek costs no host call and every transfer is one
        // pread/pwrite at it. No two handles share a host descriptor.
        std::int64_t pos = 0;
        // 0 reads, 1 writes, 2 does both.
        int access = 0;
        char drive = 'C';
        std::string host;
        FileId id;
        bool read_only_on_close = false;
        bool dirty = false;      // written (or cut) since its data was last sent to the disk
        bool new_entry = false;  // created the file, and its folder was not sent to the disk since
        std::unique_ptr<BlockCache> cache;  // the disk cache, when enabled on this handle
    };

    // The outcome of walking a DOS path down the host folders.
    struct Walk {
        // No error together with exists false is a normal outcome: the folder is there, the name
        // is not, and host is the path that create or mkdir will make. A pattern or an invalid
        // last name ends without an error too, so callers ask named_file before they use host.
        DosErr err = DosErr::None;
        char drive = 'C';
        std::vector<std::string> dos;   // DOS components of the full path
        std::string dir_host;           // host folder that holds the last component
        std::string host;               // host path of the last component (found or new)
        Component last;                 // the last component as written (pattern walks)
        bool root = false;              // the path names the drive's root
        bool exists = false;
        struct stat st {};
    };
    enum class Target { Entry, Pattern };

    // Borrowed pointers, null for an unmapped letter. The objects belong to drives and stay where
    // they are when that vector grows.
    std::array<Drive*, 26> drive_of{};
    std::vector<std::unique_ptr<Drive>> drives;
    char current = 'C';
    // One slot for each number up to 254, so that a handle is its own index; the first five slots
    // stay empty.
    std::vector<std::unique_ptr<Handle>> handles = std::vector<std::unique_ptr<Handle>>(kLastHandle + 1);
    ShareTable shares;
    std::int64_t disk_cache_bytes = 16 << 20;  // DOS_DISK_CACHE
    bool sync_on = true;                       // DOS_SYNC
    std::function<void()> idle;
    FaultHook* fault = nullptr;
    std::function<std::optional<DosFs::Medium>(char)> medium;
    // Mutable because walks are const and still refresh the listings.
    mutable FolderNames names;  // the listings of host folders, kept between lookups

    Drive* drive(char letter) const {
        // Either case of the letter works. Anything outside A to Z ends as null, the same answer
        // as for an unmapped drive, and does not reach the index.
        letter = upper_cp(letter);
        if (letter < 'A' || letter > 'Z') return nullptr;
        return drive_of[static_cast<std::size_t>(letter - 'A')];
    }

    void tick() const {
        if (idle) idle();
    }

    // count goes in as the bytes asked for and the hook may change it. The transfers cut the
    // result to the old value again, so a hook can shorten a transfer but not lengthen it.
    DosErr hook(FsOp op, const std::string& host, std::uint32_t& count) const {
        if (!fault) return DosErr::None;
        return fault->before(op, host, count);
    }
    DosErr hook(FsOp op, const std::string& host) const {
        std::uint32_t none = 0;
        return hook(op, host, none);
    }

    Handle* handle(std::uint16_t h) const {
        // The range test guards the index. A number out of range and a closed handle both give
        // null, so one test in the caller covers both.
        if (h < kFirstHandle || h > kLastHandle) return nullptr;
        return handles[h].get();
    }

    // Finds the host entry of DOS name `c` in host folder `dir`: the caller's spelling, the
    // upper-case and the lower-case name first, then the folder's listing. A listing is kept
    // between lookups (dirnames.h), so that a name in mixed case costs one lstat while the
    // folder does not change. A symbolic link counts only when it leads to a place inside the
    // drive's folder.
    enum class Found { No, Yes, Escape };
    Found find_entry(const Drive& d, const std::string& dir, const Component& c, std::string& host,
                     struct stat& st) const {
        // Asked for as Readme.txt, a file is tried as Readme.txt, README.TXT and readme.txt. Asked
        // for as README.TXT, two tries are left, as the repeated one is dropped.
        std::vector<std::string> tries;
        for (std::string t : {host_name_of_dos(c.written), host_name_of_dos(c.name), host_name_of_dos(lower(c.name))})
            if (std::find(tries.begin(), tries.end(), t) == tries.end()) tries.push_back(std::move(t));
        // Uses lstat so that a link is seen as a link and follow can judge where it leads. host is
        // set only on success and then belongs to the state in st.
        const auto at = [&](const std::string& name) {
            const std::string p = join(dir, name);
            if (::lstat(p.c_str(), &st) != 0) return false;
            host = p;
            return true;
        };
        // A kept spelling was really seen in the folder, so one lstat is enough as long as the
        // file is still there.
        const std::vector<std::string> kept = names.spellings(dir, c.name, tries);
        for (const std::string& k : kept)
            if (at(k)) return follow(d, host, st);
        if (!kept.empty()) names.forget(dir);  // the folder changed since its listing
        // Spellings tried above are not asked for twice. A file made since the listing under one
        // of the usual spellings is found here, without reading the folder.
        for (const std::string& t : tries)
            if (std::find(kept.begin(), kept.end(), t) == kept.end() && at(t)) return follow(d, host, st);
        // Under none of those spellings: a kept listing of the unchanged folder says there is
        // none; otherwise the folder is read again.
        struct stat now {};
        // An empty result has two causes, a listing without this name or no listing at all, and
        // names.kept tells them apart. When kept spellings existed but all failed, this shortcut
        // is passed over and the folder is read.
        if (kept.empty() && names.kept(dir) && ::stat(dir.c_str(), &now) == 0 && names.current(dir, now))
            return Found::No;
        if (!list_folder(dir)) return Found::No;
        // Even a fresh listing is only a list of names: each is confirmed with lstat, which also
        // fills st for the caller.
        for (const std::string& k : names.spellings(dir, c.name, tries))
            if (at(k)) return follow(d, host, st);
        return Found::No;
    }

    // Reads host folder `dir` into the kept listings, and hands each entry DOS can see to
    // `each` (the folder's descriptor, the host name, the DOS name); false when it cannot be
    // read.
    using Entry = std::function<void(int dfd, std::string_view host, std::string dos)>;
    // each runs while the folder is still being read. It must not list the same folder again,
    // since begin would clear the names gathered so far.
    bool list_folder(const std::string& dir, const Entry& each = {}) const {
        // The clock is read before the folder is opened, and the folder's state before its first
        // entry. A name that appears during the reading then leaves the folder with a newer state
        // than the kept one, or with times too close to listed_at, and current refuses the
        // listing.
        struct timespec listed_at {};
        ::clock_gettime(CLOCK_REALTIME, &listed_at);
        DIR* dp = ::opendir(dir.c_str());
        if (!dp) return false;
        const int dfd = ::dirfd(dp);
        // Kept only with the folder's state from before its first entry was read.
        struct stat before {};
        // Without a state to compare with later a listing could not be checked, so the old one is
        // dropped and nothing is added. each still gets its entries.
        const bool keep = ::fstat(dfd, &before) == 0;
        if (keep) names.begin(dir, before, listed_at);
        else names.forget(dir);
        while (const dirent* e = ::readdir(dp)) {
            const std::string_view n = e->d_name;
            if (n == "." || n == "..") continue;
            std::string dos = dos_name_of_host(n);
            // No DOS name means that DOS cannot see the entry: it enters neither the kept listing
            // nor a search.
            if (dos.empty()) continue;
            // The listing copies the DOS name before each receives it by move. n points into the
            // buffer of readdir and is valid only until the next entry is read.
            if (keep) names.add(dir, dos, n);
            if (each) each(dfd, n, std::move(dos));
        }
        ::closedir(dp);
        return true;
    }

    // For a symbolic link: whether it stays inside the drive; `st` becomes its target's.
    Found follow(const Drive& d, const std::string& host, struct stat& st) const {
        if (!S_ISLNK(st.st_mode)) return Found::Yes;
        // Both ends are resolved, so a drive folder that is itself reached through a link still
        // compares well. With the drive on /data, a link to /data/sub/a is followed and a link to
        // /srv/a is an escape, and so is a dangling link, whose target comes back empty.
        const std::string target = real_path(host);
        const std::string root = real_path(d.folder);
        if (target.empty() || root.empty() || !inside(target, root)) return Found::Escape;
        if (::stat(host.c_str(), &st) != 0) return Found::Escape;
        return Found::Yes;
    }

    // Whether the drive's folder is there and can be read (else the drive is not ready).
    static bool drive_ready(const Drive& d, struct stat& st) {
        // Read permission is needed to list the folder and search permission to reach the names in
        // it.
        return ::stat(d.folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
               ::access(d.folder.c_str(), R_OK | X_OK) == 0;
    }

    // Walks a DOS path down the host folders. A walk to an entry that finds it asks nothing
    // more of the host; one that fails or finds nothing then tests the drive, so that a drive
    // that is not ready is told apart from a missing name.
    Walk walk(std::string_view path, Target target) const {
        if (target == Target::Pattern) return walk_names(path, target, true);
        Walk w = walk_names(path, target, false);
        // The root does not leave here: walk_names reports it as existing without asking the host,
        // so it needs the drive test, which also supplies its state.
        if (w.err == DosErr::InvalidDrive || (w.err == DosErr::None && w.exists && !w.root)) return w;
        struct stat rst {};
        // The letter is known to be mapped, as an unmapped one has just left with InvalidDrive. A
        // fresh Walk is returned so that no half-walked path goes out with the error.
        if (!drive_ready(*drive(w.drive), rst)) {
            Walk none;
            none.drive = w.drive;
            none.err = DosErr::DriveNotReady;
            return none;
        }
        if (w.root) w.st = rst;
        return w;
    }

    // Works in two stages. The text is first turned into DOS components, and the host folders are
    // then looked up from the drive's folder downwards. Since ".." is settled in the first stage,
    // A\..\B does not look for A at all.
    Walk walk_names(std::string_view path, Target target, bool check_drive) const {
        Walk w;
        // A NUL ends the name, as in the strings DOS takes, so a buffer of fixed length can be
        // passed whole.
        if (const std::size_t nul = path.find('\0'); nul != std::string_view::npos)
            path = path.substr(0, nul);
        w.drive = current;
        if (path.size() >= 2 && path[1] == ':') {
            w.drive = upper_cp(path[0]);
            path.remove_prefix(2);
        }
        const Drive* d = drive(w.drive);
        if (!d) {
            w.err = DosErr::InvalidDrive;
            return w;
        }
        struct stat rst {};
        if (check_drive && !drive_ready(*d, rst)) {
            w.err = DosErr::DriveNotReady;
            return w;
        }
        // C:\NAME starts at the root of C and C:NAME in the directory that C keeps for itself;
        // \NAME starts at the root of the current drive.
        if (!path.empty() && path[0] == '\\') path.remove_prefix(1);
        else w.dos = d->cwd;
        // Components: "\" separates; a trailing "\" names the directory itself (entry walks) or
        // an empty pattern (pattern walks).
        std::vector<std::string_view> parts;
        while (!path.empty()) {
            const std::size_t bs = path.find('\\');
            parts.push_back(path.substr(0, bs));
            if (bs == std::string_view::npos) break;
            path.remove_prefix(bs + 1);
            if (path.empty()) parts.emplace_back();
        }
        if (target == Target::Entry && !parts.empty() && parts.back().empty()) parts.pop_back();
        // Runs in step with w.dos: what is pushed or popped there is pushed or popped here, or a
        // folder would be looked up under another one's spelling. Components taken from the
        // current directory start with their DOS names.
        std::vector<std::string> written(w.dos);  // caller's spelling of each DOS component
        bool unnamed_last = false;                // the last component is a pattern or no name
        for (std::size_t i = 0; i < parts.size(); ++i) {
            const bool is_last = i + 1 == parts.size();
            Component c = parse_component(parts[i]);
            // An empty part has no meaning inside a path; only a pattern walk accepts one, and
            // only at the end.
            if (parts[i].empty() && !(is_last && target == Target::Pattern)) {
                w.err = DosErr::PathNotFound;
                return w;
            }
            // A wildcard or invalid last name is no error at this point, even in an entry walk.
            // Its kind stays in w.last and the caller picks the error: open answers FileNotFound
            // and mkdir PathNotFound.
            if (is_last && (target == Target::Pattern || c.kind == Component::Kind::Wild ||
                            c.kind == Component::Kind::Invalid)) {
                w.last = std::move(c);
                if (parts[i].empty()) w.last.kind = Component::Kind::Wild;
                unnamed_last = true;
                break;
            }
            switch (c.kind) {
                case Component::Kind::Dot:
                    break;
                case Component::Kind::DotDot:
                    // Going above the root is an error; the walk does not stay at the root.
                    if (w.dos.empty()) {
                        w.err = DosErr::PathNotFound;
                        return w;
                    }
                    w.dos.pop_back();
                    written.pop_back();
                    break;
                case Component::Kind::Name:
                    w.dos.push_back(c.name);
                    written.push_back(c.written);
                    break;
                default:
                    // A wildcard or an invalid name with further parts behind it cannot be a
                    // folder.
                    w.err = DosErr::PathNotFound;
                    return w;
            }
        }
        // Down the host folders.
        std::string dir = d->folder;
        // How many components must be folders. C:\GAMES\SAVE.DAT has two components and one
        // folder, and SAVE.DAT is looked up apart. C:\GAMES\*.DAT left its pattern out of w.dos,
        // so its one component is a folder.
        const std::size_t dirs = unnamed_last || w.dos.empty() ? w.dos.size() : w.dos.size() - 1;
        for (std::size_t i = 0; i < dirs; ++i) {
            Component c;
            c.kind = Component::Kind::Name;
            c.name = w.dos[i];
            c.written = written[i];
            std::string host;
            struct stat st {};
            // A missing folder, a file in its place and a link out of the drive all give the same
            // answer.
            if (find_entry(*d, dir, c, host, st) != Found::Yes || !S_ISDIR(st.st_mode)) {
                w.err = DosErr::PathNotFound;
                return w;
            }
            dir = host;
        }
        w.dir_host = dir;
        if (unnamed_last) return w;
        if (w.dos.empty()) {
            w.root = true;
            w.exists = true;
            w.host = d->folder;
            // Still all zero when the drive test was left out; walk then puts the state from its
            // own test in.
            w.st = rst;
            return w;
        }
        Component c;
        c.kind = Component::Kind::Name;
        c.name = w.dos.back();
        c.written = written.back();
        w.last = c;
        switch (find_entry(*d, dir, c, w.host, w.st)) {
            case Found::Yes:
                w.exists = true;
                break;
            case Found::Escape:
                // A link out of the drive is an error, unlike a missing name, so that create does
                // not take the name for a free one.
                w.err = DosErr::PathNotFound;
                break;
            case Found::No:
                // The path a new file or folder would get. exists stays false and err stays None.
                w.host = join(dir, host_name_of_dos(c.name));
                break;
        }
        return w;
    }

    // Whether the walk ended on a name (or the root), not on a pattern or an invalid name.
    bool named_file(const Walk& w) const { return w.root || w.last.kind == Component::Kind::Name; }

    std::uint16_t free_handle() const {
        // The lowest free number wins. Nothing is reserved, so the caller must fill the slot
        // before it asks again.
        for (std::uint16_t h = kFirstHandle; h <= kLastHandle; ++h)
            if (!handles[h]) return h;
        return 0;
    }

    // Registers an open host descriptor as a DOS handle, with its share mode.
    DosFs::Opened install(int fd, const Walk& w, int access, int share, std::uint16_t h) {
        // From here on fd belongs to install: each failure closes it, and the caller has nothing
        // to undo. errno is saved first, since close can change it.
        struct stat st {};
        if (::fstat(fd, &st) != 0) {
            const int e = errno;
            ::close(fd);
            return {0, dos_error_of_errno(e, FsOp::Open)};
        }
        auto hd = std::make_unique<Handle>();
        hd->fd = fd;
        hd->access = access;
        hd->drive = w.drive;
        hd->host = w.host;
        hd->id = id_of(st);
        // Done before the new descriptor can be read from, as the file may lack blocks that
        // another handle still holds. It comes ahead of the share test, so an open that is then
        // refused can end a cache too.
        end_caches_of(hd->id);
        // The lock descriptor is opened on the very file the handle has, even if its name
        // changed meanwhile.
        const std::string self = "/proc/self/fd/" + std::to_string(fd);
        const std::string& lock_path = ::access(self.c_str(), F_OK) == 0 ? self : hd->host;
        if (const DosErr e = shares.acquire(hd->id, lock_path, {access, share}, h); e != DosErr::None) {
            ::close(fd);
            return {0, e};
        }
        // The slot is filled last, so a handle that the share table refused is at no time visible
        // to the other calls.
        handles[h] = std::move(hd);
        return {h, DosErr::None};
    }

    // A second handle on a file ends the disk cache of the first: its blocks are written back so
    // that both see the same bytes. When that write-back fails the cache stays (nothing lost).
    void end_caches_of(const FileId& id) {
        for (auto& other : handles) {
            // Two handles are on the same file when device and inode agree, whatever names they
            // were opened by.
            if (!other || !other->cache || !(other->id == id)) continue;
            if (other->cache->flush() == 0) other->cache.reset();
        }
    }

    // Writes a handle's cached blocks back and forgets them, before a transfer the cache does
    // not serve. Returns the DOS error of a failed write-back.
    DosErr settle(Handle& hd, bool forget) {
        // Reads and syncs keep the blocks, which still equal the file. A direct write or a region
        // lock forgets them, because the file may then change beside the cache. drop comes after a
        // successful flush only, as it would lose changes.
        if (!hd.cache) return DosErr::None;
        if (const int e = hd.cache->flush()) return dos_error_of_errno(e, FsOp::Write);
        if (forget) hd.cache->drop();
        return DosErr::None;
    }

    // Bytes a write of `count` at the pointer may add to a capped drive.
    std::uint32_t capped(const Handle& hd, std::uint32_t count, std::int64_t& pos, std::int64_t& size) const {
        const Drive* d = drive(hd.drive);
        pos = hd.pos;
        struct stat st {};
        size = ::fstat(hd.fd, &st) == 0 ? st.st_size : 0;
        if (!d || d->cap < 0 || pos < 0) return count;
        const std::int64_t room = d->cap - d->added;       // may still be added
        // Writing over old bytes needs no room. With a size of 1000, the pointer at 800 and room
        // for 100, 300 bytes may go: 200 old and 100 new. A gap past the end does use room: from
        // pointer 1050 only 50 remain.
        const std::int64_t allowed = size + room - pos;     // bytes from the pointer on
        if (allowed <= 0) return 0;
        return allowed < count ? static_cast<std::uint32_t>(allowed) : count;
    }

    DosFs::Opened create_file(std::string_view path, std::uint8_t attribute, bool exclusive) {
        Walk w = walk(path, Target::Entry);
        if (w.err != DosErr::None) return {0, w.err};
        if (!named_file(w)) return {0, DosErr::PathNotFound};
        if (w.root) return {0, DosErr::AccessDenied};
        if (w.exists) {
            // Both ways of creating pass through here; they differ in that create_new refuses an
            // existing file and create empties it.
            if (exclusive) return {0, DosErr::FileExists};
            if (!S_ISREG(w.st.st_mode) || !owner_writable(w.st) || too_large_file(w.st))
                return {0, DosErr::AccessDenied};
        }
        // The slot is looked for before the host is touched, so that running out of handles
        // neither makes nor cuts a file.
        const std::uint16_t h = free_handle();
        if (!h) return {0, DosErr::TooManyOpenFiles};
        if (const DosErr e = hook(FsOp::Create, w.host); e != DosErr::None) return {0, e};
        tick();
        // O_TRUNC is left out on purpose of order: the old contents are cut only after install has
        // the share mode, so a file that is refused as shared keeps its bytes. O_EXCL makes a name
        // that appeared since the walk fail instead of being opened.
        const int flags = O_RDWR | O_CLOEXEC | O_NOCTTY | (w.exists ? 0 : O_CREAT | O_EXCL);
        int fd = ::open(w.host.c_str(), flags, 0666);
        if (fd < 0) {
            const int e = errno;
            if (e == EEXIST) return {0, exclusive ? DosErr::FileExists : DosErr::AccessDenied};
            return {0, dos_error_of_errno(e, FsOp::Create)};
        }
        DosFs::Opened o = install(fd, w, 2, 0, h);
        if (o.err != DosErr::None) return o;
        Handle& hd = *handles[h];
        struct stat st {};
        if (::fstat(hd.fd, &st) == 0 && st.st_size > 0) {
            // When the cut fails, the installed handle is taken down by hand: the share entry, the
            // descriptor and then the slot, which still holds both until the last step.
            if (::ftruncate(hd.fd, 0) != 0) {
                const int e = errno;
                shares.release(hd.id, h);
                ::close(hd.fd);
                handles[h].reset();
                return {0, dos_error_of_errno(e, FsOp::Create)};
            }
            // A capped drive gets the cut bytes back before the new ones are written.
            account(hd.drive, -st.st_size);
        }
        // Only noted here; close takes the write bits away.
        hd.read_only_on_close = (attribute & attr::ReadOnly) != 0;
        // A new file owes the disk its folder entry, an old one its cut data. Either mark makes
        // close sync the handle, even if nothing is written.
        hd.new_entry = !w.exists;
        hd.dirty = w.exists;  // an old file cut to 0 bytes
        return o;
    }

    // ---- durability (see dosfs.h) ----
    // Sends a file's data to the disk: this process's handles on it first give their cached
    // blocks to the file, then one descriptor of it (a handle's, or one opened for this) is
    // synced, and every handle on it is clean afterwards.
    DosErr sync_data(const FileId& id, const std::string& host) {
        Handle* any = nullptr;
        for (auto& hd : handles) {
            if (!hd || !(hd->id == id)) continue;
            // Settled handle by handle, since the sync below sends only what the file already has.
            if (const DosErr e = settle(*hd, false); e != DosErr::None) return e;
            if (!any) any = hd.get();
        }
        // With DOS_SYNC off the cached blocks have still gone to the file; only the wait for the
        // disk is left out.
        if (!sync_on) return DosErr::None;
        if (const DosErr e = hook(FsOp::Sync, any ? any->host : host); e != DosErr::None) return e;
        tick();
        // One descriptor is enough because fdatasync acts on the file, not on what was written
        // through that descriptor. Reading rights do for the one opened here.
        int fd = any ? any->fd : ::open(host.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
        if (fd < 0) return dos_error_of_errno(errno, FsOp::Open);
        int r = 0;
        while ((r = ::fdatasync(fd)) != 0 && errno == EINTR) {}
        // Saved before close, which can set errno itself.
        const int e = errno;
        if (!any) ::close(fd);
        if (r != 0) return dos_error_of_errno(e, FsOp::Write);
        // Only the data marks are cleared. new_entry concerns the folder and is left to
        // sync_handle and synced_rename.
        for (auto& hd : handles)
            if (hd && hd->id == id) hd->dirty = false;
        return DosErr::None;
    }

    // Sends the names of a host folder to the disk. A host that cannot sync a folder (EINVAL)
    // keeps its names another way.
    DosErr sync_dir(const std::string& dir) {
        if (!sync_on) return DosErr::None;
        if (const DosErr e = hook(FsOp::SyncFolder, dir); e != DosErr::None) return e;
        tick();
        const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) return dos_error_of_errno(errno, FsOp::Open);
        int r = 0;
        while ((r = ::fsync(fd)) != 0 && errno == EINTR) {}
        const int e = errno;
        ::close(fd);
        // A file system mounted read-only has no changed names to send, so EROFS passes like
        // EINVAL.
        if (r != 0 && e != EINVAL && e != EROFS) return dos_error_of_errno(e, FsOp::Write);
        return DosErr::None;
    }

    // A handle's file on the disk: its data, and its folder when it created the file.
    DosErr sync_handle(Handle& hd) {
        // Data first, folder second: the folder is not synced for a file whose data failed to
        // reach the disk.
        if (const DosErr e = sync_data(hd.id, hd.host); e != DosErr::None) return e;
        if (!hd.new_entry || !sync_on) return DosErr::None;
        const std::size_t slash = hd.host.find_last_of('/');
        // /data/A.TXT gives /data, and /A.TXT gives "/" because an empty path would name nothing.
        if (const DosErr e = sync_dir(slash == std::string::npos ? std::string(".") : hd.host.substr(0, slash ? slash : 1));
            e != DosErr::None)
            return e;
        hd.new_entry = false;
        return DosErr::None;
    }

    // After a rename: the folders that hold the old and the new name, and no handle on the file
    // owes its folder a sync any more.
    DosErr synced_rename(const FileId& id, const std::string& from_dir, const std::string& to_dir) {
        // The new name goes to the disk first, so that a stop between the two syncs finds it
        // already there. A rename within one folder needs one sync.
        DosErr e = sync_dir(to_dir);
        if (e == DosErr::None && from_dir != to_dir) e = sync_dir(from_dir);
        if (e == DosErr::None && sync_on)
            for (auto& hd : handles)
                if (hd && hd->id == id) hd->new_entry = false;
        return e;
    }

    void account(char letter, std::int64_t delta) {
        // A negative delta gives room back. Drives without a cap are counted as well, which costs
        // nothing and is not looked at.
        if (Drive* d = drive(letter)) d->added += delta;
    }
};

// Maps the drives, reads the caps and then looks for the drive and directory that match the start
// folder. With no DOS_DRIVES given, C is the start folder itself.
DosFs::DosFs(const Settings& settings, std::string start_folder) : impl_(std::make_unique<Impl>()) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path start = fs::absolute(start_folder.empty() ? fs::path(".") : fs::path(start_folder), ec);
    std::map<char, std::string> list;
    if (auto v = settings.get("DOS_DRIVES"); v && !v->empty()) list = parse_drive_list(*v);
    else list['C'] = start.string();
    for (auto& [letter, folder] : list) {
        // A letter without a folder stays unmapped.
        if (folder.empty()) continue;
        auto d = std::make_unique<Impl::Drive>();
        d->folder = drive_folder_of(folder);
        // The letters from the list must be capitals from A to Z here, as they index the table
        // directly.
        impl_->drive_of[static_cast<std::size_t>(letter - 'A')] = d.get();
        impl_->drives.push_back(std::move(d));
    }
    impl_->disk_cache_bytes = settings.get_long("DOS_DISK_CACHE", impl_->disk_cache_bytes);
    impl_->sync_on = settings.get_long("DOS_SYNC", 1) != 0;
    if (auto v = settings.get("DOS_DRIVE_FREE")) {
        for (auto& [letter, value] : parse_drive_list(*v)) {
            Impl::Drive* d = impl_->drive(letter);
            char* end = nullptr;
            const long long n = std::strtoll(value.c_str(), &end, 10);
            // The whole value has to be a number of 0 or more: 1474560 is taken, while 10k, -5 and
            // an empty value leave the drive without a cap.
            if (d && end != value.c_str() && *end == '\0' && n >= 0) d->cap = n;
        }
    }
    // The current drive and directory: the drive whose folder holds the start folder.
    impl_->current = 'C';
    // Compared as resolved paths, so that links in the start folder or in a drive's folder do not
    // hide the match.
    const std::string start_real = real_path(start.string());
    std::size_t best = 0;
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        Impl::Drive* d = impl_->drive(letter);
        if (!d) continue;
        const std::string root = real_path(d->folder);
        if (root.empty() || start_real.empty() || !inside(start_real, root)) continue;
        // The longest root wins. Starting in /data/games/x with C on /data and D on /data/games, C
        // scores 6 and D 12, so D becomes current. Two drives on equal folders leave the first
        // letter in place.
        if (root.size() + 1 <= best) continue;
        best = root.size() + 1;
        impl_->current = letter;
        d->cwd.clear();
        // The rest of the path below the root; for the root itself it is empty and the directory
        // stays the drive's root.
        std::string rel = start_real.substr(root.size());
        while (!rel.empty() && rel[0] == '/') rel.erase(0, 1);
        std::vector<std::string> comps;
        bool visible = true;
        for (const auto& part : fs::path(rel)) {
            const std::string n = dos_name_of_host(part.string());
            if (n.empty()) {
                // One folder that DOS cannot name makes the whole path unreachable, so the drive
                // then starts at its root and not halfway down.
                visible = false;
                break;
            }
            comps.push_back(n);
        }
        if (visible) d->cwd = std::move(comps);
    }
}

DosFs::~DosFs() { close_all(); }

void DosFs::set_idle_hook(std::function<void()> hook) { impl_->idle = std::move(hook); }
// The hook is borrowed. Closing files in the destructor still calls it, so it must outlive this
// object or be set to null before.
void DosFs::set_fault_hook(FaultHook* hook) { impl_->fault = hook; }

// ---- drives and directories -----------------------------------------------------------------

bool DosFs::drive_mapped(char letter) const { return impl_->drive(letter) != nullptr; }

std::string DosFs::drive_folder(char letter) const {
    const Impl::Drive* d = impl_->drive(letter);
    return d ? d->folder : std::string();
}

char DosFs::current_drive() const { return impl_->current; }

DosErr DosFs::set_current_drive(char letter) {
    if (!impl_->drive(letter)) return DosErr::InvalidDrive;
    // Stored as a capital, because handles and walks carry capitals and letters are compared
    // directly.
    impl_->current = upper_cp(letter);
    return DosErr::None;
}

std::string DosFs::current_dir(char letter) const {
    // Letter 0 asks for the current drive. The answer has neither drive nor leading \, as in
    // GAMES\SAVE; the root and an unmapped drive both give an empty string.
    const Impl::Drive* d = impl_->drive(letter == 0 ? impl_->current : letter);
    if (!d) return {};
    std::string out;
    for (const auto& c : d->cwd) {
        if (!out.empty()) out += '\\';
        out += c;
    }
    return out;
}

DosErr DosFs::chdir(std::string_view path) {
    Impl::Walk w = impl_->walk(path, Impl::Target::Entry);
    if (w.err != DosErr::None) return w.err;
    if (!impl_->named_file(w) || !w.exists || !S_ISDIR(w.st.st_mode)) return DosErr::PathNotFound;
    impl_->tick();
    // Changes only the directory of the drive named in the path: changing to D:\X while C is
    // current leaves C current.
    impl_->drive(w.drive)->cwd = w.dos;
    return DosErr::None;
}

std::int64_t DosFs::free_bytes(char letter) {
    Impl::Drive* d = impl_->drive(letter == 0 ? impl_->current : letter);
    if (!d) return -1;
    impl_->tick();
    // A host answer of plenty stands for a moment: within it this program cannot write enough
    // to change what a test of free space for its next block decides. Near a full disk every
    // test asks the host.
    constexpr std::int64_t kPlenty = std::int64_t{256} << 20;
    constexpr auto kMoment = std::chrono::milliseconds(50);
    const auto now = std::chrono::steady_clock::now();
    // With 300 MiB free the answer is reused for 50 ms; below 256 MiB each call asks again. The
    // starting value -1 lies below the limit, so the first call asks too.
    if (d->host_free < kPlenty || now - d->host_free_at > kMoment) {
        struct statvfs sv {};
        d->host_free = ::statvfs(d->folder.c_str(), &sv) == 0
                           ? static_cast<std::int64_t>(sv.f_bavail) * static_cast<std::int64_t>(sv.f_frsize)
                           : 0;
        d->host_free_at = now;
    }
    std::int64_t free = d->host_free;
    // A cap of 1000000 with 400000 added leaves 600000, or less if the host has less. A test
    // medium answers by its cap alone.
    if (d->cap >= 0) {
        const std::int64_t room = std::max<std::int64_t>(d->cap - d->added, 0);
        free = d->own_size ? room : std::min(free, room);
    }
    return free;
}

DosErr DosFs::medium_changed(char letter) {
    Impl::Drive* d = impl_->drive(letter);
    if (!d) return DosErr::InvalidDrive;
    letter = upper_cp(letter);
    // An open file would keep its descriptor in the old folder, so the change is refused while the
    // drive has one.
    for (const auto& hd : impl_->handles)
        if (hd && hd->drive == letter) return DosErr::SharingViolation;
    impl_->tick();
    if (impl_->medium) {
        if (std::optional<Medium> m = impl_->medium(letter)) {
            d->folder = drive_folder_of(m->folder);
            d->cap = m->cap;
            // Only a medium with a cap of 0 or more answers for its own free space; with -1 the
            // host is asked as before.
            d->own_size = m->cap >= 0;
            // The remembered free space belonged to the old folder and must not answer for the new
            // one.
            d->host_free = -1;
        }
    }
    // The count starts again even when no hook names a new medium.
    d->added = 0;
    // The old directory is walked again as a full path, A:\GAMES\SAVE for instance. If the new
    // medium lacks it, the drive falls back to its root.
    std::string dir = std::string(1, letter) + ":\\";
    for (std::size_t i = 0; i < d->cwd.size(); ++i) dir += (i ? "\\" : "") + d->cwd[i];
    const Impl::Walk w = impl_->walk(dir, Impl::Target::Entry);
    if (w.err != DosErr::None || !w.exists || !S_ISDIR(w.st.st_mode)) d->cwd.clear();
    return DosErr::None;
}

void DosFs::set_medium_hook(std::function<std::optional<Medium>(char)> hook) { impl_->medium = std::move(hook); }

std::int64_t DosFs::total_bytes(char letter) {
    const Impl::Drive* d = impl_->drive(letter == 0 ? impl_->current : letter);
    if (!d) return -1;
    impl_->tick();
    struct statvfs sv {};
    // -1 stands for an unmapped drive and 0 for a host that gave no answer.
    if (::statvfs(d->folder.c_str(), &sv) != 0) return 0;
    return static_cast<std::int64_t>(sv.f_blocks) * static_cast<std::int64_t>(sv.f_frsize);
}

DosFs::Resolved DosFs::resolve(std::string_view path) const {
    Impl::Walk w = impl_->walk(path, Impl::Target::Entry);
    Resolved r;
    // A pattern or an invalid name has no single host path. A name that does not exist resolves
    // without error, to the path it would be created at.
    if (w.err == DosErr::None && !impl_->named_file(w)) w.err = DosErr::PathNotFound;
    r.err = w.err;
    if (r.err != DosErr::None) return r;
    r.host = w.host;
    r.dos = std::string(1, w.drive) + ":\\";
    for (std::size_t i = 0; i < w.dos.size(); ++i) {
        if (i) r.dos += '\\';
        r.dos += w.dos[i];
    }
    return r;
}

std::optional<FileId> DosFs::file_id(std::string_view path) const {
    Impl::Walk w = impl_->walk(path, Impl::Target::Entry);
    // For a link this is the identity of its target, since the walk replaced the state by the
    // target's.
    if (w.err != DosErr::None || !impl_->named_file(w) || !w.exists) return std::nullopt;
    return id_of(w.st);
}

// ---- handles ------------------------------------------------------------------------------

DosFs::Opened DosFs::open(std::string_view path, int access, int share) {
    // The masks keep the access and share bits and let other bits of a DOS open mode pass
    // unnoticed. Of what remains, access 3 and share modes 5 to 7 are refused.
    access &= 3;
    share &= 7;
    if (access == 3 || share > 4) return {0, DosErr::InvalidAccess};
    Impl::Walk w = impl_->walk(path, Impl::Target::Entry);
    if (w.err != DosErr::None) return {0, w.err};
    if (!impl_->named_file(w) || !w.exists) return {0, DosErr::FileNotFound};
    if (!S_ISREG(w.st.st_mode) || too_large_file(w.st)) return {0, DosErr::AccessDenied};
    // A file with the read-only attribute is refused for writing before the host is asked, so even
    // a user whom the host would let write it gets AccessDenied.
    if (access != 0 && !owner_writable(w.st)) return {0, DosErr::AccessDenied};
    const std::uint16_t h = impl_->free_handle();
    if (!h) return {0, DosErr::TooManyOpenFiles};
    if (const DosErr e = impl_->hook(FsOp::Open, w.host); e != DosErr::None) return {0, e};
    impl_->tick();
    const int flags = (access == 0 ? O_RDONLY : access == 1 ? O_WRONLY : O_RDWR) | O_CLOEXEC | O_NOCTTY;
    const int fd = ::open(w.host.c_str(), flags);
    if (fd < 0) return {0, dos_error_of_errno(errno, FsOp::Open)};
    return impl_->install(fd, w, access, share, h);
}

DosFs::Opened DosFs::create(std::string_view path, std::uint8_t attribute) {
    return impl_->create_file(path, attribute, false);
}

DosFs::Opened DosFs::create_new(std::string_view path, std::uint8_t attribute) {
    return impl_->create_file(path, attribute, true);
}

DosErr DosFs::close(std::uint16_t handle) {
    Impl::Handle* hd = impl_->handle(handle);
    if (!hd) return DosErr::InvalidHandle;
    // An error from the hook does not stop the close: it is kept and returned at the end, ahead of
    // real ones.
    const DosErr injected = impl_->hook(FsOp::Close, hd->host);
    impl_->tick();
    if (hd->cache) {
        // A write-back that fails keeps the handle open, so the close can be tried again.
        if (const int e = hd->cache->flush()) return dos_error_of_errno(e, FsOp::Write);
        // Gone before the descriptor it writes through is closed.
        hd->cache.reset();
    }
    // A failed sync does not keep the handle open, unlike a failed write-back: the data is already
    // in the file, and the error goes back after the close.
    const DosErr synced = hd->dirty || hd->new_entry ? impl_->sync_handle(*hd) : DosErr::None;
    if (hd->read_only_on_close) {
        struct stat st {};
        // Mode 0644 becomes 0444. The bits come from the file as it is now, not as it was at
        // creation.
        if (::fstat(hd->fd, &st) == 0) ::fchmod(hd->fd, st.st_mode & ~static_cast<mode_t>(0222));
    }
    impl_->shares.release(hd->id, handle);
    const int r = ::close(hd->fd);
    // Kept because freeing the handle may change errno.
    const int e = errno;
    impl_->handles[handle].reset();
    if (injected != DosErr::None) return injected;
    if (synced != DosErr::None) return synced;
    // On Linux the descriptor is gone even when close reports EINTR, so that is no failure and
    // must not be tried again.
    if (r != 0 && e != EINTR) return dos_error_of_errno(e, FsOp::Close);
    return DosErr::None;
}

DosErr DosFs::sync(std::uint16_t handle) {
    Impl::Handle* hd = impl_->handle(handle);
    if (!hd) return DosErr::InvalidHandle;
    return impl_->sync_handle(*hd);
}

DosErr DosFs::sync_file(std::string_view path) {
    const Impl::Walk w = impl_->walk(path, Impl::Target::Entry);
    if (w.err != DosErr::None) return w.err;
    if (!impl_->named_file(w) || !w.exists) return DosErr::FileNotFound;
    if (!S_ISREG(w.st.st_mode)) return DosErr::AccessDenied;
    return impl_->sync_data(id_of(w.st), w.host);
}

DosErr DosFs::sync_folder(std::string_view path) {
    const Impl::Walk w = impl_->walk(path, Impl::Target::Entry);
    if (w.err != DosErr::None) return w.err;
    if (!impl_->named_file(w)) return DosErr::PathNotFound;
    // For a name that no longer exists dir_host is still the folder that held it, so a removal can
    // be sent to the disk as well. The root is its own folder.
    return impl_->sync_dir(w.root ? w.host : w.dir_host);
}

void DosFs::close_all() {
    for (std::uint16_t h = kFirstHandle; h <= kLastHandle; ++h)
        if (impl_->handles[h]) close(h);
}

bool DosFs::is_open(std::uint16_t handle) const { return impl_->handle(handle) != nullptr; }

std::optional<FileId> DosFs::file_id(std::uint16_t handle) const {
    const Impl::Handle* hd = impl_->handle(handle);
    if (!hd) return std::nullopt;
    return hd->id;
}

DosFs::Transfer DosFs::read(std::uint16_t handle, void* buffer, std::uint32_t n) {
    Impl::Handle* hd = impl_->handle(handle);
    if (!hd) return {0, DosErr::InvalidHandle};
    if (hd->access == 1) return {0, DosErr::AccessDenied};
    std::uint32_t count = n;
    if (const DosErr e = impl_->hook(FsOp::Read, hd->host, count); e != DosErr::None) return {0, e};
    if (count > n) count = n;
    impl_->tick();
    // At the largest file size nothing is left to read, and the call ends like a read at the end
    // of the file, with 0 bytes and no error.
    count = below_limit(hd->pos, count);
    if (count == 0) return {0, DosErr::None};
    if (BlockCache* c = hd->cache.get()) {
        // The cache hands out whole blocks and fills what the file lacks with zeros, so the tail
        // of a file must not come from it. With 512-byte blocks and a size of 1000, the read at 0
        // is served and the one at 512 goes to the host. A count cut by the hook or the limit goes
        // there too.
        if (count == n && c->covers(hd->pos, n) && hd->pos + n <= c->size()) {
            if (const int e = c->read(hd->pos, buffer)) return {0, dos_error_of_errno(e, FsOp::Read)};
            hd->pos += n;
            return {n, DosErr::None};
        }
        // The changed blocks must be in the file before it is read directly; they may stay in the
        // cache, as a read does not alter the file.
        if (const DosErr e = impl_->settle(*hd, false); e != DosErr::None) return {0, e};
    }
    for (;;) {
        // Fewer bytes than asked, or 0 at the end of the file, is a normal result; the pointer
        // moves by what arrived.
        const ssize_t r = ::pread(hd->fd, buffer, count, hd->pos);
        if (r >= 0) {
            hd->pos += r;
            return {static_cast<std::uint32_t>(r), DosErr::None};
        }
        if (errno != EINTR) return {0, dos_error_of_errno(errno, FsOp::Read)};
    }
}

DosFs::Transfer DosFs::write(std::uint16_t handle, const void* buffer, std::uint32_t n) {
    Impl::Handle* hd = impl_->handle(handle);
    if (!hd) return {0, DosErr::InvalidHandle};
    if (hd->access == 0) return {0, DosErr::AccessDenied};
    std::uint32_t count = n;
    if (const DosErr e = impl_->hook(FsOp::Write, hd->host, count); e != DosErr::None) return {0, e};
    if (count > n) count = n;
    impl_->tick();
    count = below_limit(hd->pos, count);
    const Impl::Drive* d = impl_->drive(hd->drive);
    const bool cap = d && d->cap >= 0;
    std::int64_t pos = 0, size = 0;
    if (BlockCache* c = hd->cache.get()) {
        if (count == n && c->covers(hd->pos, n)) {
            // An error here can come from another block that had to leave the cache. The new block
            // was then not taken and the pointer stays, so the same write can be repeated. No cap
            // is counted, as capped drives get no cache.
            if (const int e = c->write(hd->pos, buffer)) return {0, dos_error_of_errno(e, FsOp::Write)};
            hd->pos += n;
            hd->dirty = true;
            return {n, DosErr::None};
        }
        // The kept blocks are forgotten, since the write below goes round them and would leave
        // them old.
        if (const DosErr e = impl_->settle(*hd, true); e != DosErr::None) return {0, e};
    }
    // The DOS rule for a write of no bytes. The test looks at n, not at count, so a transfer that
    // the hook or the limit cut to nothing does not change the length.
    if (n == 0) {
        // Length := file pointer.
        pos = hd->pos;
        struct stat st {};
        if (::fstat(hd->fd, &st) != 0) return {0, dos_error_of_errno(errno, FsOp::Write)};
        // Growing the file uses room like writing does: with a cap of 1000, 900 added and a size
        // of 50, the length may become 150 but not 151. Shrinking is always let through.
        if (cap && pos > st.st_size && pos - st.st_size > d->cap - d->added) return {0, DosErr::DiskFull};
        if (::ftruncate(hd->fd, pos) != 0) return {0, dos_error_of_errno(errno, FsOp::Write)};
        hd->dirty = true;
        // Negative when the file was cut, which gives the room back.
        impl_->account(hd->drive, pos - st.st_size);
        if (hd->cache) hd->cache->set_size(pos);
        return {0, DosErr::None};
    }
    if (cap) count = impl_->capped(*hd, count, pos, size);
    std::uint32_t done = 0;
    const char* p = static_cast<const char*>(buffer);
    while (done < count) {
        const ssize_t r = ::pwrite(hd->fd, p + done, count - done, hd->pos + done);
        if (r > 0) {
            done += static_cast<std::uint32_t>(r);
            continue;
        }
        if (r < 0 && errno == EINTR) continue;
        // A full disk is no error here: the program gets a short count, as DOS does it. Asked for
        // 4096 bytes with space for 1000, the call returns 1000.
        if (r == 0 || errno == ENOSPC || errno == EDQUOT || errno == EFBIG) break;
        // Any other error is reported only when nothing was written; otherwise the count tells how
        // far it came, and the pointer agrees with it.
        if (done == 0) return {0, dos_error_of_errno(errno, FsOp::Write)};
        break;
    }
    if (cap && pos + done > size) impl_->account(hd->drive, pos + done - size);
    hd->pos += done;
    if (done > 0) hd->dirty = true;
    // The cache keeps a length of its own and has to learn of growth it did not cause.
    if (hd->cache) hd->cache->set_size(std::max(hd->cache->size(), hd->pos));
    return {done, DosErr::None};
}

DosFs::Copied DosFs::copy(std::uint16_t from, std::uint16_t to, std::uint32_t n) {
    Impl::Handle* src = impl_->handle(from);
    Impl::Handle* dst = impl_->handle(to);
    if (!src) return {0, DosErr::InvalidHandle, false};
    if (!dst) return {0, DosErr::InvalidHandle, true};
    if (src->access == 1) return {0, DosErr::AccessDenied, false};
    if (dst->access == 0) return {0, DosErr::AccessDenied, true};
    if (src->cache || dst->cache) {
        // A disk cache serves its own blocks: through a buffer.
        Copied out;
        // At most 64 KiB at a time, however large n is.
        std::vector<char> buffer(std::min<std::uint32_t>(n, 1 << 16));
        while (out.done < n) {
            const Transfer r = read(from, buffer.data(), std::min<std::uint32_t>(n - out.done, buffer.size()));
            if (r.err != DosErr::None) return out.done ? out : Copied{0, r.err, false};
            // The end of the source has to leave the loop before the write, because a write of 0
            // bytes would set the target's length.
            if (r.done == 0) break;
            const Transfer w = write(to, buffer.data(), r.done);
            if (w.err != DosErr::None) {
                // Puts the source pointer back over bytes that did not reach the target, so both
                // pointers stand behind the same last byte copied. An earlier part that succeeded
                // is reported as a short count without the error.
                seek(from, -static_cast<std::int64_t>(r.done), 1);
                return out.done ? out : Copied{0, w.err, true};
            }
            out.done += w.done;
            if (w.done < r.done) {
                // Of 65536 bytes read and 1000 written, the source goes back by 64536.
                seek(from, -static_cast<std::int64_t>(r.done - w.done), 1);
                break;
            }
        }
        return out;
    }
    // The fault hook sees the copy as the read and the write it stands for.
    std::uint32_t wanted = n;
    if (const DosErr e = impl_->hook(FsOp::Read, src->host, wanted); e != DosErr::None) return {0, e, false};
    // Each hook may shorten the copy and the write hook starts from what the read hook left; the
    // minimum stops either from lengthening it.
    wanted = std::min(wanted, n);
    std::uint32_t taken = wanted;
    if (const DosErr e = impl_->hook(FsOp::Write, dst->host, taken); e != DosErr::None) return {0, e, true};
    taken = std::min(taken, wanted);
    impl_->tick();
    // Both pointers have to stay below the largest file size, so the limit is applied to the
    // source and then to the target.
    const std::uint32_t readable = below_limit(src->pos, taken);
    std::uint32_t count = below_limit(dst->pos, readable);
    const Impl::Drive* d = impl_->drive(dst->drive);
    const bool cap = d && d->cap >= 0;
    std::int64_t pos = 0, size = 0;
    if (cap) count = impl_->capped(*dst, count, pos, size);
    if (count == 0) return {};
    const RangeCopied r = copy_range(src->fd, src->pos, dst->fd, dst->pos, count);
    // As with write, an error after some bytes is left out and the shorter count returned;
    // in_write tells which of the two files an error belongs to.
    if (r.done == 0 && r.err != 0)
        return {0, dos_error_of_errno(r.err, r.in_write ? FsOp::Write : FsOp::Read), r.in_write};
    const auto done = static_cast<std::int64_t>(r.done);
    if (cap && pos + done > size) impl_->account(dst->drive, pos + done - size);
    if (done > 0) dst->dirty = true;
    src->pos += done;
    dst->pos += done;
    return {static_cast<std::uint32_t>(r.done), DosErr::None, false};
}

DosFs::Position DosFs::seek(std::uint16_t handle, std::int64_t distance, int whence) {
    Impl::Handle* hd = impl_->handle(handle);
    if (!hd) return {0, DosErr::InvalidHandle};
    if (whence < 0 || whence > 2) return {0, DosErr::InvalidFunction};
    if (const DosErr e = impl_->hook(FsOp::Seek, hd->host); e != DosErr::None) return {0, e};
    impl_->tick();
    std::int64_t base = 0;
    if (whence == 1) {
        base = hd->pos;
    } else if (whence == 2 && hd->cache) {
        // Blocks that are still only in the cache may lie past the end of the host's file, so the
        // cache knows the real end.
        base = hd->cache->size();
    } else if (whence == 2) {
        struct stat st {};
        if (::fstat(hd->fd, &st) != 0) return {0, dos_error_of_errno(errno, FsOp::Seek)};
        base = st.st_size;
    }
    // The first test compares without adding, so a huge distance cannot overflow. A place past the
    // end of the file is allowed up to the limit, and the file does not grow by it. On an error
    // the pointer stays.
    if ((distance > 0 && base > kMaxFileBytes - distance) || base + distance < 0 || base + distance > kMaxFileBytes)
        return {0, DosErr::InvalidFunction};
    hd->pos = base + distance;
    return {hd->pos, DosErr::None};
}

DosFs::Position DosFs::size(std::uint16_t handle) {
    Impl::Handle* hd = impl_->handle(handle);
    if (!hd) return {0, DosErr::InvalidHandle};
    impl_->tick();
    // The host's own length may lack blocks not yet written back.
    if (hd->cache) return {hd->cache->size(), DosErr::None};
    struct stat st {};
    if (::fstat(hd->fd, &st) != 0) return {0, dos_error_of_errno(errno, FsOp::Seek)};
    if (too_large(st.st_size)) return {0, DosErr::AccessDenied};  // grown so by another program
    return {st.st_size, DosErr::None};
}

DosErr DosFs::enable_block_cache(std::uint16_t handle, std::uint32_t block_bytes) {
    Impl::Handle* hd = impl_->handle(handle);
    if (!hd) return DosErr::InvalidHandle;
    // A second call changes nothing, even with another block size.
    if (hd->cache) return DosErr::None;
    const Impl::Drive* d = impl_->drive(hd->drive);
    // The cache must have room for one block at least, so DOS_DISK_CACHE=0 turns it off. Capped
    // drives are left out because cached writes do not count against the cap.
    if (block_bytes == 0 || impl_->disk_cache_bytes < block_bytes || (d && d->cap >= 0))
        return DosErr::InvalidFunction;
    // Another handle on the file would not see the blocks kept here; install ends the cache when
    // such a handle comes later.
    for (const auto& other : impl_->handles)
        if (other && other.get() != hd && other->id == hd->id) return DosErr::InvalidFunction;
    struct stat st {};
    if (::fstat(hd->fd, &st) != 0) return dos_error_of_errno(errno, FsOp::Seek);
    // The default of 16777216 bytes holds 32768 blocks of 512.
    hd->cache = std::make_unique<BlockCache>(hd->fd, block_bytes,
                                             static_cast<std::size_t>(impl_->disk_cache_bytes / block_bytes),
                                             st.st_size);
    return DosErr::None;
}

DosErr DosFs::lock_region(std::uint16_t handle, std::uint32_t offset, std::uint32_t length, bool lock,
                          bool wait) {
    Impl::Handle* hd = impl_->handle(handle);
    if (!hd) return DosErr::InvalidHandle;
    // Before a lock the kept blocks are forgotten, because another process may have changed the
    // region. Before an unlock the changes reach the file while the region is still held.
    if (const DosErr e = impl_->settle(*hd, true); e != DosErr::None) return e;
    impl_->tick();
    // Zeroed as a whole: locks that belong to an open file description require l_pid to be 0.
    struct flock fl {};
    fl.l_type = lock ? F_WRLCK : F_UNLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = offset;
    fl.l_len = length;
    for (;;) {
        // Only taking a lock can wait; an unlock uses the plain call in either case.
        if (::fcntl(hd->fd, wait && lock ? F_OFD_SETLKW : F_OFD_SETLK, &fl) == 0) return DosErr::None;
        if (errno == EINTR) continue;
        return (errno == EAGAIN || errno == EACCES) ? DosErr::LockViolation : DosErr::AccessDenied;
    }
}

DosErr DosFs::get_stamp(std::uint16_t handle, DosStamp& out) {
    Impl::Handle* hd = impl_->handle(handle);
    if (!hd) return DosErr::InvalidHandle;
    // Written back first, so that the time includes changes the cache still held.
    if (const DosErr e = impl_->settle(*hd, false); e != DosErr::None) return e;
    impl_->tick();
    struct stat st {};
    if (::fstat(hd->fd, &st) != 0) return dos_error_of_errno(errno, FsOp::Read);
    out = dos_stamp_of(st.st_mtime);
    return DosErr::None;
}

DosErr DosFs::set_stamp(std::uint16_t handle, DosStamp stamp) {
    Impl::Handle* hd = impl_->handle(handle);
    if (!hd) return DosErr::InvalidHandle;
    // A later write-back would set the file's time to the present, so the blocks go out before the
    // stamp is set.
    if (const DosErr e = impl_->settle(*hd, false); e != DosErr::None) return e;
    impl_->tick();
    struct tm t {};
    // Date 22639 is 15 March 2024: 44 years after 1980, month 3 and day 15. Time 28079 is
    // 13:45:30, with the seconds stored halved. The month goes down by one because struct tm
    // counts from 0.
    t.tm_year = 80 + (stamp.date >> 9);
    t.tm_mon = ((stamp.date >> 5) & 15) - 1;
    t.tm_mday = stamp.date & 31;
    t.tm_hour = stamp.time >> 11;
    t.tm_min = (stamp.time >> 5) & 63;
    t.tm_sec = (stamp.time & 31) * 2;
    // The stamp is local time and does not say whether summer time held, so mktime finds out.
    t.tm_isdst = -1;
    const time_t when = ::mktime(&t);
    if (when == static_cast<time_t>(-1)) return DosErr::InvalidFunction;
    struct timespec ts[2];
    ts[0].tv_sec = 0;
    // The access time is left as it is.
    ts[0].tv_nsec = UTIME_OMIT;
    ts[1].tv_sec = when;
    ts[1].tv_nsec = 0;
    if (::futimens(hd->fd, ts) != 0) return dos_error_of_errno(errno, FsOp::Write);
    return DosErr::None;
}

// ---- names --------------------------------------------------------------------------------

DosErr DosFs::remove(std::string_view path) {
    Impl::Walk w = impl_->walk(path, Impl::Target::Entry);
    if (w.err != DosErr::None) return w.err;
    if (!impl_->named_file(w) || !w.exists) return DosErr::FileNotFound;
    if (!S_ISREG(w.st.st_mode)) return DosErr::AccessDenied;
    if (!owner_writable(w.st)) return DosErr::AccessDenied;
    if (impl_->shares.in_use(id_of(w.st), w.host)) return DosErr::SharingViolation;
    if (const DosErr e = impl_->hook(FsOp::Remove, w.host); e != DosErr::None) return e;
    impl_->tick();
    if (::unlink(w.host.c_str()) != 0) return dos_error_of_errno(errno, FsOp::Remove);
    // Spares the next lookup a failing lstat; the other names of the folder stay kept.
    impl_->names.removed(w.dir_host, w.last.name, base_name(w.host));
    impl_->account(w.drive, -static_cast<std::int64_t>(w.st.st_size));
    return DosErr::None;
}

DosErr DosFs::rename(std::string_view from, std::string_view to) {
    Impl::Walk f = impl_->walk(from, Impl::Target::Entry);
    if (f.err != DosErr::None) return f.err;
    if (!impl_->named_file(f) || !f.exists) return DosErr::FileNotFound;
    if (f.root) return DosErr::AccessDenied;
    Impl::Walk t = impl_->walk(to, Impl::Target::Entry);
    if (t.err != DosErr::None) return t.err;
    if (!impl_->named_file(t)) return DosErr::PathNotFound;
    if (t.drive != f.drive) return DosErr::NotSameDevice;
    if (t.root) return DosErr::AccessDenied;
    std::string target = t.host;
    if (t.exists) {
        // The target exists: that is allowed only when it is the very file being renamed, as in
        // readme.txt to README.TXT, since both spellings lead to one DOS name. The new path is
        // then built from the DOS name, and if it equals the old one there is nothing to do.
        if (id_of(t.st) != id_of(f.st)) return DosErr::AccessDenied;
        target = join(t.dir_host, host_name_of_dos(t.dos.back()));  // a change of case only
        if (target == f.host) return DosErr::None;
    }
    if (S_ISREG(f.st.st_mode) && impl_->shares.in_use(id_of(f.st), f.host)) return DosErr::SharingViolation;
    if (const DosErr e = impl_->hook(FsOp::Rename, f.host); e != DosErr::None) return e;
    impl_->tick();
    // The target cannot be replaced, even if it appears meanwhile.
    bool renamed = ::renameat2(AT_FDCWD, f.host.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0;
    // These errors mean that the host or its file system lacks the no-replace flag. The test by
    // lstat then takes its place ahead of a plain rename; t.exists lets the change of case
    // through.
    if (!renamed && (errno == EINVAL || errno == ENOSYS || errno == ENOTSUP)) {
        struct stat st {};
        if (::lstat(target.c_str(), &st) == 0 && !t.exists) return DosErr::AccessDenied;
        renamed = ::rename(f.host.c_str(), target.c_str()) == 0;
    }
    if (!renamed) return dos_error_of_errno(errno, FsOp::Rename);
    // The new name needs no entry in the listing: it is one of the spellings find_entry tries by
    // itself.
    impl_->names.removed(f.dir_host, f.last.name, base_name(f.host));
    // Renamed: a folder that fails to reach the disk cannot undo that.
    impl_->synced_rename(id_of(f.st), f.dir_host, t.dir_host);
    return DosErr::None;
}

DosErr DosFs::replace(std::string_view from, std::string_view to) {
    Impl::Walk f = impl_->walk(from, Impl::Target::Entry);
    if (f.err != DosErr::None) return f.err;
    if (!impl_->named_file(f) || !f.exists) return DosErr::FileNotFound;
    if (f.root || !S_ISREG(f.st.st_mode)) return DosErr::AccessDenied;
    Impl::Walk t = impl_->walk(to, Impl::Target::Entry);
    if (t.err != DosErr::None) return t.err;
    if (!impl_->named_file(t)) return DosErr::PathNotFound;
    if (t.drive != f.drive) return DosErr::NotSameDevice;
    if (t.root) return DosErr::AccessDenied;
    // This process's own handles are no other user; another process's are.
    if (impl_->shares.in_use_elsewhere(id_of(f.st), f.host)) return DosErr::SharingViolation;
    if (t.exists) {
        // Putting a file in its own place would change nothing.
        if (id_of(t.st) == id_of(f.st)) return DosErr::None;
        if (!S_ISREG(t.st.st_mode) || !owner_writable(t.st) || too_large_file(t.st)) return DosErr::AccessDenied;
        if (impl_->shares.in_use_elsewhere(id_of(t.st), t.host)) return DosErr::SharingViolation;
    }
    // The new file whole on the disk before its name takes the old one's place.
    if (const DosErr e = impl_->sync_data(id_of(f.st), f.host); e != DosErr::None) return e;
    if (const DosErr e = impl_->hook(FsOp::Rename, f.host); e != DosErr::None) return e;
    impl_->tick();
    // The new file takes over the permissions of the one it replaces, before the rename, so the
    // name does not show other rights in between.
    if (t.exists && ::chmod(f.host.c_str(), t.st.st_mode & 07777) != 0)
        return dos_error_of_errno(errno, FsOp::Rename);
    // One host rename swaps the files, so a reader finds the old or the new one under the name and
    // no gap between them.
    if (::rename(f.host.c_str(), t.host.c_str()) != 0) return dos_error_of_errno(errno, FsOp::Rename);
    if (t.exists) impl_->account(t.drive, -static_cast<std::int64_t>(t.st.st_size));
    // In place: a folder that fails to reach the disk cannot undo that.
    impl_->synced_rename(id_of(f.st), f.dir_host, t.dir_host);
    return DosErr::None;
}

DosErr DosFs::mkdir(std::string_view path) {
    Impl::Walk w = impl_->walk(path, Impl::Target::Entry);
    if (w.err != DosErr::None) return w.err;
    if (!impl_->named_file(w)) return DosErr::PathNotFound;
    // Any entry of that name, a file too, gives AccessDenied.
    if (w.exists) return DosErr::AccessDenied;
    if (const DosErr e = impl_->hook(FsOp::MakeDir, w.host); e != DosErr::None) return e;
    impl_->tick();
    if (::mkdir(w.host.c_str(), 0777) != 0) return dos_error_of_errno(errno, FsOp::MakeDir);
    return DosErr::None;
}

DosErr DosFs::rmdir(std::string_view path) {
    Impl::Walk w = impl_->walk(path, Impl::Target::Entry);
    if (w.err != DosErr::None) return w.err;
    if (!impl_->named_file(w) || !w.exists || !S_ISDIR(w.st.st_mode)) return DosErr::PathNotFound;
    if (w.root) return DosErr::AccessDenied;
    // Compared by DOS names, so the host spelling does not matter. Only the current directory of
    // the drive in the path counts, not those of other drives.
    if (impl_->drive(w.drive)->cwd == w.dos) return DosErr::CurrentDirectory;
    if (const DosErr e = impl_->hook(FsOp::RemoveDir, w.host); e != DosErr::None) return e;
    impl_->tick();
    if (::rmdir(w.host.c_str()) != 0) return dos_error_of_errno(errno, FsOp::RemoveDir);
    return DosErr::None;
}

DosErr DosFs::get_attributes(std::string_view path, std::uint8_t& out) {
    Impl::Walk w = impl_->walk(path, Impl::Target::Entry);
    if (w.err != DosErr::None) return w.err;
    if (!impl_->named_file(w) || !w.exists) return DosErr::FileNotFound;
    impl_->tick();
    out = attr_of(w.st);
    return DosErr::None;
}

DosErr DosFs::set_attributes(std::string_view path, std::uint8_t attribute) {
    Impl::Walk w = impl_->walk(path, Impl::Target::Entry);
    if (w.err != DosErr::None) return w.err;
    if (!impl_->named_file(w) || !w.exists) return DosErr::FileNotFound;
    if (attribute & (attr::Volume | attr::Directory)) return DosErr::AccessDenied;
    impl_->tick();
    // A folder accepts the call and keeps its mode.
    if (S_ISDIR(w.st.st_mode)) return DosErr::None;
    mode_t mode = w.st.st_mode & 07777;
    if (attribute & attr::ReadOnly) {
        mode &= ~static_cast<mode_t>(0222);
    } else if (!owner_writable(w.st)) {
        // The mask can only be read by setting it, so it is put back at once. Mode 0444 with mask
        // 022 becomes 0644; the owner's bit is added apart, in case the mask takes that one away
        // as well.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode |= 0222 & ~mask;
        mode |= S_IWUSR;
    }
    // A file that already has the wanted state is not touched.
    if (mode != (w.st.st_mode & 07777) && ::chmod(w.host.c_str(), mode) != 0)
        return dos_error_of_errno(errno, FsOp::Write);
    return DosErr::None;
}

DosErr DosFs::find_first(std::string_view pattern, std::uint8_t attr_mask, FindState& st) {
    // Emptied first, so a find_next after a search that failed early answers NoMoreFiles.
    st = FindState{};
    Impl::Walk w = impl_->walk(pattern, Impl::Target::Pattern);
    if (w.err != DosErr::None) return w.err;
    if (w.last.kind == Component::Kind::Invalid) return DosErr::FileNotFound;
    if (const DosErr e = impl_->hook(FsOp::Find, w.dir_host); e != DosErr::None) return e;
    impl_->tick();
    const Impl::Drive& d = *impl_->drive(w.drive);
    const auto pat = fcb11(w.last.name);
    // The directory bit is the one part of the mask that counts here: files are reported with any
    // mask, folders only when asked for.
    const bool want_dirs = (attr_mask & attr::Directory) != 0;
    auto add = [&](std::string name, const struct stat& s, bool link = false) {
        FindEntry e;
        e.link = link;
        e.attr = attr_of(s);
        e.stamp = dos_stamp_of(s.st_mtime);
        e.size = dos_size(s);
        // The full length beside the one cut to 32 bits in size.
        e.bytes = S_ISDIR(s.st_mode) ? 0 : static_cast<std::uint64_t>(s.st_size);
        e.too_large = too_large_file(s);
        e.name = std::move(name);
        st.entries.push_back(std::move(e));
    };
    // The host's own "." and ".." are passed over by list_folder, so they are made here, and not
    // in the root, where DOS has none.
    if (!w.last.name.empty() && want_dirs && !w.dos.empty()) {
        struct stat s {};
        if (fcb_match(pat, ".") && ::stat(w.dir_host.c_str(), &s) == 0) add(".", s);
        const std::string parent = w.dir_host + "/..";
        if (fcb_match(pat, "..") && ::stat(parent.c_str(), &s) == 0) add("..", s);
    }
    if (!w.last.name.empty()) {
        // The listing is also kept for the lookups of the names it found (a search is often
        // followed by an operation on each file).
        const bool listed = impl_->list_folder(w.dir_host, [&](int dfd, std::string_view n, std::string name) {
            if (!fcb_match(pat, name)) return;
            const std::string host(n);
            struct stat s {};
            // Looked up relative to the open folder. An entry that vanished since it was read is
            // left out without an error.
            if (::fstatat(dfd, host.c_str(), &s, AT_SYMLINK_NOFOLLOW) != 0) return;
            const bool link = S_ISLNK(s.st_mode);
            // A link that leads out of the drive or nowhere does not show. For the others s
            // becomes the state of the target, so size and kind are the target's.
            if (link && impl_->follow(d, join(w.dir_host, n), s) != Impl::Found::Yes) return;
            // Devices, pipes and sockets have no DOS form and are left out.
            if (!S_ISDIR(s.st_mode) && !S_ISREG(s.st_mode)) return;
            if (S_ISDIR(s.st_mode) && !want_dirs) return;
            add(std::move(name), s, link);
        });
        if (!listed) return DosErr::PathNotFound;
    }
    if (st.entries.empty()) return DosErr::NoMoreFiles;
    // The whole result is gathered now and find_next only steps through it, so files removed or
    // made between the calls do not disturb the search.
    st.current = st.entries[0];
    st.next = 1;
    return DosErr::None;
}

DosErr DosFs::find_next(FindState& st) {
    if (st.next >= st.entries.size()) return DosErr::NoMoreFiles;
    st.current = st.entries[st.next++];
    return DosErr::None;
}

DosStamp dos_stamp_of(std::int64_t unix_seconds) {
    const time_t t = static_cast<time_t>(unix_seconds);
    struct tm lt {};
    if (!::localtime_r(&t, &lt)) return {0, (0 << 9) | (1 << 5) | 1};
    // The year has 7 bits counted from 1980, so times outside 1980 to 2107 are held at the ends: 1
    // January 1980 at 0:00, and 31 December 2107 at 23:59:58.
    int year = lt.tm_year + 1900;
    if (year < 1980) return {0, (1 << 5) | 1};
    if (year > 2107) return {static_cast<std::uint16_t>((23 << 11) | (59 << 5) | 29),
                             static_cast<std::uint16_t>((127 << 9) | (12 << 5) | 31)};
    DosStamp s;
    // Seconds are halved to fit 5 bits, so 31 seconds come back as 30.
    s.time = static_cast<std::uint16_t>((lt.tm_hour << 11) | (lt.tm_min << 5) | (lt.tm_sec / 2));
    s.date = static_cast<std::uint16_t>(((year - 1980) << 9) | ((lt.tm_mon + 1) << 5) | lt.tm_mday);
    return s;
}

// ---- files written beside a file ----------------------------------------------------------------

namespace {
std::string directory_part(std::string_view path) {
    const std::size_t cut = path.find_last_of("\\:");
    return std::string(cut == std::string_view::npos ? std::string_view() : path.substr(0, cut + 1));
}
// One sign and up to three letters leave four places of the eight in a DOS name for the number.
std::string temporary_prefix(std::string_view stem) { return "~" + std::string(stem.substr(0, 3)); }
}  // namespace

DosFs::Opened DosFs::create_temporary(std::string_view path, std::string_view stem, std::string& created) {
    return create_numbered(path, temporary_prefix(stem), "TMP", created);
}

DosFs::Opened DosFs::create_numbered(std::string_view path, std::string_view prefix, std::string_view extension,
                                     std::string& created) {
    const std::string dir = directory_part(path);
    // The bound keeps the number within four digits, on which the padding below relies: 7 becomes
    // 0007, and a fifth digit would make the count of zeros wrap round.
    for (int n = 1; n <= 9999; ++n) {
        std::string digits = std::to_string(n);
        digits.insert(0, 4 - digits.size(), '0');
        const std::string name = dir + std::string(prefix) + digits + "." + std::string(extension);
        const Opened o = create_new(name);
        // Only a taken name moves on to the next number. Any other error would meet the next name
        // as well and is returned at once; created is set on success alone.
        if (o.err == DosErr::FileExists) continue;
        if (o.err == DosErr::None) created = name;
        return o;
    }
    return Opened{0, DosErr::FileExists};
}

DosErr DosFs::commit_temporary(std::uint16_t handle, std::string_view temporary, std::string_view target) {
    // The handle is still open during the replacement, which does not count handles of this
    // process as other users. An error from the close below comes after the target already has its
    // new contents.
    const DosErr err = replace(temporary, target);
    if (err != DosErr::None) {
        discard_temporary(handle, temporary);
        return err;
    }
    return close(handle);
}

void DosFs::discard_temporary(std::uint16_t handle, std::string_view temporary) {
    // Closed first, because remove refuses a file that is in use.
    close(handle);
    remove(temporary);
}

int DosFs::remove_stale_temporaries(std::string_view path, std::string_view stem) {
    const std::string dir = directory_part(path);
    FindState found;
    int removed = 0;
    // The same prefix and four places for the number, so only names of the form create_temporary
    // makes are met. No match is no error.
    if (find_first(dir + temporary_prefix(stem) + "????.TMP", 0, found) != DosErr::None) return 0;
    for (const FindEntry& e : found.entries)
        if (remove(dir + e.name) == DosErr::None) ++removed;
    return removed;
}

DosErr DosFs::write_beside(std::string_view path, std::string_view stem, std::string_view bytes) {
    remove_stale_temporaries(path, stem);
    std::string temporary;
    const Opened o = create_temporary(path, stem, temporary);
    if (o.err != DosErr::None) return o.err;
    // Skipped for empty contents: the new file already has length 0.
    if (!bytes.empty()) {
        const Transfer t = write(o.handle, bytes.data(), static_cast<std::uint32_t>(bytes.size()));
        // A short count without an error is how write tells of a full disk. The target has not
        // been touched at that point, so only the temporary file goes.
        if (t.err != DosErr::None || t.done < bytes.size()) {
            discard_temporary(o.handle, temporary);
            return t.err != DosErr::None ? t.err : DosErr::DiskFull;
        }
    }
    return commit_temporary(o.handle, temporary, path);
}

std::optional<std::string> DosFs::read_whole(std::string_view path) {
    const Opened o = open(path, 0, 0);
    if (o.err != DosErr::None) return std::nullopt;
    std::string out;
    char buffer[4096];
    for (;;) {
        const Transfer t = read(o.handle, buffer, sizeof buffer);
        if (t.err != DosErr::None) {
            close(o.handle);
            return std::nullopt;
        }
        out.append(buffer, t.done);
        // A block that is not full marks the end. A file of 8192 bytes takes three reads, the last
        // giving 0.
        if (t.done < sizeof buffer) break;
    }
    close(o.handle);
    return out;
}

}  // namespace platform
