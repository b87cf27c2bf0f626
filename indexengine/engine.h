// The index engine: B-tree index files (idxfile.h) behind five entry points, IDXOPEN, IDXCLOSE,
// IDXINSERT, IDXSEEK and IDXDELETE, over a table of 16 slots, a block cache of up to 32 buffers
// and an 8192-byte work area taken from DOS memory. One engine object per program run holds all
// of it. Two entry layers share the core: the current one and the older one of the builds QAZM1
// and QAZWUM, which reports its failures with fewer numbers.
//
// Failures. An index is derived data: after a failed read or write the engine may lose changes,
// but it never says it did not. A write that fails, or any failure in an operation that has
// already changed something, leaves the slot failed: that operation and every later one on the
// slot answer 130, and so does its close, which then writes nothing more (a block whose write
// failed stays in its cache entry until then). A file is marked as being built (header byte
// 136) before its first change reaches the disk and unmarked only by a close that wrote
// everything (blocks first, the header last), so a file whose writer failed or was killed stays
// marked, and always keeps a header that opens: the one it had, or the one of its creation.
// A shared slot (deny write, deny none) does the same within each operation.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>

#include "indexengine/idxerr.h"
#include "indexengine/idxfile.h"

namespace indexengine {

enum class EntryLayer {
    Current,  // builds QAZP and QAZ
    Older,    // builds QAZM1 and QAZWUM
};

inline constexpr int kSlots = 16;       // slot 0 is never handed out
inline constexpr int kCacheEntries = 32;

class IndexEngine {
public:
    explicit IndexEngine(EntryLayer layer = EntryLayer::Current) : layer_(layer) {}
    IndexEngine(const IndexEngine&) = delete;
    IndexEngine& operator=(const IndexEngine&) = delete;

    // ---- entry points ------------------------------------------------------------------
    // mode AND 3: 0 open, 1 open or (when the file does not exist) create, 2 create, 3 bad.
    // Sharing of an open: bit 0 deny all, else bit 5 deny write, else bit 4 deny none, else
    // compatibility. Open: handle = slot, keylen and unique from the header. Create: keylen,
    // unique and the first (up to 100) bytes of keydesc; keylen and unique are not written back.
    void IDXOPEN(std::int16_t& handle, std::int16_t& err, std::string_view name, std::int16_t reserved1,
                 std::int16_t& unique, std::string_view keydesc, std::int16_t& keylen,
                 std::int16_t reserved2, std::int16_t mode);
    void IDXCLOSE(std::int16_t handle, std::int16_t& err);
    // Adds (key, recno); the key's first K bytes are used (missing bytes count as zero bytes).
    void IDXINSERT(std::int16_t handle, std::int16_t& err, std::string_view key, std::int32_t recno);
    // op 0 find (recno 0: first key >= key; else the first equal key), 3 first key greater,
    // -2 first, -1 previous, 1 next, 2 last. Found: key (as many bytes as it is long) and recno.
    void IDXSEEK(std::int16_t handle, std::int16_t& err, std::string& key, std::int32_t& recno,
                 std::int16_t op);
    void IDXDELETE(std::int16_t handle, std::int16_t& err, std::string_view key, std::int32_t recno);

    // ---- file operations below the entry points (slot number, or a negative code) -------
    int IXFOPEN(std::string_view name, int access, int sharing);
    int IXFCREATE(std::string_view name, int keylen, bool unique, std::string_view keydesc);
    int IXFCLOSE(int slot);

    // ---- tree operations (the search key buffer holds key + big-endian record number) ----
    struct Found {
        std::uint32_t recno = 0;  // 0 = none
        std::string key;
    };
    bool BTDESCEND(int slot, int extra, int& offset);
    int BTNODEPOS(int slot);
    Found BTFIND(int slot, std::string_view key, int mode);
    Found BTFIRST(int slot);
    Found BTLAST(int slot);
    Found BTNEXT(int slot);
    Found BTPREV(int slot);
    int BTINSERT(int slot, std::string_view key, std::uint32_t recno);
    int BTDELETE(int slot, std::string_view key, std::uint32_t recno);

    // ---- memory, cache, blocks ------------------------------------------------------------
    int IXMEMINIT();
    void IXMEMFREE();
    void IXCACHEINIT();
    void IXCACHEDROP();
    void IXBLKREAD(std::uint8_t* dest, std::uint32_t pos, int slot);
    void IXBLKWRITE(const std::uint8_t* src, std::uint32_t pos, int slot);
    void IXHDRSTORE(int slot);
    void IXFLUSH(int slot);
    std::uint32_t IXBLKALLOC(int slot);
    void IXBLKFREE(std::uint8_t* buffer, std::uint32_t pos, int slot);

    // ---- DOS wrappers (-1 on failure; the DOS error code is kept in last_dos_error()) -----
    int IXDOPEN(std::string_view name, int al);
    int IXDCREATE(std::string_view name);
    int IXDCLOSE(int h);
    int IXDSEEK(int h, std::uint32_t pos);
    long IXDREAD(int h, std::uint8_t* buffer, std::uint32_t n);
    long IXDWRITE(int h, const std::uint8_t* buffer, std::uint32_t n);
    void use_disk_cache(int h);
    std::uint8_t* IXDALLOC(std::uint32_t n);
    int IXDFREE(std::uint8_t* block);

