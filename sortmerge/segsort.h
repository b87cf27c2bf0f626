// The sort program's in-memory sort of one segment: the n records of a block of n x L bytes
// stay where they are; an index of them is put in key order by an iterative quicksort (the
// middle entry a copy as pivot, i running up past entries before it, j down past entries after
// it, swapping while j >= i). Of the two parts left, the larger waits on the stack and the
// smaller is sorted next, so the stack never holds more than log2(n) ranges. Equal keys may end
// in either order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "sortmerge/keys.h"

namespace sortmerge {

// The records of the block (record i at i x L, from 0) in key order: their numbers from 0.
std::vector<std::uint32_t> sort_segment(const std::uint8_t* block, std::size_t n, std::size_t L, const KeyOrder& order);

}  // namespace sortmerge
