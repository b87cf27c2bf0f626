// The build of one index: its key fields, the key-count limit, the read buffer, and the run over
// the data file from the first record to index onward.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "formats/text.h"
#include "indexbuilder/mainbib1.h"
#include "indexbuilder/mainbib2.h"
#include "indexbuilder/qazm1.h"
#include "indexbuilder/vertcol.h"
#include "lowlevel/dir.h"
#include "lowlevel/fenster.h"
#include "lowlevel/files.h"
#include "lowlevel/video.h"
#include "platform/cp437.h"
#include "platform/machine.h"

namespace indexbuilder {

using namespace platform::literals;

namespace {

constexpr int kStatusRow = 24;
constexpr long kMaxBuffer = 61440;
constexpr int kMaxFileNumber = 99;
constexpr std::string_view kNoIndex = "Index wird nicht erstellt";

// A whole number from a double, held within the 64-bit range.
std::int64_t whole(double v) {
    if (!(v > -9.0e18)) return static_cast<std::int64_t>(-9.0e18);
    if (v > 9.0e18) return static_cast<std::int64_t>(9.0e18);
    return std::llround(v);
}

std::string fitted(std::string text, std::size_t width) {
    text.resize(width, ' ');
    return text;
}

std::string time8() {
    const platform::DateTime t = platform::machine().clock().now();
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", t.hour % 100, t.minute % 100, t.second % 100);
    return buf;
}

// The time of day for the status row, which is written for every record: taken from the clock
// again only when some time has passed since the last look.
class StatusClock {
public:
    const std::string& now() {
        platform::Clock& c = platform::machine().clock();
        const double t = c.monotonic();
        if (text_.empty() || t - taken_ >= 0.05) {
            text_ = time8();
            taken_ = t;
        }
        return text_;
    }

private:
    std::string text_;
    double taken_ = 0;
};

void message(int kind, int row, std::string_view text) {
    std::string answer;
    MELDBOX(kind, row, 10, "@", "", "", text, answer);
}

void error_box(int number) {
    std::string answer;
    IXBERRMSG("", number, answer);
}

// The key one greater, as a big-endian number of key-length bytes; false when every byte is 255.
bool next_key(std::string& key) {
    for (std::size_t i = key.size(); i-- > 0;)
        if (++key[i] != '\0') return true;
    return false;
}

// One run of IDXBUILD: what is open, and the counters.
class IndexRun {
public:
    IndexRun(std::string_view datapath, double first, int d, std::int64_t size)
        : s_(state()), eng_(*s_.engine), datapath_(datapath), first_(first), d_(d), size_(size) {}

    std::string run() {
        body();
        finish();
        return status_;
    }

private:
    enum class Next { Go, Stop, Leave };

    void leave() { status_ = "!OK"; }

    // The record number, "   │", the start time, "│", the time now.
    void progress(int column, bool fill) {
        std::string& t = progress_text_;
        t.clear();
        t += ' ';
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, static_cast<std::int64_t>(recno_)).ptr;
        if (recno_ < 0) t.clear();
        t.append(digits, end);
        t += std::string_view("   │"_cp);
        t += start_time_;
        t += std::string_view("│"_cp);
        t += clock_.now();
        if (fill) t.resize(32, ' ');
        lowlevel::VIDPRINT(static_cast<std::int16_t>(column), kStatusRow, t, colour(14));
    }

    // Opens file n of the index: a new file is created with file 01's key length, uniqueness
    // and descriptor; otherwise the file is opened to go on in it.
    bool open_index() {
        const auto path = IDXPATH(d_, n_);
        if (!path) {
            error_box(indexengine::idxerr::FileNumber);
            return false;
        }
        const bool fresh = count_ == 0 || lowlevel::FILETEST(*path) == 0;
        if (!fresh) {
            if (refuse_too_large(*path, kNoIndex)) return false;  // a new file's is create_file's
            eng_.IDXOPEN(h_, err_, *path, 0, unique_, desc_, K_, 0, 4);
            if (err_ != 0) return pending(err_);
            index_open_ = true;
            return true;
        }
        std::int16_t h1 = 0, err = 0;
        eng_.IDXOPEN(h1, err, *first_file_, 0, unique_, desc_, K_, 0, 0);
        if (err != 0) return pending(err);
        eng_.IDXCLOSE(h1, err);
        if (err != 0) return pending(err);
        if (!create_file()) return pending(err_);
        return true;
    }

