// The bytes of index files built by a fixed run of inserts and deletes, pinned by a digest: a
// change of the engine's speed must leave every file it writes as it was. Each run uses random
// keys from a fixed seed; the digest covers the whole file.
#include <random>

#include "idx_helpers.h"
#include "indexengine/idxcheck.h"

using namespace idxtest;

namespace {

std::uint64_t fnv1a(const std::string& bytes) {
    std::uint64_t h = 1469598103934665603ull;
    for (unsigned char c : bytes) h = (h ^ c) * 1099511628211ull;
    return h;
}

struct BuildRun {
    const char* name;
    int K;
    bool unique;
    int buffers;
    int inserts;
    int delete_every;  // one delete of an earlier pair after every this many inserts (0: none)
    int alphabet;      // key bytes drawn from the first `alphabet` letters (few: many equal keys)
    std::uint64_t digest;
    std::size_t size;
};

// Builds the index of run p; the file's bytes.
std::string build(const BuildRun& p, long disk_cache = -1) {
    Rig r(p.buffers, indexengine::EntryLayer::Current, disk_cache);
    const std::int16_t h = r.create("BUILT.I01", p.K, p.unique, "\x01");
    std::mt19937_64 rng(77);
    std::vector<std::pair<std::string, std::int32_t>> done;
    for (int i = 1; i <= p.inserts; ++i) {
        std::string k(static_cast<std::size_t>(p.K), ' ');
        for (char& c : k) c = static_cast<char>('A' + rng() % static_cast<unsigned>(p.alphabet));
        const int err = r.insert(h, k, i);
        if (err != 0 && !(p.unique && err == 124)) {
            ADD_FAILURE() << "insert " << i << ": " << err;
            return {};
        }
        if (err == 0) done.emplace_back(k, i);
        if (p.delete_every > 0 && i % p.delete_every == 0 && !done.empty()) {
            const std::size_t at = rng() % done.size();
            if (r.erase(h, done[at].first, done[at].second) != 0) {
                ADD_FAILURE() << "delete after insert " << i;
                return {};
            }
            done[at] = done.back();
            done.pop_back();
        }
    }
    EXPECT_EQ(r.close(h), 0);
    const auto rep = indexengine::check_index("BUILT.I01");
    EXPECT_TRUE(rep.ok());
    EXPECT_EQ(rep.keys.size(), done.size());
    return dos_read("BUILT.I01");
}

class BuiltIndex : public ::testing::TestWithParam<BuildRun> {};

TEST_P(BuiltIndex, HasTheBytesItAlwaysHad) {
    const BuildRun& p = GetParam();
    const std::string file = build(p);
    EXPECT_EQ(file.size(), p.size);
    EXPECT_EQ(fnv1a(file), p.digest) << std::hex << "0x" << fnv1a(file);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, BuiltIndex,
    ::testing::Values(BuildRun{"Unique20", 20, true, 32, 60000, 0, 26, 0x257ccdfc44c127acull, 2392064},
                      BuildRun{"Duplicates12SmallCache", 12, false, 3, 30000, 3, 2, 0x00ce3b6a891b36b9ull, 557056},
                      BuildRun{"Unique5NoCacheWithDeletes", 5, true, 0, 8000, 2, 6, 0x5ca28c3263ad52e3ull, 57344}),
    [](const ::testing::TestParamInfo<BuildRun>& run) { return std::string(run.param.name); });

// The machine's disk cache below the engine's own buffers changes nothing in the file: a cache of
// a few blocks, whose blocks come and go at every step, and none at all.
TEST(BuiltIndex, ADiskCacheOfAFewBlocksWritesTheFileWrittenWithoutOne) {
    for (int buffers : {3, 32}) {
        const BuildRun p{"", 12, false, buffers, 12000, 3, 2, 0, 0};
        const std::string direct = build(p, 0);
        ASSERT_GT(direct.size(), 40u * 4096);
        EXPECT_TRUE(build(p, 5 * 4096) == direct) << buffers << " buffers";
    }
}

}  // namespace
