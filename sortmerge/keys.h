// The order of records by the keys of sort.inf, one core for the sort and the run-merge program:
// key by key, the key parts compared as unsigned bytes, a smaller part first for an ascending key
// and a larger one first for a descending key; the first key whose parts differ decides. The
// sort program reads the parts at their columns in the records, the run-merge program one after
// another in key strings.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "formats/sortinf.h"

namespace sortmerge {

class KeyOrder {
public:
    // Parts at their columns in a record.
    static KeyOrder in_records(std::span<const formats::SortKey> keys);
    // Parts one after another in a key string (key k from 1 + the lengths of keys 1 to k - 1).
    static KeyOrder in_key_strings(std::span<const formats::SortKey> keys);

    // Below 0 when a sorts before b, 0 when every key is equal, above 0 when a sorts after b.
    int compare(const std::uint8_t* a, const std::uint8_t* b) const;
    // The first 8 x `words` bytes of the key parts one after another, each byte inverted for a
    // descending key, as big-endian numbers (zeros behind a shorter key string): compared word by
    // word, a smaller prefix sorts before, and only equal prefixes need compare().
    void prefix(const std::uint8_t* source, std::uint64_t* out, int words) const;
    // Whether equal prefixes of that many words may still differ (the key string is longer).
    bool beyond_prefix(int words = 1) const { return key_length_ > 8 * static_cast<std::size_t>(words); }

    // The key string of a record (in_records): its parts one after another, key_length() bytes.
    void key_string(const std::uint8_t* record, std::uint8_t* out) const;
    std::size_t key_length() const { return key_length_; }

private:
    struct Part {
        std::size_t offset = 0;
        std::size_t length = 0;
        bool descending = false;
    };
    std::vector<Part> parts_;
    std::size_t key_length_ = 0;
};

}  // namespace sortmerge
