// DOS share modes held with open file description locks (the table is in dosfs_detail.h).
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

#include "platform/dosfs_detail.h"

namespace platform::dosfs_detail {

namespace {

// Makes the opens of separate processes visible to each other by holding one-byte read locks on
// the file itself, far past any data. An open is first compared with this process's own records,
// then its lock bits are raised under the gate and the bytes are probed for other holders; a
// conflict takes back just what was raised. Closing lowers the locks to what the remaining opens
// need, and the in-use queries probe the same bytes without adding locks.
constexpr unsigned kR = 1, kW = 2, kDR = 4, kDW = 8;
constexpr unsigned kAllBits[] = {kR, kW, kDR, kDW};

std::int64_t offset_of(unsigned bit) {
    switch (bit) {
        case kR: return ShareTable::kLockBase + 1;
        case kW: return ShareTable::kLockBase + 2;
        case kDR: return ShareTable::kLockBase + 3;
        case kDW: return ShareTable::kLockBase + 4;
        default: return ShareTable::kLockBase;  // the gate
    }
}

bool set_lock(int fd, std::int64_t offset, short type, bool wait = false) {
    // Zeroing matters: open file description locks require l_pid to be 0.
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = offset;
    fl.l_len = 1;
    for (;;) {
        if (::fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &fl) == 0) return true;
        if (errno != EINTR) return false;
    }
}

// Whether another open file description holds a lock on one of the `length` bytes from `offset`.
bool held_by_other(int fd, std::int64_t offset, std::int64_t length = 1) {
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = offset;
    fl.l_len = length;
    if (::fcntl(fd, F_OFD_GETLK, &fl) != 0) return false;
    return fl.l_type != F_UNLCK;
}

// The gate is held for a few system calls at a time; a holder that never lets go (a stopped
// process) makes the open fail as a sharing violation after about two seconds.
bool take_gate(int fd) {
    for (int tries = 0; tries < 2000; ++tries) {
        if (set_lock(fd, ShareTable::kLockBase, F_WRLCK)) return true;
        // Both codes mean that another holder has the byte; after any other error waiting cannot
        // help.
        if (errno != EAGAIN && errno != EACCES) return false;
        const struct timespec ms{0, 1000000};
        ::nanosleep(&ms, nullptr);
    }
    return false;
}

unsigned denies(OpenMode m) {
    switch (m.share) {
        case 0: return m.access == 0 ? kDW : kDR | kDW;
        case 1: return kDR | kDW;
        case 2: return kDW;
        case 3: return kDR;
        default: return 0;
    }
}

// Never 0, so each open holds R or W; the in-use queries rely on this.
unsigned wants(OpenMode m) { return m.access == 0 ? kR : m.access == 1 ? kW : kR | kW; }

// Whether an open with `bits` conflicts with another holder of `other` bits.
bool bits_conflict(unsigned bits, unsigned other) {
    // The tests mirror each other, so the order of the two opens does not change the answer.
    return ((bits & kR) && (other & kDR)) || ((bits & kW) && (other & kDW)) ||
           ((bits & kDR) && (other & kR)) || ((bits & kDW) && (other & kW));
}

}  // namespace

// A read-only compatibility open gives 1 + 8 = 9, one for both directions 1 + 2 + 4 + 8 = 15. 9
// against 9 coexists, 15 against 9 conflicts.
unsigned lock_bits(OpenMode m) { return wants(m) | denies(m); }

bool conflict_in_process(OpenMode held, OpenMode wanted) {
    if (held.share == 0 && wanted.share == 0) return false;
    return bits_conflict(lock_bits(wanted), lock_bits(held));
}

ShareTable::~ShareTable() { clear(); }

void ShareTable::clear() {
    for (auto& [key, f] : files_)
        if (f.lock_fd >= 0) ::close(f.lock_fd);
    files_.clear();
}

