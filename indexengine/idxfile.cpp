/*
 * Builds the bytes of a new, empty index and judges whether a stored header can be used. A
 * descriptor from make_keydesc can be passed to new_index_bytes, which lets make_header fill block
 * 0; header_fault later tests the same fields on bytes of unknown origin. Nothing here does I/O or
 * keeps state.
 */
#include "indexengine/idxfile.h"

#include <algorithm>

namespace indexengine {

void make_header(std::uint8_t* h, int K, bool unique, std::string_view desc, std::uint16_t handle,
                 std::uint16_t buffers) {
    // Fields not set below rely on this clearing: no being-built mark, no free chain, a drop count
    // of 0.
    std::memset(h, 0, kHeadSize);
    std::memcpy(h + head::Magic, kMagic.data(), kMagic.size());
    put32(h + head::Root, kBlock);
    put32(h + head::End, 2 * kBlock);
    // For K = 10, 4092 / 18 gives 227, rounded down to the even 226.
    put16(h + head::KeysPerNode, static_cast<std::uint16_t>(keys_per_node(K)));
    put16(h + head::Duplicates, unique ? 0 : 1);
    put16(h + head::Handle, handle);
    std::memset(h + head::KeyDesc, ' ', kDescSize);
    std::memcpy(h + head::KeyDesc, desc.data(), std::min(desc.size(), kDescSize));
    put16(h + head::BlockSize, static_cast<std::uint16_t>(kBlock));
    put16(h + head::KeyLen, static_cast<std::uint16_t>(K));
    h[head::CB] = 'C';
    h[head::CB + 1] = 'B';
    put16(h + head::Buffers, buffers);
    h[head::TL] = 'T';
    h[head::TL + 1] = 'L';
    put16(h + head::Levels, 1);
}

std::string make_keydesc(const std::vector<KeyField>& fields, bool skip_blank_records) {
    std::string d(kDescSize, ' ');
    const std::size_t n = std::min<std::size_t>(fields.size(), 6);
    d[0] = static_cast<char>(n);
    d[2] = skip_blank_records ? 'N' : ' ';
    for (std::size_t j = 0; j < n; ++j) {
        // Field 0 starts at index 10 and field 5 ends at index 69, so six fields stay inside the
        // 100 bytes.
        char* f = d.data() + 10 + 10 * j;
        f[0] = static_cast<char>(fields[j].length);
        put16(reinterpret_cast<std::uint8_t*>(f + 1), static_cast<std::uint16_t>(fields[j].position));
        f[9] = fields[j].right ? 'R' : 'L';
    }
    return d;
}

std::string new_index_bytes(int K, bool unique, std::string_view desc, std::uint16_t buffers) {
    // The zeros of block 1 already form an empty root leaf, since record number 0 in entry 0 ends
    // the used entries.
    std::string out(2 * kBlock, '\0');
    make_header(reinterpret_cast<std::uint8_t*>(out.data()), K, unique, desc, 0, buffers);
    return out;
}

const char* header_fault(const std::uint8_t* h, std::uint64_t file_size) {
    if (std::memcmp(h, kMagic.data(), kMagic.size()) != 0) return "not an index file (magic)";
    const int K = get16(h + head::KeyLen);
    if (K < 1 || K > kMaxKeyLen) return "key length outside 1 to 250";
    const int N = get16(h + head::KeysPerNode);
    // N need not equal keys_per_node(K): a smaller even N passes. For K = 10, 228 fails because
    // 228 x 18 + 4 = 4108.
    if (N < 2 || N % 2 != 0 || N * (K + 8) + 4 > static_cast<int>(kBlock))
        return "keys per node do not fit a block";
    // The end is checked before the root and free-list head, because both are tested against it.
    const std::uint32_t end = get32(h + head::End);
    if (end % kBlock != 0 || end < 2 * kBlock) return "end of file not a block position";
    if (end > file_size) return "end of file beyond the file's size";
    if (!is_block_pos(get32(h + head::Root), end)) return "root not a block of the file";
    const std::uint32_t fh = get32(h + head::FreeHead);
    if (fh != 0 && !is_block_pos(fh, end)) return "free-list head not a block of the file";
    return nullptr;
}

}  // namespace indexengine
