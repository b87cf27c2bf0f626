// How the routine library hands names to DOS: a name ends at its first zero byte, and the routines
// that copy a name into the library's 65-byte name buffer take at most 64 characters.
#pragma once

#include <string_view>

namespace lowlevel {

inline constexpr std::size_t kMaxName = 64;

// The name as DOS reads it: up to the first zero byte.
constexpr std::string_view dos_name(std::string_view s) { return s.substr(0, s.find('\0')); }

// Whether a name fits the name buffer: not empty and at most 64 characters (or `limit`, for a
// caller whose own buffer is of another size).
constexpr bool buffer_name(std::string_view s, std::size_t limit = kMaxName) { return !s.empty() && s.size() <= limit; }

}  // namespace lowlevel
