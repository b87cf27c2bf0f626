// The index checker: reads an index file as raw blocks (never through the engine), reports its
// header and its keys in order, and names every broken rule of the format: header fields, order
// of pairs, fill of nodes, zero tails, child pointers, balance, tree levels and the free chain.
// A file marked as being built (its writer never finished) is unfinished, never sound.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace indexengine {

struct CheckReport {
    std::uint64_t file_size = 0;
    bool readable = false;  // the header could be read and its geometry used for a walk
    // Header fields as stored.
    int K = 0, N = 0, levels = 0, dropped = 0, buffers = 0;
    bool duplicates = false;
    bool unfinished = false;  // marked as being built
    std::uint32_t root = 0, end = 0, free_head = 0;
    std::string keydesc;  // the 100 descriptor bytes
    // What the walk found.
    int height = 0;
    long nodes = 0, leaves = 0, free_blocks = 0, entries = 0;
    std::vector<std::pair<std::string, std::uint32_t>> keys;  // (key, record number) in order
    std::vector<std::string> problems;  // broken rules: the file is not sound
    std::vector<std::string> notes;     // worth knowing, harmless
    bool ok() const { return readable && problems.empty() && !unfinished; }
};

// Checks the bytes of a whole index file. collect_keys: fill `keys` (else only counted).
CheckReport check_index_bytes(std::string_view file, bool collect_keys = true);
// Reads the file through DOS (the running machine) and checks it; a file that cannot be read
// gives a report with one problem saying so.
CheckReport check_index(std::string_view dos_path, bool collect_keys = true);
// The report as text: header, descriptor fields, tree figures, keys (when `keys`), then every
// problem and note, one per line.
void print_report(std::ostream& out, const CheckReport& r, bool keys);

}  // namespace indexengine
