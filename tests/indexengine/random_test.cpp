// Random inserts, deletes, seeks and steps against an in-memory reference, for unique indexes and
// indexes with duplicates, with the checker run on the file after every batch; and the same run
// with no block buffers and with 32 gives the same file byte for byte.
#include <map>
#include <random>
#include <set>

#include "idx_helpers.h"
#include "indexengine/idxcheck.h"

using namespace idxtest;

namespace {

using Pair = std::pair<std::string, std::uint32_t>;

struct Params {
    int K;
    bool unique;
    int key_range;
};

// Test names may hold only letters, digits and underscores, as in K250_unique.
std::string show(const Params& p) {
    return "K" + std::to_string(p.K) + (p.unique ? "_unique" : "_duplicates");
}

// The key after k as a big-endian number, or "" when every byte is 255.
std::string next_key(std::string k) {
    // Adds 1 at the last byte and carries while a byte wraps to 0: 01 FF becomes 02 00.
    for (int i = static_cast<int>(k.size()) - 1; i >= 0; --i) {
        k[i] = static_cast<char>(static_cast<unsigned char>(k[i]) + 1);
        if (k[i] != '\0') return k;
    }
    return {};
}

// Applies each operation to the engine and to ref_, and compares the answers. ref_ sorts by
// unsigned key bytes, then record number, which is the order of the index, so its iterators
// predict finds and steps. The choices depend only on the seed, the parameters and ref_, so a run
// can be repeated under another buffer setup. Call start first, then batch and verify, and finish
// last.
class Model {
public:
    Model(Rig& r, const Params& p, std::uint32_t seed) : r_(r), p_(p), rng_(seed) {}

    void open_existing() {
        std::int16_t err = -1;
        h_ = r_.open(name_, 0, err);
        ASSERT_EQ(err, 0);
    }
    void start() {
        // Created through IDXOPEN, the header would get the engine's buffer count at offset 146,
        // which differs between runs whose files are compared byte for byte.
        dos_write(name_, indexengine::new_index_bytes(p_.K, p_.unique, "\x01", 0));
        open_existing();
    }
    std::string key() {
        const int n = static_cast<int>(rng_() % static_cast<unsigned>(p_.key_range));
        if (p_.K >= 6) return key_of(n, p_.K);
        std::string k(static_cast<std::size_t>(p_.K), '\0');  // short keys: n as a big-endian number
        // High byte first, so that byte order is number order: with K = 2, 300 becomes 01 2C.
        for (int i = p_.K - 1, v = n; i >= 0; --i, v >>= 8) k[i] = static_cast<char>(v & 0xFF);
        return k;
    }

    // `inserts` percent inserts, then deletes of present pairs, a few of absent ones, seeks.
    void batch(int ops, unsigned inserts = 55) {
        for (int i = 0; i < ops && !::testing::Test::HasFatalFailure(); ++i) {
            // With 55 percent inserts, 25 percent are deletes of present pairs, 5 of absent ones
            // and 15 seeks; with 20 percent inserts, the deletes of present pairs rise to 60.
            const unsigned what = rng_() % 100;
            if (what < inserts) do_insert();
            else if (what < 80) do_delete(true);
            else if (what < 85) do_delete(false);
            else do_seek();
        }
    }
    std::size_t size() const { return ref_.size(); }
    void delete_all() {
        while (!ref_.empty() && !::testing::Test::HasFatalFailure()) do_delete(true);
    }

