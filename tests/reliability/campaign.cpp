#include "campaign.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>

#include "formats/appendnote.h"
#include "formats/endrec.h"
#include "indexengine/idxcheck.h"
#include "platform/testing/kill_harness.h"

namespace reliability {

namespace fs = std::filesystem;

// ---- trees -------------------------------------------------------------------------------------

const std::string* Tree::file(const std::string& path) const {
    const auto it = files.find(path);
    return it == files.end() ? nullptr : &it->second;
}

Tree tree_of(const TestMachine& tm) {
    Tree t;
    // The disks' folders stand side by side: "C", "A", "A.1", ...
    for (const auto& disk : fs::directory_iterator(tm.folder().parent_path())) {
        if (!disk.is_directory()) continue;
        const std::string name = disk.path().filename().string();
        const std::string prefix = name == "C" ? "" : name + ":";
        for (const auto& e : fs::recursive_directory_iterator(disk.path())) {
            const std::string rel = prefix + fs::relative(e.path(), disk.path()).generic_string();
            if (e.is_directory()) {
                t.folders.insert(rel);
            } else if (e.is_regular_file()) {
                std::ifstream in(e.path(), std::ios::binary);
                std::ostringstream ss;
                ss << in.rdbuf();
                t.files[rel] = ss.str();
            }
        }
    }
    return t;
}

std::vector<std::string> leftovers(const Tree& t) {
    std::vector<std::string> out;
    for (const auto& [path, bytes] : t.files)
        if (fs::path(path).filename().string().starts_with("~")) out.push_back(path);
    return out;
}

std::vector<std::string> changed(const Tree& a, const Tree& b, std::string_view folder) {
    std::set<std::string> paths;
    for (const Tree* t : {&a, &b})
        for (const auto& [path, bytes] : t->files)
            if (path.starts_with(folder)) paths.insert(path);
    std::vector<std::string> out;
    for (const std::string& p : paths) {
        const std::string *x = a.file(p), *y = b.file(p);
        if (!x || !y || *x != *y) out.push_back(p);
    }
    return out;
}

namespace {

// The disk of a tree's path: its drive letter, the number of the medium change that put it in
// (0 for the first), and the path below its folder.
struct OnDisk {
    char drive = 'C';
    int medium = 0;
    std::string rel;
};
OnDisk on_disk(const std::string& path) {
    const std::size_t colon = path.find(':');
    if (colon == std::string::npos) return {'C', 0, path};
    return {path[0], colon > 2 ? std::stoi(path.substr(2, colon - 2)) : 0, path.substr(colon + 1)};
}

fs::path host_path(const TestMachine& tm, const std::string& path) {
    const OnDisk d = on_disk(path);
    return tm.medium(d.drive, d.medium) / d.rel;
}

void plant(const TestMachine& tm, const Tree& t) {
    for (const std::string& f : t.folders) fs::create_directories(host_path(tm, f));
    for (const auto& [path, bytes] : t.files) {
        const fs::path p = host_path(tm, path);
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
    }
}

}  // namespace

std::unique_ptr<TestMachine> machine_for(const Job& j, const Tree* planted, const std::map<std::string, std::string>& more) {
    TestMachine::Options o;
    o.extra_drives = j.extra_drives;
    o.media = j.media;
    o.settings = j.settings;
    for (const auto& [k, v] : more) o.settings[k] = v;
    auto tm = std::make_unique<TestMachine>(o);
    if (planted) plant(*tm, *planted);
    return tm;
}

// ---- what the files must be -------------------------------------------------------------------

namespace {

// How the machine's last run ended, and its screen: for a run that did not end as it should.
std::string last_run(const TestMachine& tm) {
    std::string out;
    if (!tm.runs.empty()) {
        const platform::RunOutcome& r = tm.runs.back();
        static constexpr const char* kEnds[] = {"returned", "ended to DOS", "started", "ended with a run-time error",
                                                "waited for keys the script did not have"};
        out = std::string(kEnds[static_cast<int>(r.end)]) + " " + r.chain_name + " " + r.message + "\n";
    }
    return out + tm.screen_utf8();
}


std::string shown(const std::string* bytes) { return bytes ? std::to_string(bytes->size()) + " bytes" : "missing"; }

bool same(const std::string* a, const std::string* b) { return (!a && !b) || (a && b && *a == *b); }

std::vector<std::string> records_of(const std::string* bytes, std::size_t L) {
    std::vector<std::string> out;
    if (!bytes) return out;
    for (std::size_t at = 0; at + L <= bytes->size(); at += L) out.push_back(bytes->substr(at, L));
    return out;
}

// The data records that a Records rule's file may hold: those of the file in the old tree and in
// the new one, or of every part of a target that goes on from disk to disk.
std::set<std::string> known_records(const Job& j, const Rule& rule, const Tree& old, const Tree& fresh) {
    std::set<std::string> known;
    for (const Rule& r : j.rules) {
        if (&r != &rule && !(r.part_on_disks && rule.part_on_disks)) continue;
        for (const Tree* t : {&old, &fresh})
            for (const std::string& record : records_of(t->file(r.path), rule.reclen))
                if (record[0] != formats::kEndRecordByte) known.insert(record);
    }
    return known;
}

// Whole records of L bytes closed by an end record, each data record a known one and none of
// them `seen` before (in this file, or in another part of the same target).
::testing::AssertionResult whole_records(const std::string* now, const std::set<std::string>& known,
                                         std::set<std::string>& seen, std::size_t L) {
    if (!now || now->empty()) return ::testing::AssertionSuccess();
    if (now->size() % L != 0) return ::testing::AssertionFailure() << now->size() << " bytes: no whole records";
    if ((*now)[now->size() - L] != formats::kEndRecordByte) return ::testing::AssertionFailure() << "no end record last";
    const std::vector<std::string> records = records_of(now, L);
    for (std::size_t k = 0; k + 1 < records.size(); ++k) {
        if (!known.count(records[k])) return ::testing::AssertionFailure() << "record " << k + 1 << " is neither old nor new";
        if (!seen.insert(records[k]).second) return ::testing::AssertionFailure() << "record " << k + 1 << " twice";
    }
    return ::testing::AssertionSuccess();
}

// An appended text: the old one, or its text up to the bytes 26 it ended in followed by whole lines
// of the new one.
::testing::AssertionResult whole_lines(const std::string* now, const std::string* old, const std::string* fresh,
                                       std::size_t length) {
    if (same(now, old)) return ::testing::AssertionSuccess();
    std::size_t start = old ? old->size() : 0;
    while (start > 0 && (*old)[start - 1] == formats::kEndRecordByte) --start;
    if (!now || !fresh || !fresh->starts_with(*now) || now->size() < start)
        return ::testing::AssertionFailure() << shown(now) << ": neither the old text nor the old one with new lines";
    if ((now->size() - start) % length != 0) return ::testing::AssertionFailure() << now->size() << " bytes: no whole lines";
    return ::testing::AssertionSuccess();
}

using Keys = std::vector<std::pair<std::string, std::uint32_t>>;

// An index file that the checker calls sound holds one of the key lists (one it does not call
// sound, marked as being built or cut short, is rebuilt by the next run).
::testing::AssertionResult index_state(const std::string* now, const std::vector<const std::string*>& allowed) {
    if (!now) return ::testing::AssertionSuccess();
    const indexengine::CheckReport r = indexengine::check_index_bytes(*now);
    if (!r.ok()) return ::testing::AssertionSuccess();
    for (const std::string* a : allowed)
        if (a && indexengine::check_index_bytes(*a).keys == r.keys) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "passes as sound with " << r.keys.size() << " keys, neither the old nor the new ones";
}

::testing::AssertionResult sound_as(const std::string* now, const std::string* reference, bool bytes) {
    if (!now || !reference) return same(now, reference) ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << shown(now);
    const indexengine::CheckReport r = indexengine::check_index_bytes(*now);
    if (!r.ok()) return ::testing::AssertionFailure() << (r.unfinished ? "unfinished" : r.problems.front());
    if (r.keys != indexengine::check_index_bytes(*reference).keys)
        return ::testing::AssertionFailure() << r.keys.size() << " keys, not those of a run never killed";
    if (bytes && *now != *reference) return ::testing::AssertionFailure() << "sound, but not the bytes of a run never killed";
    return ::testing::AssertionSuccess();
}

// The index files a rule's path stands for: every file of its index directory in any of the trees.
std::set<std::string> index_files(const Rule& r, const std::vector<const Tree*>& trees) {
    const std::string dir = fs::path(r.path).parent_path().generic_string() + "/";
    std::set<std::string> out;
    for (const Tree* t : trees)
        for (const auto& [path, bytes] : t->files)
            if (path.starts_with(dir) && !fs::path(path).filename().string().starts_with("~")) out.insert(path);
    return out;
}

// After a kill, before the next run.
void check_killed(const Job& j, const Tree& before, const Tree& after, const Tree& now) {
    std::set<std::string> seen_on_disks;
    for (const Rule& r : j.rules) {
        SCOPED_TRACE(r.path);
        const std::string *b = before.file(r.path), *a = after.file(r.path), *n = now.file(r.path);
        switch (r.kind) {
            case Kind::Source:
                EXPECT_TRUE(same(n, b)) << "a source was changed: " << shown(n);
                break;
            case Kind::Replaced:
                EXPECT_TRUE(same(n, b) || same(n, a)) << "neither the old nor the new file: " << shown(n);
                break;
            case Kind::Records: {
                std::set<std::string> seen;
                EXPECT_TRUE(whole_records(n, known_records(j, r, before, after), r.part_on_disks ? seen_on_disks : seen, r.reclen));
                break;
            }
            case Kind::Lines:
                EXPECT_TRUE(whole_lines(n, b, a, r.reclen));
                break;
            case Kind::Index:
                for (const std::string& f : index_files(r, {&before, &after, &now})) {
                    SCOPED_TRACE(f);
                    EXPECT_TRUE(index_state(now.file(f), {before.file(f), after.file(f)}));
                }
                break;
        }
    }
}

// A target that goes on from disk to disk as a next run must leave it: the data records of all
// its parts in order, and the end record of the last part that holds any. Where the disk changes
// may differ from a clean run, as the first disk has more room once the killed run's file on it
// is deleted.
std::pair<std::string, std::string> over_disks(const Job& j, const Tree& t) {
    std::string records, last_end;
    for (const Rule& r : j.rules) {
        if (!r.part_on_disks) continue;
        for (const std::string& record : records_of(t.file(r.path), r.reclen)) {
            if (record[0] == formats::kEndRecordByte) last_end = record;
            else records += record;
        }
    }
    return {records, last_end};
}

// After the next run: as a clean run leaves them.
void check_as_clean(const Job& j, const Tree& after, const Tree& now) {
    std::set<std::string> seen_on_disks;
    for (const Rule& r : j.rules) {
        SCOPED_TRACE(r.path);
        if (r.next_writes) continue;
        if (r.part_on_disks) {
            EXPECT_TRUE(whole_records(now.file(r.path), known_records(j, r, after, after), seen_on_disks, r.reclen));
            continue;
        }
        if (r.kind != Kind::Index) {
            EXPECT_TRUE(same(now.file(r.path), after.file(r.path))) << "not as a run never killed: " << shown(now.file(r.path));
            continue;
        }
        for (const std::string& f : index_files(r, {&after, &now})) {
            SCOPED_TRACE(f);
            EXPECT_TRUE(sound_as(now.file(f), after.file(f), !j.next));
        }
    }
    EXPECT_TRUE(over_disks(j, now) == over_disks(j, after)) << "the target over its disks is not as after a run never killed";
    EXPECT_EQ(leftovers(now), std::vector<std::string>{});
}

bool as_clean(const Job& j, const Tree& after, const Tree& now) {
    for (const Rule& r : j.rules) {
        if (r.part_on_disks) continue;
        if (r.kind != Kind::Index) {
            if (!same(now.file(r.path), after.file(r.path))) return false;
            continue;
        }
        for (const std::string& f : index_files(r, {&after, &now}))
            if (!same(now.file(f), after.file(f))) return false;
    }
    return over_disks(j, now) == over_disks(j, after) && leftovers(now).empty();
}

// What every program does before it opens a data file: the append notes beside it settled (on
// another disk than drive C's, by a file layer that has that disk in its drive).
void settle(const Job& j, TestMachine& tm) {
    for (const Rule& r : j.rules) {
        if (r.kind == Kind::Source || r.kind == Kind::Index) continue;
        const OnDisk d = on_disk(r.path);
        std::string path = std::string(1, d.drive) + ":\\" + d.rel;
        std::replace(path.begin(), path.end(), '/', '\\');
        if (d.drive == 'C') {
            formats::settle_appends_beside(tm.machine().fs(), path);
            continue;
        }
        const std::string folder = tm.medium(d.drive, d.medium).string();
        platform::Settings settings;
        settings.set("DOS_DRIVES", std::string(1, d.drive) + "=" + folder);
        platform::DosFs disk(settings, folder);
        formats::settle_appends_beside(disk, path);
    }
}

struct Start {
    Tree set_up, before, after;
};

// The files before the job, at its first write, and after a clean run.
Start start_of(const Job& j) {
    Start s;
    {
        auto tm = machine_for(j, nullptr);
        j.set_up(*tm);
        s.set_up = tree_of(*tm);
    }
    s.before = s.set_up;
    if (j.lead_in) {
        auto tm = machine_for(j, &s.set_up);
        EXPECT_TRUE(j.lead_in(*tm)) << "the lead-in did not end as it should: " << last_run(*tm);
        s.before = tree_of(*tm);
    }
    auto tm = machine_for(j, &s.set_up);
    EXPECT_TRUE(j.run(*tm)) << "a clean run did not end as it should: " << last_run(*tm);
    s.after = tree_of(*tm);
    EXPECT_EQ(leftovers(s.after), std::vector<std::string>{}) << "a clean run";
    // A job that leaves a file it writes as it was tests nothing there.
    for (const Rule& r : j.rules) {
        if (r.kind == Kind::Source || r.kind == Kind::Index) continue;
        EXPECT_FALSE(same(s.before.file(r.path), s.after.file(r.path))) << r.path << " is the same after a clean run";
    }
    return s;
}

int setting_or(const char* name, int fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::max(1, std::atoi(v)) : fallback;
}

}  // namespace

// ---- kills ---------------------------------------------------------------------------------------

void kill_campaign(const Job& j) {
    const Start s = start_of(j);
    if (::testing::Test::HasFailure()) return;

    const auto run_as_child = [&](TestMachine& tm, platform::testing::KillBeforeWrite& hook) {
        return platform::testing::run_killed(tm.machine().fs(), [&] {
            if (!j.run(tm)) throw std::runtime_error("the run did not end as it should");
        }, hook);
    };
    long writes = 0;
    {
        auto tm = machine_for(j, &s.set_up);
        platform::testing::KillBeforeWrite count(0, 1, j.counts);
        const platform::testing::ChildEnd clean = run_as_child(*tm, count);
        ASSERT_FALSE(clean.killed);
        ASSERT_EQ(clean.status, 0) << "a clean run in a child";
        writes = clean.writes;
    }
    ASSERT_GT(writes, 0) << "the job writes nothing of its own";

    // The first and the last write, then points drawn at random, every other one cut in the
    // middle; as many points as there are writes, before and in the middle of each, take every
    // write in turn.
    platform::testing::KillPoints points(j.name);
    const long trials = std::min<long>(setting_or("ARCHIV_KILL_POINTS", 6), 2 * writes);
    const bool every = trials == 2 * writes;
    for (long t = 0; t < trials; ++t) {
        const long k = every ? t / 2 + 1 : t == 0 ? 1 : t == 1 ? writes : points.next(writes);
        const double cut_to = t % 2 == 1 ? static_cast<double>(points.next(19)) / 20 : 1.0;
        SCOPED_TRACE(j.name + ": seed " + std::to_string(points.seed()) + ", killed before write " + std::to_string(k) +
                     " of " + std::to_string(writes) + (cut_to < 1 ? ", which is cut to " + std::to_string(cut_to) : ""));
        auto tm = machine_for(j, &s.set_up);
        platform::testing::KillBeforeWrite hook(k, cut_to, j.counts);
        ASSERT_TRUE(run_as_child(*tm, hook).killed);
        settle(j, *tm);
        check_killed(j, s.before, s.after, tree_of(*tm));
        if (j.next) {
            EXPECT_TRUE(j.next(*tm)) << "the next run: " << last_run(*tm);
        } else if (!as_clean(j, s.after, tree_of(*tm))) {
            EXPECT_TRUE(j.run(*tm)) << "the next run: " << last_run(*tm);
        }
        check_as_clean(j, s.after, tree_of(*tm));
        if (::testing::Test::HasFailure()) return;
    }
}

// ---- full disks ----------------------------------------------------------------------------------

namespace {

// Notes every write with the bytes the drive held before it and what it added (seen at the next
// operation), and whether it is one of the job's own.
class GrowthProbe final : public platform::FaultHook {
public:
    GrowthProbe(TestMachine& tm, char drive, std::int64_t room, std::function<bool(const std::string&)> counts)
        : tm_(tm), drive_(drive), room_(room), counts_(std::move(counts)) {}
    platform::DosErr before(platform::FsOp op, const std::string& host, std::uint32_t& count) override {
        settle();
        if (op == platform::FsOp::Write && count > 0) {
            writes.push_back({added(), 0, !counts_ || counts_(host)});
            open_ = true;
        }
        return platform::DosErr::None;
    }
    void settle() {
        if (open_) writes.back().grew = added() - writes.back().at;
        open_ = false;
    }
    struct Write {
        std::int64_t at = 0, grew = 0;
        bool own = false;
    };
    std::vector<Write> writes;

private:
    std::int64_t added() const { return room_ - tm_.machine().fs().free_bytes(drive_); }
    TestMachine& tm_;
    char drive_;
    std::int64_t room_;
    std::function<bool(const std::string&)> counts_;
    bool open_ = false;
};

}  // namespace

void full_disk_campaign(const Job& j) {
    const Start s = start_of(j);
    if (::testing::Test::HasFailure()) return;

    // Each write of the job that adds bytes finds the disk full as it begins, and in its middle.
    constexpr std::int64_t kRoom = 64 << 20;
    const auto free_on_drive = [&](std::int64_t bytes) {
        return std::map<std::string, std::string>{{"DOS_DRIVE_FREE", std::string(1, j.full_drive) + "=" + std::to_string(bytes)}};
    };
    std::vector<std::int64_t> caps;
    {
        auto tm = machine_for(j, &s.set_up, free_on_drive(kRoom));
        if (tm->machine().fs().free_bytes(j.full_drive) != kRoom) GTEST_SKIP() << "less than 64 MB free on the host";
        GrowthProbe probe(*tm, j.full_drive, kRoom, j.counts);
        tm->machine().fs().set_fault_hook(&probe);
        ASSERT_TRUE(j.run(*tm)) << "the probe run: " << last_run(*tm);
        probe.settle();
        tm->machine().fs().set_fault_hook(nullptr);
        // A cap finds the disk full at one of the job's writes that adds bytes when every write
        // before it had room.
        std::int64_t peak = 0;
        for (const GrowthProbe::Write& w : probe.writes) {
            if (w.own && w.grew > 0)
                for (const std::int64_t cap : {w.at, w.at + w.grew / 2})
                    if (cap >= peak) caps.push_back(cap);
            peak = std::max(peak, w.at + w.grew);
        }
    }
    std::sort(caps.begin(), caps.end());
    caps.erase(std::unique(caps.begin(), caps.end()), caps.end());
    ASSERT_FALSE(caps.empty()) << "the job adds nothing to the drive";

    for (const std::int64_t cap : caps) {
        SCOPED_TRACE(j.name + ": " + std::to_string(cap) + " bytes free");
        auto tm = machine_for(j, &s.set_up, free_on_drive(cap));
        EXPECT_TRUE(j.on_full_disk(*tm)) << last_run(*tm);
        settle(j, *tm);
        const Tree now = tree_of(*tm);
        bool rebuild = false, in_place = false;
        std::set<std::string> seen_on_disks;
        for (const Rule& r : j.rules) {
            SCOPED_TRACE(r.path);
            const std::string *b = s.before.file(r.path), *n = now.file(r.path);
            switch (r.kind) {
                case Kind::Source:
                case Kind::Replaced:
                    EXPECT_TRUE(same(n, b) || (r.own_step && same(n, s.after.file(r.path))) ||
                                (r.kept_lines && whole_lines(n, b, s.after.file(r.path), r.kept_lines)))
                        << "not as it was: " << shown(n);
                    break;
                case Kind::Records: {
                    std::set<std::string> seen;
                    EXPECT_TRUE(whole_records(n, known_records(j, r, s.before, s.after), r.part_on_disks ? seen_on_disks : seen,
                                              r.reclen));
                    in_place = true;
                    break;
                }
                case Kind::Lines:
                    EXPECT_TRUE(whole_lines(n, b, s.after.file(r.path), r.reclen));
                    break;
                case Kind::Index:
                    rebuild = true;
                    break;
            }
        }
        EXPECT_EQ(leftovers(now), std::vector<std::string>{});
        if (rebuild) {
            // The same files on a disk with room: the next run leaves every index whole, with the
            // keys of a clean run; where the job wrote its data file in place, with those the same
            // run gives over that data file beside the index as it was before the job.
            const auto next_run = [&](const Tree& files) {
                auto roomy = machine_for(j, &files);
                EXPECT_TRUE(j.next ? j.next(*roomy) : j.run(*roomy)) << "the run on a disk with room: " << last_run(*roomy);
                return tree_of(*roomy);
            };
            const Tree rebuilt = next_run(now);
            Tree reference = s.after;
            if (in_place) {
                Tree untouched = now;
                for (const Rule& r : j.rules)
                    if (r.kind == Kind::Index)
                        for (const std::string& f : index_files(r, {&s.before, &now})) {
                            if (const std::string* old = s.before.file(f)) untouched.files[f] = *old;
                            else untouched.files.erase(f);
                        }
                reference = next_run(untouched);
            }
            for (const Rule& r : j.rules)
                if (r.kind == Kind::Index)
                    for (const std::string& f : index_files(r, {&reference, &rebuilt})) {
                        SCOPED_TRACE(f);
                        EXPECT_TRUE(sound_as(rebuilt.file(f), reference.file(f), false));
                    }
        }
        if (::testing::Test::HasFailure()) return;
    }
}

}  // namespace reliability
