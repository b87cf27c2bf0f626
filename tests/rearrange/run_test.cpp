// The conversion run: what it writes into the target, byte for byte, for new, emptied and
// appended targets; the source's and the target's last records; Escape; and what read and write
// errors, a full disk, a target held by another program and a kill leave in the files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "formats/appendnote.h"
#include "platform/testing/other_process.h"
#include "program.h"
#include "rearrange/fenster.h"
#include "rearrange/umwrun.h"

using namespace rearrange_test;
using platform::DosErr;
using platform::FsOp;
using rearrange::TargetMode;

namespace {

constexpr std::size_t kT = 60;  // NEU.060
constexpr auto kTarget = "NEU     .060";

// Target record n: the source record's header and a data part of 40 bytes.
std::string converted(std::uint32_t n, std::string data) {
    // Short data is filled with blanks and long data cut, so the record always has kT bytes.
    data.resize(kT - 20, ' ');
    return record_of(n, 100).substr(0, 20) + data;
}
std::string converted_range(std::uint32_t first, std::uint32_t last, std::size_t from, std::size_t length) {
    std::string out;
    // Positions count from 1 as in the table, hence from - 1. If last is below first the result is
    // empty, which the cases without a converted record rely on.
    for (std::uint32_t n = first; n <= last; ++n) out += converted(n, data_of(n, 80).substr(from - 1, length));
    return out;
}

// Calls the run directly, without menus or editor. Keys and answers to the trap must be queued
// before run_table(), which returns only when the run is over; its outcome is then in result and
// report.
class Run : public Archive {
protected:
    Run() { rearrange::INIFSTA(); }
    std::string result;
    rearrange::RunReport report;
    void run_table(const std::vector<Row>& rows, TargetMode mode, std::string_view target = kTarget) {
        rearrange::UMWRUN(selection("DEMO    .100", target), table_of(rows), result, mode, report);
    }
    std::string target_file(std::string_view host = "ARCHIV/NEU.060") const { return tm.read_file(host); }
};

}  // namespace

