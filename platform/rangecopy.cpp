// Host range copies (see rangecopy.h).
#include "platform/rangecopy.h"

#include <unistd.h>

#include <cerrno>
#include <vector>

namespace platform::dosfs_detail {

namespace {

// The errors by which a host says it cannot copy these files inside the kernel.
bool refused(int e) { return e == EXDEV || e == EINVAL || e == ENOSYS || e == EOPNOTSUPP || e == EBADF || e == EPERM; }

// These errors mean the target takes no more. Callers of this test report them as a short copy
// with err left at 0, not as a failure.
bool full(int e) { return e == ENOSPC || e == EDQUOT || e == EFBIG; }

// Finishes a copy from byte `done` on. The positions stay those of the whole copy and `done` is
// added to each, so the returned count includes what was moved before the call.
RangeCopied through_buffer(int from, off_t from_pos, int to, off_t to_pos, std::size_t length, std::size_t done) {
    RangeCopied out;
    out.done = done;
    // At most 65536 bytes. With nothing left to copy the buffer is empty, but then the loop is not
    // entered either.
    std::vector<char> buffer(std::min<std::size_t>(length - done, 1 << 16));
    while (out.done < length) {
        const std::size_t want = std::min(buffer.size(), length - out.done);
        const ssize_t r = ::pread(from, buffer.data(), want, from_pos + static_cast<off_t>(out.done));
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) {
            // Once bytes have been copied, a read error shows only as done < length.
            if (out.done == 0) out.err = errno;
            return out;
        }
        if (r == 0) return out;  // the end of the source
        std::size_t written = 0;
        // pwrite may take less than it is given: of 65536 bytes read it may write 4096, and the
        // next round goes on from buffer byte 4096.
        while (written < static_cast<std::size_t>(r)) {
            const ssize_t w = ::pwrite(to, buffer.data() + written, static_cast<std::size_t>(r) - written,
                                       to_pos + static_cast<off_t>(out.done + written));
            if (w > 0) {
                written += static_cast<std::size_t>(w);
                continue;
            }
            if (w < 0 && errno == EINTR) continue;
            // The written part of this block is counted before the test below, so err is set only
            // when not one byte reached the target.
            out.done += written;
            if (w < 0 && !full(errno) && out.done == 0) {
                out.err = errno;
                out.in_write = true;
            }
            return out;
        }
        out.done += written;
    }
    return out;
}

}  // namespace

RangeCopied copy_range(int from, off_t from_pos, int to, off_t to_pos, std::size_t length, bool kernel) {
    RangeCopied out;
    if (!kernel) return through_buffer(from, from_pos, to, to_pos, length, 0);
    while (out.done < length) {
        // Fresh positions each round. Given pointers, copy_file_range moves these and leaves the
        // descriptors' own offsets alone.
        loff_t in = from_pos + static_cast<loff_t>(out.done);
        loff_t at = to_pos + static_cast<loff_t>(out.done);
        const ssize_t r = ::copy_file_range(from, &in, to, &at, length - out.done, 0);
        if (r > 0) {
            out.done += static_cast<std::size_t>(r);
            continue;
        }
        if (r == 0) return out;  // the end of the source
        if (errno == EINTR) continue;
        // A refusal can come after some rounds have succeeded; passing out.done makes the buffer
        // go on from there instead of starting again.
        if (refused(errno)) return through_buffer(from, from_pos, to, to_pos, length, out.done);
        if (full(errno)) return out;
        // Which side failed is not said: the buffer's own calls tell.
        return through_buffer(from, from_pos, to, to_pos, length, out.done);
    }
    return out;
}

}  // namespace platform::dosfs_detail