    bool create_file() {
        const auto path = IDXPATH(d_, n_);
        if (!path) {
            err_ = indexengine::idxerr::FileNumber;
            return false;
        }
        if (refuse_too_large(*path, kNoIndex)) {
            err_ = 0;
            return false;
        }
        eng_.IDXOPEN(h_, err_, *path, 0, unique_, desc_, K_, 0, 6);
        if (err_ != 0) return false;
        index_open_ = true;
        if (first_ == 1 && n_ == 1) rebuilt_ = true;
        return true;
    }

    // A first index file that is there but cannot be opened (another builder holds it, say) is
    // named with its DOS error; one that is missing is the gap of a directory out of sequence,
    // which is skipped as it is.
    static void unreadable_first_file(std::string_view path, int err) {
        if (err == 0 || err == platform::code(platform::DosErr::FileNotFound) ||
            err == platform::code(platform::DosErr::PathNotFound))
            return;
        const bool shared = err == platform::code(platform::DosErr::SharingViolation) ||
                            err == platform::code(platform::DosErr::LockViolation);
        message(3, 17,
                std::string(shared ? "Indexdatei wird von einem anderen Programm benutzt"
                                   : std::string_view("Indexdatei kann nicht geöffnet werden"_cp)) +
                    "#" + std::string(path) + "#DOS-Fehler :" + basic_str(err) + "#" + std::string(kNoIndex) +
                    "#<Taste>#");
    }

    bool pending(int err) {
        pending_ = err;
        return false;
    }

    void engine_error(int number) {
        error_box(number);
        shown_ = number;
    }

    // File number and keys already in that file for a first record.
    int file_of(double first) const { return static_cast<int>(std::min(std::ceil(first / s_.limit), 1000.0)); }
    double keys_before(double first, int n) const { return (first - 1) - (n - 1) * s_.limit; }

    // An extension goes on only in an index that holds what it should. One that a run did not
    // finish (a file of it marked as being built, or cut short at its creation), or whose file n
    // holds the key of a record from the first record to index on already (a run stopped after
    // it wrote them), is rebuilt from record 1: going on would lose or double keys.
    bool must_rebuild(std::int64_t per_buffer, const lowlevel::Segment& seg) {
        const int n = file_of(first_);
        if (n > kMaxFileNumber) return false;  // refused with 131 below
        for (int f = 1; f <= n; ++f)
            if (const auto path = IDXPATH(d_, f); path && IDXUNFINISHED(*path)) return true;
        if (keys_before(first_, n) == 0) return false;  // file n is created anew
        return extended_before(n, per_buffer, seg);
    }

    bool extended_before(int n, std::int64_t per_buffer, const lowlevel::Segment& seg) {
        const auto path = IDXPATH(d_, n);
        if (!path || lowlevel::FILETEST(*path) == 0) return false;
        // The first record from the first record to index on that gets a key, in file n's range.
        const long L = s_.L;
        std::int64_t left = std::min(whole(std::nearbyint(s_.records)), whole(n * s_.limit)) - whole(first_) + 1;
        lowlevel::HSEEKPOS(data_, static_cast<std::int32_t>(std::min((first_ - 1) * L, 2147483646.0)) + 1);
        std::string record(static_cast<std::size_t>(L), ' ');
        std::string key(static_cast<std::size_t>(plan_.keylen), ' ');
        double recno = first_ - 1;
        bool found = false;
        while (left > 0 && !found) {
            std::uint16_t done = 0;
            std::int16_t status = 0;
            lowlevel::BLKREAD(data_, seg, 0, static_cast<std::uint16_t>(std::min(left, per_buffer) * L), done, status);
            const std::int64_t got = status > 0 ? 0 : done / L;
            if (got == 0) return false;  // the build itself reports it
            for (std::int64_t j = 1; j <= got && !found; ++j) {
                lowlevel::RECGET(seg, 0, static_cast<std::uint16_t>(j), record);
                recno += 1;
                found = record_key(plan_, record, s_.keyfold, key);
            }
            left -= got;
        }
        if (!found) return false;
        // The greatest pair of that key: entries of one key lie in record-number order.
        std::int16_t h = 0, err = 0, unique = 0, K = 0;
        eng_.IDXOPEN(h, err, *path, 0, unique, desc_, K, 0, 0);
        if (err != 0) return false;  // the build's own open reports it
        bool holds = false;
        if (K == plan_.keylen) {
            std::string probe = key;
            std::int32_t rn = 0;
            if (next_key(probe)) {
                eng_.IDXSEEK(h, err, probe, rn, 0);
                if (err == 0) eng_.IDXSEEK(h, err, probe, rn, -1);
            } else {
                err = indexengine::idxerr::NotFound;
            }
            if (err == indexengine::idxerr::NotFound) eng_.IDXSEEK(h, err, probe, rn, 2);
            holds = err == 0 && probe == key && rn >= recno;
        }
        eng_.IDXCLOSE(h, err);
        return holds;
    }

