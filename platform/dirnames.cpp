// The kept listings of host folders (see dirnames.h).
#include "platform/dirnames.h"

#include <algorithm>

namespace platform::dosfs_detail {

namespace {

// Wide enough for present-day clocks: about 1.7 thousand million seconds become 1.7e18, below the
// 9.2e18 that 64 signed bits hold.
std::int64_t ns_of(const struct timespec& t) {
    return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

bool same_time(const struct timespec& a, const struct timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

}  // namespace

std::vector<std::string> FolderNames::spellings(const std::string& dir, const std::string& dos,
                                                const std::vector<std::string>& preferred) const {
    // Two passes keep the order: first those preferred names that were really listed, then the
    // rest. Each pass skips what is already in out, so a name listed or preferred twice costs the
    // caller one lstat.
    const auto f = folders_.find(dir);
    if (f == folders_.end()) return {};
    const auto e = f->second.by_dos.find(dos);
    if (e == f->second.by_dos.end()) return {};
    std::vector<std::string> out;
    for (const std::string& p : preferred)
        if (std::find(e->second.begin(), e->second.end(), p) != e->second.end() &&
            std::find(out.begin(), out.end(), p) == out.end())
            out.push_back(p);
    for (const std::string& h : e->second)
        if (std::find(out.begin(), out.end(), h) == out.end()) out.push_back(h);
    return out;
}

bool FolderNames::current(const std::string& dir, const struct stat& now) const {
    const auto it = folders_.find(dir);
    if (it == folders_.end()) return false;
    const Folder& f = it->second;
    // Device and inode catch another folder put under the same path, which could carry equal
    // times.
    if (f.device != static_cast<std::uint64_t>(now.st_dev) || f.inode != static_cast<std::uint64_t>(now.st_ino) ||
        f.size != static_cast<std::int64_t>(now.st_size) || !same_time(f.mtime, now.st_mtim) ||
        !same_time(f.ctime, now.st_ctim))
        return false;
    // A change within the clock's granularity before the listing would leave the times as
    // they were: such a listing cannot say that a name is absent.
    const std::int64_t changed = std::max(ns_of(f.mtime), ns_of(f.ctime));
    // Strictly more than two seconds: a folder changed at second 100 and listed at 101.5 is not
    // trusted, one listed at 103 is.
    return ns_of(f.listed_at) - changed > kGranularityNs;
}

void FolderNames::begin(const std::string& dir, const struct stat& before, const struct timespec& listed_at) {
    // Only a folder not kept yet can empty the cache: the 65th clears the 64 before it, while
    // reading a kept one again replaces just its own listing.
    if (folders_.size() >= kMaxFolders && !folders_.count(dir)) folders_.clear();
    Folder& f = folders_[dir];
    f.device = static_cast<std::uint64_t>(before.st_dev);
    f.inode = static_cast<std::uint64_t>(before.st_ino);
    f.size = static_cast<std::int64_t>(before.st_size);
    f.mtime = before.st_mtim;
    f.ctime = before.st_ctim;
    f.listed_at = listed_at;
    f.by_dos.clear();
}

void FolderNames::add(const std::string& dir, const std::string& dos, std::string_view host) {
    const auto it = folders_.find(dir);
    if (it == folders_.end()) return;
    // Two host names may share one DOS name, so both are appended here.
    it->second.by_dos[dos].emplace_back(host);
}

void FolderNames::removed(const std::string& dir, const std::string& dos, std::string_view host) {
    const auto it = folders_.find(dir);
    if (it == folders_.end()) return;
    const auto e = it->second.by_dos.find(dos);
    if (e == it->second.by_dos.end()) return;
    std::erase(e->second, std::string(host));
    // An empty list would look like a name with no spelling, so the key goes with its last one.
    if (e->second.empty()) it->second.by_dos.erase(e);
}

}  // namespace platform::dosfs_detail
