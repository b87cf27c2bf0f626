// Inside the DOS file layer: what the listing of a host folder gave, kept between lookups so
// that a DOS name whose host spelling is in mixed case is found without reading the folder
// again. A kept spelling is only a guess that the caller confirms with one lstat (a removed
// file is never found through it); "no such name" is answered from a kept listing only while
// the folder is provably unchanged since it was read (same inode, size, modification and change
// time, and those times older than the listing by more than the host's time granularity), so a
// file another process created is never missed.
#pragma once

#include <sys/stat.h>
#include <time.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform::dosfs_detail {

class FolderNames {
public:
    // The host spellings kept for DOS name `dos` in folder `dir`, the caller's preferred ones
    // first (in the order of `preferred`, then listing order); empty when none is kept.
    std::vector<std::string> spellings(const std::string& dir, const std::string& dos,
                                       const std::vector<std::string>& preferred) const;
    // Whether the kept listing of `dir` still stands for the folder, whose current state is
    // `now` (the caller's stat of the folder).
    bool current(const std::string& dir, const struct stat& now) const;
    // Whether a listing of `dir` is kept at all.
    bool kept(const std::string& dir) const { return folders_.count(dir) != 0; }

    // A new listing of `dir`: `before` is the folder's stat taken before its first entry was
    // read and `listed_at` the real-time clock then; then each visible entry with `add`.
    void begin(const std::string& dir, const struct stat& before, const struct timespec& listed_at);
    void add(const std::string& dir, const std::string& dos, std::string_view host);

    // This process removed or renamed away the host entry `host` (DOS name `dos`) of `dir`.
    void removed(const std::string& dir, const std::string& dos, std::string_view host);
    // Forgets what is kept of `dir`.
    void forget(const std::string& dir) { folders_.erase(dir); }

    // Folders kept at most; a new one beyond it starts the cache afresh.
    static constexpr std::size_t kMaxFolders = 64;
    // How much older than the listing the folder's times must be before an absent name is
    // trusted: covers the coarse clocks of the host file systems (network shares, FAT).
    static constexpr std::int64_t kGranularityNs = 2'000'000'000;

private:
    struct Folder {
        std::uint64_t device = 0, inode = 0;
        std::int64_t size = 0;
        struct timespec mtime {}, ctime {};
        struct timespec listed_at {};
        std::unordered_map<std::string, std::vector<std::string>> by_dos;
    };
    std::unordered_map<std::string, Folder> folders_;
};

}  // namespace platform::dosfs_detail
