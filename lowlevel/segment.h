// Far buffers of the routine library: a buffer is the 64 KB segment it lies in and 16-bit
// offsets into it, so every record slot of a block buffer lies within one segment and one
// transfer moves at most 65,535 bytes. No routine reaches outside the segment's bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace lowlevel {

// The bytes of a segment (at most 65,536 of them are reachable through 16-bit offsets); a
// routine that only reads the buffer takes a ConstSegment.
using Segment = std::span<std::uint8_t>;
using ConstSegment = std::span<const std::uint8_t>;
inline constexpr std::size_t kSegmentBytes = 65536;

// The bytes of the segment that 16-bit offsets reach.
constexpr std::size_t reach(ConstSegment seg) { return seg.size() < kSegmentBytes ? seg.size() : kSegmentBytes; }

// Whether `count` bytes from `offset` lie inside the segment.
constexpr bool fits(ConstSegment seg, std::size_t offset, std::size_t count) {
    return offset <= reach(seg) && count <= reach(seg) - offset;
}

}  // namespace lowlevel