DosErr ShareTable::acquire(const FileId& id, const std::string& host_path, OpenMode mode,
                           std::uint16_t handle) {
    const Key key{id.device, id.inode};
    auto it = files_.find(key);
    const bool fresh = it == files_.end();
    if (!fresh) {
        // The process's opens share one lock descriptor, so the probes further down cannot see
        // them; the records must answer here.
        for (const auto& [h, held] : it->second.opens)
            if (conflict_in_process(held, mode)) return DosErr::SharingViolation;
    }
    // A first open is built in this local and enters the table only on success, so a refusal
    // leaves no entry.
    File f;
    File& file = fresh ? f : it->second;
    if (fresh) {
        // The gate's write lock needs a writable descriptor; read locks and probes manage with a
        // read-only one. Close-on-exec keeps a started program from holding the locks on.
        file.lock_fd = ::open(host_path.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY);
        file.gate = file.lock_fd >= 0;
        if (file.lock_fd < 0) file.lock_fd = ::open(host_path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
        // Without a readable descriptor the file is shared without locks.
    }
    if (file.lock_fd >= 0) {
        if (file.gate && !take_gate(file.lock_fd)) {
            if (errno == EAGAIN || errno == EACCES) {
                if (fresh) ::close(file.lock_fd);
                return DosErr::SharingViolation;
            }
            file.gate = false;  // the file system has no locks of this kind
        }
        const unsigned mine = lock_bits(mode);
        // With 9 held and 15 wanted, only 6 (W and DR) is raised, so taking it back leaves the
        // earlier open's locks alone.
        const unsigned raise = mine & ~file.held;
        bool locks_work = true;
        // Raising comes before probing: without a gate, two racing processes may then both be
        // refused, but cannot both miss each other.
        for (unsigned b : kAllBits)
            if ((raise & b) && !set_lock(file.lock_fd, offset_of(b), F_RDLCK)) locks_work = false;
        unsigned others = 0;
        if (locks_work)
            for (unsigned b : kAllBits)
                if (held_by_other(file.lock_fd, offset_of(b))) others |= b;
        const bool conflict = locks_work && bits_conflict(mine, others);
        // When a lock could not be set, the partial raise is undone and the open goes on without
        // locks.
        if (conflict || !locks_work) {
            for (unsigned b : kAllBits)
                if (raise & b) set_lock(file.lock_fd, offset_of(b), F_UNLCK);
        }
        if (file.gate) set_lock(file.lock_fd, kLockBase, F_UNLCK);
        if (conflict) {
            if (fresh) ::close(file.lock_fd);
            return DosErr::SharingViolation;
        }
        if (locks_work) file.held |= raise;
    }
    file.opens.emplace_back(handle, mode);
    if (fresh) files_.emplace(key, std::move(f));
    return DosErr::None;
}

void ShareTable::release(const FileId& id, std::uint16_t handle) {
    auto it = files_.find({id.device, id.inode});
    if (it == files_.end()) return;
    File& f = it->second;
    std::erase_if(f.opens, [&](const auto& o) { return o.first == handle; });
    if (f.opens.empty()) {
        if (f.lock_fd >= 0) ::close(f.lock_fd);
        files_.erase(it);
        return;
    }
    unsigned still = 0;
    for (const auto& o : f.opens) still |= lock_bits(o.second);
    // With opens of 9 and 15, closing the second drops 6. No gate is needed, since lowering cannot
    // create a conflict.
    const unsigned drop = f.held & ~still;
    for (unsigned b : kAllBits)
        if (drop & b) set_lock(f.lock_fd, offset_of(b), F_UNLCK);
    f.held &= still;
}

bool ShareTable::in_use(const FileId& id, const std::string& host_path) const {
    if (files_.count({id.device, id.inode})) return true;
    const int fd = ::open(host_path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return false;
    const bool used = held_by_other(fd, offset_of(kR), 2);  // the R byte and the W byte after it
    ::close(fd);
    return used;
}

bool ShareTable::in_use_elsewhere(const FileId& id, const std::string& host_path) const {
    const auto it = files_.find({id.device, id.inode});
    if (it == files_.end()) return in_use(id, host_path);
    // Asked on this process's own lock descriptor, only other descriptions' locks answer.
    const int fd = it->second.lock_fd;
    return fd >= 0 && (held_by_other(fd, offset_of(kR)) || held_by_other(fd, offset_of(kW)));
}

}  // namespace platform::dosfs_detail
