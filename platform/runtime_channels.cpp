// The run-time system's numbered channels on DOS handles: fixed-record files with a record buffer
// laid out in fields, sequential text input and output, binary files, serial ports, and LPRINT.
// Sequential input is read ahead and sequential output collected in a buffer; GET and PUT go
// straight to the handle. Every operation runs under the error trap (Runtime::guarded); an
// operation that fails takes nothing from its input and leaves its output unwritten, so that
// Retry performs it afresh and Next leaves it undone.
#include <algorithm>
#include <array>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "platform/machine.h"
#include "platform/runtime.h"

namespace platform {

namespace {

constexpr int kMaxChannel = 255;
// Smallest size of a read-ahead buffer; fill makes it larger when a caller wants more at once.
constexpr std::size_t kReadAhead = 16384;
// Past this total emit flushes before it appends; it does not cap a single piece. With 4000 bytes
// collected, 200 more write out the 4000 and keep the 200, while one text of 10000 bytes is held
// whole.
constexpr std::size_t kOutputBuffer = 4096;
constexpr std::int64_t kMaxRecord = 2147483647;
// Also the most characters one input_chars call may ask for.
constexpr int kMaxRecordLength = 32767;
constexpr char kCtrlZ = 26;

enum class Mode { Random, Input, Output, Append, Binary, Com };

// The state of one open channel. The mode decides which members count: Random uses the record
// members, Input and Binary the read-ahead, Output and Append the collected output, and Com the
// port, with a handle of 0.
struct Channel {
    Mode mode = Mode::Random;
    std::uint16_t handle = 0;
    // Fixed-record files.
    int reclen = 0;
    std::string record;
    std::vector<std::pair<int, int>> fields;  // offset, width
    std::int64_t next_record = 1;             // what GET / PUT without a number move
    bool short_get = false;                   // the last GET could not read a whole record
    // Byte streams: the offset of the next byte the program reads or writes.
    std::int64_t pos = 0;
    std::vector<char> in;                     // read-ahead; in[in_pos, in_len) not yet taken
    std::size_t in_pos = 0, in_len = 0;
    bool at_ctrl_z = false;                   // text input met byte 26: nothing after it counts
    std::string out;                          // output not yet written
    bool flush_failed = false;                // the last writing of `out` raised an error
    // Serial port.
    std::unique_ptr<SerialPort> port;
    // Bytes already fetched from the port but not yet taken by the program; they come before
    // whatever the port still holds.
    std::string port_in;
};

// The access codes of the DOS open call: 0 read, 1 write, 2 both. Callers holding Access::Default
// pass their own list of codes and do not come here.
int dos_access(Access a) {
    switch (a) {
        case Access::Read: return 0;
        case Access::Write: return 1;
        default: return 2;
    }
}

// The sharing codes of the DOS open call; 0 is compatibility mode.
int dos_share(Share s) {
    switch (s) {
        case Share::DenyAll: return 1;
        case Share::DenyWrite: return 2;
        case Share::DenyRead: return 3;
        case Share::DenyNone: return 4;
        default: return 0;
    }
}

[[noreturn]] void raise_dos(DosErr e) { Runtime::raise(runtime_error_of(e)); }

}  // namespace

// The channel table and the helpers that work on it. Most helpers report a failure by raising a
// RuntimeError, so they have to run inside protect for the trap to see it.
struct Runtime::Channels {
    explicit Channels(Machine& machine) : m(machine) {}

    Machine& m;
    // Slot 0 stays empty, so that a channel number is its own index.
    std::array<std::unique_ptr<Channel>, kMaxChannel + 1> ch;
    std::string no_record;  // what record() gives after a failure

    Channel* find(int n) const {
        if (n < 1 || n > kMaxChannel) return nullptr;
        return ch[static_cast<std::size_t>(n)].get();
    }

    Channel& need(int n) const {
        Channel* c = find(n);
        if (!c) Runtime::raise(rterr::BadFileNameOrNumber);
        return *c;
    }