    // Closes the file, checks it against the reference and opens it again.
    void verify(int batch_no) {
        // The checker reads the file by name, so blocks still in the engine's buffers must reach
        // it first.
        ASSERT_EQ(r_.close(h_), 0);
        const auto rep = indexengine::check_index(name_);
        std::string problems;
        for (const auto& s : rep.problems) problems += s + "\n";
        ASSERT_TRUE(rep.ok()) << "after batch " << batch_no << ":\n" << problems;
        // Equal sizes keep rep.keys[i] in range in the loop below.
        ASSERT_EQ(rep.keys.size(), ref_.size());
        std::size_t i = 0;
        for (const auto& pr : ref_) {
            ASSERT_EQ(rep.keys[i], pr) << "entry " << i << " after batch " << batch_no;
            ++i;
        }
        open_existing();
    }
    void finish() { ASSERT_EQ(r_.close(h_), 0); }
    std::string file() { return dos_read(name_); }

private:
    void do_insert() {
        const std::string k = key();
        // A unique index gets a fresh number each time, even after a refused insert. Otherwise the
        // range 1 to 40 is small enough for the same pair to come twice, which the engine must
        // accept.
        const std::uint32_t rn = p_.unique ? ++serial_ : 1 + rng_() % 40;
        // Record numbers start at 1, so {k, 0} sorts before each pair with key k.
        const bool present = ref_.lower_bound({k, 0}) != ref_.end() && ref_.lower_bound({k, 0})->first == k;
        const int err = r_.insert(h_, k, static_cast<std::int32_t>(rn));
        if (p_.unique && present) {
            ASSERT_EQ(err, 124) << "insert of a present key";
        } else {
            ASSERT_EQ(err, 0);
            ref_.insert({k, rn});
        }
    }
    void do_delete(bool existing) {
        Pair pr;
        if (existing && !ref_.empty()) {
            auto it = ref_.begin();
            std::advance(it, static_cast<long>(rng_() % ref_.size()));
            pr = *it;
        } else {
            // Inserted record numbers stay far below 1000000, so this pair is absent even when its
            // key is present.
            pr = {key(), 1000000 + rng_() % 5};
        }
        const auto it = ref_.find(pr);
        const int err = r_.erase(h_, pr.first, static_cast<std::int32_t>(pr.second));
        if (it == ref_.end()) {
            ASSERT_EQ(err, 122);
        } else {
            ASSERT_EQ(err, 0);
            // Erasing by iterator removes one of several equal pairs, as one IDXDELETE does.
            ref_.erase(it);
        }
    }
    // it is the pair expected, or end() when the engine should answer with the error in none: 122
    // for a find, 123 for a step or an end of the index.
    void expect_at(const Rig::Seek& s, std::multiset<Pair>::const_iterator it, int none, const char* what) {
        if (it == ref_.end()) {
            ASSERT_EQ(s.err, none) << what;
        } else {
            ASSERT_EQ(s.err, 0) << what;
            ASSERT_EQ(s.key, it->first) << what;
            ASSERT_EQ(static_cast<std::uint32_t>(s.recno), it->second) << what;
        }
    }
    void do_seek() {
        const std::string k = key();
        std::multiset<Pair>::const_iterator it;
        switch (rng_() % 5) {
            case 0: {  // first key equal or greater
                it = ref_.lower_bound({k, 0});
                expect_at(r_.seek(h_, k, 0, 0), it, 122, "op 0, record number 0");
                break;
            }
            case 1: {  // equal key only
                it = ref_.lower_bound({k, 0});
                // For an absent key lower_bound stops at a greater one, which this search must not
                // accept. A hit gives the smallest record number of the key, not the 5 passed in.
                if (it != ref_.end() && it->first != k) it = ref_.end();
                expect_at(r_.seek(h_, k, 5, 0), it, 122, "op 0, record number 5");
                break;
            }
            case 2: {  // first key greater
                // Keys have a fixed length, so none lies between k and next_key(k), and the lower
                // bound of the latter is the first greater key.
                const std::string nk = next_key(k);
                if (nk.empty()) {
                    // The answer here is 123, not 122. Only the K = 1 set, with its range of 256,
                    // draws such a key.
                    ASSERT_EQ(r_.seek(h_, k, 0, 3).err, 123) << "op 3 on a key of bytes 255";
                    return;
                }
                it = ref_.lower_bound({nk, 0});
                expect_at(r_.seek(h_, k, 0, 3), it, 122, "op 3");
                break;
            }
            case 3:
                it = ref_.begin();
                expect_at(r_.seek(h_, k, 0, -2), it, 123, "op -2");
                break;
            default:
                it = ref_.empty() ? ref_.end() : std::prev(ref_.end());
                expect_at(r_.seek(h_, k, 0, 2), it, 123, "op 2");
                break;
        }
        if (it == ref_.end() || ::testing::Test::HasFatalFailure()) return;
        // Step from the entry found, forward or backward, a few entries.
        const bool forward = rng_() % 2 == 0;
        const int steps = 1 + static_cast<int>(rng_() % 12);
        for (int s = 0; s < steps; ++s) {
            // The blank key and record number 0 show that a step goes from the position the engine
            // keeps, not from the arguments.
            const auto got = r_.seek(h_, std::string(static_cast<std::size_t>(p_.K), ' '), 0, forward ? 1 : -1);
            if (forward) {
                ++it;
                expect_at(got, it, 123, "op 1");
            } else {
                // end() also stands for stepping off the front, so expect_at wants 123 there too.
                it = it == ref_.begin() ? ref_.end() : std::prev(it);
                expect_at(got, it, 123, "op -1");
            }
            if (it == ref_.end() || ::testing::Test::HasFatalFailure()) return;
        }
    }

