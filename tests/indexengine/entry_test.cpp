// The entry points: every error number they report, the seek operations, open modes and
// sharing, and the older entry layer's own numbers.
#include <cstring>

#include "idx_helpers.h"
#include "indexengine/idxcheck.h"

using namespace idxtest;
using indexengine::EntryLayer;
using platform::DosErr;
using platform::FsOp;

namespace {

// Fails the chosen operation on files whose path ends with `tail`, from the `after`-th call on.
class Fault final : public platform::FaultHook {
public:
    Fault(FsOp op, std::string tail, DosErr err, int after = 0) : op_(op), tail_(std::move(tail)), err_(err), after_(after) {}
    // Operation and path are tested first, so seen_ counts matching calls only. The size test
    // keeps the subtraction in compare from wrapping below zero. Returning None lets the call go
    // on, either untouched or, in short mode, with its count halved: 4096 becomes 2048 and no
    // error is reported.
    DosErr before(FsOp op, const std::string& host_path, std::uint32_t& count) override {
        if (op != op_ || host_path.size() < tail_.size() ||
            host_path.compare(host_path.size() - tail_.size(), tail_.size(), tail_) != 0)
            return DosErr::None;
        // With after = 1 the first matching call passes (0 < 1) and the second is hit (1 < 1 is
        // false).
        if (seen_++ < after_) return DosErr::None;
        if (short_) {
            count /= 2;
            return DosErr::None;
        }
        return err_;
    }
    Fault& shorten() {
        short_ = true;
        return *this;
    }

private:
    FsOp op_;
    std::string tail_;
    DosErr err_;
    int after_;
    int seen_ = 0;
    bool short_ = false;
};

// An index of K = 2 with the keys "AA" "AB" "B\0" "BZ" (record numbers 1 to 4).
std::int16_t small_index(Rig& r, const char* name, bool unique = true) {
    // The index is left open, and the caller has to close it. The third key needs its length
    // spelled out, or the string would end before the zero byte.
    const std::int16_t h = r.create(name, 2, unique);
    const std::string keys[] = {"AA", "AB", std::string("B\0", 2), "BZ"};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(r.insert(h, keys[i], i + 1), 0);
    return h;
}

TEST(IndexEntry, ErrorNumbersOfTheEntryPoints) {
    Rig r;
    std::int16_t err = -1;
    // 30 and 120: a short header, a wrong magic; both leave slot 1 free.
    dos_write("SHORT.I01", std::string(100, 'x'));
    // 4096 zero bytes are long enough for a header, so this file gets past the length check and
    // fails on the magic.
    dos_write("ZERO.I01", std::string(4096, '\0'));
    const std::int16_t good = small_index(r, "GOOD.I01");
    ASSERT_EQ(good, 1);
    ASSERT_EQ(r.close(good), 0);
    std::int16_t h = 77;
    std::int16_t unique = 9, keylen = 9;
    r.eng.IDXOPEN(h, err, "SHORT.I01", 0, unique, "", keylen, 0, 0);
    EXPECT_EQ(err, 30);
    EXPECT_EQ(h, 77) << "handle left as it was";
    r.eng.IDXOPEN(h, err, "ZERO.I01", 0, unique, "", keylen, 0, 0);
    EXPECT_EQ(err, 120);
    r.eng.IDXOPEN(h, err, "GOOD.I01", 0, unique, "", keylen, 0, 0);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(h, 1) << "the failed opens left slot 1 free";
    EXPECT_EQ(keylen, 2);
    EXPECT_EQ(unique, 1);
    // 2: no such file.
    EXPECT_EQ((r.open("NONE.I01", 0, err), err), 2);
    // 133: mode 3, a bad seek operation, record number 0.
    EXPECT_EQ((r.open("GOOD.I01", 3, err), err), 133);
    // Operations run from -2 to 3, so 4 and -3 are the first numbers outside.
    EXPECT_EQ(r.seek(h, "AA", 0, 4).err, 133);
    EXPECT_EQ(r.seek(h, "AA", 0, -3).err, 133);
    EXPECT_EQ(r.insert(h, "CC", 0), 133);
    // 124: a present key in a unique index; nothing changes.
    EXPECT_EQ(r.insert(h, "AB", 99), 124);
    EXPECT_EQ(r.seek(h, "AB", 1, 0).recno, 2);
    // 122 and 123.
    EXPECT_EQ(r.erase(h, "AC", 1), 122);
    EXPECT_EQ(r.seek(h, "AC", 5, 0).err, 122) << "equal key asked for, greater keys exist";
    EXPECT_EQ(r.seek(h, std::string(2, '\xFF'), 0, 3).err, 123);
    // 104 from every entry point.
    for (std::int16_t bad : {0, 16, -1, 5}) {
        // 0 and 16 lie just outside the slots 1 to 15; 5 is inside but not open.
        EXPECT_EQ(r.close(bad), 104) << bad;
        EXPECT_EQ(r.insert(bad, "AA", 1), 104);
        EXPECT_EQ(r.seek(bad, "AA", 0, 0).err, 104);
        EXPECT_EQ(r.erase(bad, "AA", 1), 104);
    }
    // 121 and 125 at creation: no file is made.
    std::int16_t k = 251, u = 1;
    r.eng.IDXOPEN(h, err, "LONG.I01", 0, u, "", k, 0, 2);
    EXPECT_EQ(err, 121);
    k = 0;
    r.eng.IDXOPEN(h, err, "NULL.I01", 0, u, "", k, 0, 2);
    EXPECT_EQ(err, 125);
    // Error 2 shows that the refused creations left no file. The comma operator makes sure that
    // err is read after the call has set it.
    EXPECT_EQ((r.open("LONG.I01", 0, err), err), 2);
    EXPECT_EQ((r.open("NULL.I01", 0, err), err), 2);
    ASSERT_EQ(r.close(1), 0);
    // 101: fifteen files open.
    for (int i = 1; i <= 15; ++i) ASSERT_EQ(r.create("F" + std::to_string(i) + ".I01", 4, true), i);
    // Slots are handed out from 1 upward, and slot 1 was closed just before, so the loop fills 1
    // to 15 and this open is the sixteenth.
    EXPECT_EQ((r.open("GOOD.I01", 0, err), err), 101);
    for (int i = 1; i <= 15; ++i) ASSERT_EQ(r.close(static_cast<std::int16_t>(i)), 0);
    EXPECT_EQ(r.close(1), 104) << "closed slots are free";
}

TEST(IndexEntry, AHeaderThatFailsItsChecksIsRefused) {
    struct Case {
        const char* what;
        std::size_t off;
        int width;
        std::uint32_t value;
    };
    // The base file is 8192 bytes long with its end at 8192. 145 keys per node would fit (145 x 28
    // + 4 = 4064) but are odd, 148 are even but need 4148 bytes, 20480 is a block boundary but
    // past the file, and a root of 8192 equals the end, which must lie above it.
    const Case cases[] = {
        {"key length 0", 126, 2, 0},          {"key length 251", 126, 2, 251},
        {"odd keys per node", 18, 2, 145},    {"keys per node too many", 18, 2, 148},
        {"keys per node 0", 18, 2, 0},        {"end not a block", 14, 4, 9000},
        {"end beyond the file", 14, 4, 20480}, {"end below 8192", 14, 4, 4096},
        {"root 0", 10, 4, 0},                  {"root not a block", 10, 4, 4100},
        {"root at the end", 10, 4, 8192},      {"free head not a block", 140, 4, 5000},
        {"free head beyond the end", 140, 4, 0x10000000},
    };
    Rig r;
    for (const Case& c : cases) {
        std::string f = indexengine::new_index_bytes(20, true, "");
        for (int i = 0; i < c.width; ++i) f[c.off + i] = static_cast<char>((c.value >> (8 * i)) & 0xFF);
        dos_write("BAD.I01", f);
        std::int16_t err = -1;
        r.open("BAD.I01", 0, err);
        EXPECT_EQ(err, 120) << c.what;
        r.open("BAD.I01", 1, err);
        EXPECT_EQ(err, 120) << c.what << ": mode 1 reports it too";
        // Mode 1 may create a file, so it has to tell a bad header from a missing file; otherwise
        // it would write a new index over this one.
        EXPECT_EQ(dos_read("BAD.I01"), f) << c.what << ": never truncated";
    }
    // The stored N is the one used: a smaller even N is accepted.
    std::string f = indexengine::new_index_bytes(20, true, "");
    f[18] = 10;
    f[19] = 0;
    dos_write("SMALLN.I01", f);
    std::int16_t err = -1;
    const std::int16_t h = r.open("SMALLN.I01", 0, err);
    ASSERT_EQ(err, 0);
    // The eleventh key overflows a 10-key node: five stay, the sixth moves up, five go right. With
    // the 146 computed from the key length, the eleven would still share one leaf.
    for (int i = 1; i <= 11; ++i) ASSERT_EQ(r.insert(h, key_of(i, 20), i), 0);
    ASSERT_EQ(r.close(h), 0);
    EXPECT_EQ(shape(dos_read("SMALLN.I01")), "((1 2 3 4 5) 6 (7 8 9 10 11))") << "nodes split at 10 keys";
}

TEST(IndexEntry, ModeOneCreatesOnlyAMissingFile) {
    Rig r;
    std::int16_t h = -1, err = -1, unique = 0, keylen = 8;
    r.eng.IDXOPEN(h, err, "M1.I01", 0, unique, "D", keylen, 0, 1);
    ASSERT_EQ(err, 0);
    EXPECT_EQ(dos_read("M1.I01").size(), 8192u);
    EXPECT_EQ(r.insert(h, "KEY00001", 1), 0);
    ASSERT_EQ(r.close(h), 0);
    const std::string before = dos_read("M1.I01");
    r.eng.IDXOPEN(h, err, "M1.I01", 0, unique, "D", keylen, 0, 1);
    ASSERT_EQ(err, 0) << "an existing index is opened";
    EXPECT_EQ(r.seek(h, "KEY00001", 1, 0).err, 0);
    ASSERT_EQ(r.close(h), 0);
    EXPECT_EQ(dos_read("M1.I01"), before);
    // An open that fails for another reason is reported and the file kept: another handle
    // denies all sharing, as another workstation's open would.
    auto& fs = r.tm.machine().fs();
    // Access 2 reads and writes, share mode 1 shuts out other opens. The refusal gets number 2,
    // the same as a missing file, yet mode 1 must not take it as leave to create.
    const auto other = fs.open("M1.I01", 2, 1);
    ASSERT_EQ(other.err, DosErr::None);
    r.eng.IDXOPEN(h, err, "M1.I01", 0, unique, "D", keylen, 0, 1);
    EXPECT_EQ(err, 2);
    fs.close(other.handle);
    EXPECT_EQ(dos_read("M1.I01"), before);
    Fault denied(FsOp::Open, "M1.I01", DosErr::SharingViolation);
    r.tm.machine().fs().set_fault_hook(&denied);
    r.eng.IDXOPEN(h, err, "M1.I01", 0, unique, "D", keylen, 0, 1);
    // The hook is a pointer to a local object and has to be taken out before that object is gone.
    r.tm.machine().fs().set_fault_hook(nullptr);
    EXPECT_EQ(err, 2);
    EXPECT_EQ(dos_read("M1.I01"), before);
}

TEST(IndexEntry, SeekOperationsFindStepAndCarry) {
    Rig r;
    const std::int16_t h = small_index(r, "SEEK.I01");
    struct Case {
        const char* what;
        std::string key;
        std::int32_t recno;
        std::int16_t op;
        int err;
        std::string found;
        std::int32_t found_recno;
    };
    const std::string B0("B\0", 2);
    // With record number 0, operation 0 takes the first key equal or greater; with another number,
    // only an equal one. Operation 3 adds 1 to the key as a big-endian number and searches from
    // there: 41 41 gives 41 42, and 42 5A gives 42 5B, above the last key. When nothing is found,
    // key and record number come back as passed in, such as the 5 and the 9 here.
    const Case cases[] = {
        {"op 0, recno 0: equal", "AB", 0, 0, 0, "AB", 2},
        {"op 0, recno 0: next greater", "AC", 0, 0, 0, B0, 3},
        {"op 0, recno 0: beyond the last", "CA", 0, 0, 122, "CA", 0},
        {"op 0, recno 5: equal", "BZ", 5, 0, 0, "BZ", 4},
        {"op 0, recno 5: absent", "AC", 5, 0, 122, "AC", 5},
        {"op 3: the next key", "AA", 0, 3, 0, "AB", 2},
        {"op 3: carry 41 FF -> 42 00", "A\xFF", 0, 3, 0, B0, 3},
        {"op 3: nothing greater", "BZ", 0, 3, 122, "BZ", 0},
        {"op 3: every byte 255", "\xFF\xFF", 9, 3, 123, "\xFF\xFF", 9},
        {"op -2: first", "ZZ", 0, -2, 0, "AA", 1},
        {"op 2: last", "ZZ", 0, 2, 0, "BZ", 4},
    };
    for (const Case& c : cases) {
        const auto s = r.seek(h, c.key, c.recno, c.op);
        EXPECT_EQ(s.err, c.err) << c.what;
        EXPECT_EQ(s.key, c.found) << c.what;
        EXPECT_EQ(s.recno, c.found_recno) << c.what;
    }
    // Steps from the first entry forward, then from the last backward.
    ASSERT_EQ(r.seek(h, "..", 0, -2).recno, 1);
    for (int rn : {2, 3, 4}) EXPECT_EQ(r.seek(h, "..", 0, 1).recno, rn);
    EXPECT_EQ(r.seek(h, "..", 0, 1).err, 123);
    ASSERT_EQ(r.seek(h, "..", 0, 2).recno, 4);
    for (int rn : {3, 2, 1}) EXPECT_EQ(r.seek(h, "..", 0, -1).recno, rn);
    EXPECT_EQ(r.seek(h, "..", 0, -1).err, 123);
    // A key string longer than K gets K bytes; a shorter one as many as it holds.
    EXPECT_EQ(r.seek(h, "AB----", 0, 0).key, "AB----");
    EXPECT_EQ(r.seek(h, "B", 0, 0).key, "B");
    ASSERT_EQ(r.close(h), 0);
    // An empty index has no first or last entry.
    const std::int16_t e = r.create("EMPTY.I01", 2, true);
    EXPECT_EQ(r.seek(e, "AA", 0, -2).err, 123);
    EXPECT_EQ(r.seek(e, "AA", 0, 2).err, 123);
    EXPECT_EQ(r.seek(e, "AA", 0, 0).err, 122);
    ASSERT_EQ(r.close(e), 0);
}

TEST(IndexEntry, FindWithRecordNumberZeroReturnsTheSeparatorOfAFullLeaf) {
    Rig r;
    const int K = 20;
    const std::int16_t h = r.create("SEP.I01", K, true);
    // Keys 2, 4, ..., 294: the root splits at the 147th key; then 1, 3, ..., 145 fill the left leaf.
    for (int i = 1; i <= 147; ++i) ASSERT_EQ(r.insert(h, key_of(2 * i, K), i), 0);
    // 73 odd keys join the 73 even ones, so the left leaf holds 1 to 146 without a gap and is
    // exactly full.
    for (int i = 0; i < 73; ++i) ASSERT_EQ(r.insert(h, key_of(2 * i + 1, K), 1000 + i), 0);
    ASSERT_EQ(r.close(h), 0);
    EXPECT_EQ(shape(dos_read("SEP.I01")).substr(0, 2), "((");
    std::int16_t err = -1;
    const std::int16_t h2 = r.open("SEP.I01", 0, err);
    // 148 is the separator (the 74th key); 147 lies between the full left leaf's last key and it.
    const auto s = r.seek(h2, key_of(147, K), 0, 0);
    // The search for 147 runs off the end of the left leaf, where a full leaf has no empty entry
    // to stop at. The answer is the separator one level up, so the engine's position has to move
    // back to the root.
    EXPECT_EQ(s.err, 0);
    EXPECT_EQ(s.key, key_of(148, K));
    EXPECT_EQ(r.eng.slot(h2).depth, 0) << "found in the inner node";
    EXPECT_EQ(r.seek(h2, key_of(1000, K), 0, 0).err, 122);
    ASSERT_EQ(r.close(h2), 0);
}

TEST(IndexEntry, IdenticalPairsInAnIndexWithDuplicatesAreAllKept) {
    Rig r;
    const int K = 250;
    const std::int16_t h = r.create("SAME.I01", K, false);
    // Enough copies of one pair to split the root and its leaves several times.
    for (int i = 0; i < 60; ++i) ASSERT_EQ(r.insert(h, key_of(5, K), 7), 0);
    ASSERT_EQ(r.insert(h, key_of(4, K), 1), 0);
    ASSERT_EQ(r.insert(h, key_of(6, K), 1), 0);
    ASSERT_EQ(r.close(h), 0);
    const auto rep = indexengine::check_index(("SAME.I01"));
    EXPECT_TRUE(rep.ok()) << (rep.problems.empty() ? "" : rep.problems[0]);
    EXPECT_EQ(rep.keys.size(), 62u);
    std::int16_t err = -1;
    const std::int16_t h2 = r.open("SAME.I01", 0, err);
    // Each erase takes out one copy, though the 60 are spread over several 14-key leaves and serve
    // as separators too; the 61st finds none. Keys 4 and 6 on either side remain.
    for (int i = 0; i < 60; ++i) ASSERT_EQ(r.erase(h2, key_of(5, K), 7), 0) << i;
    EXPECT_EQ(r.erase(h2, key_of(5, K), 7), 122);
    ASSERT_EQ(r.close(h2), 0);
    EXPECT_EQ(indexengine::check_index("SAME.I01").keys.size(), 2u);
}

TEST(IndexEntry, OpenModesChooseTheSharingAndOnlyExclusiveSlotsDeferWrites) {
    Rig r;
    const std::int16_t h0 = small_index(r, "SH.I01");
    ASSERT_EQ(r.close(h0), 0);
    struct Case {
        std::int16_t mode;
        bool exclusive;
    };
    // The low digit picks the open mode, the next one the sharing. Without sharing bits the slot
    // is exclusive; with 0x10, 0x20 or 0x30 it is shared. In 0x21 mode 1 makes it exclusive in
    // spite of the sharing bits.
    for (const Case c : {Case{0, true}, Case{4, true}, Case{1, true}, Case{0x21, true}, Case{0x20, false},
                         Case{0x10, false}, Case{0x30, false}}) {
        std::int16_t err = -1;
        const std::int16_t h = r.open("SH.I01", c.mode, err);
        ASSERT_EQ(err, 0) << c.mode;
        EXPECT_EQ(r.eng.slot(h).exclusive(), c.exclusive) << "mode " << c.mode;
        ASSERT_EQ(r.close(h), 0);
    }
    // A shared slot writes every block and the header at once.
    std::int16_t err = -1;
    const std::int16_t h = r.open("SH.I01", 0x20, err);
    ASSERT_EQ(err, 0);
    ASSERT_EQ(r.insert(h, "CA", 5), 0);
    // With K = 2 an entry has 10 bytes, so the fifth key, index 4, starts at 4096 + 4 x 10 + 4 =
    // 4140.
    EXPECT_EQ(dos_read("SH.I01").substr(4096 + 4 * 10 + 4, 2), "CA") << "the leaf is on disk before the close";
    ASSERT_EQ(r.close(h), 0);
}

TEST(IndexEntry, TwoWritersOnASharedIndexSeeEachOthersChanges) {
    platform::testing::TestMachine::Options o;
    o.settings["DOS_MEM_POOL"] = std::to_string(2 * 8192 + 32 * 4096);
    platform::testing::TestMachine tm(o);
    IndexEngine a, b;  // two workstations
    dos_write("NET.I01", indexengine::new_index_bytes(250, true, ""));
    std::int16_t ha = 0, hb = 0, err = -1, unique = 0, keylen = 0;
    a.IDXOPEN(ha, err, "NET.I01", 0, unique, "", keylen, 0, 0x10);  // deny none
    ASSERT_EQ(err, 0);
    b.IDXOPEN(hb, err, "NET.I01", 0, unique, "", keylen, 0, 0x10);
    ASSERT_EQ(err, 0);
    ASSERT_FALSE(a.slot(ha).exclusive());
    // Interleaved inserts split leaves and the root under both; each reads the other's header.
    for (int i = 1; i <= 120; ++i) {
        // Odd keys go through a, even ones through b. Splits take new blocks at the end recorded
        // in the header, so an engine that relied on its own old copy of it would hand out a block
        // the other has already used.
        IndexEngine& e = i % 2 ? a : b;
        e.IDXINSERT(i % 2 ? ha : hb, err, key_of(i, 250), i);
        ASSERT_EQ(err, 0) << i;
    }
    std::string k = key_of(77, 250);
    std::int32_t rn = 1;
    a.IDXSEEK(ha, err, k, rn, 0);
    EXPECT_EQ(rn, 77) << "a finds what b inserted";
    // The whole-file lock lasts one operation only.
    auto& fs = tm.machine().fs();
    const auto other = fs.open("NET.I01", 2, 4);
    ASSERT_EQ(other.err, DosErr::None);
    // Locking the whole range from a third handle succeeds only while neither engine holds a lock.
    // It is released right away, before a and b are closed.
    EXPECT_EQ(fs.lock_region(other.handle, 0, 0xFFFFFFFFu, true), DosErr::None);
    fs.lock_region(other.handle, 0, 0xFFFFFFFFu, false);
    fs.close(other.handle);
    a.IDXCLOSE(ha, err);
    EXPECT_EQ(err, 0);
    b.IDXCLOSE(hb, err);
    EXPECT_EQ(err, 0);
    const auto rep = indexengine::check_index("NET.I01");
    EXPECT_TRUE(rep.ok()) << (rep.problems.empty() ? "" : rep.problems[0]);
    EXPECT_EQ(rep.keys.size(), 120u);
}

TEST(IndexEntry, InputOutputErrorsAreReportedAs130) {
    {
        Rig r;
        const std::int16_t h = small_index(r, "IO.I01");
        Fault fail_write(FsOp::Write, "IO.I01", DosErr::WriteFault);
        r.tm.machine().fs().set_fault_hook(&fail_write);
        // The four inserts returned 0 because an exclusive slot can keep its blocks in memory; the
        // write fault therefore surfaces at the close.
        EXPECT_EQ(r.close(h), 130) << "the write-back at close failed";
        r.tm.machine().fs().set_fault_hook(nullptr);
    }
    {
        Rig r(0);
        const std::int16_t h = small_index(r, "IO.I01");
        Fault short_read(FsOp::Read, "IO.I01", DosErr::None);
        short_read.shorten();
        r.tm.machine().fs().set_fault_hook(&short_read);
        EXPECT_EQ(r.seek(h, "AA", 0, 0).err, 130) << "a short read of a node";
        EXPECT_EQ(r.insert(h, "CC", 9), 130);
        r.tm.machine().fs().set_fault_hook(nullptr);
        // CC is greater than the last key, so operation 0 finds nothing to return unless the
        // failed insert left something behind.
        EXPECT_EQ(r.seek(h, "CC", 0, 0).err, 122) << "nothing was inserted from the zeroed node";
        EXPECT_EQ(r.seek(h, "AA", 0, 0).err, 0) << "and nothing lost";
        Fault fail_seek(FsOp::Seek, "IO.I01", DosErr::InvalidFunction);
        r.tm.machine().fs().set_fault_hook(&fail_seek);
        EXPECT_EQ(r.erase(h, "AA", 1), 130);
        r.tm.machine().fs().set_fault_hook(nullptr);
        EXPECT_EQ(r.close(h), 0);
    }
    {
        Rig r(0, EntryLayer::Older);
        const std::int16_t h = small_index(r, "IO.I01");
        Fault fail_write(FsOp::Write, "IO.I01", DosErr::WriteFault);
        r.tm.machine().fs().set_fault_hook(&fail_write);
        EXPECT_EQ(r.insert(h, "CC", 9), 130) << "older layer: insert";
        Fault fail_close(FsOp::Close, "IO.I01", DosErr::InvalidHandle);
        r.tm.machine().fs().set_fault_hook(&fail_close);
        EXPECT_EQ(r.close(h), 130) << "older layer: a failed DOS close";
        r.tm.machine().fs().set_fault_hook(nullptr);
        // This 0 alone does not show that the slot was still open: the older layer gives it for
        // handles without an open file too.
        EXPECT_EQ(r.close(h), 0);
    }
}

TEST(IndexEntry, AFailedDosCloseReports14AfterWritingEverythingBack) {
    Rig r;
    const std::int16_t h = small_index(r, "CL.I01");
    Fault fail_close(FsOp::Close, "CL.I01", DosErr::InvalidHandle);
    r.tm.machine().fs().set_fault_hook(&fail_close);
    // 14 is kept apart from 130: the blocks had reached the file, as the four keys below show, and
    // only giving up the DOS handle failed.
    EXPECT_EQ(r.close(h), 14);
    r.tm.machine().fs().set_fault_hook(nullptr);
    // DOS gave the handle up all the same, so the slot is free again; the blocks were written.
    EXPECT_FALSE(r.eng.slot_open(h));
    EXPECT_EQ(indexengine::check_index("CL.I01").keys.size(), 4u);
}

TEST(IndexEntry, FailedCreationsReport29AndLeaveTheSlotFree) {
    Rig r;
    Fault refuse(FsOp::Create, "CR.I01", DosErr::AccessDenied);
    r.tm.machine().fs().set_fault_hook(&refuse);
    std::int16_t h = 55, err = -1, unique = 1, keylen = 10;
    r.eng.IDXOPEN(h, err, "CR.I01", 0, unique, "", keylen, 0, 2);
    EXPECT_EQ(err, 29);
    EXPECT_EQ(h, 55);
    // The first write passes whole and the second is cut to half. DOS reports no error then, so
    // the engine has to compare the byte count with what it asked for.
    Fault short_write(FsOp::Write, "CR.I01", DosErr::None, 1);
    short_write.shorten();
    r.tm.machine().fs().set_fault_hook(&short_write);
    r.eng.IDXOPEN(h, err, "CR.I01", 0, unique, "", keylen, 0, 2);
    EXPECT_EQ(err, 29) << "second block short";
    r.tm.machine().fs().set_fault_hook(nullptr);
    EXPECT_EQ(r.create("OK.I01", 10, true), 1) << "slot 1 still free";
}

TEST(IndexEntry, NoDosMemoryForTheWorkAreaGives126) {
    platform::testing::TestMachine::Options o;
    o.settings["DOS_MEM_POOL"] = "8000";
    platform::testing::TestMachine tm(o);
    IndexEngine eng;
    std::int16_t h = 3, err = -1, unique = 1, keylen = 10;
    // The work area is claimed before the file is made; the other way round, a failure here would
    // leave an index file behind.
    eng.IDXOPEN(h, err, "MEM.I01", 0, unique, "", keylen, 0, 2);
    EXPECT_EQ(err, 126);
    EXPECT_EQ(h, 3);
    EXPECT_EQ(dos_read("MEM.I01"), "") << "nothing created";
}

TEST(IndexEntry, TheOlderLayerReportsWithItsOwnNumbers) {
    Rig r(8, EntryLayer::Older);
    dos_write("SHORT.I01", std::string(100, 'x'));
    std::int16_t h = 9, err = -1, unique = 0, keylen = 0;
    r.eng.IDXOPEN(h, err, "SHORT.I01", 0, unique, "", keylen, 0, 0);
    // The default layer answers 30, 121 and 133 where this one gives 2, 29 and 5. A failed open
    // leaves the handle alone, while the failed create below sets it to 0.
    EXPECT_EQ(err, 2) << "any failed open";
    EXPECT_EQ(h, 9);
    keylen = 251;
    r.eng.IDXOPEN(h, err, "LONG.I01", 0, unique, "", keylen, 0, 2);
    EXPECT_EQ(err, 29) << "any failed create";
    EXPECT_EQ(h, 0);
    r.eng.IDXOPEN(h, err, "X.I01", 0, unique, "", keylen, 0, 3);
    EXPECT_EQ(err, 5);
    EXPECT_EQ(r.close(0), 0) << "close always 0";
    EXPECT_EQ(r.close(16), 0);
    const std::int16_t ix = small_index(r, "OLD.I01");
    EXPECT_EQ(r.insert(ix, "AA", 7), 124);
    EXPECT_EQ(r.insert(7, "AA", 7), 120) << "any other failure";
    EXPECT_EQ(r.insert(ix, "ZZ", 0), 120);
    EXPECT_EQ(r.erase(ix, "QQ", 1), 122);
    EXPECT_EQ(r.erase(12, "QQ", 1), 122);
    // Seek: op 0 always first key equal or greater; the record number is stored, 0 when none.
    auto s = r.seek(ix, "AC", 5, 0);
    EXPECT_EQ(s.err, 0);
    EXPECT_EQ(s.recno, 3);
    s = r.seek(ix, "CC", 5, 0);
    EXPECT_EQ(s.err, 122);
    EXPECT_EQ(s.recno, 0);
    EXPECT_EQ(s.key, "CC");
    // op 3 adds 1 to the last byte only: 41 FF becomes 41 00.
    s = r.seek(ix, "A\xFF", 0, 3);
    EXPECT_EQ(s.err, 0);
    EXPECT_EQ(s.key, "AA");
    s = r.seek(ix, "..", 8, 1);
    EXPECT_EQ(s.key, "AB");
    s = r.seek(ix, "..", 8, 2);
    s = r.seek(ix, "..", 8, 1);
    EXPECT_EQ(s.err, 123);
    EXPECT_EQ(s.recno, 0);
    // No handle check: a slot that is not open finds nothing.
    s = r.seek(14, "AA", 8, 0);
    EXPECT_EQ(s.err, 122);
    EXPECT_EQ(s.recno, 0);
    s = r.seek(99, "AA", 8, -2);
    EXPECT_EQ(s.err, 123);
    EXPECT_EQ(r.close(ix), 0);
}

}  // namespace
