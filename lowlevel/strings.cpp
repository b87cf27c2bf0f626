#include "lowlevel/strings.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
// On x86-64 the searches use 32-byte compares where the processor has them (chosen at run time).
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define ARCHIV_AVX2 1
#include <immintrin.h>
#else
#define ARCHIV_AVX2 0
#endif

#include "platform/machine.h"

namespace lowlevel {

namespace {

constexpr std::size_t kMaxText = 32767;
constexpr std::uint8_t kAny = '?';

using Table = std::array<std::uint8_t, 256>;

constexpr Table make_fold_table() {
    Table t{};
    for (int c = 0; c < 256; ++c) t[static_cast<std::size_t>(c)] = fold_az(static_cast<std::uint8_t>(c));
    return t;
}
constexpr Table kFold = make_fold_table();

const std::uint8_t* bytes(std::string_view s) { return reinterpret_cast<const std::uint8_t*>(s.data()); }
std::size_t capped(std::string_view s) { return std::min(s.size(), kMaxText); }

// How one fixed pattern character matches a text byte b: (b | orv) == want. A letter under
// folding sets orv to 20h and want to its lower-case form, which both cases and no other byte
// satisfy; any other character matches itself alone.
struct Fixed {
    std::uint8_t orv, want;
};
template <bool Fold>
Fixed fixed_of(std::uint8_t p) {
    if (Fold) {
        const std::uint8_t u = kFold[p];
        if (u >= 'A' && u <= 'Z') return {0x20, static_cast<std::uint8_t>(u | 0x20)};
    }
    return {0, p};
}
inline bool matches(std::uint8_t b, Fixed f) { return (b | f.orv) == f.want; }

// A search for the pattern p[0..m) in the text t[0..n): candidates are the starts from..last,
// filtered by the pattern's first and last fixed characters (j and k, the characters that are
// not "?"); those that pass both are compared in full, in place.
template <bool Fold>
struct Search {
    const std::uint8_t* t;
    std::size_t n;
    const std::uint8_t* p;
    std::size_t j, k;
    Fixed fj, fk;
    std::size_t from, last;

    // The fixed characters between the first and the last one.
    bool rest(std::size_t i) const {
        for (std::size_t q = j + 1; q < k; ++q) {
            const std::uint8_t pc = p[q];
            if (pc != kAny && (Fold ? kFold[t[i + q]] != kFold[pc] : t[i + q] != pc)) return false;
        }
        return true;
    }
    // The first candidate of at + (the set bits) that matches, or n.
    std::size_t first_of(std::size_t at, unsigned bits) const {
        for (; bits; bits &= bits - 1) {
            const std::size_t c = at + static_cast<std::size_t>(__builtin_ctz(bits));
            if (rest(c)) return c;
        }
        return n;
    }
    std::size_t scalar(std::size_t i) const {
        for (; i <= last; ++i)
            if (matches(t[i + j], fj) && matches(t[i + k], fk) && rest(i)) return i;
        return n;
    }
};

#if defined(__SSE2__)
// Candidates from i on, 16 at a time; the last few by one block ending at `last` that overlaps
// candidates already seen (masked out). Every load lies within the text.
template <bool Fold>
std::size_t scan_sse2(const Search<Fold>& s, std::size_t i) {
    if (s.last - s.from < 15) return s.scalar(i);
    const __m128i oj = _mm_set1_epi8(static_cast<char>(s.fj.orv)), wj = _mm_set1_epi8(static_cast<char>(s.fj.want));
    const __m128i ok = _mm_set1_epi8(static_cast<char>(s.fk.orv)), wk = _mm_set1_epi8(static_cast<char>(s.fk.want));
    // Bit b set: candidate at + b passes both filters. Reads t[at + j .. at + k + 15], within
    // the text for at <= last - 15.
    auto block = [&](std::size_t at) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.t + at + s.j));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.t + at + s.k));
        const __m128i both =
            _mm_and_si128(_mm_cmpeq_epi8(_mm_or_si128(a, oj), wj), _mm_cmpeq_epi8(_mm_or_si128(b, ok), wk));
        return static_cast<unsigned>(_mm_movemask_epi8(both));
    };
    for (; i + 15 <= s.last; i += 16)
        if (const unsigned bits = block(i)) [[unlikely]] {
            const std::size_t c = s.first_of(i, bits);
            if (c != s.n) return c;
        }
    if (i > s.last) return s.n;
    const std::size_t at = s.last - 15;  // not before `from`
    return s.first_of(at, block(at) & (0xFFFFu << (i - at)));
}
#endif