    void body() {
        // Key descriptor and key fields.
        first_file_ = IDXPATH(d_, 1);
        std::string st = "OK";
        if (first_file_ && refuse_too_large(*first_file_, kNoIndex)) return leave();
        std::int16_t open_err = 0;
        if (first_file_) IDXKEYEXPR(*first_file_, desc_, st, &open_err);
        if (!first_file_ || st == "!OK") {
            if (first_file_) unreadable_first_file(*first_file_, open_err);
            return leave();
        }
        plan_ = key_plan(desc_);
        if (const std::string fault = key_plan_fault(plan_); !fault.empty()) {
            message(2, 17, fault);
            return leave();
        }

        // Read buffer.
        long words = 0;
        IXBMEMCHK(words, size_);
        if (words == 0) {
            message(1, 17, "Zuwenig Hauptspeicher#<Taste>#");
            return leave();
        }
        buffer_.assign(static_cast<std::size_t>(words) + 1, 0);
        const lowlevel::Segment seg(reinterpret_cast<std::uint8_t*>(buffer_.data()), buffer_.size() * 2);

        // Data file and status line.
        std::int16_t err = 0;
        lowlevel::HOPEN(datapath_, 2, 0, data_, err);
        if (err != 0) {
            FILEERRTXT(err);
            return leave();
        }
        const long L = s_.L;
        const std::int64_t per_buffer = (2 * words) / L;
        if (first_ > 1 && must_rebuild(per_buffer, seg)) first_ = 1;
        std::int64_t to_read = whole(std::nearbyint(s_.records) - first_ + 1);
        lowlevel::FENSTER(0, 1, 0, kStatusRow, 2, kStatusRow, 79, colour(20), colour(19), 0, 0);
        window_open_ = true;
        std::string count;
        NUMFMT(basic_str(static_cast<double>(to_read)), count, "R", " ", 9);
        lowlevel::VIDPRINT(2, kStatusRow,
                           fitted("Zu indizieren:" + count + std::string(" Sätze│Indiziere Satz:"_cp), 78),
                           colour(14));
        const double offset = (first_ - 1) * static_cast<double>(L);
        lowlevel::HSEEKPOS(data_, static_cast<std::int32_t>(std::min(offset, 2147483646.0)) + 1);
        start_time_ = time8();
        recno_ = first_ - 1;
        n_ = file_of(first_);
        count_ = keys_before(first_, n_);
        progress(50, false);
        if (n_ > kMaxFileNumber) {
            engine_error(indexengine::idxerr::FileNumber);
            return leave();
        }

        // The index file to write into.
        if (!open_index()) return leave();

        // The records, block by block.
        std::string record(static_cast<std::size_t>(L), ' ');
        key_.assign(static_cast<std::size_t>(plan_.keylen), ' ');
        while (to_read > 0) {
            const auto want = static_cast<std::uint16_t>(std::min(to_read, per_buffer) * L);
            std::uint16_t done = 0;
            std::int16_t status = 0;
            lowlevel::BLKREAD(data_, seg, 0, want, done, status);
            if (status > 0) {
                FILEERRTXT(status);
                return leave();
            }
            const std::int64_t got = done / L;
            if (got == 0) {  // the file ended before its records did
                FILEERRTXT(-1);
                return leave();
            }
            to_read -= got;
            for (std::int64_t j = 1; j <= got; ++j) {
                lowlevel::RECGET(seg, 0, static_cast<std::uint16_t>(j), record);
                const Next next = one_record(record, j < got || to_read > 0);
                if (next == Next::Leave) return leave();
                if (next == Next::Stop) return;
            }
            progress(48, false);
        }
    }

