#include "sortmerge/segsort.h"

#include <array>
#include <tuple>
#include <utility>

namespace sortmerge {

namespace {

// An index entry: the record's number and the first 8 x W bytes of its key, which decide every
// comparison of a key string that fits them, and most others, without touching the record.
template <int W>
struct Entry {
    std::array<std::uint64_t, W> prefix;
    std::uint32_t record;
};

template <int W>
void sort_entries(std::vector<Entry<W>>& e, const std::uint8_t* block, std::size_t L, const KeyOrder& order) {
    const std::size_t n = e.size();
    const bool full = order.beyond_prefix(W);
    const auto before = [&](const Entry<W>& a, const Entry<W>& b) {
        for (int w = 0; w < W; ++w)
            if (a.prefix[w] != b.prefix[w]) return a.prefix[w] < b.prefix[w];
        return full && order.compare(block + a.record * L, block + b.record * L) < 0;
    };
    std::array<std::pair<std::int64_t, std::int64_t>, 64> stack{};
    int depth = 0;
    std::int64_t low = 0, high = static_cast<std::int64_t>(n) - 1;
    while (n > 1) {
        const Entry<W> pivot = e[static_cast<std::size_t>((low + high) / 2)];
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
                stack[static_cast<std::size_t>(depth++)] = {low, j};
                low = i;
            } else {
                stack[static_cast<std::size_t>(depth++)] = {i, high};
                high = j;
            }
        } else if (left) {
            high = j;
        } else if (right) {
            low = i;
        } else if (depth > 0) {
            std::tie(low, high) = stack[static_cast<std::size_t>(--depth)];
        } else {
            break;
        }
    }
}

template <int W>
std::vector<std::uint32_t> sort_with(const std::uint8_t* block, std::size_t n, std::size_t L, const KeyOrder& order) {
    std::vector<Entry<W>> e(n);
    for (std::size_t i = 0; i < n; ++i) {
        order.prefix(block + i * L, e[i].prefix.data(), W);
        e[i].record = static_cast<std::uint32_t>(i);
    }
    sort_entries(e, block, L, order);
    std::vector<std::uint32_t> out(n);
    for (std::size_t i = 0; i < n; ++i) out[i] = e[i].record;
    return out;
}

}  // namespace

std::vector<std::uint32_t> sort_segment(const std::uint8_t* block, std::size_t n, std::size_t L, const KeyOrder& order) {
    // Keys of up to 24 bytes are held whole in the index; longer ones by their first 16 bytes.
    if (!order.beyond_prefix(1)) return sort_with<1>(block, n, L, order);
    if (!order.beyond_prefix(2)) return sort_with<2>(block, n, L, order);
    if (!order.beyond_prefix(3)) return sort_with<3>(block, n, L, order);
    return sort_with<2>(block, n, L, order);
}

}  // namespace sortmerge
