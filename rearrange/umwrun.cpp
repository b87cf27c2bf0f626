#include "rearrange/umwrun.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "dialog/screen.h"
#include "formats/appendnote.h"
#include "formats/datrec.h"
#include "formats/endrec.h"
#include "lowlevel/dir.h"
#include "platform/cp437.h"
#include "platform/machine.h"
#include "rearrange/fenster.h"

namespace rearrange {

using namespace platform::literals;

namespace {

using platform::DosErr;
using platform::DosFs;
using platform::Runtime;

// Records are read and written in blocks of about this many bytes: one record at a time would
// make the run one host call per record and side.
constexpr std::size_t kBlockBytes = 64 * 1024;
constexpr std::uint8_t kWindow = 0x70;
constexpr int kCounterRow = 22, kCounterColumn = 47;

[[noreturn]] void raise_dos(DosErr e) { Runtime::raise(platform::runtime_error_of(e)); }

// An open file of the run: its handle and record length.
struct Side {
    std::uint16_t handle = 0;
    std::size_t L = 0;
};

// Reads records from `first` (from 0) into the buffer under the trap: the whole records read
// (fewer at the source's end), or -1 when the read was given up.
std::int64_t read_records(DosFs& fs, const Side& s, std::int64_t first, std::size_t count, char* buffer) {
    std::int64_t got = 0;
    const bool ok = platform::machine().rt().guarded([&] {
        const DosFs::Position p = fs.seek(s.handle, first * static_cast<std::int64_t>(s.L), 0);
        if (p.err != DosErr::None) raise_dos(p.err);
        const DosFs::Transfer t = fs.read(s.handle, buffer, static_cast<std::uint32_t>(count * s.L));
        if (t.err != DosErr::None) raise_dos(t.err);
        got = t.done / s.L;
    });
    return ok ? got : -1;
}

// Cuts the file at record `records` (from 0).
DosErr cut_at(DosFs& fs, const Side& s, std::int64_t records) {
    const DosFs::Position p = fs.seek(s.handle, records * static_cast<std::int64_t>(s.L), 0);
    if (p.err != DosErr::None) return p.err;
    return fs.write(s.handle, nullptr, 0).err;
}

// The run window's counter: r as 6 digits, the last six kept.
void show_counter(std::int64_t r) {
    char digits[6];
    for (int k = 5; k >= 0; --k) {
        digits[k] = static_cast<char>('0' + r % 10);
        r /= 10;
    }
    platform::Video& v = platform::machine().video();
    for (int k = 0; k < 6; ++k) v.put(kCounterRow, kCounterColumn + k, static_cast<std::uint8_t>(digits[k]), kWindow);
}

// Writes `count` records of the buffer as records `first`.. (from 0) under the trap; `written`
// grows by the records that are on the file, whole. A short write (a full disk) keeps the whole
// records it wrote, cuts off the piece of the next and goes to the trap; Réessayer goes on with
// the rest. false when the write was given up.
bool write_records(DosFs& fs, const Side& s, std::int64_t first, const char* buffer, std::size_t count,
                   std::int64_t& written) {
    std::size_t sent = 0;
    // The counter stands at the records on the file whenever the trap's box is over it.
    const auto fail = [&](int error) {
        show_counter(written + static_cast<std::int64_t>(sent));
        Runtime::raise(error);
    };
    const bool ok = platform::machine().rt().guarded([&] {
        while (sent < count) {
            const DosFs::Position p = fs.seek(s.handle, (first + static_cast<std::int64_t>(sent)) * static_cast<std::int64_t>(s.L), 0);
            if (p.err != DosErr::None) fail(platform::runtime_error_of(p.err));
            const std::size_t bytes = (count - sent) * s.L;
            const DosFs::Transfer t = fs.write(s.handle, buffer + sent * s.L, static_cast<std::uint32_t>(bytes));
            if (t.err != DosErr::None) fail(platform::runtime_error_of(t.err));
            sent += t.done / s.L;
            if (t.done < bytes) {
                if (t.done % s.L != 0) cut_at(fs, s, first + static_cast<std::int64_t>(sent));
                fail(platform::rterr::DiskFull);
            }
        }
    });
    written += static_cast<std::int64_t>(sent);
    show_counter(written);
    return ok;
}

// The end record as record `at` (from 0), the file cut right after it. On a full disk it takes
// the place of the record before it, when that is one the run wrote (from record `lowest` on);
// `lost` is then 1, the record it took the place of. true when the file is whole records ending
// in it, or, when nothing was written and there is no room for it, cut back to the
// `old_records` it had.
bool end_target(DosFs& fs, const Side& s, std::string_view path, std::int64_t at, std::int64_t lowest,
                std::int64_t old_records, std::int64_t& lost) {
    const std::string end = formats::end_record(formats::endtext::Rearrange, path, s.L);
    lost = 0;
    for (std::int64_t slot = at; slot >= std::max(lowest, at - 1); --slot) {
        if (cut_at(fs, s, slot) != DosErr::None) continue;
        const DosFs::Transfer t = fs.write(s.handle, end.data(), static_cast<std::uint32_t>(end.size()));
        if (t.err == DosErr::None && t.done == end.size()) {
            lost = at - slot;
            return true;
        }
    }
    return at == old_records && cut_at(fs, s, at) == DosErr::None;
}

// The first byte of record `n` (from 0), under the trap; nothing when it was given up.
std::optional<char> first_byte(DosFs& fs, const Side& s, std::int64_t n) {
    char c = 0;
    const bool ok = platform::machine().rt().guarded([&] {
        const DosFs::Position p = fs.seek(s.handle, n * static_cast<std::int64_t>(s.L), 0);
        if (p.err != DosErr::None) raise_dos(p.err);
        const DosFs::Transfer t = fs.read(s.handle, &c, 1);
        if (t.err != DosErr::None) raise_dos(t.err);
        if (t.done != 1) c = 0;
    });
    if (!ok) return std::nullopt;
    return c;
}

bool escape_pressed() {
    const std::optional<platform::Key> k = platform::machine().keyboard().read_nowait();
    return k && k->ascii == 27;
}

}  // namespace

std::vector<RowPlan> plan_of(const UMWTABLE& t) {
    std::int16_t rows = 0;
    ROWCOUNT(t.length, rows);
    std::vector<RowPlan> plan;
    for (int n = 1; n <= rows; ++n) {
        const auto i = static_cast<std::size_t>(n);
        RowPlan p;
        p.constant = constant_row(t, n);
        p.text = t.text[i];
        p.from = static_cast<std::size_t>(std::max(column_value(t.source_from[i]), 0L));
        p.length = static_cast<std::size_t>(std::max(column_value(t.length[i]), 0L));
        p.to = static_cast<std::size_t>(std::max(column_value(t.target_from[i]), 0L));
        plan.push_back(std::move(p));
    }
    return plan;
}

void convert_data(const std::vector<RowPlan>& plan, std::string_view source_data, char* target_data,
                  std::size_t target_length) {
    std::memset(target_data, ' ', target_length);
    for (const RowPlan& p : plan) {
        if (p.to < 1 || p.to > target_length) continue;
        const std::size_t room = target_length - p.to + 1;
        std::string_view insert;
        if (p.constant) insert = p.text;
        else if (p.from >= 1 && p.from <= source_data.size()) insert = source_data.substr(p.from - 1);
        const std::size_t n = std::min({p.length, insert.size(), room});
        if (n > 0) std::memcpy(target_data + p.to - 1, insert.data(), n);
    }
}

void UMWRUN(const FILESET& fileset, const UMWTABLE& t, std::string& result, TargetMode mode, RunReport& report,
            const HandOff& hand_off) {
    platform::Machine& m = platform::machine();
    Runtime& rt = m.rt();
    DosFs& fs = m.fs();
    error_flag() = 0;
    install_error_trap();
    result = "OK";
    report = {};

    const std::vector<RowPlan> plan = plan_of(t);
    if (plan.empty()) {
        result = "NULL ELEM";
        return;
    }
    const std::string& source = fileset[4];
    const std::string& target = fileset[8];
    Side src{0, static_cast<std::size_t>(std::max(column_value(fileset[10]), 0L))};
    Side tgt{0, static_cast<std::size_t>(std::max(column_value(fileset[11]), 0L))};
    if (src.L <= formats::kHeaderLength || tgt.L <= formats::kHeaderLength) {
        result = "ABBRUCH";
        return;
    }
    formats::settle_appends_beside(fs, source);
    formats::settle_appends_beside(fs, target);
    if (refuse_too_large(source) || refuse_too_large(target)) {
        result = "ABBRUCH";
        return;
    }

    // The source, read only and shared, and its data records.
    std::int64_t source_size = 0;
    if (!rt.guarded([&] {
            const DosFs::Opened o = fs.open(source, 0, 4);
            if (o.err != DosErr::None) raise_dos(o.err);
            const DosFs::Position p = fs.size(o.handle);
            if (p.err != DosErr::None) {
                fs.close(o.handle);
                raise_dos(p.err);
            }
            src.handle = o.handle;
            source_size = p.offset;
        })) {
        result = "ABBRUCH";
        return;
    }
    const auto close_source = [&] { fs.close(src.handle); };
    std::int64_t records = source_size / static_cast<std::int64_t>(src.L);
    if (records > 0) {
        const std::optional<char> last = first_byte(fs, src, records - 1);
        if (!last) {
            close_source();
            result = "ABBRUCH";
            return;
        }
        if (*last == formats::kEndRecordByte) --records;
    }
    if (records == 0) {
        close_source();
        result = "QUELL LEER";
        return;
    }

    // The target, read and written, others kept from writing it.
    std::int64_t target_size = 0;
    bool created = false;
    if (!rt.guarded([&] {
            DosFs::Opened o;
            for (;;) {
                o = fs.open(target, 2, 2);
                if (o.err != DosErr::FileNotFound) break;
                const DosFs::Opened c = fs.create_new(target);
                if (c.err == DosErr::None) {
                    fs.close(c.handle);
                    created = true;
                } else if (c.err != DosErr::FileExists) {
                    raise_dos(c.err);
                }
            }
            if (o.err != DosErr::None) raise_dos(o.err);
            const DosFs::Position p = fs.size(o.handle);
            if (p.err != DosErr::None || (mode == TargetMode::New && p.offset > 0)) {
                fs.close(o.handle);
                if (p.err != DosErr::None) raise_dos(p.err);
                // A file of this name has appeared since it was chosen as a new one.
                Runtime::raise(platform::rterr::FileAlreadyExists);
            }
            tgt.handle = o.handle;
            target_size = p.offset;
        })) {
        close_source();
        if (created && lowlevel::FILESIZE(target) == 0) fs.remove(target);
        result = "ABBRUCH";
        return;
    }
    // A run that writes nothing leaves no file it made itself.
    const auto close_both = [&] {
        fs.close(tgt.handle);
        close_source();
        if (created && lowlevel::FILESIZE(target) == 0) fs.remove(target);
    };

    // Where the records go, and what the target was.
    std::int64_t start = 0;
    std::string old_end;
    if (mode == TargetMode::Append && target_size > 0) {
        if (target_size % static_cast<std::int64_t>(tgt.L) != 0) {
            close_both();
            tell("Fichier but: longueur incorrecte#Rajouter impossible# Return#");
            result = "ABBRUCH";
            return;
        }
        const std::int64_t n = target_size / static_cast<std::int64_t>(tgt.L);
        old_end.assign(tgt.L, '\0');
        if (read_records(fs, tgt, n - 1, 1, old_end.data()) != 1) {
            close_both();
            result = "ABBRUCH";
            return;
        }
        start = old_end[0] == formats::kEndRecordByte ? n - 1 : n;
        report.first_record = start + 1;
    }
    // The index builder's hand-off before the first change, so that a run stopped part-way
    // (a full disk among them) still has its target's indexes brought up to date.
    if (hand_off && !hand_off(report.first_record)) {
        close_both();
        report.hand_off_refused = true;
        result = "ABBRUCH";
        return;
    }
    formats::AppendNote before{"", mode == TargetMode::Append ? static_cast<std::uint32_t>(target_size) : 0u,
                               static_cast<std::uint32_t>(tgt.L), mode == TargetMode::Append ? old_end : std::string()};
    std::optional<formats::AppendGuard> note(std::in_place);
    if (!rt.guarded([&] {
            if (!note->begin(fs, target, before)) Runtime::raise(platform::rterr::PathFileAccessError);
        })) {
        close_both();
        result = "ABBRUCH";
        return;
    }
    if (mode != TargetMode::Append &&
        !rt.guarded([&] {
            if (const DosErr e = cut_at(fs, tgt, 0); e != DosErr::None) raise_dos(e);
        })) {
        note->done();  // nothing was changed
        close_both();
        result = "ABBRUCH";
        return;
    }

    // The records.
    FENSTER(1, 1, 1, 21, 25, 23, 55, kWindow, kWindow, 218, 0);
    dialog::put_text(22, 27, "ESC= Interr. │ bloc:   "_cp, kWindow);
    const std::size_t block = std::max<std::size_t>(1, kBlockBytes / std::max(src.L, tgt.L));
    std::vector<char> in(block * src.L), out(block * tgt.L);
    const std::size_t sdata = src.L - formats::kHeaderLength, tdata = tgt.L - formats::kHeaderLength;
    std::int64_t r = 0, written = 0;
    bool stop = false, failed = false;
    while (r < records && !stop) {
        const std::size_t want = static_cast<std::size_t>(std::min<std::int64_t>(static_cast<std::int64_t>(block), records - r));
        const std::int64_t got = read_records(fs, src, r, want, in.data());
        if (got < 0) {
            failed = true;
            break;
        }
        if (got == 0) break;  // the source is shorter than it was
        std::size_t k = 0;
        while (k < static_cast<std::size_t>(got)) {
            const char* s = in.data() + k * src.L;
            char* d = out.data() + k * tgt.L;
            std::memcpy(d, s, formats::kHeaderLength);
            convert_data(plan, std::string_view(s + formats::kHeaderLength, sdata), d + formats::kHeaderLength, tdata);
            ++k;
            ++r;
            if (escape_pressed()) {
                stop = true;
                break;
            }
        }
        if (!write_records(fs, tgt, start + written, out.data(), k, written)) failed = true;
        if (failed || static_cast<std::size_t>(got) < want) break;
    }

    // The end record behind the last record written.
    const std::int64_t old_records = mode == TargetMode::Append ? target_size / static_cast<std::int64_t>(tgt.L) : 0;
    std::int64_t lost = 0;
    const bool whole = end_target(fs, tgt, target, start + written, start, old_records, lost);
    if (lost > 0) {
        // No room for the end record behind the last record: that record gave way to it.
        written -= lost;
        failed = true;
    }
    if (!(fs.close(tgt.handle) == DosErr::None && whole && note->done())) {
        // Not whole, or not sure on the disk: the note puts the target back as it was before the
        // run, now if it can, else when the next program opens it; none of the run's records stay.
        note.reset();
        formats::settle_appends_beside(fs, target);
        written = 0;
        failed = true;
    }
    close_source();
    FENSTER(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    report.target_written = true;
    report.converted = written;
    if (mode != TargetMode::Append) report.first_record = 0;
    result = failed ? "UNVOLLSTAENDIG" : "OK";
}

}  // namespace rearrange
