// Far buffers of the routine library: a buffer is the 64 KB segment it lies in and 16-bit
// offsets into it, so every record slot of a block buffer lies within one segment and one
// transfer moves at most 65,535 bytes. No routine reaches outside the segment's bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace lowlevel {

// The bytes of a segment (at most 65,536 of them are reachable through 16-bit offsets).
using Segment = std::span<std::uint8_t>;
inline constexpr std::size_t kSegmentBytes = 65536;

// Whether `count` bytes from `offset` lie inside the segment.
constexpr bool fits(Segment seg, std::size_t offset, std::size_t count) {
    const std::size_t size = seg.size() < kSegmentBytes ? seg.size() : kSegmentBytes;
    return offset <= size && count <= size - offset;
}

}  // namespace lowlevel
