// Large files for tests at no cost in disk space: a host file made as long as asked by a sparse
// tail behind its real bytes, and a look at such a file (its length, time stamp and first bytes)
// to tell that nothing changed it, without reading it whole.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace platform::testing {

// Writes `head` to the host file and extends it with a sparse tail to `bytes` in all; false when
// the host's file system cannot (the test then skips).
inline bool make_sparse(const std::filesystem::path& file, std::string_view head, std::uint64_t bytes) {
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(head.data(), static_cast<std::streamsize>(head.size()));
    }
    std::error_code ec;
    std::filesystem::resize_file(file, bytes, ec);
    return !ec;
}

struct FileLook {
    std::uintmax_t size = 0;
    std::filesystem::file_time_type stamp;
    std::string head;  // the first 64 KB
    friend bool operator==(const FileLook&, const FileLook&) = default;
};

inline FileLook look_at(const std::filesystem::path& file) {
    FileLook l;
    std::error_code ec;
    l.size = std::filesystem::file_size(file, ec);
    l.stamp = std::filesystem::last_write_time(file, ec);
    std::ifstream in(file, std::ios::binary);
    l.head.assign(64 * 1024, '\0');
    in.read(l.head.data(), static_cast<std::streamsize>(l.head.size()));
    l.head.resize(static_cast<std::size_t>(in.gcount()));
    return l;
}

}  // namespace platform::testing