#if ARCHIV_AVX2
// 32 candidates at a time while that many are left, then the 16-wide scan for the rest.
template <bool Fold>
__attribute__((target("avx2"))) std::size_t scan_avx2(const Search<Fold>& s, std::size_t i) {
    const __m256i oj = _mm256_set1_epi8(static_cast<char>(s.fj.orv));
    const __m256i wj = _mm256_set1_epi8(static_cast<char>(s.fj.want));
    const __m256i ok = _mm256_set1_epi8(static_cast<char>(s.fk.orv));
    const __m256i wk = _mm256_set1_epi8(static_cast<char>(s.fk.want));
    for (; i + 31 <= s.last; i += 32) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s.t + i + s.j));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s.t + i + s.k));
        const __m256i both = _mm256_and_si256(_mm256_cmpeq_epi8(_mm256_or_si256(a, oj), wj),
                                              _mm256_cmpeq_epi8(_mm256_or_si256(b, ok), wk));
        if (const auto bits = static_cast<unsigned>(_mm256_movemask_epi8(both))) [[unlikely]] {
            const std::size_t c = s.first_of(i, bits);
            if (c != s.n) return c;
        }
    }
    _mm256_zeroupper();  // the 16-byte scan that follows is not VEX-encoded
    return scan_sse2(s, i);
}

bool has_avx2() {
    static const bool yes = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return yes;
}
#endif

// Index of the first match of the pattern p[0..m) in t[0..n) at or after `from`, or n when
// there is none. "?" in the pattern matches anything; with Fold, "a" to "z" match their
// upper-case forms on both sides. Requires 0 < m.
template <bool Fold>
std::size_t find_wild(const std::uint8_t* t, std::size_t n, std::size_t from, const std::uint8_t* p,
                      std::size_t m) {
    if (from > n || m > n - from) return n;
    std::size_t j = 0;
    while (j < m && p[j] == kAny) ++j;
    if (j == m) return from;  // only "?": any place where the pattern fits
    std::size_t k = m - 1;
    while (p[k] == kAny) --k;
    const Search<Fold> s{t, n, p, j, k, fixed_of<Fold>(p[j]), fixed_of<Fold>(p[k]), from, n - m};
#if ARCHIV_AVX2
    // Only long texts gain by the wider compares; short ones lose more on setting them up.
    if (s.last - from >= 255 && has_avx2()) return scan_avx2(s, from);
#endif
#if defined(__SSE2__)
    return scan_sse2(s, from);
#else
    return s.scalar(from);
#endif
}

}  // namespace

std::int16_t WILDFIND(std::int16_t start, std::string_view text, std::string_view pattern) {
    const std::size_t n = capped(text);
    if (start < 1 || n == 0 || static_cast<std::size_t>(start) > n) return 0;
    if (pattern.empty()) return start;
    const std::size_t i = find_wild<true>(bytes(text), n, static_cast<std::size_t>(start - 1), bytes(pattern),
                                          pattern.size());
    return i == n ? 0 : static_cast<std::int16_t>(i + 1);
}

std::size_t find_wild_exact(std::string_view text, std::size_t from, std::string_view pattern) {
    return find_wild<false>(bytes(text), text.size(), from, bytes(pattern), pattern.size());
}

std::int16_t STRCOUNT(std::string_view text, std::string_view pattern) {
    const std::size_t n = capped(text), m = pattern.size();
    if (n == 0 || m == 0) return 0;
    std::int16_t count = 0;
    for (std::size_t from = 0;;) {
        const std::size_t i = find_wild<false>(bytes(text), n, from, bytes(pattern), m);
        if (i == n) return count;
        ++count;
        from = i + m;
    }
}

void RINSTR(std::int16_t& position, std::string_view text, std::string_view pattern) {
    const std::size_t end = position < 1 ? 0 : std::min<std::size_t>(static_cast<std::size_t>(position), capped(text));
    if (pattern.empty() || pattern.size() > end) {
        position = 0;
        return;
    }
    const std::size_t i = text.substr(0, end).rfind(pattern);
    position = i == std::string_view::npos ? 0 : static_cast<std::int16_t>(i + 1);
}

void FIELDPOS(std::string_view text, std::string_view separator, std::int16_t field, std::int16_t& start,
              std::int16_t& length) {
    if (separator.empty()) {
        length = -1;
        return;
    }
    const std::size_t n = capped(text);
    if (n == 0) {
        start = 1;
        length = 0;
        return;
    }
    const char sep = separator[0];
    std::size_t begin = 0;
    for (int f = 1; field >= 1; ++f) {
        const std::size_t stop = text.substr(0, n).find(sep, begin);
        const std::size_t end = stop == std::string_view::npos ? n : stop;
        if (f == field) {
            start = static_cast<std::int16_t>(begin + 1);
            length = static_cast<std::int16_t>(end - begin);
            return;
        }
        if (stop == std::string_view::npos) break;
        begin = stop + 1;
    }
    start = static_cast<std::int16_t>(n + 1);
    length = 0;
}

