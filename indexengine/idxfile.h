// The index file (IDXFILE): a B-tree of fixed-length keys in 4096-byte blocks. This header is
// the one statement of its bytes; the engine, the checker and the producer of first index files
// all read and write it through the helpers below.
//
// Integers are little-endian, except the record number inside a node entry (big-endian, so that
// key and record number compare as one byte string). A block is addressed by its byte position
// (block k at k x 4096); the file grows at its end one block at a time.
//
// IDXHEAD, 162 bytes at the start of block 0 (rest of block 0 zero after creation):
//   off width content
//     0   10  magic "TEQ-INDEX" + one zero byte (all 10 bytes compared)
//    10    4  position of the root node (4096 at creation)
//    14    4  end of file: position the next appended block gets (8192 at creation)
//    18    2  N, keys per node = ((4092 \ (K + 8)) \ 2) x 2
//    20    2  duplicates flag: 0 unique keys, else equal keys allowed (creation: 1 or 0)
//    22    2  in memory: DOS handle of the open file (non-zero = slot open); meaningless on disk
//    24  100  key descriptor KEYDESC, blank-padded to 100 bytes
//   124    2  4096 (block size); written at creation, never read
//   126    2  K, the key length, 1 to 250
//   128    4  0; written at creation, never read
//   132    2  in memory: exclusive flag (blocks and header may be cached); meaningless on disk
//   134    2  in memory: header-dirty flag; meaningless on disk
//   136    1  being built: non-zero from a writer's first change of the file until its close
//               (a killed or failed writer leaves it set); zero in a finished file. Readers of
//               the layout ignore it; the checker calls a marked file unfinished.
//   137    3  reserved, zero in a new file
//   140    4  position of the first free block; 0 = none
//   144    2  "CB"
//   146    2  block buffers the engine had when it created the file (0 to 32); never read
//   148    2  "TL"
//   150    2  tree levels: 1 at creation, +1 at a root split, -1 when the root collapses
//   152    8  reserved, zero in a new file
//   160    2  times the engine found the free chain broken and dropped it
//
// IDXNODE, one node in a block, E = K + 8 bytes per entry, N entries:
//   entry i at i x E:  0..3 child pointer (keys smaller than the entry; 0 in a leaf)
//                      4..K+3 key,  K+4..K+7 record number (big-endian; 0 = empty entry)
//   at N x E: one more child pointer (the trailing pointer)
//   Used entries are 0 .. u-1; the first entry with record number 0 ends them. The child pointer
//   of entry u (or the trailing one when u = N) is the rightmost child. Everything from byte
//   u x E + 4 to the end of the block is zero. Pairs (key, record number) ascend as K + 4
//   unsigned bytes; a new index has its root in block 1, all zeros.
//
// Free block:  0..3 "FREE",  4..7 position of the next free block (0 ends the chain),  8.. zero.
//
// KEYDESC (bytes counted from 1, read only by the index builder): 1 field count F; 2 no effect;
//   3 "N" = records with an all-blank data part get no key; 4..10 not read; 11..70 six field
//   descriptors of 10 bytes (1 length; 2-3 start position in the record, 16-bit little-endian,
//   counted from 1 over the whole record; 4 and 9 no effect; 10 "R" = right-aligned); 71..100
//   not read.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace indexengine {

inline constexpr std::uint32_t kBlock = 4096;
inline constexpr std::size_t kHeadSize = 162;
inline constexpr std::size_t kDescSize = 100;
inline constexpr int kMaxKeyLen = 250;
inline constexpr int kMaxDepth = 32;  // levels 0 to 31 of a cursor path

// Header offsets.
namespace head {
inline constexpr std::size_t Magic = 0;
inline constexpr std::size_t Root = 10;
inline constexpr std::size_t End = 14;
inline constexpr std::size_t KeysPerNode = 18;
inline constexpr std::size_t Duplicates = 20;
inline constexpr std::size_t Handle = 22;
inline constexpr std::size_t KeyDesc = 24;
inline constexpr std::size_t BlockSize = 124;
inline constexpr std::size_t KeyLen = 126;
inline constexpr std::size_t Zero128 = 128;
inline constexpr std::size_t Exclusive = 132;
inline constexpr std::size_t Dirty = 134;
inline constexpr std::size_t Building = 136;  // one byte
inline constexpr std::size_t FreeHead = 140;
inline constexpr std::size_t CB = 144;
inline constexpr std::size_t Buffers = 146;
inline constexpr std::size_t TL = 148;
inline constexpr std::size_t Levels = 150;
inline constexpr std::size_t Dropped = 160;
}  // namespace head

