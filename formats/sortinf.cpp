#include "formats/sortinf.h"

#include <limits>

#include "formats/text.h"

namespace formats {

namespace {

// A number item: blanks, an optional sign, 1 to 18 digits, blanks; nothing else.
std::optional<long> number_item(std::string_view item) {
    item = trim_blanks(item);
    std::size_t i = (!item.empty() && (item[0] == '-' || item[0] == '+')) ? 1 : 0;
    // Refuses an empty item and a lone sign, where no digit follows, and bounds the digits before
    // read_decimal sees them.
    if (i == item.size() || item.size() - i > 18) return std::nullopt;
    for (std::size_t k = i; k < item.size(); ++k)
        if (item[k] < '0' || item[k] > '9') return std::nullopt;
    return read_decimal(item);
}

std::optional<int> number_in(std::string_view item, long low, long high) {
    const auto n = number_item(item);
    // The range is checked on the long, before narrowing; callers pass limits that fit an int.
    if (!n || *n < low || *n > high) return std::nullopt;
    return static_cast<int>(*n);
}

// The items after the first line: every line, cut at its commas.
class Items {
public:
    explicit Items(std::span<const std::string_view> lines) : lines_(lines) {}
    std::optional<std::string_view> next() {
        if (line_ >= lines_.size()) return std::nullopt;
        const std::string_view rest = lines_[line_].substr(at_);
        const std::size_t comma = rest.find(',');
        if (comma == std::string_view::npos) {
            ++line_;
            at_ = 0;
            return rest;
        }
        at_ += comma + 1;
        return rest.substr(0, comma);
    }
    // The next item that is not all blanks (an empty line reads as no item where a number is due).
    std::optional<std::string_view> next_filled() {
        for (;;) {
            const auto item = next();
            if (!item || !trim_blanks(*item).empty()) return item;
        }
    }

private:
    std::span<const std::string_view> lines_;
    std::size_t line_ = 0, at_ = 0;
};

}  // namespace

std::optional<Direction> direction_of(std::string_view word) {
    std::string w(trim_blanks(word));
    for (char& c : w)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (w == "AUF") return Direction::Ascending;
    if (w == "AB") return Direction::Descending;
    return std::nullopt;
}

int SortInf::key_length() const {
    int sum = 0;
    for (const SortKey& k : keys) sum += k.length;
    return sum;
}

SortInf read_sort_inf(std::string_view bytes) {
    SortInf s;
    const std::vector<std::string_view> lines = split_lines(bytes);
    s.fault = RequestFault::Request;
    if (lines.empty()) return s;
    s.path = std::string(trim_blanks(lines[0]));
    Items items(std::span<const std::string_view>(lines).subspan(1));
    const auto L = items.next();
    const auto K = items.next();
    const auto record_length = L ? number_in(*L, 1, kMaxRecordLength) : std::nullopt;
    const auto key_count = K ? number_in(*K, 1, std::numeric_limits<std::int16_t>::max()) : std::nullopt;
    if (s.path.empty() || s.path.find(',') != std::string::npos || !record_length || !key_count) return s;
    s.record_length = *record_length;
    s.key_count = *key_count;

    std::size_t keys_end = 0;  // the byte behind the last key item
    for (int k = 1; k <= s.key_count; ++k) {
        s.fault_key = k;
        s.fault = RequestFault::Key;
        const auto column = items.next(), length = items.next(), direction = items.next(), flag = items.next();
        if (!flag) return s;
        const auto c = number_in(*column, 1, kMaxRecordLength), n = number_in(*length, 1, kMaxRecordLength);
        if (!c || !n || *c + *n - 1 > s.record_length) return s;
        const auto d = direction_of(*direction);
        if (!d) {
            s.fault = RequestFault::Direction;
            return s;
        }
        s.keys.push_back(SortKey{*c, *n, *d, std::string(trim_blanks(*flag))});
        keys_end = static_cast<std::size_t>(flag->data() + flag->size() - bytes.data());
    }
    s.fault_key = 0;
    s.fault = s.key_length() > kMaxKeyString ? RequestFault::KeysTooLong : RequestFault::None;
    if (!s.sound()) return s;
    s.text_after_keys = bytes.substr(keys_end).find_first_not_of(" \r\n") != std::string_view::npos;
    s.ends_with_line_end = bytes.back() == '\r' || bytes.back() == '\n';

    const auto count = items.next_filled();
    const auto segments = count ? number_in(*count, 1, std::numeric_limits<std::int32_t>::max()) : std::nullopt;
    if (!segments) return s;
    for (int i = 1; i <= *segments; ++i) {
        const auto item = items.next_filled();
        const auto start = item ? number_in(*item, 1, std::numeric_limits<std::int32_t>::max()) : std::nullopt;
        const bool rising = start && (s.segment_starts.empty() ? *start == 1 : *start > s.segment_starts.back());
        if (!rising) {
            s.segment_starts.clear();
            return s;
        }
        s.segment_starts.push_back(*start);
    }
    s.segments_sound = true;
    return s;
}

// Compares only the last start, which is the largest because read_sort_inf accepts rising starts
// only. An empty list gives false.
bool segments_within(std::span<const std::int32_t> starts, std::int64_t records) {
    return !starts.empty() && starts.back() <= records;
}

std::string write_sort_request(std::string_view path, int record_length, std::span<const RequestedKey> keys) {
    std::string out(path);
    out += "\r\n" + std::to_string(record_length) + "\r\n" + std::to_string(keys.size()) + "\r\n";
    for (const RequestedKey& k : keys)
        out += std::to_string(k.column) + "\r\n" + std::to_string(k.length) + "\r\n" + k.direction + "\r\nN\r\n";
    return out;
}

std::string segment_list_line(std::int64_t number) { return (number >= 0 ? " " : "") + std::to_string(number) + "\r\n"; }

// The count is written as passed, not taken from starts, so the two must agree: the reader takes
// exactly that many items as starts.
std::string write_segment_list(int segments, std::span<const std::int32_t> starts) {
    std::string out = segment_list_line(segments);
    for (const std::int32_t m : starts) out += segment_list_line(m);
    return out;
}

}  // namespace formats