void UPCASEAZ(std::string& text) {
    for (char& c : text) c = static_cast<char>(kFold[static_cast<std::uint8_t>(c)]);
}

namespace {

// The translation of UPCASEX for one pair list: the 256-byte table, and whether it treats the
// bytes below 80h as plain folding does (then 16 bytes at a time are folded by compares, and
// only bytes from 80h up go through the table, when the table changes any of them).
struct PairTable {
    Table table{};
    bool ascii_plain = true;
    bool high_changes = false;
};

void build_pair_table(PairTable& pt, std::string_view pairs, bool first_wins) {
    Table& t = pt.table;
    t = kFold;
    const std::size_t whole = pairs.size() / 2;  // an odd last character pairs with nothing
    for (std::size_t i = 0; i < whole; ++i) {
        const std::size_t k = 2 * (first_wins ? whole - 1 - i : i);
        t[static_cast<std::uint8_t>(pairs[k])] = static_cast<std::uint8_t>(pairs[k + 1]);
    }
    pt.ascii_plain = true;
    pt.high_changes = false;
    for (int b = 0; b < 256; ++b) {
        const auto u = static_cast<std::size_t>(b);
        if (b < 0x80 && t[u] != kFold[u]) pt.ascii_plain = false;
        if (b >= 0x80 && t[u] != b) pt.high_changes = true;
    }
}

// The table of the last pair list seen (a cache: the table follows from the list alone).
struct PairCache {
    static constexpr std::size_t kMaxPairs = 128;
    std::array<char, kMaxPairs> pairs{};
    std::size_t length = kMaxPairs + 1;  // no list yet
    bool first_wins = false;
    PairTable table;
};

// The cached table for the list, or nullptr for a list too long to cache.
const PairTable* cached_pair_table(std::string_view pairs, bool first_wins) {
    thread_local PairCache cache;
    if (pairs.size() > PairCache::kMaxPairs) return nullptr;
    if (cache.length != pairs.size() || cache.first_wins != first_wins ||
        std::memcmp(cache.pairs.data(), pairs.data(), pairs.size()) != 0) {
        build_pair_table(cache.table, pairs, first_wins);
        std::memcpy(cache.pairs.data(), pairs.data(), pairs.size());
        cache.length = pairs.size();
        cache.first_wins = first_wins;
    }
    return &cache.table;
}

#if ARCHIV_AVX2
// Folds a to z 32 bytes at a time (bytes from 80h up through the table) and returns where it
// stopped, the rest being fewer than 32 bytes.
__attribute__((target("avx2"))) std::size_t upcase_avx2(std::uint8_t* p, std::size_t n, const Table& t,
                                                        bool high_changes) {
    const __m256i shift = _mm256_set1_epi8(static_cast<char>(0x80 - 'a'));  // a..z to -128..-103
    const __m256i limit = _mm256_set1_epi8(static_cast<char>(-128 + 26));
    const __m256i bit5 = _mm256_set1_epi8(0x20);
    std::size_t i = 0;
    for (; i + 32 <= n; i += 32) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i));
        const __m256i lower = _mm256_cmpgt_epi8(limit, _mm256_add_epi8(v, shift));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(p + i), _mm256_sub_epi8(v, _mm256_and_si256(lower, bit5)));
        if (high_changes)
            for (auto high = static_cast<unsigned>(_mm256_movemask_epi8(v)); high; high &= high - 1) {
                std::uint8_t& b = p[i + static_cast<std::size_t>(__builtin_ctz(high))];
                b = t[b];
            }
    }
    _mm256_zeroupper();  // the 16-byte loop that follows is not VEX-encoded
    return i;
}
#endif

// Translates p[0..n) through the table.
void translate(std::uint8_t* p, std::size_t n, const PairTable& pt) {
    const Table& t = pt.table;
    const bool plain = pt.ascii_plain, high_changes = pt.high_changes;
    std::size_t i = 0;
#if ARCHIV_AVX2
    if (plain && n >= 256 && has_avx2()) i = upcase_avx2(p, n, t, high_changes);
#endif
#if defined(__SSE2__)
    if (plain) {
        const __m128i shift = _mm_set1_epi8(static_cast<char>(0x80 - 'a'));  // a..z to -128..-103
        const __m128i limit = _mm_set1_epi8(static_cast<char>(-128 + 26));
        const __m128i bit5 = _mm_set1_epi8(0x20);
        for (; i + 16 <= n; i += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
            const __m128i lower = _mm_cmplt_epi8(_mm_add_epi8(v, shift), limit);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(p + i), _mm_sub_epi8(v, _mm_and_si128(lower, bit5)));
            if (high_changes)
                for (auto high = static_cast<unsigned>(_mm_movemask_epi8(v)); high; high &= high - 1) {
                    std::uint8_t& b = p[i + static_cast<std::size_t>(__builtin_ctz(high))];
                    b = t[b];
                }
        }
    }