    // An open channel whose mode is not in the list raises BadFileMode; a channel that is not open
    // raises the error of the simpler form first.
    Channel& need(int n, std::initializer_list<Mode> modes) const {
        Channel& c = need(n);
        if (std::find(modes.begin(), modes.end(), c.mode) == modes.end()) Runtime::raise(rterr::BadFileMode);
        return c;
    }

    void check_free(int n) const {
        if (n < 1 || n > kMaxChannel) Runtime::raise(rterr::BadFileNameOrNumber);
        if (ch[static_cast<std::size_t>(n)]) Runtime::raise(rterr::FileAlreadyOpen);
    }

    // Judges the name up to its first NUL byte; an empty name or one with a wildcard is refused
    // before DOS is asked.
    static void check_name(std::string_view path) {
        if (const std::size_t nul = path.find('\0'); nul != std::string_view::npos) path = path.substr(0, nul);
        if (path.empty() || path.find_first_of("*?") != std::string_view::npos) Runtime::raise(rterr::BadFileName);
    }

    // Opens `path` with the first access of `accesses` that DOS grants (the others are tried
    // when one is refused for access or sharing); a missing file is created first when `create`.
    std::uint16_t open_file(std::string_view path, std::initializer_list<int> accesses, int share, bool create) {
        DosFs& fs = m.fs();
        // A pass that finds the file missing creates it, and the next pass opens it with the
        // access and sharing asked for. The limit ends the loop when the file keeps disappearing
        // between the two steps.
        for (int attempt = 0; attempt < 3; ++attempt) {
            DosErr first = DosErr::None;
            for (int a : accesses) {
                const DosFs::Opened o = fs.open(path, a, share);
                if (o.err == DosErr::None) return o.handle;
                if (o.err == DosErr::FileNotFound && create) {
                    // Replaces an earlier refusal, so that the test after the loop goes on to
                    // create the file.
                    first = o.err;
                    break;
                }
                // The first refusal is the one reported. With codes 2, 0, 1 on a file that may
                // only be read, 2 is refused and 0 succeeds; if all three are refused, the error
                // for 2 is raised.
                if (first == DosErr::None) first = o.err;
                if (o.err != DosErr::AccessDenied && o.err != DosErr::SharingViolation &&
                    o.err != DosErr::WriteProtected)
                    raise_dos(o.err);
            }
            if (first != DosErr::FileNotFound || !create) raise_dos(first);
            // Created exclusively, so that a file another process creates meanwhile is kept.
            const DosFs::Opened c = fs.create_new(path);
            // FileExists is no failure here: another process was quicker, and the next pass opens
            // its file.
            if (c.err == DosErr::None) fs.close(c.handle);
            else if (c.err != DosErr::FileExists) raise_dos(c.err);
        }
        Runtime::raise(rterr::PathFileAccessError);
    }

    // A sequential output channel may not name a file that is open on another channel.
    void check_not_open_elsewhere(std::uint16_t handle) {
        // Compares the identity from file_id, not the path. The new handle is not in the table
        // yet, so it cannot match itself, and it is closed before the raise because no channel
        // owns it.
        const auto id = m.fs().file_id(handle);
        for (const auto& c : ch)
            if (c && c->handle && id && m.fs().file_id(c->handle) == id) {
                m.fs().close(handle);
                Runtime::raise(rterr::FileAlreadyOpen);
            }
    }

    // The caller must have passed check_free for n first, since a channel already in the slot
    // would be destroyed without its handle being closed. The channel owns the handle from here
    // on.
    Channel& install(int n, Mode mode, std::uint16_t handle) {
        auto c = std::make_unique<Channel>();
        c->mode = mode;
        c->handle = handle;
        Channel& ref = *c;
        ch[static_cast<std::size_t>(n)] = std::move(c);
        return ref;
    }

