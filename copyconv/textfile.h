// The files of the text export and import: the line-per-record text (`CR1FILE`) and, in variant
// 10, the record file whose records are marked by "#"; what a line of the export is, what record
// the import makes of a line, and the two readers that cut a source into lines as its blocks come.
// Nothing here touches a file or the screen, so that the readers run on any bytes.
//
//   CR1FILE: one line per record of a data file, record 1 first, the end record excluded:
//   | bytes          | content                                            |
//   |----------------|----------------------------------------------------|
//   | 1 - (L - 20)   | the record's data part (bytes 21 to L), as it is   |
//   | L - 19, L - 18 | CR LF                                              |
//   no header line, no end marker. Read back, a line ends at LF (a CR before it belongs to the
//   line end, a lone CR elsewhere is data), and the text at byte 1Ah or its last byte.
//
//   Record file (variant 10): records of R bytes, R the position of the first "#" within the
//   first 512 bytes, minus 1 (the first "#" opens record 2). Records 2 up to size / R - 1
//   (rounded) are read; one is taken when it starts with "#" and no byte of it lies below the
//   blank or above byte A0h ("á"). Record 1 is never read.
//
//   Record the import writes (L bytes):
//   | bytes   | content                                                                 |
//   |---------|-------------------------------------------------------------------------|
//   | 1 - 2   | status: " 1" or two blanks (the variant's header status)                |
//   | 3 - 8   | record number, "0"-filled, hexadecimal or decimal (the variant's)       |
//   | 9 - 20  | blanks                                                                  |
//   | 21 - L  | the line's first L - 20 bytes, blanks after a shorter line              |
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace copyconv {

// Records gathered before they are written: 79 per batch.
inline constexpr std::size_t kBatchRecords = 79;
// The free space a batch needs on the target drive: at least 40000 bytes, and 80 records.
inline std::int64_t batch_free_space(std::uint32_t L) { return std::max<std::int64_t>(40000, 80 * std::int64_t{L}); }

// ---- the export ------------------------------------------------------------------------------
// Appends the line of a record (its bytes 21 to L, then CR LF).
void append_line(std::string& text, std::string_view record);
// Whether a record's data part holds a CR or a LF (its line would not read back as one record).
bool holds_line_end(std::string_view record);
// Whether a record's data part holds byte 1Ah (the text would read back only up to it).
bool holds_text_end(std::string_view record);

// ---- the import ------------------------------------------------------------------------------
struct NewRecords {
    std::uint32_t L = 0;
    bool hexadecimal = false;  // record numbers in hexadecimal, else decimal
    bool status = false;       // the status " 1", else two blanks
};
// Appends the record numbered `number` for a line's data (its first L - 20 bytes, blanks after).
void append_record(std::string& records, const NewRecords& form, std::uint32_t number, std::string_view data);

// Both readers take a source's bytes block by block, in order, and give one line (or taken
// record) at a time. Use: while hungry(), feed() the next block (an empty one: the source has no
// more); then at_end() tells whether a line is left, and next() takes it.

// The lines of a text: each line's first `keep` bytes (a longer line is cut), without its line
// end. Holds no more than `keep` bytes of a line, whatever its length, beside one block. After
// byte 1Ah it takes blocks only until it can tell whether anything but 1Ah follows.
class TextLines {
public:
    explicit TextLines(std::size_t keep) : keep_(keep) {}
    bool hungry() const { return tail_open_ || (!ended_ && lf_ == std::string::npos); }
    void feed(std::string_view block);
    bool at_end() const { return ended_ && pos_ == buf_.size(); }
    // The next line; valid until the next call. Only when neither hungry nor at the end.
    std::string_view next();
    // Once at the end: the number of the line (from 1) in which byte 1Ah ended the text before
    // its last byte, the text going on after it; nothing when the text ended at its last byte
    // or at bytes 1Ah that nothing else follows.
    std::optional<std::int64_t> cut_at_line() const;

private:
    void find_lf();
    void shorten();

    std::size_t keep_;
    std::string buf_;              // bytes of the text not yet taken, from pos_
    std::size_t pos_ = 0;
    std::size_t lf_ = std::string::npos;  // the next LF from pos_, npos when none is there yet
    bool ended_ = false;           // no bytes come after buf_: fed empty, or byte 1Ah met
    bool cut_ = false;             // the current line was longer than buf_ holds: the rest is skipped up to its LF
    char last_ = '\n';             // the last byte fed before byte 1Ah (a LF before the first)
    bool tail_open_ = false;       // byte 1Ah met, only bytes 1Ah after it so far, the text not yet ended
    bool went_on_ = false;         // a byte other than 1Ah came after byte 1Ah
    bool stop_in_line_ = false;    // byte 1Ah stood after bytes of a line (it ends that line)
    std::int64_t taken_ = 0;       // lines given by next()
};

// The record length of a record file from its first bytes (only the first 512 count): the
// position of the first "#" minus 1, or nothing when none stands there. Below 2 the file cannot
// be read (its record 1 would be empty or the "#" itself).
std::optional<std::uint32_t> record_file_length(std::string_view head);
// Whether the import takes a record of a record file.
bool taken_record(std::string_view record);

// The taken records of a record file of `size` bytes with records of R >= 2 bytes, from record 2
// to its record count. Its blocks start at byte start() and end at byte end().
class RecordLines {
public:
    RecordLines(std::uint32_t R, std::int64_t size);
    std::int64_t start() const { return R_; }
    std::int64_t end() const { return last_ >= 2 ? last_ * R_ : R_; }
    bool hungry() const { return next_ <= last_ && buf_.size() - pos_ < R_; }
    void feed(std::string_view block);
    bool at_end() const { return next_ > last_; }
    // The next taken record, skipping the others; nothing when the records ran out before one
    // was taken (hungry again, or at the end). Valid until the next call.
    std::optional<std::string_view> next();

private:
    std::uint32_t R_;
    std::int64_t last_;       // the record count: the last record read
    std::int64_t next_ = 2;   // the record the next R bytes of buf_ hold
    std::string buf_;
    std::size_t pos_ = 0;
};

}  // namespace copyconv
