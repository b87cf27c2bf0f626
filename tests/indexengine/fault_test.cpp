// What is left in an index file after a failed write, a full disk or a damaged free chain: the
// file always opens again, and either it holds every key whose insert answered 0 (and none
// whose delete did) and is sound, or the engine said 130 from the failure on and the file is
// marked unfinished or untouched.
#include <algorithm>
#include <map>
#include <numeric>
#include <random>
#include <set>

#include "idx_helpers.h"
#include "indexengine/idxcheck.h"

using namespace idxtest;
using indexengine::EntryLayer;
using platform::DosErr;
using platform::FsOp;

namespace {

constexpr int K = 250;  // 14 keys per node: splits and merges come quickly
const char* const kName = "F.I01";

// Counts the writes to the index file and fails the k-th one (0: none), once.
class FailOnce final : public platform::FaultHook {
public:
    explicit FailOnce(long k) : k_(k) {}
    DosErr before(FsOp op, const std::string& host, std::uint32_t&) override {
        if (op != FsOp::Write || host.size() < 5 || host.compare(host.size() - 5, 5, "F.I01") != 0) return DosErr::None;
        return ++writes_ == k_ ? DosErr::WriteFault : DosErr::None;
    }
    long writes() const { return writes_; }

private:
    long k_;
    long writes_ = 0;
};

struct Op {
    bool insert;
    int key;
};

// Keys 1 to n in a fixed shuffled order.
std::vector<int> shuffled(int from, int to, unsigned seed) {
    std::vector<int> v(static_cast<std::size_t>(to - from + 1));
    std::iota(v.begin(), v.end(), from);
    std::shuffle(v.begin(), v.end(), std::mt19937(seed));
    return v;
}

std::vector<Op> inserts(const std::vector<int>& keys) {
    std::vector<Op> ops;
    for (int k : keys) ops.push_back({true, k});
    return ops;
}
std::vector<Op> deletes(const std::vector<int>& keys) {
    std::vector<Op> ops;
    for (int k : keys) ops.push_back({false, k});
    return ops;
}

// A session over the file: open with `mode`, the operations, close. The answers, in order, the
// close's last.
struct Session {
    std::int16_t mode = 0;
    std::vector<Op> ops;
};

// Mode 2 creates the file anew over the old one.
std::vector<int> run_session(Rig& r, const Session& s) {
    std::vector<int> answers;
    std::int16_t err = -1, h = 0;
    if (s.mode == 2) {
        std::int16_t unique = 1, keylen = K;
        r.eng.IDXOPEN(h, err, kName, 0, unique, "", keylen, 0, 2);
        if (err == 29) return {err};  // a failed creation
    } else {
        h = r.open(kName, s.mode, err);
    }
    EXPECT_EQ(err, 0);
    if (err != 0) return {err};
    for (const Op& op : s.ops)
        answers.push_back(op.insert ? r.insert(h, key_of(op.key, K), op.key) : r.erase(h, key_of(op.key, K), op.key));
    answers.push_back(r.close(h));
    return answers;
}

// The file a session starts from: the given keys, written without faults.
std::string base_file(const std::vector<int>& keys) {
    Rig r;
    const std::int16_t h = r.create(kName, K, true);
    for (int k : keys) EXPECT_EQ(r.insert(h, key_of(k, K), k), 0);
    EXPECT_EQ(r.close(h), 0);
    return dos_read(kName);
}

// Judges what a session left: `answers` from the session, `base` the keys before it.
void judge(const std::string& file, const std::string& base_bytes, const std::set<int>& base,
           const Session& s, const std::vector<int>& answers, const std::string& what) {
    SCOPED_TRACE(what);
    // From the first 130 on, every answer is 130.
    const auto first_failure = std::find(answers.begin(), answers.end(), 130);
    for (auto it = first_failure; it != answers.end(); ++it) ASSERT_EQ(*it, 130) << "answer " << it - answers.begin();
    const bool failed = answers.back() == 130 || answers.back() == 29;
    // The file opens again, on a machine without faults.
    Rig fresh;
    dos_write(kName, file);
    std::int16_t err = -1;
    const std::int16_t h = fresh.open(kName, 0, err);
    ASSERT_EQ(err, 0) << "the file does not open again";
    ASSERT_EQ(fresh.close(h), 0);
    // A marked file is what only a failed session leaves; any other holds exactly the keys of
    // the operations that answered 0 (a shared slot's are on disk as they end, an exclusive
    // slot's unmarked file is the one it started from: its mark is its first write).
    const auto rep = indexengine::check_index_bytes(file);
    if (rep.unfinished) {
        EXPECT_TRUE(failed) << "a session that said 0 left its file marked";
        return;
    }
    const bool shared = s.mode == 0x10 || s.mode == 0x20;
    if (failed && !shared) {
        EXPECT_EQ(file, base_bytes) << "an unmarked file after a failure is the old one";
    }
    if (answers.back() == 29) return;
    std::set<int> want = s.mode == 2 ? std::set<int>{} : base;
    for (std::size_t i = 0; i < s.ops.size(); ++i) {
        if (answers[i] != 0) continue;
        if (s.ops[i].insert) want.insert(s.ops[i].key);
        else want.erase(s.ops[i].key);
    }
    EXPECT_TRUE(rep.ok()) << (rep.problems.empty() ? "" : rep.problems[0]);
    std::vector<std::string> keys;
    for (const auto& [k, rn] : rep.keys) keys.push_back(k);
    std::vector<std::string> expected;
    for (int k : want) expected.push_back(key_of(k, K));
    EXPECT_EQ(keys, expected);
}

struct Table {
    const char* what;
    std::vector<int> base;
    Session session;
    std::vector<int> buffers;
};

std::vector<Table> tables() {
    const std::vector<int> hundred = shuffled(1, 100, 7);
    std::vector<int> most = shuffled(1, 100, 11);
    most.resize(96);  // borrows, merges at both levels and the root's collapse
    return {
        {"inserts with leaf and root splits", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {0, inserts(shuffled(11, 90, 3))},
         {0, 1, 2, 8}},
        {"inserts into a shared slot", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {0x10, inserts(shuffled(11, 60, 5))}, {8}},
        {"deletes down to one leaf", hundred, {0, deletes(most)}, {0, 2, 8}},
        {"a creation over a full file, then inserts", hundred, {2, inserts(shuffled(1, 30, 13))}, {0, 8}},
        {"deletes in a shared slot", hundred, {0x20, deletes(most)}, {8}},
    };
}

TEST(IndexFaults, OneFailedWriteAnywhereLosesNoAcknowledgedKeyUnseen) {
    for (const Table& t : tables()) {
        const std::string base_bytes = base_file(t.base);
        const std::set<int> base(t.base.begin(), t.base.end());
        for (int buffers : t.buffers) {
            // A clean run first: its answers and its count of writes.
            long writes = 0;
            {
                Rig r(buffers);
                dos_write(kName, base_bytes);
                FailOnce count(0);
                r.tm.machine().fs().set_fault_hook(&count);
                const auto answers = run_session(r, t.session);
                r.tm.machine().fs().set_fault_hook(nullptr);
                judge(dos_read(kName), base_bytes, base, t.session, answers, std::string(t.what) + ", no fault");
                writes = count.writes();
            }
            ASSERT_GT(writes, 2) << t.what;
            for (long k = 1; k <= writes; ++k) {
                Rig r(buffers);
                dos_write(kName, base_bytes);
                FailOnce fail(k);
                r.tm.machine().fs().set_fault_hook(&fail);
                const auto answers = run_session(r, t.session);
                r.tm.machine().fs().set_fault_hook(nullptr);
                EXPECT_TRUE(answers.back() == 130 || answers.back() == 29)
                    << t.what << ", buffers " << buffers << ", write " << k << " failed";
                judge(dos_read(kName), base_bytes, base, t.session, answers,
                      std::string(t.what) + ", buffers " + std::to_string(buffers) + ", write " + std::to_string(k));
                if (HasFatalFailure()) return;
            }
        }
    }
}

TEST(IndexFaults, ADiskFullFromAnyByteOnLeavesAFileThatOpens) {
    // A small build on a drive with n bytes free: creation, 60 keys, close.
    Session s{0, inserts(shuffled(1, 60, 9))};
    std::set<long> answers_seen;
    for (long n = 8192; n <= 8192 + 12 * 4096; n += 1024) {
        platform::testing::TestMachine::Options o = machine_options(2);
        o.settings["DOS_DRIVE_FREE"] = "C=" + std::to_string(n);
        platform::testing::TestMachine tm(o);
        IndexEngine eng;
        std::int16_t h = 0, err = -1, unique = 1, keylen = K;
        eng.IDXOPEN(h, err, kName, 0, unique, "", keylen, 0, 2);
        ASSERT_EQ(err, 0) << n;
        std::vector<int> answers;
        for (const Op& op : s.ops) {
            eng.IDXINSERT(h, err, key_of(op.key, K), op.key);
            answers.push_back(err);
        }
        eng.IDXCLOSE(h, err);
        answers.push_back(err);
        answers_seen.insert(answers.back());
        judge(dos_read(kName), indexengine::new_index_bytes(K, true, ""), {}, s, answers, "free " + std::to_string(n));
        if (HasFatalFailure()) return;
    }
    EXPECT_EQ(answers_seen, (std::set<long>{0, 130})) << "the sweep reaches both ends";
}

TEST(IndexFaults, AFailedWriteBackKeepsItsBlockAndFailsOnlyItsOwnSlot) {
    Rig r(2);
    const std::int16_t a = r.create("A.I01", K, true);
    const std::int16_t b = r.create("B.I01", K, true);
    for (int i = 1; i <= 30; ++i) ASSERT_EQ(r.insert(a, key_of(i, K), i), 0);  // 3 blocks, 2 buffers
    // B's inserts push A's dirty blocks out; the first of those writes fails.
    class FailA final : public platform::FaultHook {
    public:
        DosErr before(FsOp op, const std::string& host, std::uint32_t&) override {
            const bool a_file = host.size() >= 5 && host.compare(host.size() - 5, 5, "A.I01") == 0;
            return op == FsOp::Write && a_file && !done_++ ? DosErr::WriteFault : DosErr::None;
        }
        int done_ = 0;
    } fail;
    r.tm.machine().fs().set_fault_hook(&fail);
    for (int i = 1; i <= 30; ++i) ASSERT_EQ(r.insert(b, key_of(i, K), i), 0) << "B goes on";
    r.tm.machine().fs().set_fault_hook(nullptr);
    ASSERT_EQ(fail.done_ > 0, true);
    int stuck = 0;
    for (int i = 0; i < r.eng.buffers(); ++i)
        if (r.eng.cache_entry(i).stuck) {
            ++stuck;
            EXPECT_EQ(r.eng.cache_entry(i).owner, a);
            EXPECT_TRUE(r.eng.cache_entry(i).dirty) << "the block whose write failed is kept";
        }
    EXPECT_EQ(stuck, 1);
    EXPECT_EQ(r.insert(a, key_of(99, K), 99), 130) << "A's failure stays until its close";
    EXPECT_EQ(r.seek(a, key_of(1, K), 0, 0).err, 130);
    EXPECT_EQ(r.close(b), 0);
    EXPECT_EQ(r.close(a), 130);
    EXPECT_EQ(indexengine::check_index("B.I01").keys.size(), 30u);
    const auto ra = indexengine::check_index("A.I01");
    EXPECT_TRUE(ra.unfinished) << "A stays marked";
    std::int16_t err = -1;
    const std::int16_t again = r.open("A.I01", 0, err);
    EXPECT_EQ(err, 0) << "and opens again";
    EXPECT_EQ(r.close(again), 0);
}

// A file with a free chain of several blocks: 100 keys, 80 of them deleted.
std::string file_with_free_chain(std::vector<std::uint32_t>& chain, std::set<int>& left) {
    Rig r;
    const std::int16_t h = r.create(kName, K, true);
    for (int i = 1; i <= 100; ++i) EXPECT_EQ(r.insert(h, key_of(i, K), i), 0);
    for (int i : shuffled(1, 100, 5)) {
        if (left.size() < 20) left.insert(i);
        else EXPECT_EQ(r.erase(h, key_of(i, K), i), 0);
    }
    EXPECT_EQ(r.close(h), 0);
    const std::string f = dos_read(kName);
    chain = free_chain(f);
    return f;
}

TEST(IndexFaults, ABrokenFreeChainIsDroppedAndNoLiveBlockIsHandedOutTwice) {
    std::vector<std::uint32_t> chain;
    std::set<int> left;
    const std::string good = file_with_free_chain(chain, left);
    ASSERT_GE(chain.size(), 3u);
    const std::uint32_t end = le32(good, 14);
    struct Case {
        const char* what;
        std::size_t at;      // the free block (by chain position) whose next pointer is spoilt
        std::uint32_t next;  // 0xFFFFFFFF: the block itself; 0xFFFFFFFE: the head (a cycle)
    };
    const Case cases[] = {
        {"the head points to itself", 0, 0xFFFFFFFF},
        {"the head points beyond the file", 0, end + 4 * 4096},
        {"the head points into the header block", 0, 100},
        {"the second block points back to the head", 1, 0xFFFFFFFE},
        {"the third block points to a tree node", 2, le32(good, 10)},
    };
    for (const Case& c : cases) {
        std::string f = good;
        const std::uint32_t next = c.next == 0xFFFFFFFF ? chain[c.at] : c.next == 0xFFFFFFFE ? chain[0] : c.next;
        indexengine::put32(reinterpret_cast<std::uint8_t*>(f.data()) + chain[c.at] + 4, next);
        Rig r;
        dos_write(kName, f);
        std::int16_t err = -1;
        const std::int16_t h = r.open(kName, 0, err);
        ASSERT_EQ(err, 0) << c.what;
        std::set<int> want = left;
        for (int i = 101; i <= 236; ++i) {
            ASSERT_EQ(r.insert(h, key_of(i, K), i), 0) << c.what << ", key " << i;
            want.insert(i);
        }
        ASSERT_EQ(r.close(h), 0) << c.what;
        const std::string after = dos_read(kName);
        const auto rep = indexengine::check_index_bytes(after);
        EXPECT_TRUE(rep.ok()) << c.what << ": " << (rep.problems.empty() ? "" : rep.problems[0]);
        EXPECT_EQ(rep.keys.size(), want.size()) << c.what;
        Rig check;
        dos_write(kName, after);
        const std::int16_t h2 = check.open(kName, 0, err);
        for (int k : want) EXPECT_EQ(check.seek(h2, key_of(k, K), 1, 0).recno, k) << c.what << ", key " << k;
        check.close(h2);
        EXPECT_EQ(le16(after, 160), 1) << c.what << ": the chain was dropped once";
    }
}

TEST(IndexFaults, ASecondOpenOfAFileAlreadyInASlotIsRefused) {
    for (EntryLayer layer : {EntryLayer::Current, EntryLayer::Older}) {
        Rig r(8, layer);
        const std::int16_t h = r.create("TWICE.I01", 10, true);
        ASSERT_EQ(r.insert(h, "ONE       ", 1), 0);
        for (std::int16_t mode : {0, 1, 0x10, 0x20}) {
            std::int16_t err = -1;
            const std::int16_t again = r.open("twice.i01", mode, err);
            EXPECT_EQ(err, 2) << "mode " << mode << " as a file in use";
            EXPECT_NE(again, h + 1);
        }
        std::int16_t h2 = 7, err = -1, unique = 1, keylen = 10;
        r.eng.IDXOPEN(h2, err, ".\\TWICE.I01", 0, unique, "", keylen, 0, 2);
        EXPECT_EQ(err, 29) << "not created over the open file";
        ASSERT_EQ(r.insert(h, "TWO       ", 2), 0);
        ASSERT_EQ(r.close(h), 0);
        EXPECT_EQ(indexengine::check_index("TWICE.I01").keys.size(), 2u) << "nothing lost";
        const std::int16_t h3 = r.open("TWICE.I01", 0, err);
        EXPECT_EQ(err, 0) << "once closed it opens";
        r.close(h3);
    }
}

TEST(IndexFaults, SteppingRightAfterAnOpenStartsAtTheFirstOrTheLastKey) {
    for (EntryLayer layer : {EntryLayer::Current, EntryLayer::Older}) {
        Rig r(8, layer);
        // A deep path in one file, then another file in the same slot.
        const std::int16_t a = r.create("DEEP.I01", K, true);
        for (int i = 1; i <= 200; ++i) ASSERT_EQ(r.insert(a, key_of(i, K), i), 0);
        ASSERT_EQ(r.seek(a, key_of(150, K), 0, 0).recno, 150);
        ASSERT_EQ(r.close(a), 0);
        const std::int16_t b = r.create("FLAT.I01", K, true);
        for (int i = 1; i <= 3; ++i) ASSERT_EQ(r.insert(b, key_of(10 * i, K), 10 * i), 0);
        ASSERT_EQ(r.close(b), 0);
        std::int16_t err = -1;
        const std::int16_t h = r.open("FLAT.I01", 0, err);
        ASSERT_EQ(h, a) << "the same slot";
        EXPECT_EQ(r.seek(h, std::string(K, ' '), 0, 1).recno, 10) << "next after the open: the first key";
        EXPECT_EQ(r.seek(h, std::string(K, ' '), 0, 1).recno, 20);
        ASSERT_EQ(r.close(h), 0);
        const std::int16_t h2 = r.open("FLAT.I01", 0, err);
        EXPECT_EQ(r.seek(h2, std::string(K, ' '), 0, -1).recno, 30) << "previous after the open: the last key";
        ASSERT_EQ(r.close(h2), 0);
    }
}

}  // namespace
