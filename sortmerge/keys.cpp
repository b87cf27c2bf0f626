/*
 * Turns the keys of a request into a list of parts and orders records by them. Both factories fill
 * that list, and comparing, prefix building and key string building all walk it in key order, so
 * an object fits only the layout it was made for: whole records or packed key strings. Without
 * keys the list is empty and everything compares equal.
 */
#include "sortmerge/keys.h"

#include <cstring>

namespace sortmerge {

KeyOrder KeyOrder::in_records(std::span<const formats::SortKey> keys) {
    KeyOrder o;
    for (const formats::SortKey& k : keys) {
        o.parts_.push_back(Part{static_cast<std::size_t>(k.column - 1), static_cast<std::size_t>(k.length), !k.ascending()});
        o.key_length_ += static_cast<std::size_t>(k.length);
    }
    return o;
}

KeyOrder KeyOrder::in_key_strings(std::span<const formats::SortKey> keys) {
    KeyOrder o = in_records(keys);
    std::size_t at = 0;
    for (Part& p : o.parts_) {
        // Lengths 5 and 3 give offsets 0 and 5, just where key_string puts those parts.
        p.offset = at;
        at += p.length;
    }
    return o;
}

int KeyOrder::compare(const std::uint8_t* a, const std::uint8_t* b) const {
    for (const Part& p : parts_) {
        // memcmp compares the bytes as unsigned characters.
        const int c = std::memcmp(a + p.offset, b + p.offset, p.length);
        if (c != 0) return p.descending ? -c : c;
    }
    return 0;
}

void KeyOrder::prefix(const std::uint8_t* source, std::uint64_t* out, int words) const {
    const std::size_t bytes = 8 * static_cast<std::size_t>(words);
    std::size_t taken = 0;
    for (int w = 0; w < words; ++w) out[w] = 0;
    for (const Part& p : parts_) {
        // Inverting reverses the order of bytes (41h becomes BEh), so one unsigned word comparison
        // also serves descending keys.
        const std::uint8_t flip = p.descending ? 0xFF : 0x00;
        for (std::size_t i = 0; i < p.length && taken < bytes; ++i, ++taken)
            out[taken / 8] |= static_cast<std::uint64_t>(source[p.offset + i] ^ flip) << (8 * (7 - taken % 8));
        if (taken == bytes) return;
    }
}

void KeyOrder::key_string(const std::uint8_t* record, std::uint8_t* out) const {
    for (const Part& p : parts_) {
        std::memcpy(out, record + p.offset, p.length);
        out += p.length;
    }
}

}  // namespace sortmerge
