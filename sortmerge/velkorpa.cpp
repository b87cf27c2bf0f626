#include "sortmerge/velkorpa.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <utility>

#include "copyconv/dateien.h"
#include "dialog/screen.h"
#include "formats/sortinf.h"
#include "formats/tokens.h"
#include "platform/cp437.h"
#include "platform/machine.h"
#include "platform/program.h"
#include "sortmerge/datafile.h"
#include "sortmerge/ems.h"
#include "sortmerge/indexes.h"
#include "sortmerge/keys.h"

namespace sortmerge::velkorpa {

using namespace platform::literals;
using platform::DosErr;

namespace {

constexpr auto kNoEms = "       No EMS memory manager  (EMM386, QEMM386  or  386MAX) installation   "_cp;
constexpr auto kEmsVersion = "Utiliser EMS version"_cp;
constexpr auto kFreeKBytes = "KBytes libres"_cp;
constexpr auto kEmsShort = "             EMS  "_cp;
constexpr auto kTooSmall = "KBytes trop petit!!"_cp;
constexpr auto kBadSortInf = "sort.inf incorrect - fusion impossible"_cp;
constexpr auto kBadList = "Liste des segments incorrecte - fusion impossible"_cp;
constexpr auto kBadData = "Fichier données incorrect - fusion impossible"_cp;
constexpr auto kNoSpace = "Place disque insuffisante - fusion impossible"_cp;
constexpr auto kInUse = "Fichier utilisé par un autre programme - fusion abandonnée"_cp;
constexpr auto kDiskError = "Erreur disque - fusion abandonnée, fichier inchangé"_cp;
constexpr auto kIndexesLeft = "Fichier indexé: index non refaits (masque inconnu)"_cp;
constexpr auto kNoHandOff = "QAZX.QZ1 non écrit: index non refaits"_cp;
constexpr auto kSegmentsLeft = "%, Seg.:"_cp;
constexpr auto kNoneLeft = " %, Segs: 0 "_cp;

constexpr std::string_view kLauncher = "zobl.exe";
constexpr int kProgressEvery = 25;

platform::DosFs& fs() { return platform::machine().fs(); }

// LOCATE row, column: PRINT text; in the program's colours.
void show(int row, int column, std::string_view text) {
    platform::Console& c = platform::machine().console();
    c.locate(row, column);
    c.print(text, false);
}

// A number as PRINT writes it: its sign's place (a blank when not negative), the digits, a blank.
std::string printed(long n) { return dialog::number_text(n) + " "; }

// PRINT USING "###.#": five places, one decimal, rounded; a value too wide gets a leading "%".
std::string using_format(double value) {
    const long tenths = std::lround(value * 10);
    if (tenths >= 0 && tenths < 10000) {
        std::string s = std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
        return std::string(5 - s.size(), ' ') + s;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%5.1f", value);
    return "%" + std::string(text);
}

// The expanded memory held for the run: released at the end, also when the program is stopped
// by a run-time error.
struct Pages {
    std::uint16_t handle = 0;
    void release() {
        if (handle != 0) EMSFREIGEB(std::exchange(handle, 0));
    }
    ~Pages() { release(); }
};

// The indexes of the data file that sort.inf names. The sort has moved its records before this
// program runs (sorted segments), so every end hands an indexed file to the index builder,
// merged or not.
struct MergeIndexes {
    Indexes indexes;
};
Indexes& indexes() { return platform::machine().run_state<MergeIndexes>().indexes; }

// The end in every case: the pages go, then the index builder for an indexed data file, else
// the return token and the launcher.
[[noreturn]] void finish_run(Pages& pages) {
    platform::Machine& m = platform::machine();
    pages.release();
    if (copyconv::DATEXIST(formats::kExitModeFile) != 0) m.console().color(7, 0);
    const Indexes& x = indexes();
    if (x.found() && write_rebuild_hand_off(x, kTemporaryStem)) hand_to_index_builder();
    if (x.state != Indexes::State::None) {
        show(23, 3, x.found() ? std::string_view(kNoHandOff) : std::string_view(kIndexesLeft));
        m.keyboard().wait();
    }
    hand_over(kLauncher, "the launcher");
}

// A message on row 24 (at `column`), a key, the end.
[[noreturn]] void refuse(Pages& pages, std::string_view text, int column = 3) {
    show(24, column, text);
    platform::machine().keyboard().wait();
    finish_run(pages);
}

// ---- the merge -----------------------------------------------------------------------------

struct Run {
    std::int64_t current = 0;    // byte position (from 1) of the run's current record
    std::int64_t end = 0;        // byte position of its last record
    std::int64_t next_read = 0;  // byte position of the first record not yet in the buffer
    std::vector<std::uint8_t> buffer;
    std::size_t held = 0, at = 0;  // records in the buffer, the current one
};

// The key elements in expanded memory, element r the key string of run r's current record.
class Keys {
public:
    using Key = std::vector<std::uint8_t>;
    Keys(std::uint16_t handle, const KeyOrder& order)
        : handle_(handle), order_(order), length_(static_cast<int>(order.key_length())), spare_(order.key_length()) {}
    Key buffer() const { return Key(static_cast<std::size_t>(length_)); }
    void put(int run, const Key& key) {
        EMSPUT(key, length_, run, handle_);
        checked();
    }
    // Every element lies within the pages allocated for S runs, so a fetch cannot be refused;
    // stores are checked all the same.
    void get(int run, Key& key) { EMSGET(key, length_, run, handle_); }
    void move(int from, int to) {
        get(from, spare_);
        put(to, spare_);
    }
    // Below 0 when key a sorts before key b.
    int compare(const Key& a, const Key& b) const { return order_.compare(a.data(), b.data()); }

private:
    // The pages are sized for every element: a refusal here is a fault of the program itself.
    static void checked() {
        if (EMSSTATUS() != 0) throw std::logic_error("expanded memory refused a key element");
    }
    std::uint16_t handle_;
    const KeyOrder& order_;
    int length_;
    Key spare_;
};

// The runs by their current keys, the lower run number first among equal keys: the top is the
// run that a full selection (a look at every run in turn, a run winning only when strictly
// better) finds best. Each record thus costs the comparisons of a path through the heap, not a
// look at every run. The key of the run being placed is fetched once and held.
class Heap {
public:
    Heap(Keys& keys, int runs)
        : keys_(keys), heap_(static_cast<std::size_t>(runs) + 1), pos_(heap_.size()), size_(runs), held_(keys.buffer()),
          other_(keys.buffer()), third_(keys.buffer()) {
        for (int r = 1; r <= runs; ++r) place(r, r);
        for (int p = runs / 2; p >= 1; --p) {
            keys_.get(at(p), held_);
            down(p, at(p));
        }
    }
    int top() const { return heap_[1]; }
    // Run r's key has changed to `key`.
    void changed(int r, const Keys::Key& key) {
        held_ = key;
        place_held(pos_[static_cast<std::size_t>(r)]);
    }
    // Run r has ended.
    void remove(int r) {
        const int p = pos_[static_cast<std::size_t>(r)];
        const int last = at(size_--);
        if (p > size_) return;
        place(p, last);
        settle(p);
    }
    // Run `from` is now run `to` (a number that is free).
    void renumber(int from, int to) {
        const int p = pos_[static_cast<std::size_t>(from)];
        place(p, to);
        settle(p);
    }

private:
    int at(int p) const { return heap_[static_cast<std::size_t>(p)]; }
    bool before(int a, const Keys::Key& ka, int b, const Keys::Key& kb) const {
        const int c = keys_.compare(ka, kb);
        return c < 0 || (c == 0 && a < b);
    }
    void place(int p, int r) {
        heap_[static_cast<std::size_t>(p)] = r;
        pos_[static_cast<std::size_t>(r)] = p;
    }
    void settle(int p) {
        keys_.get(at(p), held_);
        place_held(p);
    }
    // Moves the run at p, whose key is held, up or down to its place.
    void place_held(int p) {
        const int r = at(p);
        const int from = p;
        while (p > 1) {
            keys_.get(at(p / 2), other_);
            if (!before(r, held_, at(p / 2), other_)) break;
            place(p, at(p / 2));
            p /= 2;
        }
        if (p != from) place(p, r);
        else down(p, r);
    }
    // Moves run r (its key held) down from p to its place.
    void down(int p, int r) {
        for (;;) {
            int c = 2 * p;
            if (c > size_) break;
            keys_.get(at(c), other_);
            if (c < size_) {
                keys_.get(at(c + 1), third_);
                if (before(at(c + 1), third_, at(c), other_)) {
                    ++c;
                    std::swap(other_, third_);
                }
            }
            if (!before(at(c), other_, r, held_)) break;
            place(p, at(c));
            p = c;
        }
        place(p, r);
    }
    Keys& keys_;
    std::vector<int> heap_, pos_;
    int size_;
    Keys::Key held_, other_, third_;
};

struct Merge {
    std::uint16_t data = 0, out = 0;
    std::string temporary;
    std::int64_t size = 0;
    int L = 0;
    std::vector<Run> runs;  // 1 to S
    std::vector<std::uint8_t> output;
    std::size_t output_held = 0;
};

enum class Ended { Done, Escaped, DiskError };

bool refill(Merge& mg, Run& r, std::int64_t capacity) {
    const std::int64_t count = std::min(capacity, (r.end - r.next_read) / mg.L + 1);
    const auto bytes = static_cast<std::uint32_t>(count * mg.L);
    if (fs().seek(mg.data, r.next_read - 1, 0).err != DosErr::None || !read_exactly(mg.data, r.buffer.data(), bytes)) return false;
    r.next_read += count * mg.L;
    r.held = static_cast<std::size_t>(count);
    r.at = 0;
    return true;
}

const std::uint8_t* record_of(const Merge& mg, const Run& r) { return r.buffer.data() + r.at * static_cast<std::size_t>(mg.L); }

bool flush(Merge& mg) {
    const bool ok = write_exactly(mg.out, mg.output.data(), static_cast<std::uint32_t>(mg.output_held * static_cast<std::size_t>(mg.L)));
    mg.output_held = 0;
    return ok;
}

// Merges the runs into the output file; the end record is the finish's.
Ended merge(Merge& mg, Keys& keys, const KeyOrder& records, std::int64_t capacity) {
    platform::Machine& m = platform::machine();
    const std::size_t L = static_cast<std::size_t>(mg.L);
    int S = static_cast<int>(mg.runs.size()) - 1;
    Keys::Key key = keys.buffer(), other = keys.buffer();
    for (int r = 1; r <= S; ++r) {
        Run& run = mg.runs[static_cast<std::size_t>(r)];
        if (!refill(mg, run, capacity)) return Ended::DiskError;
        records.key_string(record_of(mg, run), key.data());
        keys.put(r, key);
    }
    Heap heap(keys, S);
    const std::int64_t progress_size = mg.size - mg.L;
    std::int64_t output_position = 1, written = 0;
    // The selection: best (the run whose record goes out next), the shortcut flag (the next
    // record comes from best without a full selection), and whether the runner-up of the last
    // full selection is best itself (it is when run 1 won: no run after it was strictly better).
    // The runner-up is otherwise the lowest run among the others with the smallest key; while
    // best produces, only best's key changes, so the heap's top is then best or the runner-up.
    int best = 1;
    bool shortcut = false, second_is_best = true;
    for (;;) {
        if (shortcut) {
            shortcut = false;
        } else {
            best = heap.top();
            second_is_best = best == 1;
        }
        Run& run = mg.runs[static_cast<std::size_t>(best)];
        std::copy_n(record_of(mg, run), L, mg.output.data() + mg.output_held * L);
        if (++mg.output_held * L + L > mg.output.size()) {
            if (!flush(mg)) return Ended::DiskError;
            const std::optional<platform::Key> k = m.keyboard().read_nowait();
            if (k && k->ascii == 27) return Ended::Escaped;
        }
        if (run.current >= run.end) {
            heap.remove(best);
            if (best != S) {
                mg.runs[static_cast<std::size_t>(best)] = std::move(mg.runs[static_cast<std::size_t>(S)]);
                keys.move(S, best);
                heap.renumber(S, best);
            }
            mg.runs.pop_back();
            if (--S == 0) break;
            shortcut = false;
        } else {
            run.current += mg.L;
            if (++run.at == run.held && !refill(mg, run, capacity)) return Ended::DiskError;
            records.key_string(record_of(mg, run), key.data());
            keys.put(best, key);
            heap.changed(best, key);
            if (second_is_best) {
                shortcut = false;
            } else {
                // The runner-up takes over only when its key is strictly better.
                const int second = heap.top();
                if (second != best) {
                    keys.get(second, other);
                    if (keys.compare(other, key) < 0) {
                        best = second;
                        second_is_best = true;
                    }
                }
                shortcut = true;
            }
        }
        output_position += mg.L;
        if (++written % kProgressEvery == 0)
            show(17, 49, using_format(static_cast<double>(output_position) / static_cast<double>(progress_size) * 100) +
                             std::string(kSegmentsLeft) + printed(S) + "      ");
    }
    if (!flush(mg)) return Ended::DiskError;
    // The end record right behind the last merged record.
    std::vector<std::uint8_t> end_record(L);
    if (fs().seek(mg.data, mg.size - mg.L, 0).err != DosErr::None || !read_exactly(mg.data, end_record.data(), static_cast<std::uint32_t>(L)) ||
        !write_exactly(mg.out, end_record.data(), static_cast<std::uint32_t>(L)))
        return Ended::DiskError;
    show(17, 49, using_format(static_cast<double>(output_position) / static_cast<double>(progress_size) * 100) + std::string(kNoneLeft));
    return Ended::Done;
}

}  // namespace

int pages_needed(int key_length, int runs) {
    return static_cast<int>(static_cast<std::int64_t>(key_length + 6) * runs / kEmsPage) + 1;
}

std::int64_t buffer_records(std::int64_t free, int runs, int L) {
    return std::max<std::int64_t>(free / (static_cast<std::int64_t>(runs) + 1) / L, 1);
}

void main(const std::vector<std::string>&) {
    platform::Machine& m = platform::machine();
    if (copyconv::DATEXIST(formats::kReturnToken) == 0) {
        m.rt().close_all();
        platform::end_to_dos(1, "this program is started by the sort program (the return token " +
                                    std::string(formats::kReturnToken) + " is missing in the current folder)");
    }
    copyconv::DATLOESCH(formats::kReturnToken);
    const std::optional<std::string> bytes = fs().read_whole(formats::kSortInfName);
    const formats::SortInf inf = formats::read_sort_inf(bytes.value_or(std::string()));
    if (bytes && inf.sound()) indexes() = indexes_of(inf.path, inf.record_length);
    m.console().color(15, 3);
    m.console().locate(1, 1);
    dialog::hide_cursor();

    Pages pages;
    if (EMSDA() != -1) refuse(pages, kNoEms);
    const int version = EMSVERSION();
    show(19, 49, std::string(kEmsVersion) + dialog::number_text(version / 100) + "." + std::to_string(version % 100 + 100).substr(1));
    const int free_pages = EMSFREI();
    show(20, 48, printed(static_cast<long>(free_pages) * 16) + std::string(kFreeKBytes));

    if (!bytes || !inf.sound()) refuse(pages, kBadSortInf);
    if (!inf.segments_sound) refuse(pages, kBadList);
    const int S = static_cast<int>(inf.segment_starts.size());
    const int needed = pages_needed(inf.key_length(), S);
    if (free_pages < needed)
        refuse(pages, std::string(kEmsShort) + printed(static_cast<long>(needed - free_pages) * 16) + std::string(kTooSmall), 20);

    Merge mg;
    mg.L = inf.record_length;
    const DataFile d = open_data_file(inf.path, mg.L);
    if (d.fault == DataFault::InUse) refuse(pages, kInUse);
    if (d.fault != DataFault::None) refuse(pages, kBadData);
    mg.data = d.handle;
    mg.size = d.size;
    const auto close_and_refuse = [&](std::string_view text) {
        fs().close(mg.data);
        refuse(pages, text);
    };
    if (!formats::segments_within(inf.segment_starts, mg.size / mg.L - 1)) close_and_refuse(kBadList);
    if (free_bytes_for(inf.path) < mg.size) close_and_refuse(kNoSpace);

    EMSBELEG(needed, pages.handle);
    if (pages.handle == 0) close_and_refuse(std::string(kEmsShort) + printed(static_cast<long>(needed) * 16) + std::string(kTooSmall));
    fs().remove_stale_temporaries(inf.path, kTemporaryStem);
    const platform::DosFs::Opened out = fs().create_temporary(inf.path, kTemporaryStem, mg.temporary);
    if (out.err != DosErr::None) close_and_refuse(kDiskError);
    mg.out = out.handle;

    const std::int64_t capacity = buffer_records(m.memory().array_free() - kReserve, S, mg.L);
    mg.runs.resize(static_cast<std::size_t>(S) + 1);
    for (int r = 1; r <= S; ++r) {
        Run& run = mg.runs[static_cast<std::size_t>(r)];
        run.current = run.next_read = static_cast<std::int64_t>(inf.segment_starts[static_cast<std::size_t>(r - 1)] - 1) * mg.L + 1;
        run.end = r < S ? static_cast<std::int64_t>(inf.segment_starts[static_cast<std::size_t>(r)] - 1) * mg.L + 1 - mg.L
                        : mg.size - 2 * static_cast<std::int64_t>(mg.L) + 1;
        run.buffer.resize(static_cast<std::size_t>(std::min(capacity, (run.end - run.current) / mg.L + 1)) * static_cast<std::size_t>(mg.L));
    }
    mg.output.resize(static_cast<std::size_t>(capacity) * static_cast<std::size_t>(mg.L));

    const KeyOrder strings = KeyOrder::in_key_strings(inf.keys);
    Keys keys(pages.handle, strings);
    const Ended ended = merge(mg, keys, KeyOrder::in_records(inf.keys), capacity);
    if (ended != Ended::Done) {
        fs().discard_temporary(mg.out, mg.temporary);
        fs().close(mg.data);
        if (ended == Ended::Escaped) finish_run(pages);
        refuse(pages, kDiskError);
    }
    const DosErr put = fs().commit_temporary(mg.out, mg.temporary, inf.path);
    fs().close(mg.data);
    if (put == DosErr::SharingViolation || put == DosErr::LockViolation) refuse(pages, kInUse);
    if (put != DosErr::None) refuse(pages, kDiskError);
    finish_run(pages);
}

}  // namespace sortmerge::velkorpa
