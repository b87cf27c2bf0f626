/*
 * Turns data records into text lines, and text lines or "#" records back into data records, on
 * bytes in memory. Each reader keeps a buffer and a read position: feed() drops what next() has
 * taken and adds a block, and next() hands out a view into that buffer. Such a view is lost with
 * the following feed(). An empty block tells a reader that its source is used up.
 */
#include "copyconv/textfile.h"

#include <cstring>

#include "formats/datrec.h"
#include "formats/endrec.h"

namespace copyconv {

namespace {

constexpr std::size_t kHead = 512;  // the bytes of a record file in which its first "#" is looked for
constexpr unsigned char kLowest = 32, kHighest = 160;

std::string_view data_part(std::string_view record) {
    return record.size() > formats::kHeaderLength ? record.substr(formats::kHeaderLength) : std::string_view();
}

// Whether a record's data part holds any of the bytes.
bool data_holds(std::string_view record, std::string_view bytes) {
    const std::string_view d = data_part(record);
    for (const char b : bytes)
        if (std::memchr(d.data(), b, d.size())) return true;
    return false;
}

}  // namespace

void append_line(std::string& text, std::string_view record) {
    text.append(data_part(record));
    text.append("\r\n");
}

bool holds_line_end(std::string_view record) { return data_holds(record, "\r\n"); }

bool holds_text_end(std::string_view record) { return data_holds(record, std::string_view(&formats::kEndRecordByte, 1)); }

void append_record(std::string& records, const NewRecords& form, std::uint32_t number, std::string_view data) {
    // Guards the unsigned subtraction, which would wrap to a huge width for an L below 20. With L
    // = 128 the width is 108: a 100-byte line gets 8 blanks, a 120-byte line loses its last 12
    // bytes.
    const std::size_t width = form.L > formats::kHeaderLength ? form.L - formats::kHeaderLength : 0;
    records += formats::make_header(' ', form.status ? '1' : ' ', formats::format_record_number(number, form.hexadecimal),
                                    "", "");
    const std::string_view kept = data.substr(0, std::min(width, data.size()));
    records.append(kept);
    records.append(width - kept.size(), ' ');
}

// ---- text lines ------------------------------------------------------------------------------

void TextLines::find_lf() {
    const void* lf = pos_ < buf_.size() ? std::memchr(buf_.data() + pos_, '\n', buf_.size() - pos_) : nullptr;
    lf_ = lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - buf_.data()) : std::string::npos;
}

// A line without its end that is longer than what is kept of it: its first keep_ + 1 bytes stay
// (enough to tell a CR before its end from data), the rest is skipped as it comes.
void TextLines::shorten() {
    if (cut_ || buf_.size() - pos_ <= keep_ + 1) return;
    buf_.resize(pos_ + keep_ + 1);
    cut_ = true;
}

void TextLines::feed(std::string_view block) {
    const char end_byte = formats::kEndRecordByte;
    if (tail_open_) {
        // Only what follows byte 1Ah is looked at: whether the text goes on after it.
        went_on_ = block.find_first_not_of(end_byte) != std::string_view::npos;
        tail_open_ = !block.empty() && !went_on_;
        return;
    }
    buf_.erase(0, pos_);
    pos_ = 0;
    shorten();
    if (block.empty()) {
        ended_ = true;
        return;
    }
    if (const void* z = std::memchr(block.data(), formats::kEndRecordByte, block.size())) {
        const std::size_t at = static_cast<std::size_t>(static_cast<const char*>(z) - block.data());
        // When byte 1Ah opens a block, the byte before it came with an earlier block. last_ starts
        // as a LF, so a text that begins with 1Ah has no line at all.
        stop_in_line_ = (at > 0 ? block[at - 1] : last_) != '\n';
        went_on_ = block.find_first_not_of(end_byte, at) != std::string_view::npos;
        tail_open_ = !went_on_;
        block = block.substr(0, at);
        ended_ = true;
    }
    if (!block.empty()) last_ = block.back();
    if (cut_) {
        const std::size_t lf = block.find('\n');
        if (lf == std::string_view::npos) return;
        // Without this LF, next() would join the following line to the one being skipped.
        block.remove_prefix(lf);  // the line's end stays
    }
    buf_.append(block);
    find_lf();
    if (lf_ == std::string::npos) shorten();
}

std::string_view TextLines::next() {
    const std::size_t end = lf_ == std::string::npos ? buf_.size() : lf_;
    std::size_t length = end - pos_;
    if (length > 0 && buf_[end - 1] == '\r') --length;
    const std::string_view line(buf_.data() + pos_, std::min(length, keep_));
    pos_ = lf_ == std::string::npos ? buf_.size() : lf_ + 1;
    cut_ = false;
    ++taken_;
    find_lf();
    return line;
}

std::optional<std::int64_t> TextLines::cut_at_line() const {
    if (!went_on_) return std::nullopt;
    // "AB" LF 1Ah "CD" gives 2: one line was taken and the byte stood at the start of the second.
    // "AB" 1Ah "CD" gives 1, as the byte ended the line already counted.
    return taken_ + (stop_in_line_ ? 0 : 1);
}

// ---- record files ----------------------------------------------------------------------------

std::optional<std::uint32_t> record_file_length(std::string_view head) {
    const std::size_t at = head.substr(0, std::min(head.size(), kHead)).find('#');
    if (at == std::string_view::npos) return std::nullopt;
    // The index counts from 0 and so equals the number of bytes before the "#": 80 when record 1
    // fills bytes 0 to 79.
    return static_cast<std::uint32_t>(at);
}

bool taken_record(std::string_view record) {
    if (record.empty() || record[0] != '#') return false;
    for (const char c : record) {
        // As plain char, which may be signed, bytes from 80h up could be negative and fail the
        // lower bound.
        const auto b = static_cast<unsigned char>(c);
        if (b < kLowest || b > kHighest) return false;
    }
    return true;
}

// A count of 0 puts next_ past last_ from the start: at_end() holds and no block is asked for.
RecordLines::RecordLines(std::uint32_t R, std::int64_t size)
    : R_(R), last_(R >= 2 && size > 0 ? formats::record_count(static_cast<std::uint64_t>(size), R) : 0) {}

void RecordLines::feed(std::string_view block) {
    buf_.erase(0, pos_);
    pos_ = 0;
    if (block.empty()) {
        next_ = last_ + 1;  // the file ended early: nothing more is read
        return;
    }
    buf_.append(block);
}

std::optional<std::string_view> RecordLines::next() {
    while (next_ <= last_ && buf_.size() - pos_ >= R_) {
        const std::string_view record(buf_.data() + pos_, R_);
        pos_ += R_;
        // Rejected records count too: next_ is a position in the file and has to pass last_ for
        // at_end().
        ++next_;
        if (taken_record(record)) return record;
    }
    return std::nullopt;
}

}  // namespace copyconv
