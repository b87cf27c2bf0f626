// Whole small files of the rearrangement program read and written under its error trap: a
// file read in one piece, and a file written beside its place ("~UMWnnnn.TMP") and put there
// in one step, so that a failure or a kill leaves the old file or the new one.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace rearrange {

// The stem of the files this program writes beside a file before they take its place.
inline constexpr std::string_view kTemporaryStem = "UMW";

// The file's bytes (at most `limit` of them); nothing when it could not be read and the trap was
// answered with Interruption.
std::optional<std::string> read_whole(std::string_view path, std::size_t limit = 1 << 24);

// The bytes as the file at `path`: written beside it, then put in its place. false, the old file
// untouched and nothing left beside it, when that failed and the trap was answered with
// Interruption; Réessayer starts it again.
bool write_beside(std::string_view path, std::string_view bytes);

}  // namespace rearrange
