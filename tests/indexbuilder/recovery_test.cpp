// The builder after a failed close, a full disk and a kill at any write: what the index files
// hold then, and that the next run leaves every index holding exactly its records' keys, once.
#include <filesystem>
#include <map>
#include <set>

#include "fixture.h"
#include "platform/testing/kill_harness.h"

using namespace buildertest;
using indexbuilder::kQAZM1;
using indexbuilder::kQAZP;
using platform::RunOutcome;
using platform::testing::wait_text;
namespace keys = platform::keys;
namespace fs = std::filesystem;

namespace {

using Pairs = std::vector<std::pair<std::string, std::uint32_t>>;

// Record i: "K0001 G1" and so on (G is i mod 7, so the second index holds equal keys).
std::string part(int i) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "K%04d G%d", i, i % 7);
    return buf;
}
std::vector<std::string> parts(int n) {
    std::vector<std::string> out;
    for (int i = 1; i <= n; ++i) out.push_back(part(i));
    return out;
}

// Index 1: unique, 60 bytes from the data part's start (60 keys a node); index 2: equal keys
// allowed, 30 bytes from its seventh byte.
void indexes(Archive& a) {
    a.index(1, {field(60, 21)}, true);
    a.index(2, {field(30, 27)}, false);
}

std::string pad(std::string s, std::size_t n) {
    s.resize(n, ' ');
    return s;
}

// The pairs file f of index d holds after a build of records 1 to n with the key-count limit.
Pairs expected(int d, int f, int n, int limit) {
    Pairs out;
    for (int i = (f - 1) * limit + 1; i <= std::min(n, f * limit); ++i)
        out.emplace_back(d == 1 ? pad(part(i), 60) : pad(part(i).substr(6), 30), static_cast<std::uint32_t>(i));
    std::sort(out.begin(), out.end());
    return out;
}

// Every file of every index as it stands: pairs when the checker calls it sound, nothing when it
// does not exist, or the report's verdict.
struct FileState {
    bool exists = false;
    bool sound = false;
    bool unfinished = false;
    Pairs pairs;
};
FileState state_of(const Archive& a, int d, int f) {
    FileState s;
    s.exists = a.tm.exists(a.index_file(d, f));
    if (!s.exists) return s;
    const auto r = a.check(d, f);
    s.sound = r.ok();
    s.unfinished = r.unfinished;
    s.pairs = r.keys;
    return s;
}

void snapshot(const Archive& a, const fs::path& to) {
    fs::remove_all(to);
    fs::copy(a.tm.folder(), to, fs::copy_options::recursive);
}
void restore(const Archive& a, const fs::path& from) {
    for (const auto& e : fs::directory_iterator(a.tm.folder())) fs::remove_all(e.path());
    fs::copy(from, a.tm.folder(), fs::copy_options::recursive);
}

TEST(BuilderRecovery, AFullDiskShows130AndTheNextRunWithSpaceRebuildsTheIndex) {
    TestMachine::Options o;
    o.settings["DOS_DRIVE_FREE"] = "C=3000";
    Archive a(o);
    a.mask();
    a.data(parts(200));
    a.index(1, {field(80, 21)}, true);  // 46 keys a node: 200 keys need more blocks than the disk has
    a.hand_off(1);
    a.token();
    a.tm.keys(wait_text(17, 11, "F E H L E R :  130"), keys::Enter);
    const RunOutcome out = a.run(kQAZP);
    EXPECT_EQ(out.end, RunOutcome::End::Chain) << out.message;
    EXPECT_TRUE(a.tm.script().done()) << "130 was shown, once";
    const auto after = a.check(1, 1);
    EXPECT_TRUE(after.unfinished) << "the file says it was not finished";

    // The same files on a disk with room: the same hand-off builds the index whole.
    Archive b;
    restore(b, a.tm.folder());
    b.token();
    EXPECT_EQ(b.run(kQAZP).end, RunOutcome::End::Chain);
    const auto r = b.check(1, 1);
    EXPECT_TRUE(r.ok()) << (r.problems.empty() ? "" : r.problems[0]);
    ASSERT_EQ(r.keys.size(), 200u);
    std::set<std::uint32_t> recnos;
    for (const auto& [k, rn] : r.keys) {
        EXPECT_EQ(k, pad(part(static_cast<int>(rn)), 80));
        recnos.insert(rn);
    }
    EXPECT_EQ(recnos.size(), 200u);
}