    Rig& r_;
    Params p_;
    std::mt19937 rng_;
    std::string name_ = "RND.I01";
    std::int16_t h_ = 0;
    std::multiset<Pair> ref_;
    std::uint32_t serial_ = 0;
};

class RandomIndex : public ::testing::TestWithParam<Params> {};

TEST_P(RandomIndex, AgreesWithAReferenceAndStaysSoundAfterEveryBatch) {
    Rig r(8);
    Model m(r, GetParam(), 12345);
    m.start();
    // Growing, then shrinking (merges, root collapse), then emptied.
    for (int b = 0; b < 14 && !HasFatalFailure(); ++b) {
        // Eight batches insert more than they delete; the other six delete about three pairs for
        // each insert tried.
        m.batch(400, b < 8 ? 55 : 20);
        m.verify(b);
    }
    m.delete_all();
    m.verify(14);
    m.finish();
    const std::string f = m.file();
    EXPECT_EQ(le16(f, 150), 1) << "tree levels back at 1";
    EXPECT_EQ(shape(f), "()");
    // The two blocks not on the chain are the header and the empty root leaf.
    EXPECT_EQ(free_chain(f).size(), f.size() / 4096 - 2) << "every other block is free";
}

// The engine's own buffers and the machine's disk cache (none, two blocks, the default) change
// when blocks reach the file, never what the file holds.
TEST_P(RandomIndex, NoBuffersAndThirtyTwoBuffersWriteTheSameFile) {
    struct Config {
        int buffers;
        long disk_cache;
    };
    std::string files[4];
    int i = 0;
    for (const Config c : {Config{0, 0}, Config{32, 0}, Config{0, 8192}, Config{32, -1}}) {
        const int buffers = c.buffers;
        Rig r(buffers, indexengine::EntryLayer::Current, c.disk_cache);
        // The buffers are set up by the first open, which is inside start, so the count is 0
        // before it and the chosen number after.
        ASSERT_EQ(r.eng.buffers(), 0);
        Model m(r, GetParam(), 777);
        m.start();
        ASSERT_EQ(r.eng.buffers(), buffers);
        for (int b = 0; b < 3 && !HasFatalFailure(); ++b) {
            m.batch(600);
            m.verify(b);
        }
        m.finish();
        files[i++] = m.file();
    }
    // A root split alone makes four blocks: header, root and two leaves. A smaller file would mean
    // that the runs compared little.
    ASSERT_GT(files[0].size(), 3 * 4096u);
    // EXPECT_EQ would print both whole files on a difference.
    for (int k = 1; k < 4; ++k) EXPECT_TRUE(files[0] == files[k]) << "file " << k << " differs";
}

// Key length 250 puts only 14 keys in a node, so splits and merges are frequent; length 1 puts 454
// there and makes the keys cover each byte value.
INSTANTIATE_TEST_SUITE_P(Indexes, RandomIndex,
                         ::testing::Values(Params{250, true, 600}, Params{250, false, 150}, Params{20, true, 5000},
                                           Params{20, false, 800}, Params{1, false, 256}),
                         [](const auto& param_info) { return show(param_info.param); });

}  // namespace
