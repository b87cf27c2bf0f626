/*
 * Carries a machine's state across a program start as one string of bytes in an open descriptor.
 * On the way out, capture_handover fills a Handover, encode_handover flattens it and
 * handover_descriptor stores the bytes; on the way in, take_inherited_handover reads them back,
 * decode_handover checks them and restore_handover sets them into the new machine. Encoder and
 * decoder must agree field by field, so a change to one needs the same change in the other.
 */
#include "platform/terminal/handover.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/machine.h"

namespace platform::terminal {

namespace {
// Eight characters with no terminating zero, so sizeof gives exactly the bytes written and
// compared.
constexpr char kMagic[8] = {'D', 'O', 'S', 'H', 'A', 'N', 'D', '1'};

// Low byte first: 0x1C0D is written as 0D 1C.
void put16(std::string& out, std::uint16_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>(v >> 8);
}
void put32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Reads the fields in order from a view of the caller's bytes, which must outlive it. A read that
// does not fit returns false and leaves the position where it was.
class Reader {
public:
    explicit Reader(std::string_view b) : b_(b) {}
    bool take(std::size_t n, std::string_view& out) {
        // i_ never passes the size, so the subtraction cannot wrap, whereas i_ + n could for a
        // huge n.
        if (b_.size() - i_ < n) return false;
        out = b_.substr(i_, n);
        i_ += n;
        return true;
    }
    bool u8(std::uint8_t& v) {
        std::string_view s;
        if (!take(1, s)) return false;
        v = static_cast<std::uint8_t>(s[0]);
        return true;
    }
    bool u16(std::uint16_t& v) {
        std::string_view s;
        if (!take(2, s)) return false;
        // Each char goes through uint8_t first; where char is signed, a byte of 0x80 or more would
        // otherwise be sign-extended and fill the high bits.
        v = static_cast<std::uint16_t>(static_cast<std::uint8_t>(s[0]) |
                                       (static_cast<std::uint8_t>(s[1]) << 8));
        return true;
    }
    bool u32(std::uint32_t& v) {
        std::string_view s;
        if (!take(4, s)) return false;
        v = 0;
        // Runs from the last byte to the first, since the last is the most significant: 10 02 00
        // 00 gives 0x210.
        for (int k = 3; k >= 0; --k) v = (v << 8) | static_cast<std::uint8_t>(s[static_cast<std::size_t>(k)]);
        return true;
    }
    bool at_end() const { return i_ == b_.size(); }

private:
    std::string_view b_;
    std::size_t i_ = 0;
};

bool is_drive(char c) { return c >= 'A' && c <= 'Z'; }
}  // namespace

std::string encode_handover(const Handover& h) {
    std::string out(kMagic, sizeof kMagic);
    put32(out, static_cast<std::uint32_t>(h.video.size()));
    out += h.video;
    // The count must not exceed kCapacity, or decode_handover would refuse the whole hand-over; of
    // a longer list the first keys are kept.
    const std::size_t k = std::min<std::size_t>(h.keys.size(), Keyboard::kCapacity);
    out += static_cast<char>(k);
    for (std::size_t i = 0; i < k; ++i) put16(out, h.keys[i].word());
    out += h.drive;
    out += static_cast<char>(h.dirs.size());
    for (const auto& [letter, dir] : h.dirs) {
        out += letter;
        put16(out, static_cast<std::uint16_t>(dir.size()));
        out += dir;
    }
    return out;
}

// All or nothing: a wrong mark, a field cut short, a value out of range or bytes left over at the
// end give nothing, so a caller never sees a half-filled Handover.
std::optional<Handover> decode_handover(std::string_view bytes) {
    Reader r(bytes);
    std::string_view s;
    if (!r.take(sizeof kMagic, s) || std::memcmp(s.data(), kMagic, sizeof kMagic) != 0) return std::nullopt;
    Handover h;
    std::uint32_t v = 0;
    // The length comes from the input itself; take() holds it against the bytes that remain before
    // anything is copied.
    if (!r.u32(v) || !r.take(v, s)) return std::nullopt;
    h.video = std::string(s);
    std::uint8_t k = 0;
    if (!r.u8(k) || k > Keyboard::kCapacity) return std::nullopt;
    for (int i = 0; i < k; ++i) {
        std::uint16_t w = 0;
        if (!r.u16(w)) return std::nullopt;
        h.keys.push_back(Key::from_word(w));
    }
    std::uint8_t drive = 0, d = 0;
    // At most 26 directory records, one for each letter. A letter outside 'A' to 'Z' is refused
    // here and in each record.
    if (!r.u8(drive) || !is_drive(static_cast<char>(drive)) || !r.u8(d) || d > 26) return std::nullopt;
    h.drive = static_cast<char>(drive);
    for (int i = 0; i < d; ++i) {
        std::uint8_t letter = 0;
        std::uint16_t n = 0;
        if (!r.u8(letter) || !is_drive(static_cast<char>(letter)) || !r.u16(n) || !r.take(n, s))
            return std::nullopt;
        h.dirs.emplace_back(static_cast<char>(letter), std::string(s));
    }
    if (!r.at_end()) return std::nullopt;
    return h;
}

Handover capture_handover(Machine& m) {
    Handover h;
    h.video = m.video().serialize();
    h.keys = m.keyboard().contents();
    h.drive = m.fs().current_drive();
    // Only mapped drives are recorded, in letter order, which gives at most 26 records.
    for (char letter = 'A'; letter <= 'Z'; ++letter)
        if (m.fs().drive_mapped(letter)) h.dirs.emplace_back(letter, m.fs().current_dir(letter));
    return h;
}

void restore_handover(Machine& m, const Handover& h) {
    // The cursor is read back only after the video state has been accepted; if it is refused, the
    // console keeps its position. Video counts rows and columns from 0 and the console from 1,
    // hence the + 1.
    if (m.video().deserialize(h.video)) {
        const Video::CursorPos c = m.video().cursor(0);
        m.console().set_position(c.row0 + 1, c.col0 + 1);
    }
    m.keyboard().stuff(h.keys);
    DosFs& fs = m.fs();
    for (const auto& [letter, dir] : h.dirs) {
        // The next program may run with another drive map, so a drive it lacks is passed over.
        if (!fs.drive_mapped(letter)) continue;
        // dir has no leading backslash, so one is put in: "WORK" on C becomes "C:\WORK", and the
        // empty root becomes "C:\".
        fs.chdir(std::string(1, letter) + ":\\" + dir);
    }
    if (fs.drive_mapped(h.drive)) fs.set_current_drive(h.drive);
}

int handover_descriptor(std::string_view bytes) {
    // Flags of 0 leave out close-on-exec, so the descriptor stays open in the program started
    // next. Where no memory file can be made, a temporary file serves; it is unlinked at once and
    // lives only as long as its descriptor.
    int fd = ::memfd_create("dos-handover", 0);
    if (fd < 0) {
        std::string tmpl = (std::filesystem::temp_directory_path() / "dos-handover-XXXXXX").string();
        fd = ::mkstemp(tmpl.data());
        if (fd < 0) return -1;
        ::unlink(tmpl.c_str());
    }
    std::size_t done = 0;
    while (done < bytes.size()) {
        // write may take fewer bytes than asked, so the loop goes on from what is done.
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) {
            ::close(fd);
            return -1;
        }
        done += static_cast<std::size_t>(n);
    }
    return fd;
}

std::optional<std::string> take_inherited_handover() {
    const char* v = std::getenv(kHandoverVariable);
    if (!v) return std::nullopt;
    char* end = nullptr;
    const long fd = std::strtol(v, &end, 10);
    ::unsetenv(kHandoverVariable);
    // The whole value must be a number, and 0 to 2 are the standard streams, which must not be
    // taken for a hand-over.
    if (end == v || *end != '\0' || fd < 3 || fd > 65535) return std::nullopt;
    const int f = static_cast<int>(fd);
    struct stat st {};
    // Memory files and unlinked temporary files both count as regular files. The limit of 1 MiB
    // bounds the buffer allocated next.
    if (::fstat(f, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > (1 << 20)) return std::nullopt;
    std::string out(static_cast<std::size_t>(st.st_size), '\0');
    std::size_t done = 0;
    while (done < out.size()) {
        // Reads from explicit offsets, because the writer left the shared file position at the end
        // of the data.
        const ssize_t n = ::pread(f, out.data() + done, out.size() - done, static_cast<off_t>(done));
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    ::close(f);
    // Keeps only what was really read; decode_handover refuses a hand-over cut short.
    out.resize(done);
    return out;
}

}  // namespace platform::terminal