    // Drops the channel without writing its collected output; close flushes before it comes here.
    // A serial channel has no handle to close, and its port goes with the channel.
    void release(int n) {
        Channel* c = find(n);
        if (!c) return;
        if (c->handle) m.fs().close(c->handle);
        ch[static_cast<std::size_t>(n)].reset();
    }

    // Writes the collected output; what was written leaves the buffer.
    void flush(Channel& c) {
        // Set before the writing starts, so that it stays set whichever raise leaves the function.
        // drop_failed_output relies on it.
        c.flush_failed = true;
        while (!c.out.empty()) {
            const DosFs::Transfer t = m.fs().write(c.handle, c.out.data(), static_cast<std::uint32_t>(c.out.size()));
            if (t.err != DosErr::None) raise_dos(t.err);
            // After a short write the rest stays for Retry: with 1000 bytes collected and 600
            // written, 400 remain and DiskFull is raised, and a retry starts at byte 601.
            c.out.erase(0, t.done);
            if (!c.out.empty()) Runtime::raise(rterr::DiskFull);
        }
        c.flush_failed = false;
    }

    // The program ends on an error: output that could not be written is given up, so that
    // closing the channels afterwards does not raise the error again.
    void drop_failed_output() {
        for (auto& c : ch)
            if (c && c->flush_failed) c->out.clear();
    }

    // Sequential output: collected, written when the buffer is full.
    void emit(Channel& c, std::string_view bytes) {
        if (c.mode == Mode::Com) {
            if (const int e = c.port->write(bytes)) Runtime::raise(e);
            return;
        }
        if (c.mode == Mode::Binary) {
            // The host file pointer may stand beyond the program's offset after reading ahead;
            // without this the bytes would land too far on.
            drop_read_ahead(c);
            const DosFs::Transfer t = m.fs().write(c.handle, bytes.data(), static_cast<std::uint32_t>(bytes.size()));
            if (t.err != DosErr::None) raise_dos(t.err);
            c.pos += t.done;
            if (t.done < bytes.size()) Runtime::raise(rterr::DiskFull);
            return;
        }
        // Flushing comes before appending. If it fails, the new bytes are not in the buffer yet,
        // and Retry does not add them twice.
        if (c.out.size() + bytes.size() > kOutputBuffer) flush(c);
        c.out.append(bytes);
        c.pos += static_cast<std::int64_t>(bytes.size());
    }

    // Puts the host file pointer back to the program's offset and forgets what was read ahead.
    void drop_read_ahead(Channel& c) {
        // With nothing left unread, the host pointer already stands at the program's offset and no
        // seek is needed.
        if (c.in_len == c.in_pos) {
            c.in_pos = c.in_len = 0;
            return;
        }
        const DosFs::Position p = m.fs().seek(c.handle, c.pos, 0);
        if (p.err != DosErr::None) raise_dos(p.err);
        c.in_pos = c.in_len = 0;
    }

    // Makes at least `want` bytes available from in_pos on, unless the file ends before; for a
    // text input channel byte 26 ends the file. Returns the number available (less than `want`
    // only at the end).
    std::size_t fill(Channel& c, std::size_t want) {
        while (c.in_len - c.in_pos < want && !c.at_ctrl_z) {
            // Moves the unread bytes to the front to make room behind them. This, like the resize
            // below, makes pointers into the buffer stale, so callers must fetch them again after
            // fill.
            if (c.in_pos > 0) {
                std::memmove(c.in.data(), c.in.data() + c.in_pos, c.in_len - c.in_pos);
                c.in_len -= c.in_pos;
                c.in_pos = 0;
            }
            if (c.in.size() < std::max(want, kReadAhead)) c.in.resize(std::max(want, kReadAhead));
            const DosFs::Transfer t =
                m.fs().read(c.handle, c.in.data() + c.in_len, static_cast<std::uint32_t>(c.in.size() - c.in_len));
            if (t.err != DosErr::None) raise_dos(t.err);
            if (t.done == 0) break;
            if (c.mode == Mode::Input) {
                if (const void* z = std::memchr(c.in.data() + c.in_len, kCtrlZ, t.done)) {
                    // The length stops just before byte 26, so the mark and what follows it are
                    // not handed out. The flag keeps later calls from reading on; seek clears it.
                    c.in_len = static_cast<std::size_t>(static_cast<const char*>(z) - c.in.data());
                    c.at_ctrl_z = true;
                    break;
                }
            }
            c.in_len += t.done;
        }
        return c.in_len - c.in_pos;
    }

