// The run-merge program (VELKORPA): merges the sorted segments (runs) that the sort program left
// in the data file into one sorted file. It holds the key of every run's current record in
// expanded memory, reads the records by position, writes the merged records and then the end
// record into a new file beside the data file and puts that file in the data file's place. It
// runs only when the sort program started it (the return token Pellum.QZ1) and returns to the
// launcher in every case, through the index builder when the data file has indexes (the sort has
// moved its records already, so merged or not they are rebuilt); a refusal, a failure or Escape
// leaves the data file as it was, byte for byte, and no new file behind.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sortmerge::velkorpa {

inline constexpr std::string_view kTemporaryStem = "VEL";
inline constexpr std::int64_t kReserve = 10000;  // bytes of free memory not given to run buffers

// Expanded-memory pages for S keys of `key_length` bytes: INT((key length + 6) x S / 16384) + 1.
int pages_needed(int key_length, int runs);

// Records per run buffer (and in the output buffer) for S runs of records of L from `free`
// bytes of free memory: an equal share of S + 1 buffers, at least one record.
std::int64_t buffer_records(std::int64_t free, int runs, int L);

void main(const std::vector<std::string>& args);

}  // namespace sortmerge::velkorpa
