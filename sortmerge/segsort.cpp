#include "sortmerge/segsort.h"

#include <array>
#include <tuple>
#include <utility>

namespace sortmerge {

namespace {

// An index entry: the record's number and its key prefix, which decides most comparisons
// without touching the record.
struct Entry {
    std::uint64_t prefix;
    std::uint32_t record;
};

struct Ranges {
    std::array<std::pair<std::int64_t, std::int64_t>, 64> stack{};
    int depth = 0;
};

}  // namespace

std::vector<std::uint32_t> sort_segment(const std::uint8_t* block, std::size_t n, std::size_t L, const KeyOrder& order) {
    std::vector<Entry> e(n);
    for (std::size_t i = 0; i < n; ++i) e[i] = Entry{order.prefix(block + i * L), static_cast<std::uint32_t>(i)};
    const bool full = order.beyond_prefix();
    const auto before = [&](const Entry& a, const Entry& b) {
        if (a.prefix != b.prefix) return a.prefix < b.prefix;
        return full && order.compare(block + a.record * L, block + b.record * L) < 0;
    };

    Ranges r;
    std::int64_t low = 0, high = static_cast<std::int64_t>(n) - 1;
    while (n > 1) {
        const Entry pivot = e[static_cast<std::size_t>((low + high) / 2)];
        std::int64_t i = low, j = high;
        do {
            while (before(e[static_cast<std::size_t>(i)], pivot)) ++i;
            while (before(pivot, e[static_cast<std::size_t>(j)])) --j;
            if (j >= i) {
                if (j > i) std::swap(e[static_cast<std::size_t>(i)], e[static_cast<std::size_t>(j)]);
                ++i;
                --j;
            }
        } while (j >= i);
        const bool left = j > low, right = i < high;
        if (left && right) {
            // The larger part waits; the smaller is partitioned next.
            if (j - low > high - i) {
                r.stack[static_cast<std::size_t>(r.depth++)] = {low, j};
                low = i;
            } else {
                r.stack[static_cast<std::size_t>(r.depth++)] = {i, high};
                high = j;
            }
        } else if (left) {
            high = j;
        } else if (right) {
            low = i;
        } else if (r.depth > 0) {
            std::tie(low, high) = r.stack[static_cast<std::size_t>(--r.depth)];
        } else {
            break;
        }
    }
    std::vector<std::uint32_t> out(n);
    for (std::size_t i = 0; i < n; ++i) out[i] = e[i].record;
    return out;
}

}  // namespace sortmerge