TEST(BuilderRecovery, AnUnfinishedIndexIsRebuiltFromRecordOneWhateverTheHandOffSays) {
    struct Case {
        const char* what;
        int file;         // of index 1
        bool marked;
        std::size_t cut;  // bytes left, or npos
    };
    constexpr auto whole = std::string::npos;
    // What a killed run leaves: a marked file, or a creation cut short (4096 marked bytes, or
    // nothing at all).
    for (const Case c : {Case{"file 01 marked", 1, true, whole}, Case{"file 03 marked", 3, true, whole},
                         Case{"file 03 cut after its header", 3, true, 4096}, Case{"file 02 empty", 2, false, 0}}) {
        Archive a;
        a.mask();
        a.data(parts(7));
        indexes(a);
        a.limit("3");
        a.hand_off(1);
        a.token();
        ASSERT_EQ(a.run(kQAZP).end, RunOutcome::End::Chain);
        std::string f = a.tm.read_file(a.index_file(1, c.file));
        if (c.marked) f[136] = 1;
        if (c.cut != whole) f.resize(c.cut);
        a.tm.write_file(a.index_file(1, c.file), f);
        const std::string index2 = a.tm.read_file(a.index_file(2, 1));
        a.data(parts(9));
        a.hand_off(8);
        a.token();
        const RunOutcome out = a.run(kQAZP);
        ASSERT_EQ(out.end, RunOutcome::End::Chain) << c.what << ": " << out.message;
        for (int file = 1; file <= 3; ++file) {
            const FileState s = state_of(a, 1, file);
            EXPECT_TRUE(s.sound) << c.what << ", file " << file;
            EXPECT_EQ(s.pairs, expected(1, file, 9, 3)) << c.what << ", file " << file;
        }
        EXPECT_EQ(a.tm.read_file(a.index_file(2, 1)), index2) << c.what << ": the other index is only extended";
        EXPECT_EQ(state_of(a, 2, 3).pairs, expected(2, 3, 9, 3)) << c.what;
    }
}

TEST(BuilderRecovery, TheSameExtensionRunTwiceHoldsEachKeyOnce) {
    for (const auto* build : {&kQAZP, &kQAZM1}) {
        Archive a;
        a.mask();
        a.data(parts(5));
        indexes(a);
        a.limit("4");
        a.hand_off(1);
        a.token();
        ASSERT_EQ(a.run(*build).end, RunOutcome::End::Chain);
        a.data(parts(7));
        a.hand_off(6);
        for (int run = 1; run <= 2; ++run) {
            a.token();
            const RunOutcome out = a.run(*build);
            EXPECT_EQ(out.end, RunOutcome::End::Chain) << build->name << " run " << run << ": " << out.message;
            for (int d = 1; d <= 2; ++d)
                for (int file = 1; file <= 2; ++file)
                    EXPECT_EQ(state_of(a, d, file).pairs, expected(d, file, 7, 4))
                        << build->name << " run " << run << ", index " << d << ", file " << file;
        }
    }
}

TEST(BuilderRecovery, TheKeyCountLimitItWritesIsWholeOrNotThereAfterAKillOrAFullDisk) {
    struct Case {
        const char* what;
        double cut_to;      // the write of the limit killed in its middle; 0: not killed
        const char* room;   // DOS_DRIVE_FREE, or nullptr
    };
    for (const Case c : {Case{"killed in the middle of the write", 0.4, nullptr}, Case{"three bytes free", 0, "C=3"}}) {
        SCOPED_TRACE(c.what);
        TestMachine::Options o;
        if (c.room) o.settings["DOS_DRIVE_FREE"] = c.room;
        Archive a(o);
        a.mask();
        a.data(parts(5));
        a.index(1, {field(60, 21)}, true);
        a.hand_off(1);
        a.token();
        if (c.cut_to > 0) {
            platform::testing::KillBeforeWrite hook(1, c.cut_to, [](const std::string& p) { return p.ends_with(".TMP") || p.ends_with("IDX.MAX"); });
            ASSERT_TRUE(platform::testing::run_killed(a.tm.machine().fs(), [&] { a.run(kQAZP); }, hook).killed);
        } else {
            a.tm.keys(wait_text(17, 11, "Diskette/Platte voll : 61"), platform::char_key('a'));
            EXPECT_EQ(a.run(kQAZP).end, RunOutcome::End::ToDos);
        }
        // Never a piece of "250000" that the next run would take for the limit.
        EXPECT_FALSE(a.tm.exists("IDX.MAX")) << a.tm.read_file("IDX.MAX");
        if (c.cut_to > 0) {
            // The next run writes it whole, and clears what the killed one left beside.
            a.token();
            EXPECT_EQ(a.run(kQAZP).end, RunOutcome::End::Chain);
            EXPECT_EQ(a.tm.read_file("IDX.MAX"), "250000\r\n");
        }
        for (const auto& e : fs::directory_iterator(a.tm.folder()))
            EXPECT_FALSE(e.path().filename().string().starts_with("~")) << e.path();
    }
}