inline constexpr std::array<std::uint8_t, 10> kMagic = {'T', 'E', 'Q', '-', 'I', 'N', 'D', 'E', 'X', 0};
inline constexpr std::array<std::uint8_t, 4> kFreeTag = {'F', 'R', 'E', 'E'};
inline constexpr std::uint8_t kBuildingMark = 1;

// ---- byte order -------------------------------------------------------------------------
inline std::uint16_t get16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
inline std::uint32_t get32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
inline void put16(std::uint8_t* p, std::uint16_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
inline void put32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
// Record numbers inside node entries.
inline std::uint32_t get32be(const std::uint8_t* p) {
    return (static_cast<std::uint32_t>(p[0]) << 24) | (static_cast<std::uint32_t>(p[1]) << 16) |
           (static_cast<std::uint32_t>(p[2]) << 8) | static_cast<std::uint32_t>(p[3]);
}
inline void put32be(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
}

// Whether p is the position of a block after the header block and before `end`.
constexpr bool is_block_pos(std::uint32_t p, std::uint32_t end) { return p % kBlock == 0 && p >= kBlock && p < end; }

// N for key length K (1 to 250).
constexpr int keys_per_node(int K) { return ((4092 / (K + 8)) / 2) * 2; }

// A node block seen through its geometry (K key length, N keys per node).
struct NodeView {
    std::uint8_t* b;
    int K;
    int N;

    int esize() const { return K + 8; }
    std::uint8_t* entry(int i) const { return b + static_cast<std::size_t>(i) * esize(); }
    // Child pointer i (i = N is the trailing pointer).
    std::uint32_t child(int i) const { return get32(entry(i)); }
    void set_child(int i, std::uint32_t v) const { put32(entry(i), v); }
    std::uint8_t* key(int i) const { return entry(i) + 4; }  // K key bytes, then the record number
    std::uint32_t recno(int i) const { return get32be(entry(i) + 4 + K); }
    bool used(int i) const { return i < N && recno(i) != 0; }
    // Number of used entries u.
    int count() const {
        int u = 0;
        while (u < N && recno(u) != 0) ++u;
        return u;
    }
};

// The 162 header bytes (in memory or on disk).
struct HeadView {
    const std::uint8_t* h;
    std::uint32_t root() const { return get32(h + head::Root); }
    std::uint32_t end() const { return get32(h + head::End); }
    int N() const { return get16(h + head::KeysPerNode); }
    int K() const { return get16(h + head::KeyLen); }
    bool duplicates() const { return get16(h + head::Duplicates) != 0; }
    std::uint32_t free_head() const { return get32(h + head::FreeHead); }
    int levels() const { return get16(h + head::Levels); }
    bool being_built() const { return h[head::Building] != 0; }
};

// Fills `h` (162 bytes) with the header of a new index: magic, root 4096, end 8192, N from K,
// duplicates flag (1 when !unique), handle, key descriptor (blank-padded to 100 bytes; at most
// 100 bytes of `desc` used), 4096, K, "CB" + buffers, "TL" + 1, everything else zero.
void make_header(std::uint8_t* h, int K, bool unique, std::string_view desc, std::uint16_t handle,
                 std::uint16_t buffers);

// A key field of KEYDESC: length, start position (from 1 over the whole record), right-aligned.
struct KeyField {
    int length = 0;
    int position = 0;
    bool right = false;
};
// The 100 KEYDESC bytes for up to six fields (more are not written): every byte not named by
// the layout is a blank; byte 3 is "N" when blank records get no key, byte 10 of a field "R" or
// "L".
std::string make_keydesc(const std::vector<KeyField>& fields, bool skip_blank_records);

// The 8192 bytes of a new, empty index (block 0 header + zeros, block 1 zeros).
std::string new_index_bytes(int K, bool unique, std::string_view desc, std::uint16_t buffers = 0);

// Why a header cannot be used, or nullptr when it can: magic; K 1 to 250; stored N even, at
// least 2, N x (K + 8) + 4 <= 4096; end a multiple of 4096, at least 8192 and not beyond
// `file_size`; root and a non-zero free-list head multiples of 4096 in [4096, end).
const char* header_fault(const std::uint8_t* h, std::uint64_t file_size);

}  // namespace indexengine
