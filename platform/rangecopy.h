// Inside the DOS file layer: bytes copied from one host file to another at given positions,
// inside the kernel where the host can (copy_file_range), through a buffer where it refuses
// (another kind of file system, a file that is no regular file, an old kernel).
#pragma once

#include <sys/types.h>

#include <cstddef>

namespace platform::dosfs_detail {

struct RangeCopied {
    std::size_t done = 0;  // bytes that reached the target
    int err = 0;           // errno of a failed call when nothing was copied (0 otherwise)
    bool in_write = false; // the failure was the target's (else the source's)
};

// Copies up to `length` bytes from `from` at `from_pos` to `to` at `to_pos`; stops early at the
// end of the source and where the target takes no more (a full disk: done < length, err 0).
// The descriptors' own file offsets are not used. `kernel` false takes the buffer at once.
RangeCopied copy_range(int from, off_t from_pos, int to, off_t to_pos, std::size_t length, bool kernel = true);

}  // namespace platform::dosfs_detail
