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

class BuiltIndex : public ::testing::TestWithParam<BuildRun> {};

TEST_P(BuiltIndex, HasTheBytesItAlwaysHad) {
    const BuildRun& p = GetParam();
    Rig r(p.buffers);
    const std::int16_t h = r.create("BUILT.I01", p.K, p.unique, "\x01");
    std::mt19937_64 rng(77);
    std::vector<std::pair<std::string, std::int32_t>> done;
    for (int i = 1; i <= p.inserts; ++i) {
        std::string k(static_cast<std::size_t>(p.K), ' ');
        for (char& c : k) c = static_cast<char>('A' + rng() % static_cast<unsigned>(p.alphabet));
        const int err = r.insert(h, k, i);
        ASSERT_TRUE(err == 0 || (p.unique && err == 124)) << "insert " << i << ": " << err;
        if (err == 0) done.emplace_back(k, i);
        if (p.delete_every > 0 && i % p.delete_every == 0 && !done.empty()) {
            const std::size_t at = rng() % done.size();
            ASSERT_EQ(r.erase(h, done[at].first, done[at].second), 0);
            done[at] = done.back();
            done.pop_back();
        }
    }
    ASSERT_EQ(r.close(h), 0);
    const auto rep = indexengine::check_index("BUILT.I01");
    ASSERT_TRUE(rep.ok());
    ASSERT_EQ(rep.keys.size(), done.size());
    const std::string file = dos_read("BUILT.I01");
    EXPECT_EQ(file.size(), p.size);
    EXPECT_EQ(fnv1a(file), p.digest) << std::hex << "0x" << fnv1a(file);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, BuiltIndex,
    ::testing::Values(BuildRun{"Unique20", 20, true, 32, 60000, 0, 26, 0x257ccdfc44c127acull, 2392064},
                      BuildRun{"Duplicates12SmallCache", 12, false, 3, 30000, 3, 2, 0x00ce3b6a891b36b9ull, 557056},
                      BuildRun{"Unique5NoCacheWithDeletes", 5, true, 0, 8000, 2, 6, 0x5ca28c3263ad52e3ull, 57344}),
    [](const ::testing::TestParamInfo<BuildRun>& run) { return std::string(run.param.name); });

}  // namespace