#endif
    for (; i < n; ++i) p[i] = t[p[i]];
}

}  // namespace

void upcase_pairs(std::string& text, std::string_view pairs, bool first_pair_wins) {
    auto* p = reinterpret_cast<std::uint8_t*>(text.data());
    if (const PairTable* cached = cached_pair_table(pairs, first_pair_wins))
        return translate(p, text.size(), *cached);
    PairTable own;  // a list too long to cache
    build_pair_table(own, pairs, first_pair_wins);
    translate(p, text.size(), own);
}

void UPCASEX(std::string& text, std::string_view pairs) { upcase_pairs(text, pairs, false); }

namespace {
bool blank(char c) { return static_cast<std::uint8_t>(c) <= 32; }

// Keeps the characters for which keep() holds, closed up at the front; returns their count.
template <class F>
std::int16_t keep_only(std::string& text, F keep) {
    std::size_t out = 0;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (keep(static_cast<std::uint8_t>(text[i]))) text[out++] = text[i];
    return static_cast<std::int16_t>(out);
}
}  // namespace

void TRIMFLAGS(std::string& text, std::int16_t flags, std::int16_t& newlen) {
    std::size_t begin = 0, end = text.size();
    if (flags & 2)
        while (end > 0 && blank(text[end - 1])) --end;
    if (flags & 1) {
        while (begin < end && blank(text[begin])) ++begin;
        if (begin > 0) std::memmove(text.data(), text.data() + begin, end - begin);
    }
    newlen = static_cast<std::int16_t>(end - begin);
}

void CHARDEL(std::string& text, std::string_view ch, std::int16_t& newlen) {
    if (ch.empty()) {
        newlen = static_cast<std::int16_t>(text.size());
        return;
    }
    const auto gone = static_cast<std::uint8_t>(ch[0]);
    newlen = keep_only(text, [gone](std::uint8_t c) { return c != gone; });
}

void RANGEDEL(std::string& text, std::int16_t lowest, std::int16_t highest, std::int16_t& newlen) {
    newlen = keep_only(text, [lowest, highest](std::uint8_t c) { return c < lowest || c > highest; });
}

void STRSHL(std::string& text, std::int16_t from, std::int16_t to) {
    const std::size_t n = text.size();
    if (to < 1 || to >= from || static_cast<std::size_t>(from) > n) return;
    std::memmove(text.data() + (to - 1), text.data() + (from - 1), n - static_cast<std::size_t>(from) + 1);
}

void STRSHR(std::string& text, std::int16_t from, std::int16_t to) {
    const std::size_t n = text.size();
    if (from < 1 || to <= from || static_cast<std::size_t>(to) > n) return;
    std::memmove(text.data() + (to - 1), text.data() + (from - 1), n - static_cast<std::size_t>(to) + 1);
}

namespace {
// The strings handed out by STRADDR during the run; a handle is an index + 1.
struct AddressTable {
    std::vector<std::string*> strings;
};
}  // namespace

std::int32_t STRADDR(std::string& text) {
    auto& t = platform::machine().run_state<AddressTable>().strings;
    const auto it = std::find(t.begin(), t.end(), &text);
    if (it != t.end()) return static_cast<std::int32_t>(it - t.begin()) + 1;
    t.push_back(&text);
    return static_cast<std::int32_t>(t.size());
}

std::string* string_at(std::int32_t handle) {
    const auto& t = platform::machine().run_state<AddressTable>().strings;
    if (handle < 1 || static_cast<std::size_t>(handle) > t.size()) return nullptr;
    return t[static_cast<std::size_t>(handle) - 1];
}

void sort_strings(std::span<std::string> first, std::int16_t count, std::int16_t descending,
                  bool (*before)(const std::string& a, const std::string& b)) {
    if (count < 1) return;
    const std::size_t n = std::min(first.size(), static_cast<std::size_t>(count));
    const auto end = first.begin() + static_cast<std::ptrdiff_t>(n);
    if (descending)
        std::sort(first.begin(), end, [before](const std::string& a, const std::string& b) { return before(b, a); });
    else
        std::sort(first.begin(), end, before);
}

void ARRSORT(std::span<std::string> first, std::int16_t count, std::int16_t descending) {
    sort_strings(first, count, descending, [](const std::string& a, const std::string& b) {
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
            return static_cast<std::int8_t>(x) < static_cast<std::int8_t>(y);
        });
    });
}

}  // namespace lowlevel