    Next one_record(const std::string& record, bool more) {
        if (s_.build->escape_ends_index) {
            const auto k = platform::machine().keyboard().read_nowait();
            if (k && k->ascii == 27) return Next::Stop;
        }
        recno_ += 1;
        if (record_key(plan_, record, s_.keyfold, key_)) {
            if (plan_.keylen != K_) {
                message(2, 17,
                        std::string("Längenfehler#Index kann nicht erstellt werden#Länge       : "_cp) +
                            basic_str(plan_.keylen) + "#lt. Indexkopf  : " + basic_str(K_) + "#<Taste>#");
                return Next::Leave;
            }
            progress(48, true);
            if (unique_ == 1) {
                std::string probe = key_;
                std::int32_t rn = 0;
                std::int16_t err = 0;
                eng_.IDXSEEK(h_, err, probe, rn, 0);
                if (err == 0 && probe == key_) {
                    message(1, 4,
                            std::string("Doppelte Einträge vorhanden!#Schlüssel: "_cp) +
                                probe.substr(0, probe.size() > 3 ? probe.size() - 3 : 0) + "#-Taste-#");
                    return Next::Leave;
                }
            }
            std::int16_t err = 0;
            eng_.IDXINSERT(h_, err, key_, static_cast<std::int32_t>(recno_));
            if (err == indexengine::idxerr::Duplicate) {
                while (platform::machine().keyboard().read_nowait()) {
                }
                message(2, 17, std::string(" 124: Mehrfachschlüssel vorhanden# aber nicht erlaubt.#<Taste>#"_cp));
                return Next::Leave;
            }
            if (err != 0) {
                engine_error(err);
                return Next::Leave;
            }
        }
        // Every record, with a key or without, counts toward the file's limit, so that file n
        // holds the records (n - 1) x limit + 1 to n x limit.
        count_ += 1;
        if (count_ >= s_.limit && more) {
            lowlevel::VIDPRINT(48, kStatusRow, fitted("Einen Moment bitte", 32), colour(14));
            count_ = 0;
            std::int16_t err = 0;
            eng_.IDXCLOSE(h_, err);
            index_open_ = eng_.slot_open(h_);
            if (err != 0) {
                engine_error(err);
                return Next::Leave;
            }
            ++n_;
            if (!create_file()) {
                if (err_ != 0) engine_error(err_);  // 0: the file was refused with its own message
                return Next::Leave;
            }
        }
        return Next::Go;
    }

    void finish() {
        if (window_open_) {
            progress(48, false);
            FENSTERZU();
        }
        if (data_ != 0) lowlevel::HCLOSE(data_);
        if (index_open_) {
            std::int16_t err = 0;
            eng_.IDXCLOSE(h_, err);
            if (err != 0) pending_ = err;
        }
        // An error already shown for this index (an insert's 130, say, which its close repeats)
        // is not shown twice.
        if (pending_ != 0) {
            if (pending_ != shown_) error_box(pending_);
            status_ = "!OK";
        }
        // A rebuilt index has no keys beyond its last file: older continuation files go.
        if (rebuilt_)
            for (int f = n_ + 1; f <= kMaxFileNumber; ++f) {
                const auto path = IDXPATH(d_, f);
                if (path && lowlevel::FILETEST(*path) != 0) {
                    std::int16_t e = 0;
                    lowlevel::FILEKILL(*path, e);
                }
            }
    }

    State& s_;
    indexengine::IndexEngine& eng_;
    std::string datapath_;
    double first_;
    int d_;
    std::int64_t size_;
    std::string status_ = "OK";

    std::optional<std::string> first_file_;
    std::string desc_;
    KeyPlan plan_;
    std::vector<std::uint16_t> buffer_;
    std::string key_;
    std::string start_time_;
    std::string progress_text_;
    StatusClock clock_;
    std::uint16_t data_ = 0;
    bool window_open_ = false;
    bool index_open_ = false;
    bool rebuilt_ = false;
    std::int16_t h_ = 0, err_ = 0, unique_ = 0, K_ = 0;
    int pending_ = 0;
    int shown_ = 0;
    double recno_ = 0;
    int n_ = 1;
    double count_ = 0;
};

}  // namespace