TEST_F(Run, TheTargetByteForByte) {
    const std::string ten = source_bytes(10);
    struct Case {
        const char* what;
        std::string source;
        std::optional<std::string> target;  // before the run; none: no such file
        std::vector<Row> rows;
        TargetMode mode;
        int escape_after;  // the record after which Escape is pressed; 0 none
        const char* result;
        // No value means that the file must not exist afterwards, which is different from an empty
        // one.
        std::optional<std::string> after;
        // The number of the first appended record: 6 behind five records, whether or not an end
        // record followed them. It is 0 when the target starts out new, emptied or empty, and when
        // the run is refused.
        std::int64_t first_record;
    };
    // A row gives length, source position, target position and, if the source position is 0, a
    // constant. Both ends are cut: {5, 78, 1} copies only data bytes 78 to 80, and {20, 1, 31}
    // fills only positions 31 to 40 of the 40 there are. Rows work in their order, so a later one
    // wins where two meet.
    const std::vector<Case> cases = {
        {"ten records and their end record into a new target of 60", ten, std::nullopt, {{40, 1, 1}}, TargetMode::New, 0,
         "OK", converted_range(1, 10, 1, 40) + our_end(kTarget, kT), 0},
        {"appended behind five records: the first lands on their end record", ten, data_file(1, 5, kT, kTarget),
         {{40, 1, 1}}, TargetMode::Append, 0, "OK",
         data_file(1, 5, kT, "") + converted_range(1, 10, 1, 40) + our_end(kTarget, kT), 6},
        {"appended behind a last record that is no end record", ten, data_file(1, 5, kT, ""), {{40, 1, 1}},
         TargetMode::Append, 0, "OK", data_file(1, 5, kT, "") + converted_range(1, 10, 1, 40) + our_end(kTarget, kT), 6},
        {"appended to an empty file", ten, std::string(), {{40, 1, 1}}, TargetMode::Append, 0, "OK",
         converted_range(1, 10, 1, 40) + our_end(kTarget, kT), 0},
        {"a constant AB of length 5 at 3 leaves position 5 blank", source_bytes(1), std::nullopt, {{5, 0, 3, "AB"}},
         TargetMode::New, 0, "OK", converted(1, "  AB") + our_end(kTarget, kT), 0},
        {"a copy from 78 of length 5 on 80 data bytes takes 3", source_bytes(1), std::nullopt, {{5, 78, 1}},
         TargetMode::New, 0, "OK", converted(1, data_of(1, 80).substr(77, 3)) + our_end(kTarget, kT), 0},
        {"a copy from beyond the source's data part and an empty constant write nothing", source_bytes(1), std::nullopt,
         {{5, 90, 1}, {3, 0, 5, ""}}, TargetMode::New, 0, "OK", converted(1, "") + our_end(kTarget, kT), 0},
        {"a later row overwrites an earlier one where they meet", source_bytes(1), std::nullopt,
         {{10, 1, 1}, {3, 0, 5, "xyz"}}, TargetMode::New, 0, "OK",
         converted(1, data_of(1, 80).substr(0, 4) + "xyz" + data_of(1, 80).substr(7, 3)) + our_end(kTarget, kT), 0},
        {"a row reaching past the target's data part is cut at its end", source_bytes(1), std::nullopt, {{20, 1, 31}},
         TargetMode::New, 0, "OK", converted(1, std::string(30, ' ') + data_of(1, 80).substr(0, 10)) + our_end(kTarget, kT), 0},
        {"Escape after the third record: three records and the end record", ten, std::nullopt, {{40, 1, 1}},
         TargetMode::New, 3, "OK", converted_range(1, 3, 1, 40) + our_end(kTarget, kT), 0},
        {"a source whose last record is no end record: every record converted", data_file(1, 4, kL, ""), std::nullopt,
         {{40, 1, 1}}, TargetMode::New, 0, "OK", converted_range(1, 4, 1, 40) + our_end(kTarget, kT), 0},
        {"a piece of a record at the source's end is not read", source_bytes(3) + "piece", std::nullopt, {{40, 1, 1}},
         TargetMode::New, 0, "OK", converted_range(1, 3, 1, 40) + our_end(kTarget, kT), 0},
        {"an overwritten target is emptied first", source_bytes(3), data_file(1, 30, kT, "OLD     .060"), {{40, 1, 1}},
         TargetMode::Overwrite, 0, "OK", converted_range(1, 3, 1, 40) + our_end(kTarget, kT), 0},
        {"a source of its end record alone: nothing made", source_bytes(0), std::nullopt, {{40, 1, 1}}, TargetMode::New,
         0, "QUELL LEER", std::nullopt, 0},
        {"an empty source: nothing made", std::string(), std::nullopt, {{40, 1, 1}}, TargetMode::New, 0, "QUELL LEER",
         std::nullopt, 0},
        {"an empty table: nothing made", ten, std::nullopt, {}, TargetMode::New, 0, "NULL ELEM", std::nullopt, 0},
        {"appending to a file of no whole records: refused, untouched", ten, std::string(70, 'x'), {{40, 1, 1}},
         TargetMode::Append, 0, "ABBRUCH", std::string(70, 'x'), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The case before may have left a target, and a case without one needs the name free.
        std::filesystem::remove(tm.path("ARCHIV/NEU.060"));
        tm.write_file("ARCHIV/DEMO.100", c.source);
        if (c.target) tm.write_file("ARCHIV/NEU.060", *c.target);
        // For 3 this queues two idle looks at the keyboard and then Escape. The third record is
        // still converted, and the run closes the target with its end record.
        if (c.escape_after > 0) tm.keys(idle(c.escape_after - 1), keys::Esc);
        // 70 bytes are no multiple of the record length 60, so the run stops with this message
        // before it changes anything.
        if (std::string_view(c.result) == "ABBRUCH") tm.keys(wait_text(17, 16, "Fichier but: longueur incorrecte"), keys::Enter);
        run_table(c.rows, c.mode);
        EXPECT_EQ(result, c.result);
        // An assertion, because reading the target below makes sense only if it is there.
        ASSERT_EQ(tm.exists("ARCHIV/NEU.060"), c.after.has_value());
        if (c.after) {
            EXPECT_EQ(target_file(), *c.after);
        }
        // The same report serves every case, so a run that did not set it anew would show here:
        // the case of the empty file expects 0 right after one that expects 6.
        EXPECT_EQ(report.first_record, c.first_record);
        EXPECT_EQ(tm.read_file("ARCHIV/DEMO.100"), c.source);
        // No append note or other helper file may stay beside the target after a run that ended by
        // itself, refused ones included.
        EXPECT_TRUE(leftovers().empty());
        EXPECT_TRUE(tm.script().done());
    }
}

TEST_F(Run, ThreeSourceRangesAndAConstantIntoAnotherLengthOverAGeneratedFile) {
    // Enough records for several blocks of reading and writing.
    constexpr std::uint32_t kRecords = 2500;
    // 20 bytes of header and 50 of data.
    constexpr std::size_t kOut = 70;
    tm.write_file("ARCHIV/DEMO.100", source_bytes(kRecords));
    // The rows fill target positions 31 to 50, 1 to 15, 16 to 25 and 26 to 30, on purpose not in
    // ascending order. The constant has three characters for a length of five, so positions 29 and
    // 30 stay blank.
    run_table({{20, 1, 31}, {15, 21, 1}, {10, 71, 16}, {5, 0, 26, "XY-"}}, TargetMode::New, "OUT     .070");
    EXPECT_EQ(result, "OK");
    std::string want;
    for (std::uint32_t n = 1; n <= kRecords; ++n) {
        const std::string d = data_of(n, 80);
        std::string w(kOut - 20, ' ');
        // Offsets here count from 0 and those in the table from 1: source 1 to target 31 becomes 0
        // to 30.
        w.replace(30, 20, d.substr(0, 20));
        w.replace(0, 15, d.substr(20, 15));
        w.replace(15, 10, d.substr(70, 10));
        w.replace(25, 3, "XY-");
        want += record_of(n, 100).substr(0, 20) + w;
    }
    want += our_end("OUT     .070", kOut);
    const std::string got = tm.read_file("ARCHIV/OUT.070");
    ASSERT_EQ(got.size(), want.size());
    // Compared as a bool so that a difference does not print both files, each of 2501 records of
    // 70 bytes.
    EXPECT_TRUE(got == want);
    EXPECT_EQ(report.converted, kRecords);
    EXPECT_EQ(rearrange::window_depth(), 0);  // the run window is closed again
}

// ---- faults -------------------------------------------------------------------------------------

namespace {

// Fails the `nth` host operation of one kind on files whose host path ends with `tail`, `times`
// times in a row (-1: every one from there on).
class FailNth final : public platform::FaultHook {
public:
    FailNth(FsOp op, std::string tail, int nth, DosErr err, int times = 1)
        : op_(op), tail_(std::move(tail)), nth_(nth), err_(err), times_(times) {}
    DosErr before(FsOp op, const std::string& host, std::uint32_t&) override {
        // The size is checked first; for a name shorter than the tail the subtraction would wrap
        // around.
        if (op != op_ || host.size() < tail_.size() || host.compare(host.size() - tail_.size(), tail_.size(), tail_) != 0)
            return DosErr::None;
        // Only operations of the chosen kind on the chosen file are counted, so nth does not shift
        // with work on other files.
        ++seen_;
        // With nth 3 and times 1, two operations pass, the third fails and times_ drops to 0. The
        // fourth, which is the retry, passes again, and that lets the answer "R" succeed.
        if (seen_ < nth_ || times_ == 0) return DosErr::None;
        // A value of -1 is not counted down, so the failure then lasts.
        if (times_ > 0) --times_;
        return err_;
    }

private:
    FsOp op_;
    std::string tail_;
    int nth_, seen_ = 0;
    DosErr err_;
    int times_;
};

}  // namespace

TEST_F(Run, AReadOrWriteGivenUpStopsTheRunWithTheRecordsBeforeAndTheEndRecord) {
    // 1000 source records are read and written in two blocks of 655 and 345.
    constexpr std::uint32_t kRecords = 1000, kBlock = 655;
    const std::string source = source_bytes(kRecords);
    struct Case {
        const char* what;
        FsOp op;
        const char* tail;
        int nth;  // the failing operation on that file
        const char* answer;
        const char* result;
        std::uint32_t records;  // in the target afterwards
        const char* counter;    // the run window's count under the trap's box: the records written
    };
    const std::vector<Case> cases = {
        // Reads of the source: its last record's first byte, then the blocks.
        {"the second block's read given up", FsOp::Read, "DEMO.100", 3, "I", "UNVOLLSTAENDIG", kBlock, "000655"},
        {"the second block's read tried again", FsOp::Read, "DEMO.100", 3, "R", "OK", kRecords, "000655"},
        // Writes of the target: its emptying, then the blocks.
        {"the second block's write given up", FsOp::Write, "NEU.060", 3, "I", "UNVOLLSTAENDIG", kBlock, "000655"},
        {"the first block's write given up", FsOp::Write, "NEU.060", 2, "I", "UNVOLLSTAENDIG", 0, "000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(tm.path("ARCHIV/NEU.060"));
        tm.write_file("ARCHIV/DEMO.100", source);
        FailNth hook(c.op, c.tail, c.nth, DosErr::GeneralFailure);
        fault(hook);
        tm.keys(wait_text(18, 12, " Accès interdit"), wait_text(22, 47, c.counter), c.answer);
        run_table({{40, 1, 1}}, TargetMode::New);
        tm.machine().fs().set_fault_hook(nullptr);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(target_file(), converted_range(1, c.records, 1, 40) + our_end(kTarget, kT));
        EXPECT_EQ(tm.read_file("ARCHIV/DEMO.100"), source);
        EXPECT_TRUE(leftovers().empty());
    }
}

// A target whose records cannot be made sure on the disk is put back as it was by its note, and
// the run says it did not finish.
TEST_F(Run, ATargetThatCannotReachTheDiskIsPutBackAndTheRunIsIncomplete) {
    if (platform::testing::sync_switched_off()) GTEST_SKIP() << "DOS_SYNC=0: nothing is sent to the disk";
    tm.write_file("ARCHIV/DEMO.100", source_bytes(10));
    const std::string old = data_file(1, 5, kT, kTarget);
    tm.write_file("ARCHIV/NEU.060", old);
    FailNth hook(FsOp::Sync, "NEU.060", 1, DosErr::GeneralFailure);
    fault(hook);
    run_table({{40, 1, 1}}, TargetMode::Append);
    tm.machine().fs().set_fault_hook(nullptr);
    EXPECT_EQ(result, "UNVOLLSTAENDIG");
    EXPECT_EQ(report.converted, 0);
    EXPECT_EQ(target_file(), old);
    EXPECT_TRUE(leftovers().empty());
}

TEST_F(Run, AnOpenGivenUpWritesNothing) {
    tm.write_file("ARCHIV/DEMO.100", source_bytes(10));
    const std::string old = data_file(1, 5, kT, kTarget);
    // The source missing, and the target held open by another program.
    tm.write_file("ARCHIV/NEU.060", old);
    {
        platform::testing::FileHolder other(tm, "C:\\ARCHIV\\NEU.060", 2, 0);
        ASSERT_TRUE(other.held());
        // The retry meets the same holder and brings the trap up a second time; only the second
        // answer gives the open up.
        tm.keys(wait_text(18, 12, " Accès interdit"), "r", wait_text(18, 12, " Accès interdit"), "i");
        run_table({{40, 1, 1}}, TargetMode::Append);
        EXPECT_EQ(result, "ABBRUCH");
        // This separates a run given up before its first write from one that leaves an incomplete
        // target.
        EXPECT_FALSE(report.target_written);
    }
    EXPECT_EQ(target_file(), old);
    std::filesystem::remove(tm.path("ARCHIV/DEMO.100"));
    // Escape at the trap gives up just as "i" does.
    tm.keys(wait_text(18, 12, " Accès interdit"), keys::Esc);
    // Overwriting would empty the target. That the old records are still there shows that the
    // missing source stops the run before the target is touched.
    run_table({{40, 1, 1}}, TargetMode::Overwrite);
    EXPECT_EQ(result, "ABBRUCH");
    EXPECT_EQ(target_file(), old);
    EXPECT_TRUE(leftovers().empty());
}

TEST_F(Run, ANewTargetThatHasAppearedWithRecordsIsNotWrittenOver) {
    tm.write_file("ARCHIV/DEMO.100", source_bytes(10));
    const std::string theirs = data_file(1, 2, kT, kTarget);
    // The file is there although the mode says New, as if another program had made it after the
    // name was chosen.
    tm.write_file("ARCHIV/NEU.060", theirs);
    tm.keys(wait_text(18, 12, " Accès interdit"), "i");
    run_table({{40, 1, 1}}, TargetMode::New);
    EXPECT_EQ(result, "ABBRUCH");
    EXPECT_EQ(target_file(), theirs);
}

TEST_F(Run, OnAFullDiskTheTargetKeepsWholeRecordsAndEndsInItsEndRecord) {
    struct Case {
        const char* what;
        std::int64_t room;  // bytes free: the append note of a new target, then records of 60
        bool trap;          // the write that finds the disk full goes to the trap (once more finds it full again)
        std::uint32_t kept;
    };
    for (const Case& c : {Case{"25 records and 10 bytes: the end record takes the place of the 25th", formats::kAppendNoteBytes + 25 * kT + 10, true, 24},
                          Case{"every record but no end record: it takes the place of the last", formats::kAppendNoteBytes + 100 * kT, false, 99}}) {
        SCOPED_TRACE(c.what);
        platform::testing::TestMachine::Options o;
        o.settings["DOS_DRIVE_FREE"] = "C=" + std::to_string(c.room);
        platform::testing::TestMachine capped_machine(o);
        platform::MachineScope scope(capped_machine.machine());
        rearrange::INIFARB();
        capped_machine.write_file("ARCHIV/DEMO.100", source_bytes(100));
        // The count under the trap's box is of the records on the disk.
        if (c.trap)
            capped_machine.keys(wait_text(18, 12, " Accès interdit"), wait_text(22, 47, "000025"), "r",
                                wait_text(18, 12, " Accès interdit"), wait_text(22, 47, "000025"), "i");
        rearrange::UMWRUN(selection("DEMO    .100", kTarget), table_of({{40, 1, 1}}), result, TargetMode::New, report);
        // Never "OK": a record the run wrote is missing.
        EXPECT_EQ(result, "UNVOLLSTAENDIG");
        EXPECT_EQ(report.converted, c.kept);
        EXPECT_EQ(capped_machine.read_file("ARCHIV/NEU.060"), converted_range(1, c.kept, 1, 40) + our_end(kTarget, kT));
        EXPECT_TRUE(capped_machine.script().done());
    }
}

// ---- kills --------------------------------------------------------------------------------------

namespace {

// Kills the run at chosen writes and looks at what the next program finds. The run goes on in a
// child process, so result and report of this fixture tell nothing here; only the files and the
// child's status count.
class Killed : public Run {
protected:
    const std::string old = data_file(1, 5, kT, kTarget);
    // Sets up the same start before each run: source, target and no notes. For New the target is
    // absent.
    void prepare(TargetMode mode) {
        tm.write_file("ARCHIV/DEMO.100", source_bytes(1500));
        std::filesystem::remove(tm.path("ARCHIV/NEU.060"));
        // A note left by a killed child would otherwise act on the target of the next round.
        for (const std::string& f : leftovers()) std::filesystem::remove(tm.path("ARCHIV/" + f));
        if (mode != TargetMode::New) tm.write_file("ARCHIV/NEU.060", old);
    }
    // The run in a child killed before its k-th write to the target or its note (k = 0: not
    // killed; the number of those writes comes back).
    platform::testing::ChildEnd run_in_child(int k, double cut_to, TargetMode mode) {
        // Writes to the notes count as well, since a kill between note and target is just as
        // critical as one within the target.
        platform::testing::KillBeforeWrite hook(k, cut_to, [](const std::string& p) {
            return p.find("NEU.060") != std::string::npos || p.find("~APP") != std::string::npos;
        });
        return platform::testing::run_in_child(tm, &hook, [&] {
            run_table({{40, 1, 1}}, mode);
            // The number comes back as the child's exit status, which holds only 0 to 255; a
            // larger one would wrap around and give a wrong range for the kills.
            return std::min(hook.writes(), 255);
        });
    }
};

}  // namespace

TEST_F(Killed, AtAnyWriteTheNextProgramFindsTheTargetAsBeforeOrWhole) {
    const char* env = std::getenv("ARCHIV_KILL_SEED");
    // Without the variable, each run of the test draws other points to kill at. The seed is
    // printed so that a failure can be repeated.
    const unsigned seed = env ? static_cast<unsigned>(std::strtoul(env, nullptr, 10)) : std::random_device{}();
    std::cout << "kill seed " << seed << " (ARCHIV_KILL_SEED replays it)\n";
    SCOPED_TRACE("kill seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    // One generator serves all modes and rounds, so a seed replays the same kills only as long as
    // the order of the modes and of the draws stays the same.
    for (const TargetMode mode : {TargetMode::Append, TargetMode::Overwrite, TargetMode::New}) {
        SCOPED_TRACE(mode == TargetMode::Append ? "append" : mode == TargetMode::Overwrite ? "overwrite" : "new");
        prepare(mode);
        // A run that is not killed first: it counts the writes among which the kills are then
        // picked.
        const platform::testing::ChildEnd clean = run_in_child(0, 1, mode);
        ASSERT_FALSE(clean.killed);
        const int writes = clean.status;
        ASSERT_GE(writes, 4) << "the note, its emptying, blocks, the end record";
        const std::string after = (mode == TargetMode::Append ? data_file(1, 5, kT, "") : std::string()) +
                                  converted_range(1, 1500, 1, 40) + our_end(kTarget, kT);
        // The killed runs are measured against this result, so it has to be right before they
        // start.
        ASSERT_EQ(target_file(), after);
        // What the target is when the run has not begun: the old file, or none for a new one
        // (an emptied one for an overwrite, whose old records the user gave up).
        const std::string before = mode == TargetMode::Append ? old : std::string();
        std::uniform_int_distribution<int> pick(1, writes);
        for (int round = 0; round < 6; ++round) {
            // The first and the last write are tried in every mode, and the other four rounds pick
            // at random. Odd rounds also cut the write, so the last one is always tried cut.
            const int k = round == 0 ? 1 : round == 1 ? writes : pick(rng);
            const double cut_to = round % 2 == 0 ? 1.0 : std::uniform_real_distribution<double>(0.05, 0.95)(rng);
            SCOPED_TRACE("write " + std::to_string(k) + " of " + std::to_string(writes) + ", cut to " + std::to_string(cut_to));
            prepare(mode);
            ASSERT_TRUE(run_in_child(k, cut_to, mode).killed);
            // The next program settles the notes beside the target before it opens it.
            formats::settle_appends_beside(tm.machine().fs(), "C:\\ARCHIV\\NEU     .060");
            // A missing target reads as an empty string. For New, no file and an empty file
            // therefore both count as not begun.
            const std::string now = tm.exists("ARCHIV/NEU.060") ? target_file() : std::string();
            const bool kept_old = mode == TargetMode::Overwrite && now == old;  // killed before it was emptied
            // Some of the new records without the rest are not accepted: either the run took place
            // completely or it did not take place.
            EXPECT_TRUE(now == before || now == after || kept_old) << now.size() << " bytes";
            EXPECT_TRUE(leftovers().empty());
        }
    }
}