    // The buffer index and the file offset move together, which lets drop_read_ahead seek back to
    // pos. n may not exceed what fill reported.
    void take(Channel& c, std::size_t n) {
        c.in_pos += n;
        c.pos += static_cast<std::int64_t>(n);
    }

    std::int64_t file_size(Channel& c) {
        const DosFs::Position p = m.fs().size(c.handle);
        if (p.err != DosErr::None) raise_dos(p.err);
        return p.offset;
    }

    std::int64_t record_number(Channel& c, std::int64_t recno) const {
        if (recno < 0 || recno > kMaxRecord) Runtime::raise(rterr::BadRecordNumber);
        // 0 stands for the next record. After a move of record 2147483647 the next number is
        // 2147483648, so the range is tested again on the result.
        const std::int64_t n = recno == 0 ? c.next_record : recno;
        if (n < 1 || n > kMaxRecord) Runtime::raise(rterr::BadRecordNumber);
        return n;
    }

    void seek_record(Channel& c, std::int64_t n) {
        // Records count from 1: with a length of 128, record 3 starts at offset 256.
        const DosFs::Position p = m.fs().seek(c.handle, (n - 1) * c.reclen, 0);
        if (p.err != DosErr::None) raise_dos(p.err);
    }
};

namespace {
// Runs a channel operation under the trap.
template <class C, class F>
bool protect(Runtime& rt, C& cs, F&& op) {
    // The type of cs is deduced because Channels is a private member of Runtime that this function
    // cannot name.
    try {
        return rt.guarded(op);
    } catch (const FatalRuntimeError&) {
        // Only the error that ends the program drops output here; after Next the unwritten bytes
        // stay collected.
        cs.drop_failed_output();
        throw;
    }
}
}  // namespace

Runtime::Runtime(Machine& m) : m_(m), ch_(std::make_unique<Channels>(m)) {}
Runtime::~Runtime() = default;

int Runtime::freefile() {
    int n = 0;
    protect(*this, *ch_, [&] {
        for (int i = 1; i <= kMaxChannel; ++i)
            if (!ch_->find(i)) {
                n = i;
                return;
            }
        // If the trap answers Next, n is still 0, which is no valid channel number.
        raise(rterr::TooManyFiles);
    });
    return n;
}

bool Runtime::is_open(int ch) const { return ch_->find(ch) != nullptr; }

void Runtime::open_random(int ch, std::string_view path, int reclen, Access a, Share s) {
    protect(*this, *ch_, [&] {
        ch_->check_free(ch);
        Channels::check_name(path);
        if (reclen < 1 || reclen > kMaxRecordLength) raise(rterr::IllegalFunctionCall);
        // The checks above run before the file is touched, so a bad channel number, name or length
        // creates no file.
        const std::uint16_t h = a == Access::Default
                                    ? ch_->open_file(path, {2, 0, 1}, dos_share(s), true)
                                    : ch_->open_file(path, {dos_access(a)}, dos_share(s), true);
        Channel& c = ch_->install(ch, Mode::Random, h);
        c.reclen = reclen;
        c.record.assign(static_cast<std::size_t>(reclen), '\0');
    });
}

void Runtime::open_input(int ch, std::string_view path, Share s) {
    protect(*this, *ch_, [&] {
        ch_->check_free(ch);
        Channels::check_name(path);
        ch_->install(ch, Mode::Input, ch_->open_file(path, {0}, dos_share(s), false));
    });
}

void Runtime::open_output(int ch, std::string_view path, Share s) {
    protect(*this, *ch_, [&] {
        ch_->check_free(ch);
        Channels::check_name(path);
        const std::uint16_t h = ch_->open_file(path, {1}, dos_share(s), true);
        // This must come before the emptying below, or a file in use on another channel would lose
        // its contents.
        ch_->check_not_open_elsewhere(h);
        // Writing zero bytes cuts a DOS file at the pointer, which stands at 0 after opening.
        const DosFs::Transfer t = m_.fs().write(h, nullptr, 0);  // emptied
        if (t.err != DosErr::None) {
            m_.fs().close(h);
            raise_dos(t.err);
        }
        ch_->install(ch, Mode::Output, h);
    });
}

void Runtime::open_append(int ch, std::string_view path, Share s) {
    protect(*this, *ch_, [&] {
        ch_->check_free(ch);
        Channels::check_name(path);
        const std::uint16_t h = ch_->open_file(path, {1}, dos_share(s), true);
        ch_->check_not_open_elsewhere(h);
        DosFs::Position p = m_.fs().seek(h, 0, 2);
        if (p.err == DosErr::None && p.offset > 0) {
            // A text file that ends with byte 26 is continued in its place, so that what is
            // appended is not lost behind the end mark.
            char last = 0;
            // The channel's own handle is write-only, so the last byte is read through a second
            // one. If that cannot be opened, the append simply starts at the end of the file.
            const DosFs::Opened r = m_.fs().open(path, 0, 0);
            if (r.err == DosErr::None) {
                m_.fs().seek(r.handle, p.offset - 1, 0);
                // For a file of 100 bytes ending in byte 26, p.offset goes from 100 to 99 and the
                // first byte appended replaces the mark.
                if (m_.fs().read(r.handle, &last, 1).done == 1 && last == 26) p = m_.fs().seek(h, -1, 2);
                m_.fs().close(r.handle);
            }
        }
        if (p.err != DosErr::None) {
            m_.fs().close(h);
            raise_dos(p.err);
        }
        ch_->install(ch, Mode::Append, h).pos = p.offset;
    });
}

void Runtime::open_binary(int ch, std::string_view path, Access a, Share s) {
    protect(*this, *ch_, [&] {
        ch_->check_free(ch);
        Channels::check_name(path);
        const std::uint16_t h = a == Access::Default
                                    ? ch_->open_file(path, {2, 0, 1}, dos_share(s), true)
                                    : ch_->open_file(path, {dos_access(a)}, dos_share(s), true);
        ch_->install(ch, Mode::Binary, h);
    });
}

void Runtime::open_com(int ch, std::string_view settings) {
    protect(*this, *ch_, [&] {
        ch_->check_free(ch);
        const auto cs = parse_com_settings(settings);
        if (!cs) raise(rterr::BadFileName);
        int err = 0;
        std::unique_ptr<SerialPort> port = m_.serial().open(*cs, err);
        // A failed open that left err at 0 still has to raise something, hence the fallback.
        if (!port) raise(err ? err : rterr::DeviceUnavailable);
        ch_->install(ch, Mode::Com, 0).port = std::move(port);
    });
}

void Runtime::close(int ch) {
    Channel* c = ch_->find(ch);
    if (!c) return;
    try {
        // When the trap answers Next to a failed flush, the channel is closed all the same and its
        // unwritten output is lost.
        protect(*this, *ch_, [&] { ch_->flush(*c); });
    } catch (...) {
        // The channel is released even when the program is ending, so that a later close_all does
        // not meet it again.
        ch_->release(ch);
        throw;
    }
    ch_->release(ch);
}

void Runtime::close_all() {
    // If closing one channel throws, those after it stay open. The failed one is already released,
    // so a second call carries on with the rest.
    for (int i = 1; i <= kMaxChannel; ++i)
        if (ch_->find(i)) close(i);
}

// ---- fixed-record files -------------------------------------------------------------------

void Runtime::field(int ch, std::span<const int> widths) {
    protect(*this, *ch_, [&] {
        Channel& c = ch_->need(ch, {Mode::Random});
        // The new layout is built aside and stored at the end, so an error leaves the old one in
        // force. Widths 4 and 6 give the fields (0, 4) and (4, 6); they may cover less than the
        // record.
        std::vector<std::pair<int, int>> f;
        int at = 0;
        for (int w : widths) {
            if (w < 0) raise(rterr::IllegalFunctionCall);
            if (at + w > c.reclen) raise(rterr::FieldOverflow);
            f.emplace_back(at, w);
            at += w;
        }
        c.fields = std::move(f);
    });
}

std::string_view Runtime::field_value(int ch, int index) const {
    const Channel* c = ch_->find(ch);
    // Raises nothing: a wrong channel, mode or index gives an empty view. A valid view points into
    // the record buffer, so it shows what a later get or lset puts there and must not outlive the
    // channel.
    if (!c || c->mode != Mode::Random || index < 1 || index > static_cast<int>(c->fields.size())) return {};
    const auto [at, width] = c->fields[static_cast<std::size_t>(index - 1)];
    return std::string_view(c->record).substr(static_cast<std::size_t>(at), static_cast<std::size_t>(width));
}

void Runtime::lset(int ch, int index, std::string_view value) {
    protect(*this, *ch_, [&] {
        Channel& c = ch_->need(ch, {Mode::Random});
        if (index < 1 || index > static_cast<int>(c.fields.size())) raise(rterr::IllegalFunctionCall);
        const auto [at, width] = c.fields[static_cast<std::size_t>(index - 1)];
        // In a field of width 5, "AB" becomes "AB" and three blanks, and "ABCDEFG" is cut to
        // "ABCDE".
        const std::size_t n = std::min(value.size(), static_cast<std::size_t>(width));
        char* dst = c.record.data() + at;
        std::memcpy(dst, value.data(), n);
        std::memset(dst + n, ' ', static_cast<std::size_t>(width) - n);
    });
}

std::string& Runtime::record(int ch) {
    std::string* r = &ch_->no_record;
    protect(*this, *ch_, [&] { r = &ch_->need(ch, {Mode::Random}).record; });
    if (r == &ch_->no_record) r->clear();
    // The caller gets the buffer itself. get and put move reclen bytes through it, so its length
    // has to stay reclen.
    return *r;
}

void Runtime::get(int ch, std::int64_t recno) {
    protect(*this, *ch_, [&] {
        Channel& c = ch_->need(ch, {Mode::Random});
        const std::int64_t n = ch_->record_number(c, recno);
        ch_->seek_record(c, n);
        const DosFs::Transfer t = m_.fs().read(c.handle, c.record.data(), static_cast<std::uint32_t>(c.reclen));
        if (t.err != DosErr::None) raise_dos(t.err);
        // Past the end of the file the record is zeros.
        std::memset(c.record.data() + t.done, 0, static_cast<std::size_t>(c.reclen) - t.done);
        c.short_get = t.done < static_cast<std::uint32_t>(c.reclen);
        // The next record moves on after a short read too, but not after an error, so Retry with
        // number 0 asks for the same record.
        c.next_record = n + 1;
    });
}

void Runtime::put(int ch, std::int64_t recno) {
    protect(*this, *ch_, [&] {
        Channel& c = ch_->need(ch, {Mode::Random});
        const std::int64_t n = ch_->record_number(c, recno);
        ch_->seek_record(c, n);
        const DosFs::Transfer t = m_.fs().write(c.handle, c.record.data(), static_cast<std::uint32_t>(c.reclen));
        if (t.err != DosErr::None) raise_dos(t.err);
        // Raised before next_record changes, so that a retry writes the same record again.
        if (t.done < static_cast<std::uint32_t>(c.reclen)) raise(rterr::DiskFull);
        c.next_record = n + 1;
    });
}

// ---- byte streams -------------------------------------------------------------------------

std::string Runtime::line_input(int ch) {
    std::string line;
    protect(*this, *ch_, [&] {
        Channel& c = ch_->need(ch, {Mode::Input, Mode::Binary, Mode::Com});
        if (c.mode == Mode::Com) {
            // A serial port is not waited for: without a line end, the text received so far is the
            // line.
            c.port_in += c.port->read_available();
            const std::size_t end = c.port_in.find_first_of("\r\n");
            line = c.port_in.substr(0, end);
            std::size_t used = end == std::string::npos ? c.port_in.size() : end + 1;
            if (end != std::string::npos && c.port_in[end] == '\r' && used < c.port_in.size() &&
                c.port_in[used] == '\n')
                ++used;
            c.port_in.erase(0, used);
            return;
        }
        // Scan without taking anything until the line is complete.
        std::size_t scanned = 0;
        for (;;) {
            const std::size_t have = ch_->fill(c, scanned + 1);
            if (have <= scanned) {
                // A last line without a line end is still returned; the error comes on the call
                // after it, when nothing is left.
                if (scanned == 0) raise(rterr::InputPastEnd);
                line.assign(c.in.data() + c.in_pos, scanned);
                ch_->take(c, scanned);
                return;
            }
            const char* p = c.in.data() + c.in_pos;
            const void* hit = std::memchr(p + scanned, '\r', have - scanned);
            const void* lf = std::memchr(p + scanned, '\n', have - scanned);
            // Takes whichever of CR and LF comes first; either one alone ends a line.
            if (!hit || (lf && lf < hit)) hit = lf;
            if (!hit) {
                scanned = have;
                continue;
            }
            const std::size_t end = static_cast<std::size_t>(static_cast<const char*>(hit) - p);
            // For "AB", CR, LF, "CD" the line end is at 2 and used becomes 4, so the next line
            // starts at "C".
            std::size_t used = end + 1;
            if (p[end] == '\r') {
                // A LF right after the CR belongs to the line end (it may still be unread).
                if (ch_->fill(c, used + 1) > used && c.in[c.in_pos + used] == '\n') ++used;
                // The fill above may have moved or enlarged the buffer, so the pointer is taken
                // anew.
                p = c.in.data() + c.in_pos;
            }
            line.assign(p, end);
            ch_->take(c, used);
            return;
        }
    });
    return line;
}

std::string Runtime::input_chars(int ch, int n) {
    std::string s;
    protect(*this, *ch_, [&] {
        Channel& c = ch_->need(ch, {Mode::Input, Mode::Binary, Mode::Com});
        if (n < 0 || n > kMaxRecordLength) raise(rterr::IllegalFunctionCall);
        if (c.mode == Mode::Com) {
            c.port_in += c.port->read_available();
            // A serial port may give fewer than n characters, or none; a file gives n or raises an
            // error.
            s = c.port_in.substr(0, static_cast<std::size_t>(n));
            c.port_in.erase(0, s.size());
            return;
        }
        const auto want = static_cast<std::size_t>(n);
        // Raised with nothing taken: the remaining characters stay readable by a smaller request.
        if (ch_->fill(c, want) < want) raise(rterr::InputPastEnd);
        s.assign(c.in.data() + c.in_pos, want);
        ch_->take(c, want);
    });
    return s;
}

void Runtime::print(int ch, std::string_view text, bool newline) {
    protect(*this, *ch_, [&] {
        Channel& c = ch_->need(ch, {Mode::Output, Mode::Append, Mode::Binary, Mode::Com});
        if (!newline) {
            ch_->emit(c, text);
            return;
        }
        // Text and line end go to emit as one piece, so a failed flush cannot leave the text
        // collected without its CR LF.
        std::string line;
        line.reserve(text.size() + 2);
        line.append(text);
        line.append("\r\n");
        ch_->emit(c, line);
    });
}

void Runtime::write_bytes(int ch, std::string_view bytes) {
    protect(*this, *ch_, [&] {
        Channel& c = ch_->need(ch, {Mode::Output, Mode::Append, Mode::Binary, Mode::Com});
        ch_->emit(c, bytes);
    });
}

bool Runtime::eof(int ch) {
    // What a failed test returns after Next, so that a loop reading until the end stops.
    bool at_end = true;
    protect(*this, *ch_, [&] {
        Channel& c = ch_->need(ch, {Mode::Random, Mode::Input, Mode::Binary, Mode::Com});
        switch (c.mode) {
            case Mode::Random:
                // Becomes true only after a get has come up short; opening an empty file does not
                // set it, and put leaves it as it was.
                at_end = c.short_get;  // the last GET could not read a whole record
                break;
            case Mode::Com:
                at_end = c.port_in.empty() && c.port->waiting() == 0;
                break;
            default:
                // May read from the file, but takes nothing: the byte stays in the read-ahead
                // buffer.
                at_end = ch_->fill(c, 1) == 0;
                break;
        }
    });
    return at_end;
}

std::int64_t Runtime::lof(int ch) {
    std::int64_t n = 0;
    protect(*this, *ch_, [&] {
        Channel& c = ch_->need(ch);
        if (c.mode == Mode::Com) {
            n = static_cast<std::int64_t>(c.port_in.size() + c.port->waiting());
            return;
        }
        // Output still collected has to reach the file first, or the size would leave it out.
        ch_->flush(c);
        n = ch_->file_size(c);
    });
    return n;
}

std::int64_t Runtime::loc(int ch) {
    std::int64_t n = 0;
    protect(*this, *ch_, [&] {
        Channel& c = ch_->need(ch);
        switch (c.mode) {
            // The number of the record moved last, 0 before the first move.
            case Mode::Random: n = c.next_record - 1; break;
            case Mode::Binary: n = c.pos; break;
            case Mode::Com: n = static_cast<std::int64_t>(c.port_in.size() + c.port->waiting()); break;
            // At offset 300 the result is 2, since the division drops the part block.
            default: n = c.pos / 128; break;  // sequential files count 128-byte blocks
        }
    });
    return n;
}

void Runtime::seek(int ch, std::int64_t position) {
    protect(*this, *ch_, [&] {
        Channel& c = ch_->need(ch, {Mode::Random, Mode::Input, Mode::Output, Mode::Append, Mode::Binary});
        if (position < 1) raise(rterr::BadRecordNumber);
        if (c.mode == Mode::Random) {
            if (position > kMaxRecord) raise(rterr::BadRecordNumber);
            // Just notes the number; the file pointer moves in the get or put that follows.
            c.next_record = position;
            return;
        }
        // Collected output belongs at the old position, so it is written before the pointer moves.
        ch_->flush(c);
        const DosFs::Position p = m_.fs().seek(c.handle, position - 1, 0);
        if (p.err != DosErr::None) raise_dos(p.err);
        // Forgotten only after the seek has succeeded, so a failed one leaves the read-ahead
        // usable. Clearing the end mark lets text before byte 26 be read again.
        c.in_pos = c.in_len = 0;
        c.at_ctrl_z = false;
        c.pos = position - 1;
    });
}

// ---- printer --------------------------------------------------------------------------------

void Runtime::lprint(std::string_view text, bool newline) {
    protect(*this, *ch_, [&] {
        Printer* p = m_.printer(1);
        if (!p) raise(rterr::DeviceUnavailable);
        std::string bytes(text);
        if (newline) bytes += "\r\n";
        if (const int e = p->write(bytes)) raise(e);
    });
}

void Runtime::lprint_end() {
    protect(*this, *ch_, [&] {
        Printer* p = m_.printer(1);
        // Without a printer there is no job to end, so this is no error, whereas lprint raises
        // one.
        if (!p) return;
        if (const int e = p->end_job()) raise(e);
    });
}

}  // namespace platform
