// What an index file sends to the disk, and when: its being-built mark before the first change,
// the blocks before the header that clears the mark, the header at the close; so that after a
// power cut the file is whole or marked.
#include <cstdlib>
#include <optional>

#include "idx_helpers.h"

using namespace idxtest;
using platform::DosErr;
using platform::FsOp;

namespace {

constexpr int K = 250;  // 14 keys per node: the inserts below split nodes

// The writes to the index file by their length ("mark" 1 byte, "header", "block") and its syncs.
class Order final : public platform::FaultHook {
public:
    DosErr before(FsOp op, const std::string& host, std::uint32_t& count) override {
        if (host.size() < 5 || host.compare(host.size() - 5, 5, "F.I01") != 0) return DosErr::None;
        if (op == FsOp::Sync) ops.push_back("sync");
        if (op == FsOp::Write)
            ops.push_back(count == 1 ? "mark" : count == indexengine::kHeadSize ? "header" : count == 4096 ? "block" : "other");
        return DosErr::None;
    }
    std::string joined(std::size_t from = 0) const {
        std::string out;
        for (std::size_t i = from; i < ops.size(); ++i) {
            if (i > from && ops[i] == "block" && ops[i - 1] == "block") continue;  // a run of blocks is one
            out += (out.empty() ? "" : " ") + ops[i];
        }
        return out;
    }
    std::vector<std::string> ops;
};

}  // namespace

// Syncing on for the machines of one test, whatever the host's environment says.
class SyncOn {
public:
    SyncOn() {
        if (const char* v = std::getenv("DOS_SYNC")) old_ = v;
        ::setenv("DOS_SYNC", "1", 1);
    }
    ~SyncOn() {
        if (old_) ::setenv("DOS_SYNC", old_->c_str(), 1);
        else ::unsetenv("DOS_SYNC");
    }

private:
    std::optional<std::string> old_;
};

TEST(IndexSync, TheMarkTheBlocksAndTheHeaderReachTheDiskInOrder) {
    const SyncOn on;
    struct Case {
        const char* what;
        std::int16_t mode;
        int inserts;
        std::string expected;  // after the open
    };
    const std::vector<Case> cases = {
        // Held alone: the blocks wait in the caches until the close.
        {"held alone", 0, 60, "mark sync block sync header sync"},
        // Shared: each insert marks, writes its blocks and clears the mark (the header did not
        // change); the clearing reaches the disk with the next insert's mark, the last at the close.
        {"shared", 0x10, 2, "mark sync block sync mark mark sync block sync mark sync"},
    };
    for (const Case& c : cases) {
        Rig r;
        const std::int16_t made = r.create("F.I01", K, true);
        ASSERT_EQ(r.close(made), 0);
        Order order;
        r.tm.machine().fs().set_fault_hook(&order);
        std::int16_t err = -1;
        const std::int16_t h = r.open("F.I01", c.mode, err);
        ASSERT_EQ(err, 0) << c.what;
        for (int i = 1; i <= c.inserts; ++i) ASSERT_EQ(r.insert(h, key_of(i, K), i), 0) << c.what;
        ASSERT_EQ(r.close(h), 0) << c.what;
        EXPECT_EQ(order.joined(), c.expected) << c.what;
        r.tm.machine().fs().set_fault_hook(nullptr);
        EXPECT_EQ(dos_read("F.I01")[indexengine::head::Building], '\0') << c.what;
    }
}