    // ---- state, for tests and tools ----------------------------------------------------------
    struct CacheEntry {
        std::uint8_t* buf = nullptr;
        std::uint32_t pos = 0;
        int owner = 0;
        bool dirty = false;
        std::uint32_t stamp = 0;
        bool stuck = false;  // its write-back failed: kept, dirty, until the owner's close
    };
    struct Slot {
        std::array<std::uint8_t, kHeadSize> head{};
        int depth = 0;
        std::array<std::uint32_t, kMaxDepth> pos{};
        std::array<int, kMaxDepth> idx{};
        bool cursor = false;        // a find, insert or delete has set the path since the open
        bool failed = false;        // see "Failures" above
        bool marked = false;        // this slot has marked the file on disk as being built
        bool header_due = false;    // shared slot: the header is written at the operation's end
        std::unordered_set<std::uint32_t> taken;  // blocks handed out since the open, still in use
        HeadView hv() const { return HeadView{head.data()}; }
        bool open() const { return get16(head.data() + head::Handle) != 0; }
        bool exclusive() const { return get16(head.data() + head::Exclusive) != 0; }
    };
    bool slot_open(int slot) const { return slot > 0 && slot < kSlots && slots_[slot].open(); }
    const Slot& slot(int s) const { return slots_[s]; }
    int buffers() const { return cache_count_; }
    const CacheEntry& cache_entry(int i) const { return cache_[i]; }
    std::uint32_t use_counter() const { return counter_; }
    bool work_present() const { return work_ != nullptr; }
    bool cache_set_up() const { return cache_up_; }
    int last_dos_error() const { return dos_err_; }
    bool io_error() const { return io_error_; }
    bool slot_failed(int s) const { return slot_open(s) && slots_[s].failed; }
    EntryLayer layer() const { return layer_; }

private:
    std::uint8_t* A() { return work_; }
    std::uint8_t* B() { return work_ + kBlock; }
    NodeView view(std::uint8_t* b, int slot) {
        HeadView h = slots_[slot].hv();
        return NodeView{b, h.K(), h.N()};
    }
    int handle_of(int slot) const { return get16(slots_[slot].head.data() + head::Handle); }
    bool cached(int slot) const { return slots_[slot].exclusive() && cache_count_ > 0; }
    int free_slot() const;
    static void reset(Slot& s);
    void fill_search_key(std::string_view key, std::uint32_t recno, int K);
    Found entry_at(int slot, int offset, const std::uint8_t* node = nullptr);
    int cache_pick(std::uint32_t pos, int owner, bool& hit);
    int cache_take(std::uint32_t pos, int slot, bool& hit);
    std::uint8_t* fetch(std::uint8_t* dest, std::uint32_t pos, int slot, bool copy, int* entry = nullptr);
    bool put_bytes(int slot, std::uint32_t pos, const std::uint8_t* src, std::uint32_t n);
    bool write_own(int slot, std::uint32_t pos, const std::uint8_t* src, std::uint32_t n);
    bool write_back(CacheEntry& e);
    bool mark_building(int slot);
    bool write_mark(int slot, std::uint8_t value);
    bool on_disk(int slot);
    bool write_header(int slot);
    void settle(int slot, bool header_changed);
    bool open_in_a_slot(std::string_view name) const;
    void detach(int slot, std::uint32_t pos, bool all);
    bool direct_seek(int h, std::uint32_t pos);
    Found step(int slot, bool forward);
    int insert_at(int slot, int offset);
    int insert_in_cache(int slot, int offset, int entry);
    int delete_pair(int slot, std::string_view key, std::uint32_t recno, bool allow_dup, int nesting);
    bool descend(int slot, int extra, int& offset, bool allow_dup, bool in_place = false);
    int rebalance(int slot);
    int fixup(int slot, int x);
    bool begin_op(int slot);
    void end_op(int slot);
    using Tree = int (IndexEngine::*)(int, std::string_view, std::uint32_t);
    int change(int slot, Tree op, std::string_view key, std::uint32_t recno);
    int read_header(int h, std::array<std::uint8_t, kHeadSize>& hd);
    void refresh_shared_header(int slot);

    EntryLayer layer_;
    std::array<Slot, kSlots> slots_{};
    std::array<CacheEntry, kCacheEntries> cache_{};
    int cache_count_ = 0;
    bool cache_up_ = false;
    std::uint32_t counter_ = 0;
    std::uint8_t* work_ = nullptr;
    std::array<std::uint8_t, kBlock> parent_{};   // the parent node during a rebalance
    std::array<std::uint8_t, kMaxKeyLen + 4> skey_{};  // search key: K key bytes + record number
    std::array<std::uint8_t, 8> scratch_{};
    // Where the last descent in place left its node: buffer A, or cache entry node_entry_.
    std::uint8_t* node_ = nullptr;
    int node_entry_ = -1;
    int dos_err_ = 0;
    bool io_error_ = false;
    bool changed_ = false;   // the current operation has changed a block or the header
    bool too_deep_ = false;  // the last descent or step ran past level 31
    int locked_slot_ = 0;    // a shared slot whose whole file is locked for the operation
};

}  // namespace indexengine
