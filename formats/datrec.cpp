/*
 * Cuts a record into header views, builds headers, and derives record length and record count from
 * a file's extension and size.
 */
#include "formats/datrec.h"

#include <cmath>

#include "formats/text.h"

namespace formats {

DATREC DATREC::of(std::string_view record) {
    // substr throws when its start lies past the end, so a part the record lacks becomes an empty
    // view instead.
    const auto part = [&](std::size_t at, std::size_t n) {
        return at < record.size() ? record.substr(at, n) : std::string_view{};
    };
    DATREC r;
    r.status = part(0, 2);
    r.number = part(2, 6);
    r.field3 = part(8, 6);
    r.field4 = part(14, 6);
    r.data = part(kHeaderLength, std::string_view::npos);
    return r;
}

std::string make_header(char mark, char second, std::string_view number, std::string_view field3,
                        std::string_view field4) {
    std::string h;
    h.reserve(kHeaderLength);
    h += mark;
    h += second;
    for (std::string_view f : {number, field3, field4}) {
        std::string part(f.substr(0, 6));
        part.resize(6, ' ');
        h += part;
    }
    return h;
}

std::string format_record_number(std::uint32_t n, bool hexadecimal) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    const std::uint32_t base = hexadecimal ? 16 : 10;
    std::string out(6, '0');
    // Digits are filled in from the right until n is used up, leaving the zeros in front; 1234567
    // in decimal loses its top digit and gives "234567".
    for (int i = 5; i >= 0 && n != 0; --i, n /= base) out[static_cast<std::size_t>(i)] = kDigits[n % base];
    return out;
}

std::optional<std::uint32_t> record_length_of_extension(std::string_view extension) {
    if (ends_with_nocase(extension, "DT1") && extension.size() == 3) return 156;
    if (ends_with_nocase(extension, "DT2") && extension.size() == 3) return 156;
    if (ends_with_nocase(extension, "DI1") && extension.size() == 3) return 83;
    bool digit_seen = false;
    for (char c : extension) {
        if (c >= '0' && c <= '9') digit_seen = true;
        else if (c != ' ') return std::nullopt;
    }
    // An all-blank extension passes the loop without a digit.
    if (!digit_seen) return std::nullopt;
    const long value = read_decimal(extension);
    if (value < static_cast<long>(kHeaderLength)) return std::nullopt;
    return static_cast<std::uint32_t>(value);
}

std::optional<std::uint32_t> record_length_of_path(std::string_view path) {
    return record_length_of_extension(last_chars(path, 3));
}

std::int64_t record_slots(std::uint64_t size, std::uint32_t L) {
    if (L == 0) return 0;
    return static_cast<std::int64_t>(std::nearbyint(static_cast<double>(size) / L));
}

std::int64_t record_count(std::uint64_t size, std::uint32_t L) {
    if (L == 0) return 0;
    // The 1 comes off before rounding, so halves can differ from record_slots less one: 250 bytes
    // at L = 100 give 1.5 and thus 2 records, while record_slots rounds 2.5 to 2.
    return static_cast<std::int64_t>(std::nearbyint(static_cast<double>(size) / L - 1.0));
}

}  // namespace formats
