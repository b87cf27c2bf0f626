/*
 * Checks the in-memory segment sort, and the key order handed to it, against an order worked out
 * here from plain byte strings. Generated blocks go to sort_segment, which returns record indexes;
 * these must follow the keys and name each record once. The other tests hold KeyOrder to one rule:
 * comparing records, leading key words or extracted key strings must never give contradicting
 * answers. Fixed seeds make each run use the same bytes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "sortmerge/keys.h"
#include "sortmerge/segsort.h"

using sortmerge::KeyOrder;

namespace {

formats::SortKey key(int column, int length, bool ascending) {
    return formats::SortKey{column, length, ascending ? formats::Direction::Ascending : formats::Direction::Descending, "N"};
}

// Records of L bytes from a generator of each record's bytes.
template <class Gen>
std::vector<std::uint8_t> block_of(std::size_t n, std::size_t L, Gen gen) {
    std::vector<std::uint8_t> b(n * L);
    // Record by record, byte by byte: generators that draw from the shared rng depend on this
    // order for repeatable data.
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t k = 0; k < L; ++k) b[i * L + k] = gen(i, k);
    return b;
}

// The test's own order: each key's bytes as an unsigned string, reversed for a descending key.
bool sorted_by(const std::vector<std::uint8_t>& block, std::size_t L, const std::vector<std::uint32_t>& order,
               const std::vector<formats::SortKey>& keys) {
    auto part = [&](std::uint32_t r, const formats::SortKey& k) {
        // Record r starts at r * L and columns count from 1. Unsigned characters keep bytes from
        // 128 up above the letters.
        return std::basic_string<unsigned char>(block.data() + r * L + static_cast<std::size_t>(k.column - 1), static_cast<std::size_t>(k.length));
    };
    for (std::size_t i = 1; i < order.size(); ++i)
        for (const formats::SortKey& k : keys) {
            const auto a = part(order[i - 1], k), b = part(order[i], k);
            if (a == b) continue;
            // For a descending key "B" before "A" gives a < b false and ascending false, which
            // agree, so the pair is in order.
            if ((a < b) != k.ascending()) return false;
            break;
        }
    // Once sorted, the indexes must read 0, 1, 2 and so on; a repeated or missing record breaks
    // the run.
    std::vector<std::uint32_t> all(order);
    std::sort(all.begin(), all.end());
    for (std::size_t i = 0; i < all.size(); ++i)
        if (all[i] != i) return false;
    return true;
}

}  // namespace

TEST(SegmentSort, PutsEveryShapeOfSegmentInKeyOrderWithEachRecordOnce) {
    constexpr std::size_t L = 40;
    std::mt19937 rng(11);
    const std::vector<formats::SortKey> two_ways{key(5, 3, true), key(9, 12, false)};
    // The shapes sorted by this key fill a record with one repeated byte, so its first byte
    // settles its place.
    const std::vector<formats::SortKey> one_byte{key(1, 1, true)};
    // Key strings held whole in the index (24 bytes) and longer than it holds (31 bytes).
    const std::vector<formats::SortKey> whole{key(1, 20, true), key(21, 4, false)};
    // In the 31-byte shape the first 26 key bytes are all 'n': 20 from the first key, then record
    // columns 25 to 30. The order therefore turns on key bytes 27 to 31, beyond the 24 held in the
    // index.
    const std::vector<formats::SortKey> longer{key(1, 20, false), key(25, 11, true)};
    const struct {
        const char* shape;
        std::size_t n;
        std::function<std::uint8_t(std::size_t, std::size_t)> gen;
        std::vector<formats::SortKey> keys;
    } cases[] = {
        {"one record", 1, [&](std::size_t, std::size_t) { return std::uint8_t('x'); }, two_ways},
        {"two records", 2, [&](std::size_t i, std::size_t) { return std::uint8_t(200 - i); }, two_ways},
        {"random, high bytes too", 5000, [&](std::size_t, std::size_t) { return std::uint8_t(rng()); }, two_ways},
        {"few values, many ties", 5000, [&](std::size_t, std::size_t) { return std::uint8_t('a' + rng() % 3); }, two_ways},
        {"all equal", 4000, [&](std::size_t, std::size_t) { return std::uint8_t('='); }, two_ways},
        {"24-byte keys, ties late in the key", 5000,
         [&](std::size_t, std::size_t k) { return std::uint8_t(k < 18 ? 'n' : 'a' + rng() % 4); }, whole},
        {"31-byte keys, ties late in the key", 5000,
         [&](std::size_t, std::size_t k) { return std::uint8_t(k < 30 ? 'n' : 'a' + rng() % 4); }, longer},
        {"already in order", 4000, [&](std::size_t i, std::size_t) { return std::uint8_t(i * 256 / 4000); }, one_byte},
        {"reversed", 4000, [&](std::size_t i, std::size_t) { return std::uint8_t(255 - i * 256 / 4000); }, one_byte},
        {"saw teeth", 6000, [&](std::size_t i, std::size_t) { return std::uint8_t(i % 7); }, one_byte},
        {"organ pipe", 6001, [&](std::size_t i, std::size_t) { return std::uint8_t(i < 3000 ? i % 251 : (6000 - i) % 251); }, one_byte},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shape);
        const std::vector<std::uint8_t> block = block_of(c.n, L, c.gen);
        const std::vector<std::uint32_t> order = sortmerge::sort_segment(block.data(), c.n, L, KeyOrder::in_records(c.keys));
        // A wrong size has to stop the test, since sorted_by measures the indexes against the
        // length of the order itself and would accept a missing tail.
        ASSERT_EQ(order.size(), c.n);
        EXPECT_TRUE(sorted_by(block, L, order, c.keys));
    }
}

TEST(SegmentSort, KeyPrefixesNeverDisagreeWithTheWholeComparison) {
    std::mt19937 rng(5);
    // The sets are 3, 14 and 12 bytes long, so the last two cannot fit one 64-bit word.
    const std::vector<std::vector<formats::SortKey>> key_sets = {
        {key(1, 3, true)}, {key(1, 3, false), key(7, 2, true), key(2, 9, false)}, {key(4, 12, true)}};
    for (const auto& keys : key_sets) {
        const KeyOrder order = KeyOrder::in_records(keys);
        for (int words = 1; words <= 3; ++words) {
            for (int i = 0; i < 20000; ++i) {
                std::uint8_t a[16], b[16];
                for (int k = 0; k < 16; ++k) {
                    // Gives 0 to 3 or 252 to 255, so ties are common and a signed comparison would
                    // show up.
                    a[k] = static_cast<std::uint8_t>(rng() % 4 + 252 * (rng() % 2));
                    // Two draws in three copy a's byte, which makes long common beginnings and
                    // full ties frequent.
                    b[k] = rng() % 3 ? a[k] : static_cast<std::uint8_t>(rng() % 4 + 252 * (rng() % 2));
                }
                const int c = order.compare(a, b);
                // Zeroed so that words beyond the requested count are equal on both sides and
                // cannot decide the array comparison.
                std::array<std::uint64_t, 3> pa{}, pb{};
                order.prefix(a, pa.data(), words);
                order.prefix(b, pb.data(), words);
                if (pa < pb) {
                    ASSERT_LT(c, 0);
                }
                if (pa > pb) {
                    ASSERT_GT(c, 0);
                }
                // Equal prefixes prove equal keys only when no key byte lies outside the words;
                // otherwise they leave the result open.
                if (!order.beyond_prefix(words)) {
                    ASSERT_EQ(pa == pb, c == 0);
                }
            }
        }
    }
}

TEST(SegmentSort, KeyStringsCompareAsTheirRecordsDo) {
    const std::vector<formats::SortKey> keys{key(3, 2, false), key(1, 1, true)};
    const KeyOrder records = KeyOrder::in_records(keys), strings = KeyOrder::in_key_strings(keys);
    // The second byte belongs to no key. The key strings are "AZb", "AZa" and "BAa": bytes 3 and 4
    // first, then byte 1.
    const std::uint8_t r1[] = {'b', 'x', 'A', 'Z'}, r2[] = {'a', 'y', 'A', 'Z'}, r3[] = {'a', 'y', 'B', 'A'};
    std::uint8_t k1[3], k2[3], k3[3];
    records.key_string(r1, k1);
    records.key_string(r2, k2);
    records.key_string(r3, k3);
    EXPECT_EQ(std::string(k1, k1 + 3), "AZb");
    EXPECT_EQ(records.key_length(), 3u);
    EXPECT_GT(records.compare(r1, r2), 0);
    // The strings keep descending bytes unreversed, so this comparison must still apply each
    // direction, at the keys' new places 1 to 2 and 3.
    EXPECT_GT(strings.compare(k1, k2), 0);
    EXPECT_GT(records.compare(r2, r3), 0);  // "AZ" after "BA" descending
    EXPECT_GT(strings.compare(k2, k3), 0);
    EXPECT_EQ(strings.compare(k1, k1), 0);
}
