/*
 * Turns the raw bytes of an index file into values a test can compare: the tree as text and the
 * block positions on the free chain. Both start from header fields and follow pointers from block
 * to block.
 */
#include "idx_helpers.h"

namespace idxtest {

namespace {
struct Walker {
    const std::string& f;
    int K, N;
    std::string node(std::uint32_t pos, int depth) {
        if (depth > 8 || pos + 4096 > f.size()) return "<bad " + std::to_string(pos) + ">";
        const auto* b = reinterpret_cast<const std::uint8_t*>(f.data()) + pos;
        const indexengine::NodeView nv{const_cast<std::uint8_t*>(b), K, N};
        const int u = nv.count();
        std::string out = "(";
        for (int i = 0; i <= u; ++i) {
            if (nv.child(i) != 0) out += node(nv.child(i), depth + 1) + (i < u ? " " : "");
            if (i < u) {
                // The first 6 bytes of a key must be digits, as key_of makes them: 000042 prints
                // as 42.
                out += std::to_string(std::stoi(std::string(reinterpret_cast<const char*>(nv.key(i)), 6)));
                if (i + 1 < u || nv.child(i + 1) != 0) out += " ";
            }
        }
        return out + ")";
    }
};
}  // namespace

std::string shape(const std::string& file) {
    if (file.size() < 8192) return "<short>";
    Walker w{file, le16(file, 126), le16(file, 18)};
    return w.node(le32(file, 10), 0);
}

std::vector<std::uint32_t> free_chain(const std::string& file) {
    std::vector<std::uint32_t> out;
    // The cap of 1000 ends a chain that loops.
    for (std::uint32_t p = le32(file, 140); p != 0 && out.size() < 1000 && p + 8 <= file.size(); p = le32(file, p + 4))
        out.push_back(p);
    return out;
}

}  // namespace idxtest