// The kill harness over one kind of run: for each kill point, a machine with the files as they
// were before the run, the run killed before that write; every file that then passes as sound
// must hold what it held before or what the run was to give it, and the next run of the same
// hand-off must leave every index exactly right. (A fresh machine each time: a run gives back
// the memory it took, but a machine started below zero is left at zero.)
void kill_runs(const char* what, int records, long first, int trials) {
    const int limit = 150;
    const int files = (records + limit - 1) / limit;
    for (const bool small_caches : {true, false}) {
        const std::string how = std::string(what) + (small_caches ? ", small caches" : ", default caches");
        TestMachine::Options o;
        if (small_caches) {
            o.settings["DOS_MEM_POOL"] = "-24576";  // 2 block buffers
            o.settings["DOS_DISK_CACHE"] = "0";     // every block the engine lets go is a host write
        }
        const auto machine = [&](const fs::path& from) {
            auto a = std::make_unique<Archive>(o);
            if (!from.empty()) restore(*a, from);
            return a;
        };
        // The files before the run.
        auto setup = machine({});
        Archive& s = *setup;
        s.mask();
        indexes(s);
        s.limit(std::to_string(limit));
        if (first > 1) {
            s.data(parts(static_cast<int>(first - 1)));
            s.hand_off(1);
            s.token();
            ASSERT_EQ(s.run(kQAZP).end, RunOutcome::End::Chain);
        }
        s.data(parts(records));
        s.hand_off(first);
        s.token();
        std::map<std::pair<int, int>, FileState> before;
        for (int d = 1; d <= 2; ++d)
            for (int f = 1; f <= files + 1; ++f) before[{d, f}] = state_of(s, d, f);
        const fs::path snap = s.tm.folder().parent_path() / (s.tm.folder().filename().string() + "-before");
        snapshot(s, snap);

        long writes = 0;
        {
            auto a = machine(snap);
            const auto clean = platform::testing::run_killed(a->tm.machine().fs(), [&] { a->run(kQAZP); });
            ASSERT_EQ(clean.status, 0) << how;
            writes = clean.writes;
        }
        ASSERT_GT(writes, 10) << how;
        platform::testing::KillPoints points(how);
        for (int t = 0; t < trials; ++t) {
            const long k = points.next(writes);
            SCOPED_TRACE(how + ", seed " + std::to_string(points.seed()) + ", killed before write " +
                         std::to_string(k) + " of " + std::to_string(writes));
            auto m = machine(snap);
            Archive& a = *m;
            ASSERT_TRUE(platform::testing::run_killed(a.tm.machine().fs(), [&] { a.run(kQAZP); }, k).killed);
            for (int d = 1; d <= 2; ++d)
                for (int f = 1; f <= files + 1; ++f) {
                    const FileState now = state_of(a, d, f);
                    if (!now.sound) continue;
                    const bool as_before = before[{d, f}].sound && now.pairs == before[{d, f}].pairs;
                    EXPECT_TRUE(as_before || (f <= files && now.pairs == expected(d, f, records, limit)))
                        << "index " << d << ", file " << f << " passes as sound with " << now.pairs.size() << " keys";
                }
            a.token();
            const RunOutcome next = a.run(kQAZP);
            ASSERT_EQ(next.end, RunOutcome::End::Chain) << next.message << "\n" << a.tm.screen_utf8();
            for (int d = 1; d <= 2; ++d) {
                for (int f = 1; f <= files; ++f) {
                    const FileState now = state_of(a, d, f);
                    EXPECT_TRUE(now.sound) << "after the next run: index " << d << ", file " << f;
                    EXPECT_EQ(now.pairs, expected(d, f, records, limit))
                        << "after the next run: index " << d << ", file " << f;
                }
                EXPECT_FALSE(a.tm.exists(a.index_file(d, files + 1)));
            }
            if (::testing::Test::HasFailure()) break;
        }
        fs::remove_all(snap);
    }
}

TEST(BuilderRecovery, AKilledFullBuildLeavesNoIndexThatPassesAsSoundWithKeysMissingOrDoubled) {
    kill_runs("full build", 400, 1, 20);
}

TEST(BuilderRecovery, AKilledExtensionRunLeavesNoIndexThatPassesAsSoundWithKeysMissingOrDoubled) {
    kill_runs("extension run", 400, 251, 20);
}

}  // namespace