std::string KEYFOLD() {
    std::string t(256, '\0');
    for (int c = 0; c < 256; ++c) t[static_cast<std::size_t>(c)] = static_cast<char>(c);
    for (int c = 'a'; c <= 'z'; ++c) t[static_cast<std::size_t>(c)] = static_cast<char>(c - 32);
    t[129] = static_cast<char>(154);  // ü Ü
    t[132] = static_cast<char>(142);  // ä Ä
    t[148] = static_cast<char>(153);  // ö Ö
    return t;
}

void IDXMAXREAD() {
    State& s = state();
    const std::string path = s.data_drive + ":" + s.current_dir + std::string(kLimitFile);
    std::string status;
    FILEVORH(path, status);
    if (status != "VORHANDEN") {
        write_text_file(path, "250000\r\n");
        s.limit = kDefaultLimit;
        return;
    }
    const auto lines = read_text_lines(path);
    const double v = lines.empty() ? 0 : formats::leading_value(lines[0]);
    if (std::isfinite(v) && v >= 1 && v == std::floor(v)) {
        s.limit = v;
        return;
    }
    // With no positive limit every record would start a file of its own; with a fraction (or
    // digits beyond any number) the count of the first file would not start at 0, and the build
    // would open a file 02 (or 00) that is not there.
    message(2, 17, std::string("Fehlerhafte Angabe in idx.max#Schlüssel je Indexdatei : 250000#<Taste>#"_cp));
    s.limit = kDefaultLimit;
}

void IXBMEMCHK(long& words, std::int64_t size) {
    const State& s = state();
    long free = platform::machine().memory().array_free() - 10240;
    words = 0;
    if (10 * s.L > free) {
        message(1, 17, "Zuwenig Haupspeicher#<Taste>#");
        return;
    }
    free = std::min(free, kMaxBuffer);
    free = static_cast<long>(std::min<std::int64_t>(free, size));
    words = free / 2;
    if (words % 2 != 0) ++words;
}

KeyPlan key_plan(std::string_view desc) {
    KeyPlan p;
    const auto byte = [&desc](std::size_t i) { return i < desc.size() ? static_cast<std::uint8_t>(desc[i]) : 0; };
    p.count = byte(0);
    p.skip_blank = byte(2) == 'N';
    for (int j = 0; j < std::min(p.count, 6); ++j) {
        const std::size_t at = 10 + 10 * static_cast<std::size_t>(j);
        KeyPlan::Field f;
        f.length = byte(at);
        f.start = static_cast<std::int16_t>(byte(at + 1) | (byte(at + 2) << 8));
        f.right = byte(at + 9) == 'R';
        p.fields.push_back(f);
        p.keylen += f.length;
    }
    return p;
}

std::string key_plan_fault(const KeyPlan& p) {
    std::string what;
    if (p.count < 1) what = "Feldanzahl < 1";
    else if (p.count > 6) what = "Feldanzahl > 6";
    for (const auto& f : p.fields) {
        if (!what.empty()) break;
        if (f.start < 1) what = "Feldanfang < 1";
        else if (f.length == 0) what = std::string("Feldlänge = 0"_cp);
    }
    return what.empty() ? what : "Indexkopf fehlerhaft#" + what + "#Index kann nicht erstellt werden#<Taste>#";
}

bool record_key(const KeyPlan& plan, std::string_view record, std::string_view keyfold, std::string& key) {
    if (plan.skip_blank && record.find_first_not_of(' ', 20) == std::string_view::npos)
        return false;
    key.resize(static_cast<std::size_t>(plan.keylen));
    std::size_t at = 0;
    for (const auto& f : plan.fields) {
        const auto from = static_cast<std::size_t>(f.start - 1);
        const std::string_view text =
            from < record.size() ? record.substr(from, static_cast<std::size_t>(f.length)) : std::string_view{};
        numfmt_into(text, f.right, ' ', std::span<char>(key.data() + at, static_cast<std::size_t>(f.length)));
        at += static_cast<std::size_t>(f.length);
    }
    XLATSTR(key, keyfold);
    return true;
}

void IDXBUILD(std::string_view datapath, double first, int d, std::int64_t size, std::string& status) {
    status = IndexRun(datapath, first, d, size).run();
}

}  // namespace indexbuilder
