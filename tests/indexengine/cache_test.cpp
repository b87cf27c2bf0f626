// The block cache, work memory, deferred header and free-list allocation.
#include <set>

#include "idx_helpers.h"
#include "indexengine/idxcheck.h"

using namespace idxtest;

namespace {

// An index of key length 250 with `keys` keys 1, 2, ... (each split adds blocks).
std::int16_t filled(Rig& r, const char* name, int keys) {
    const std::int16_t h = r.create(name, 250, true);
    // Keys go in rising order with the key's number as record number. EXPECT is used because
    // ASSERT cannot stand in a function that returns a value.
    for (int i = 1; i <= keys; ++i) EXPECT_EQ(r.insert(h, key_of(i, 250), i), 0);
    return h;
}

TEST(IndexCache, BuffersComeFromTheDosPoolAndGoBackAfterTheLastClose) {
    // The pool limits the number of buffers, and 32 is the ceiling: 40 available still give 32.
    // With none the files open all the same.
    for (const auto& [pool_buffers, want] : {std::pair{0, 0}, {5, 5}, {32, 32}, {40, 32}}) {
        Rig r(pool_buffers);
        // The free memory is noted before the first create, because the buffers are taken while
        // files are open and must be back after the last close.
        const long pool = r.tm.machine().memory().dos_free();
        const std::int16_t a = r.create("A.I01", 10, true);
        const std::int16_t b = r.create("B.I01", 10, true);
        EXPECT_EQ(r.eng.buffers(), want);
        EXPECT_EQ(le16(dos_read("B.I01"), 146), want) << "buffer count in a created header";
        ASSERT_EQ(r.close(a), 0);
        EXPECT_TRUE(r.eng.cache_set_up()) << "one file still open";
        ASSERT_EQ(r.close(b), 0);
        EXPECT_FALSE(r.eng.cache_set_up());
        EXPECT_FALSE(r.eng.work_present());
        EXPECT_EQ(r.tm.machine().memory().dos_free(), pool) << "all given back";
    }
}

TEST(IndexCache, AMissTakesTheEntryWithTheOldestStamp) {
    Rig r(3);
    const std::int16_t h = filled(r, "LRU.I01", 40);  // 1 root and 4 leaves: blocks 1 to 5
    // Closing and opening again empties the cache, so the reads below start with three unused
    // entries.
    ASSERT_EQ(r.close(h), 0);
    std::int16_t err = -1;
    const std::int16_t s = r.open("LRU.I01", 0, err);
    ASSERT_EQ(err, 0);
    std::uint8_t buf[4096];
    const auto positions = [&] {
        std::vector<std::uint32_t> v;
        for (int i = 0; i < 3; ++i) v.push_back(r.eng.cache_entry(i).pos);
        return v;
    };
    // Each access takes the next stamp. The three reads get c0 + 1 to c0 + 3, and the second read
    // of 4096 lifts entry 0 to c0 + 4. That leaves 8192 with the oldest stamp, c0 + 2, so 16384
    // takes its place in entry 1.
    const std::uint32_t c0 = r.eng.use_counter();
    r.eng.IXBLKREAD(buf, 4096, s);
    r.eng.IXBLKREAD(buf, 8192, s);
    r.eng.IXBLKREAD(buf, 12288, s);
    EXPECT_EQ(positions(), (std::vector<std::uint32_t>{4096, 8192, 12288})) << "empty entries first, in order";
    r.eng.IXBLKREAD(buf, 4096, s);  // a hit renews the stamp
    EXPECT_EQ(r.eng.cache_entry(0).stamp, c0 + 4);
    r.eng.IXBLKREAD(buf, 16384, s);
    EXPECT_EQ(positions(), (std::vector<std::uint32_t>{4096, 16384, 12288})) << "8192 was the least recently used";
    // A dirty victim is written back before it is reused.
    std::uint8_t mine[4096] = {};
    mine[0] = 0x5A;
    r.eng.IXBLKWRITE(mine, 20480, s);  // victim 12288
    EXPECT_TRUE(r.eng.cache_entry(2).dirty);
    EXPECT_EQ(dos_read("LRU.I01")[20480], '\0') << "not yet on disk";
    // At this point the stamps rise from 4096 over 16384 to 20480. Three misses are needed before
    // the dirty block is the oldest and has to leave the cache.
    r.eng.IXBLKREAD(buf, 8192, s);  // victim 4096
    r.eng.IXBLKREAD(buf, 12288, s);  // victim 16384
    r.eng.IXBLKREAD(buf, 4096, s);  // victim 20480, dirty
    EXPECT_EQ(dos_read("LRU.I01")[20480], '\x5A') << "written back when chosen";
    ASSERT_EQ(r.close(s), 0);
}

TEST(IndexCache, AnExclusiveIndexKeepsItsHeaderUntilTheClose) {
    Rig r;
    // Block 0 is the header and the first root sits at 4096. The split adds two blocks, so in
    // memory the root is 8192 and the end 16384, while the header on disk still describes the file
    // with one node block.
    const std::int16_t h = filled(r, "HDR.I01", 15);  // the 15th key split the root
    std::string disk = dos_read("HDR.I01");
    EXPECT_EQ(le32(disk, 10), 4096u) << "a crash now leaves the old root";
    EXPECT_EQ(le32(disk, 14), 8192u);
    EXPECT_EQ(le16(disk, 150), 1);
    ASSERT_EQ(r.close(h), 0);
    disk = dos_read("HDR.I01");
    EXPECT_EQ(le32(disk, 10), 8192u);
    EXPECT_EQ(le32(disk, 14), 16384u);
    EXPECT_EQ(le16(disk, 150), 2);
    // A shared slot stores its header at every change.
    std::int16_t err = -1;
    const std::int16_t s = r.open("HDR.I01", 0x10, err);
    ASSERT_EQ(err, 0);
    // The added keys need one more leaf at 16384, which moves the end to 20480. The header is read
    // from disk before the close, so a deferred write would be noticed.
    for (int i = 16; i <= 23; ++i) ASSERT_EQ(r.insert(s, key_of(i, 250), i), 0);
    EXPECT_EQ(le32(dos_read("HDR.I01"), 14), 20480u) << "the new leaf's block is counted on disk at once";
    ASSERT_EQ(r.close(s), 0);
    EXPECT_TRUE(indexengine::check_index("HDR.I01").ok());
}

TEST(IndexCache, AFreedBlockIsTheNextOneAllocated) {
    Rig r;
    const std::int16_t h = filled(r, "FREE.I01", 15);  // blocks 4096, 8192, 12288
    std::uint8_t buf[4096];
    r.eng.IXBLKFREE(buf, 12288, h);
    // The length 8 is given because the zero bytes would otherwise end the string after the tag.
    // Four bytes of tag are followed by the position of the next free block; 0 ends the list.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), 8), std::string("FREE\0\0\0\0", 8));
    EXPECT_EQ(r.eng.slot(h).hv().free_head(), 12288u);
    const std::string disk = dos_read("FREE.I01");
    EXPECT_EQ(disk.substr(12288, 8), std::string("FREE\0\0\0\0", 8)) << "written at once, not through the cache";
    EXPECT_EQ(disk.substr(12296, 4088), std::string(4088, '\0'));
    r.eng.IXBLKFREE(buf, 4096, h);
    // The link is stored low byte first: 12288 is 0x3000, so the bytes are 00 30 00 00.
    EXPECT_EQ(dos_read("FREE.I01").substr(4096, 8), std::string("FREE\0\x30\0\0", 8)) << "points at 12288";
    // Free blocks form a stack: 4096 was freed last and comes out first, and its link makes 12288
    // the new head. Once the list is empty the file grows by a block, from 16384 to 20480.
    EXPECT_EQ(r.eng.IXBLKALLOC(h), 4096u);
    EXPECT_EQ(r.eng.slot(h).hv().free_head(), 12288u) << "the head comes from the freed block";
    EXPECT_EQ(r.eng.IXBLKALLOC(h), 12288u);
    EXPECT_EQ(r.eng.slot(h).hv().free_head(), 0u);
    EXPECT_EQ(r.eng.IXBLKALLOC(h), 16384u) << "then the end of the file";
    EXPECT_EQ(r.eng.slot(h).hv().end(), 20480u);
}

TEST(IndexCache, AFreeListHeadWithoutTheTagIsDroppedAndCounted) {
    Rig r;
    const std::int16_t h0 = filled(r, "BRK.I01", 15);
    ASSERT_EQ(r.close(h0), 0);
    std::string f = dos_read("BRK.I01");
    // The list head in the header is pointed at a block in use. Without the tag check the
    // allocation would hand out 4096 and its keys would be overwritten.
    indexengine::put32(reinterpret_cast<std::uint8_t*>(f.data()) + 140, 4096);  // a node block
    dos_write("BRK.I01", f);
    std::int16_t err = -1;
    const std::int16_t h = r.open("BRK.I01", 0, err);
    ASSERT_EQ(err, 0);
    EXPECT_EQ(r.eng.IXBLKALLOC(h), 16384u) << "appended at the end";
    EXPECT_EQ(r.eng.slot(h).hv().free_head(), 0u);
    // The word at 160 counts the dropped list. It is checked in the slot's header first and on
    // disk after the close.
    EXPECT_EQ(le16(std::string(reinterpret_cast<const char*>(r.eng.slot(h).head.data()), 162), 160), 1);
    ASSERT_EQ(r.close(h), 0);
    EXPECT_EQ(le16(dos_read("BRK.I01"), 160), 1);
}

TEST(IndexCache, FifteenIndexesShareTheBuffersAndACloseWritesOnlyItsOwn) {
    Rig r(32);
    std::vector<std::int16_t> hs;
    for (int i = 1; i <= 15; ++i) {
        const std::string name = "S" + std::to_string(i) + ".I01";
        const std::int16_t h = r.create(name, 250, true);
        // Three keys fit into one leaf, so an index has a single node block at 4096.
        for (int k = 1; k <= 3; ++k) ASSERT_EQ(r.insert(h, key_of(k, 250), k), 0);
        hs.push_back(h);
    }
    std::set<int> owners;
    for (int i = 0; i < 32; ++i) owners.insert(r.eng.cache_entry(i).owner);
    EXPECT_EQ(owners.size(), 16u) << "15 owners, and entries without one";
    ASSERT_EQ(r.close(hs[3]), 0);
    // hs[3] belongs to S4, since the names count from 1. The first key begins 4 bytes into the
    // leaf. In S5 the same place is still zero, because its leaf has not left the cache.
    EXPECT_EQ(dos_read("S4.I01").substr(4096 + 4, 6), "000001") << "its own leaf written";
    EXPECT_EQ(dos_read("S5.I01").substr(4096 + 4, 6), std::string(6, '\0')) << "the others' still in memory";
    for (int i = 0; i < 32; ++i) EXPECT_NE(r.eng.cache_entry(i).owner, hs[3]) << "its entries detached";
    for (std::int16_t h : hs) {
        if (h != hs[3]) {
            ASSERT_EQ(r.close(h), 0);
        }
    }
    for (int i = 1; i <= 15; ++i) EXPECT_EQ(indexengine::check_index("S" + std::to_string(i) + ".I01").keys.size(), 3u);
}

TEST(IndexCache, WithoutBuffersAnIndexIsCreatedFilledAndReopened) {
    Rig r(0);
    const std::int16_t h = filled(r, "NOBUF.I01", 100);
    EXPECT_EQ(r.eng.buffers(), 0);
    ASSERT_EQ(r.close(h), 0);
    std::int16_t err = -1;
    const std::int16_t h2 = r.open("NOBUF.I01", 0, err);
    ASSERT_EQ(err, 0);
    // Key i was stored with record number i, so a seek that lands on a neighbouring key is noticed
    // at once.
    for (int i = 1; i <= 100; ++i) ASSERT_EQ(r.seek(h2, key_of(i, 250), 1, 0).recno, i);
    ASSERT_EQ(r.close(h2), 0);
    EXPECT_TRUE(indexengine::check_index("NOBUF.I01").ok());
}

}  // namespace
