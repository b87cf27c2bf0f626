// The copy engine in whole runs: ranges of several sources into a new target and an append, byte
// for byte; chunks of whole records; the Escape question between rows; the disk change onto the
// next disk and where none can be offered; the dossier numbers; the hand-off to the index
// builder; every way out leaving the target whole; a kill at any write.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <random>

#include "copyconv/basis7.h"
#include "copyconv/kopier.h"
#include "copyconv/dateien.h"
#include "copyconv/fehler.h"
#include "copyconv/textfile.h"
#include "formats/appendnote.h"
#include "formats/qazx.h"
#include "platform/testing/other_process.h"
#include "platform/testing/sparse_file.h"
#include "zelb_fixture.h"

using namespace zelb_test;
using namespace copyconv;
using platform::char_key;
using platform::DosErr;
using platform::FsOp;
using platform::testing::Step;
using platform::testing::wait_text;
using RunEnd = platform::RunOutcome::End;
namespace fs = std::filesystem;

namespace {

// Holds the keys after it back until a DOS error box, a disk change or a question is shown.
Step at_error_box() { return wait_text(0, 0, "<I>nterruption  <N>ouvel essai"); }
Step at_disk_change() { return wait_text(0, 0, "<I>nterruption"); }

// Counts the writes to one file (by the end of its host path) and makes some of them fail: the
// writes numbered in `fail` fail with `err`, or come back `short_by` bytes short.
class WritesTo final : public platform::FaultHook {
public:
    WritesTo(std::string tail, FsOp op = FsOp::Write) : tail_(std::move(tail)), op_(op) {}
    DosErr before(FsOp op, const std::string& host_path, std::uint32_t& count) override {
        if (op != op_ || !host_path.ends_with(tail_) || (op == FsOp::Write && count == 0)) return DosErr::None;
        sizes.push_back(count);
        if (on_write) on_write();
        const int n = static_cast<int>(sizes.size());
        if (std::find(fail.begin(), fail.end(), n) == fail.end()) return DosErr::None;
        if (short_by) {
            count = count > short_by ? count - short_by : 0;
            return DosErr::None;
        }
        return err;
    }
    std::vector<std::uint32_t> sizes;
    std::vector<int> fail;
    std::function<void()> on_write;  // called before each write it counts
    DosErr err = DosErr::WriteFault;
    std::uint32_t short_by = 0;

private:
    std::string tail_;
    FsOp op_;
};

class Copy : public Program {
protected:
    explicit Copy(platform::testing::TestMachine::Options o = {}) : Program(with_sync(std::move(o))) {}
    // Syncing on, whatever the environment says: some cases fail the sync of the target.
    static platform::testing::TestMachine::Options with_sync(platform::testing::TestMachine::Options o) {
        o.settings.emplace("DOS_SYNC", "1");
        return o;
    }
    void SetUp() override { install(10); }

    // A copy from the menu: the rows, F1 on the next one, the target, what is answered then; the
    // program is left at the menu afterwards.
    RunOutcome copy(const std::vector<std::vector<Step>>& rows, const std::vector<Step>& to,
                    const std::vector<Step>& then = {}, int variant = 4) {
        token();
        shots.taken.clear();
        tm.keys(keys::Enter);
        for (const auto& r : rows) tm.keys(r);
        if (rows.size() < 5) tm.keys(keys::F1);
        tm.keys(to, then, at_menu(), keys::Esc);
        return run(variant);
    }
    // The files of a folder that a copy must not leave behind: append notes and temporary files.
    std::vector<std::string> leftovers(const fs::path& folder) {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(folder)) {
            const std::string n = e.path().filename().string();
            if (n.starts_with("~")) out.push_back(n);
        }
        return out;
    }
    std::string old_file() { return data_file('O', 10, "OLD     .100"); }
};

std::vector<Step> keys_of(std::initializer_list<platform::Key> ks) {
    std::vector<Step> out;
    for (const platform::Key k : ks) out.push_back(platform::testing::press(k));
    return out;
}

}  // namespace

TEST_F(Copy, TwoRangesOfTwoSourcesIntoANewTargetAndOntoAnOldOne) {
    tm.write_file("ARCHIV/SRC1.100", data_file('A', 20, "SRC1    .100"));
    tm.write_file("ARCHIV/SRC2.100", data_file('B', 30, "SRC2    .100"));
    // Sources are only read: one without write permission is copied all the same.
    fs::permissions(tm.path("ARCHIV/SRC2.100"), fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    const std::string copied = records('A', 5, 8) + records('B', 10, 25);

    // The screen as the end record is written.
    copyconv_test::Screen s;
    WritesTo hook("NEW.100");
    hook.on_write = [&] { s = now(); };
    tm.machine().fs().set_fault_hook(&hook);
    expect_back_at_the_menu(copy({row("SRC1", 5, 8), row("SRC2", 10, 25)}, target("NEW")));
    tm.machine().fs().set_fault_hook(nullptr);
    EXPECT_EQ(tm.read_file("ARCHIV/NEW.100"), copied + copy_end("NEW     .100"));
    EXPECT_EQ(s.text(8, 63, 8), "       4");
    EXPECT_EQ(s.text(9, 63, 8), "      16");
    EXPECT_EQ(s.text(14, 47, 8), "      20");
    EXPECT_EQ(s.text(14, 63, 8), "      20");
    EXPECT_EQ(s.attr(9, 63), 112);

    tm.write_file("ARCHIV/OLD.100", old_file());
    WritesTo old_hook("OLD.100");
    old_hook.on_write = [&] { s = now(); };
    tm.machine().fs().set_fault_hook(&old_hook);
    expect_back_at_the_menu(copy({row("SRC1", 5, 8), row("SRC2", 10, 25)}, target("OLD"), keys_of({char_key('A')})));
    tm.machine().fs().set_fault_hook(nullptr);
    EXPECT_EQ(tm.read_file("ARCHIV/OLD.100"), records('O', 1, 10) + copied + copy_end("OLD     .100"));
    EXPECT_EQ(s.text(14, 63, 8), "      30");  // with the 10 it held
    EXPECT_TRUE(leftovers(tm.folder('C') / "ARCHIV").empty());
    EXPECT_FALSE(tm.exists("QAZX.QZ1"));
    EXPECT_EQ(tm.read_file("ARCHIV/SRC1.100"), data_file('A', 20, "SRC1    .100"));
}

// INT(30000 / L) records per chunk, the rest of the row in the last one, each tested for room and
// counted; the host copies them from the source into the target in pieces that end on megabyte
// boundaries of the target, each piece one read and one write of the same bytes.
TEST_F(Copy, ChunksHoldWholeRecords) {
    struct Case {
        std::string ext;
        std::uint32_t L;
        int records;
        std::vector<std::uint32_t> pieces;
    } cases[] = {
        {"100", 100, 450, {45000}},
        {"DT1", 156, 400, {62400}},
        {"100", 100, 300, {30000}},
        {"100", 100, 1500, {150000}},
        {"100", 100, 12000, {1048576, 151424}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ext + " " + std::to_string(c.records));
        install(c.records, c.ext, c.L);
        tm.machine().fs().remove("C:\\ARCHIV\\NEW." + c.ext);
        WritesTo reads("DEMO." + c.ext, FsOp::Read), writes("NEW." + c.ext);
        copyconv_test::Screen at_end;
        writes.on_write = [&] { at_end = now(); };
        struct Both final : platform::FaultHook {
            WritesTo &a, &b;
            Both(WritesTo& x, WritesTo& y) : a(x), b(y) {}
            DosErr before(FsOp op, const std::string& p, std::uint32_t& n) override {
                a.before(op, p, n);
                return b.before(op, p, n);
            }
        } both(reads, writes);
        tm.machine().fs().set_fault_hook(&both);
        expect_back_at_the_menu(copy({row("DEMO", 1, c.records)}, target("NEW")));
        tm.machine().fs().set_fault_hook(nullptr);
        EXPECT_EQ(reads.sizes, c.pieces);
        ASSERT_FALSE(writes.sizes.empty());
        EXPECT_EQ(std::vector<std::uint32_t>(writes.sizes.begin(), writes.sizes.end() - 1), c.pieces);
        EXPECT_EQ(tm.read_file("ARCHIV/NEW." + c.ext), records('D', 1, c.records, c.L) + copy_end("NEW     ." + c.ext, c.L));
        EXPECT_EQ(at_end.text(8, 63, 8), RECHTSBUND(std::to_string(c.records), 8, " "));
        std::uint64_t at = 0;
        for (std::size_t i = 0; i + 2 < writes.sizes.size(); ++i) {
            at += writes.sizes[i];
            EXPECT_EQ(at % 1048576, 0u) << "write " << i;
        }
    }
}

// Escape while row 3 is copied asks before row 4: "O" stops there, any other answer goes on.
TEST_F(Copy, EscapeDuringARowIsAskedBeforeTheNext) {
    tm.write_file("ARCHIV/SRC.100", data_file('S', 40, "SRC     .100"));
    for (const bool stop : {true, false}) {
        SCOPED_TRACE(stop);
        tm.machine().fs().remove("C:\\ARCHIV\\NEW.100");
        token();
        shots.taken.clear();
        tm.keys(keys::Enter, row("SRC", 1, 2), row("SRC", 3, 5), row("SRC", 6, 9), row("SRC", 10, 14), keys::F1,
                target("NEW"), wait_text(10, 63, "       4"), keys::Esc, char_key(stop ? 'O' : 'N'), at_menu(), keys::Esc);
        expect_back_at_the_menu(run());
        EXPECT_TRUE(saw("Souhaitez-vous bien"));
        EXPECT_EQ(tm.read_file("ARCHIV/NEW.100"), records('S', 1, stop ? 9 : 14) + copy_end("NEW     .100"));
    }
}

// The dossier numbers of variant 8: each record gets the next one's start number minus 1, across a
// chunk's end by reading ahead; the last of a row the number typed (Escape: zeros). The location
// file goes with the data.
TEST_F(Copy, DossierNumbersAreTheNextStartMinusOne) {
    std::string data;
    for (int i = 1; i <= 310; ++i) {
        std::string r = record('D', i);
        r.replace(24, 4, RECHTSBUND(std::to_string(100 + 25 * (i - 1)), 4, "0"));
        data += r;
    }
    tm.write_file("ARCHIV/DEMO.100", data + copy_end("DEMO    .100"));
    const std::string rfp = "25\r\nx\r\ny\r\n4\r\n40\r\n";
    tm.write_file("ARCHIV/DEMO.RFP", rfp);
    token();
    tm.keys(keys::Down, keys::Down, keys::Down, keys::Down, keys::Enter, row("DEMO", 1, 301), row("DEMO", 305, 306),
            keys::F1, target("NEU"), wait_text(17, 16, "Letzte Bildnummer:"), "77", keys::Enter,
            wait_text(17, 16, "Letzte Bildnummer:     "), keys::Esc, at_menu(), keys::Esc);
    expect_back_at_the_menu(run(8));
    EXPECT_TRUE(saw("Copie fichier + creation  N° dossier"));
    const std::string out = tm.read_file("ARCHIV/NEU.100");
    ASSERT_EQ(out.size(), 304u * kL);
    const auto field = [&](int j) { return out.substr(static_cast<std::size_t>(j) * kL + 39, 4); };
    EXPECT_EQ(field(0), "0124");
    EXPECT_EQ(field(1), "0149");
    EXPECT_EQ(field(299), RECHTSBUND(std::to_string(100 + 25 * 300 - 1), 4, "0"));  // read ahead
    EXPECT_EQ(field(300), "0077");
    EXPECT_EQ(field(301), RECHTSBUND(std::to_string(100 + 25 * 305 - 1), 4, "0"));
    EXPECT_EQ(field(302), "0000");
    EXPECT_EQ(out.substr(0, 39), data.substr(0, 39));  // the rest as it was
    EXPECT_EQ(tm.read_file("ARCHIV/NEU.RFP"), rfp);
    EXPECT_FALSE(tm.exists("ARCHIV/NEU.MOD"));
}

TEST(DossierNumbers, ParametersAndTheRewrite) {
    struct Case {
        std::string bytes;
        std::optional<std::array<int, 3>> params;
    } cases[] = {
        {"25\r\n0\r\n0\r\n4\r\n40\r\n", std::array<int, 3>{25, 4, 40}},
        {"25,0,0,4,40", std::array<int, 3>{25, 4, 40}},
        {"25\r\n0\r\n0\r\n4\r\n", std::nullopt},      // no end position
        {"25\r\n0\r\n0\r\n0\r\n40\r\n", std::nullopt},  // N 0
        {"25\r\n0\r\n0\r\n10\r\n40\r\n", std::nullopt}, // N 10
        {"20\r\n0\r\n0\r\n4\r\n40\r\n", std::nullopt},  // S in the header
        {"25\r\n0\r\n0\r\n4\r\n20\r\n", std::nullopt},  // E in the header
        {"98\r\n0\r\n0\r\n4\r\n40\r\n", std::nullopt},  // S + N - 1 past L
        {"97\r\n0\r\n0\r\n4\r\n97\r\n", std::array<int, 3>{97, 4, 97}},  // both end at L
        {"25\r\n0\r\n0\r\n4\r\n98\r\n", std::nullopt},  // E + N - 1 past L
        {"abc\r\n0\r\n0\r\n4\r\n40\r\n", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto p = dossier_params(c.bytes, kL);
        ASSERT_EQ(p.has_value(), c.params.has_value()) << c.bytes;
        if (p) {
            EXPECT_EQ((std::array<int, 3>{p->S, p->N, p->E}), *c.params);
        }
    }
    // A next number not above 0 leaves the field.
    std::string chunk = record('X', 1) + record('X', 2) + record('X', 3);
    chunk.replace(kL + 24, 4, "0000");
    chunk.replace(2 * kL + 24, 4, "0007");
    const std::string before = chunk;
    rewrite_numbers(chunk, kL, {25, 4, 40}, {record('X', 4), ""});
    EXPECT_EQ(chunk.substr(39, 4), before.substr(39, 4));
    EXPECT_EQ(chunk.substr(kL + 39, 4), "0006");
    EXPECT_EQ(chunk.substr(2 * kL + 39, 4), before.substr(2 * kL + 39, 4));  // record 4 holds no number
}

// Line 3 of the hand-off is the number of the first record the job writes, from the job's own
// record length: a mask whose data length stands in columns 31 to 33 does not change it.
TEST_F(Copy, AnIndexedTargetIsHandedToTheBuilder) {
    std::string mask = mask_bytes();
    mask.replace(29, 4, "  80");
    tm.write_file("ARCHIV/DEMO.MSK", mask);
    struct Case {
        char answer;
        std::string line3;
        std::string data;
    } cases[] = {
        {'A', " 11", data_file('D', 10, "DEMO    .100").substr(0, 10 * kL) + records('D', 1, 5)},
        {'E', " 1", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        tm.write_file("ARCHIV/DEMO.100", data_file('D', 10, "DEMO    .100"));
        fs::create_directories(tm.path("ARCHIV/DEMO.I01"));
        tm.write_file("ARCHIV/SRC.100", data_file('D', 5, "SRC     .100"));
        token();
        shots.taken.clear();
        tm.keys(keys::Enter, row("SRC", 1, 5), keys::F1, target("DEMO"), char_key(c.answer));
        const RunOutcome out = run();
        EXPECT_EQ(out.end, RunEnd::Chain) << out.message;
        EXPECT_EQ(out.chain_name, "QAZ.EXE");
        EXPECT_TRUE(tm.exists("QUARN.QZ1"));
        EXPECT_EQ(tm.read_file("QAZX.QZ1"), "C:\\ARCHIV\\DEMO    .MSK\r\nC:\\ARCHIV\\DEMO    .100\r\n" + c.line3 + "\r\n");
        const std::string expected = c.answer == 'A' ? c.data : records('D', 1, 5);
        EXPECT_EQ(tm.read_file("ARCHIV/DEMO.100"), expected + copy_end("DEMO    .100"));
        EXPECT_TRUE(leftovers(tm.folder('C')).empty());
        tm.machine().fs().remove("C:\\QUARN.QZ1");
    }
}

// What an append finds in a target: its whole records, less one when an end record stands last.
TEST(TargetRecords, WholeRecordsLessAnEndRecordLast) {
    struct Case {
        std::int64_t size;
        char last;
        std::int64_t held;
        bool end;
    } cases[] = {
        {0, 0, 0, false},       {50, ' ', 0, false},   {100, '\x1A', 0, true}, {100, ' ', 1, false},
        {1100, '\x1A', 10, true}, {1050, ' ', 10, false}, {1050, '\x1A', 9, true}, {1000, ' ', 10, false},
    };
    for (const Case& c : cases) {
        const TargetRecords t = target_records(c.size, kL, c.last);
        EXPECT_EQ(t.held, c.held) << c.size;
        EXPECT_EQ(t.end_record_last, c.end) << c.size;
    }
}

TEST_F(Copy, AppendsGoBehindTheWholeRecordsOfATargetCutShortOrWithBytesAfterItsEnd) {
    tm.write_file("ARCHIV/SRC.100", data_file('S', 3, "SRC     .100"));
    struct Case {
        const char* name;
        std::string old;
        std::string kept;
    } cases[] = {
        {"cut in its last record", records('O', 1, 10) + std::string(50, 'x'), records('O', 1, 10)},
        {"bytes after the end record", old_file() + "garbage", records('O', 1, 10)},
        {"shorter than a record", std::string(50, 'x'), ""},
        {"cut at a record's end", records('O', 1, 10), records('O', 1, 10)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tm.write_file("ARCHIV/OLD.100", c.old);
        expect_back_at_the_menu(copy({row("SRC", 1, 3)}, target("OLD"), keys_of({char_key('A')})));
        EXPECT_EQ(tm.read_file("ARCHIV/OLD.100"), c.kept + records('S', 1, 3) + copy_end("OLD     .100"));
    }
}

// Every way out of a copy leaves the target with whole records and one end record at its end,
// every file closed and no note behind; a retry starts the chunk again in both files.
TEST_F(Copy, EveryWayOutLeavesTheTargetWhole) {
    // Row 1's bytes are copied when row 2 begins (write 1); row 2's forty chunks go in two pieces,
    // the first up to the target's first megabyte at its 35th chunk (write 2), the rest at the
    // close (write 3); the end record is write 4. The source is read with each copy.
    tm.write_file("ARCHIV/SRC.100", data_file('S', 12000, "SRC     .100"));
    const std::string head = records('O', 1, 10);
    const std::string all = head + records('S', 1, 3) + records('S', 1, 12000) + copy_end("OLD     .100");
    const std::string part = head + records('S', 1, 3) + records('S', 1, 10200) + copy_end("OLD     .100");
    const Step I = platform::testing::press(char_key('I')), N = platform::testing::press(char_key('N'));
    struct Case {
        const char* name;
        std::string tail;  // the file a hook watches
        FsOp op;
        std::vector<int> fail;
        std::uint32_t short_by;
        std::vector<Step> answers;
        std::string expected;
    } cases[] = {
        {"Escape before the first row", "", FsOp::Write, {}, 0, keys_of({keys::Esc, char_key('O')}),
         head + copy_end("OLD     .100")},
        {"a failed write given up", "OLD.100", FsOp::Write, {2}, 0, {at_error_box(), I}, part},
        {"a short write given up", "OLD.100", FsOp::Write, {2}, 1234, {at_error_box(), I}, part},
        {"a failed write tried again", "OLD.100", FsOp::Write, {2}, 0, {at_error_box(), N}, all},
        {"a short write tried again", "OLD.100", FsOp::Write, {2}, 1234, {at_error_box(), N}, all},
        {"a failed read tried again", "SRC.100", FsOp::Read, {2}, 0, {at_error_box(), N}, all},
        {"a failed read given up", "SRC.100", FsOp::Read, {2}, 0, {at_error_box(), I}, part},
        {"the last records cannot be read", "SRC.100", FsOp::Read, {3}, 0, {at_error_box(), I},
         // up to the last whole record the copy before put on the disk
         head + records('S', 1, 3) + records('S', 1, 10472) + copy_end("OLD     .100")},
        {"the second source not opened", "SRC.100", FsOp::Open, {2, 3}, 0, {at_error_box(), N, at_error_box(), I},
         head + records('S', 1, 3) + copy_end("OLD     .100")},
        {"nothing reaches the disk", "OLD.100", FsOp::Write, {1, 2}, 0, {at_error_box(), I, at_error_box(), I},
         head + copy_end("OLD     .100")},
        {"the last records cannot be written", "OLD.100", FsOp::Write, {3}, 0, {at_error_box(), I},
         // up to the last whole record the first write put on the disk
         head + records('S', 1, 3) + records('S', 1, 10472) + copy_end("OLD     .100")},
        {"no end record can be written", "OLD.100", FsOp::Write, {4, 5}, 0, {at_error_box(), N, at_error_box(), I},
         old_file()},
        // The target whole but not sure on the disk: its note stays until it is, or puts it back.
        {"the target not on the disk, given up", "OLD.100", FsOp::Sync, {1, 2}, 0, {at_error_box(), N, at_error_box(), I},
         old_file()},
        {"the target not on the disk, tried again", "OLD.100", FsOp::Sync, {1}, 0, {at_error_box(), N}, all},
        // Without its note nothing may be written to the target, not even an end record.
        {"the append note cut short", ".JNL", FsOp::Write, {1}, 20, {at_error_box(), I}, old_file()},
        {"the append note not written", ".JNL", FsOp::Write, {1}, 0, {at_error_box(), I}, old_file()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tm.write_file("ARCHIV/OLD.100", old_file());
        WritesTo hook(c.tail.empty() ? "-" : c.tail, c.op);
        hook.fail = c.fail;
        hook.short_by = c.short_by;
        tm.machine().fs().set_fault_hook(&hook);
        std::vector<Step> then = keys_of({char_key('A')});
        then.insert(then.end(), c.answers.begin(), c.answers.end());
        expect_back_at_the_menu(copy({row("SRC", 1, 3), row("SRC", 1, 12000)}, target("OLD"), then));
        tm.machine().fs().set_fault_hook(nullptr);
        const std::string now = tm.read_file("ARCHIV/OLD.100");
        EXPECT_EQ(now.size(), c.expected.size());
        EXPECT_TRUE(now == c.expected);
        EXPECT_TRUE(leftovers(tm.folder('C') / "ARCHIV").empty());
        EXPECT_FALSE(tm.exists("QAZX.QZ1"));
        EXPECT_EQ(tm.read_file("ARCHIV/SRC.100"), data_file('S', 12000, "SRC     .100"));
    }
}

// "I" in the DOS error box: an indexed target that the job wrote goes to the builder all the same;
// one it never touched keeps its indexes, and the hand-off file is as it was before the job (an
// older one back, byte for byte, or none).
TEST_F(Copy, GivingUpOnAnIndexedTargetHandsOffOnlyWhatWasWritten) {
    tm.write_file("ARCHIV/SRC.100", data_file('S', 12000, "SRC     .100"));
    fs::create_directories(tm.path("ARCHIV/OLD.I01"));
    const std::string older = formats::write_hand_off("C:\\ARCHIV\\DEMO    .MSK", "C:\\ARCHIV\\DEMO    .100", 1,
                                                      formats::CountForm::LeadingBlank);
    struct Case {
        const char* name;
        std::string tail;
        FsOp op;
        int fail;
        bool handed_off;
        bool older_there;
        bool untouched;  // nothing written, not even the end record
    } cases[] = {
        {"written, then a write fails", "OLD.100", FsOp::Write, 2, true, false, false},
        {"nothing written, the source cannot be opened", "SRC.100", FsOp::Open, 1, false, false, false},
        {"nothing written, an older hand-off there", "SRC.100", FsOp::Open, 1, false, true, false},
        {"nothing written, the note cannot be written", ".JNL", FsOp::Write, 1, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tm.write_file("ARCHIV/OLD.100", old_file());
        tm.machine().fs().remove("C:\\QAZX.QZ1");
        if (c.older_there) tm.write_file("QAZX.QZ1", older);
        WritesTo hook(c.tail, c.op);
        hook.fail = {c.fail};
        tm.machine().fs().set_fault_hook(&hook);
        token();
        shots.taken.clear();
        tm.keys(keys::Enter, row("SRC", 1, 3), row("SRC", 1, 12000), keys::F1, target("OLD"), char_key('A'), at_error_box(),
                char_key('I'));
        if (!c.handed_off) tm.keys(at_menu(), keys::Esc);
        const RunOutcome out = run();
        tm.machine().fs().set_fault_hook(nullptr);
        EXPECT_EQ(out.end, RunEnd::Chain) << out.message;
        EXPECT_EQ(out.chain_name, c.handed_off ? "QAZ.EXE" : "zobl.exe");
        EXPECT_EQ(tm.exists("QAZX.QZ1"), c.handed_off || c.older_there);
        if (c.older_there) {
            EXPECT_EQ(tm.read_file("QAZX.QZ1"), older);
        }
        if (c.handed_off) {
            EXPECT_EQ(formats::read_hand_off(tm.read_file("QAZX.QZ1")).first_record, 11);
            EXPECT_TRUE(tm.read_file("ARCHIV/OLD.100") ==
                        records('O', 1, 10) + records('S', 1, 3) + records('S', 1, 10200) + copy_end("OLD     .100"));
        } else {
            EXPECT_EQ(tm.read_file("ARCHIV/OLD.100"), c.untouched ? old_file() : records('O', 1, 10) + copy_end("OLD     .100"));
        }
        tm.machine().fs().remove("C:\\QUARN.QZ1");
    }
}

TEST(EndRecords, OfTheCopyProgram) {
    platform::testing::TestMachine tm;
    for (const std::uint32_t L : {100u, 30u}) {
        tm.write_file("T.100", records('T', 1, 2, 100));
        std::int16_t h = 0;
        HDLOEFFN("C:\\T.100", h);
        ENDBLKSCHR(h, 1, L, "C:\\ARCHIV\\NEW     .100");
        ENDBLKSCHR(h, 2, L, "NEW     .100");
        EXPECT_EQ(DOSFEHLER(), 0);
        HDLZU(h);
        const std::string kind1 = "\x1A-Fin fichier depuis : NEW     .100" + std::string(65, '-');
        const std::string kind2 = "\x1A-disque suivant : NEW     .100" + std::string(69, '-');
        EXPECT_EQ(tm.read_file("T.100"), records('T', 1, 2, 100) + kind1.substr(0, L) + kind2.substr(0, L)) << L;
    }
}

// ---- a full target disk ------------------------------------------------------------------------

namespace {

// Drive A of 40000 free bytes, and a second disk without a cap for the change.
class FullDisk : public Copy {
protected:
    FullDisk() : Copy({.extra_drives = {'A'}, .settings = {{"DOS_DRIVE_FREE", "A=40000"}}, .media = {{'A', {-1}}}}) {}
    void SetUp() override {
        Copy::SetUp();
        tm.write_file("ARCHIV/SRC1.100", data_file('A', 3, "SRC1    .100"));
        tm.write_file("ARCHIV/SRC2.100", data_file('B', 600, "SRC2    .100"));
    }
    std::string on_disk(int k) { return read_host(tm.medium('A', k) / "NEW.100"); }
};

}  // namespace

// Row 2 does not fit: the first disk's file ends with "-disque suivant : " after whole records,
// and the copy goes on into a file of the same name on the next disk.
TEST_F(FullDisk, ARowGoesOnOnTheNextDisk) {
    expect_back_at_the_menu(copy({row("SRC1", 1, 3), row("SRC2", 1, 600)}, target("NEW", 'A'),
                                 {at_disk_change(), platform::testing::press(char_key('C'))}));
    EXPECT_TRUE(saw("Drive A capacité restante drive insuffisante"));
    EXPECT_TRUE(saw("<C>hanger disque ou <I>nterruption"));
    EXPECT_EQ(on_disk(0), records('A', 1, 3) + records('B', 1, 300) + next_disk_end("NEW     .100"));
    EXPECT_EQ(on_disk(1), records('B', 301, 600) + copy_end("NEW     .100"));
    EXPECT_TRUE(leftovers(tm.medium('A', 0)).empty());
    EXPECT_TRUE(leftovers(tm.medium('A', 1)).empty());
}

// "I" at the change: the first disk's file keeps its end record and nothing more.
TEST_F(FullDisk, InterruptedAtTheChangeTheFullDiskKeepsItsEndRecord) {
    expect_back_at_the_menu(copy({row("SRC1", 1, 3), row("SRC2", 1, 600)}, target("NEW", 'A'),
                                 {at_disk_change(), platform::testing::press(char_key('I'))}));
    EXPECT_EQ(on_disk(0), records('A', 1, 3) + records('B', 1, 300) + next_disk_end("NEW     .100"));
    EXPECT_FALSE(fs::exists(tm.medium('A', 1) / "NEW.100"));
    EXPECT_TRUE(leftovers(tm.medium('A', 0)).empty());
}

// No disk change where a source lies on the target's drive or the target is indexed: the file
// gets its last end record and the box offers only "I" (Escape ends it too).
TEST_F(FullDisk, NoDiskChangeWhenASourceIsOnTheDrive) {
    fs::copy_file(tm.path("ARCHIV/SRC2.100"), tm.path("SRC2.100", 'A'));
    expect_back_at_the_menu(copy({row("SRC1", 1, 3), row("SRC2", 1, 600, 'A')}, target("NEW", 'A'),
                                 {at_disk_change(), platform::testing::press(char_key('I'))}));
    EXPECT_TRUE(saw("changement disque non réalisable"));
    EXPECT_FALSE(saw("<C>hanger disque"));
    EXPECT_EQ(on_disk(0), records('A', 1, 3) + records('B', 1, 300) + copy_end("NEW     .100"));
    EXPECT_FALSE(fs::exists(tm.medium('A', 1) / "NEW.100"));
}

TEST_F(FullDisk, NoDiskChangeForAnIndexedTarget) {
    fs::create_directories(tm.medium('A', 0) / "NEW.I01");
    token();
    shots.taken.clear();
    tm.keys(keys::Enter, row("SRC1", 1, 3), row("SRC2", 1, 600), keys::F1, target("NEW", 'A'), at_disk_change(),
            keys::Esc);
    const RunOutcome out = run();
    EXPECT_EQ(out.chain_name, "QAZ.EXE");
    EXPECT_TRUE(saw("changement disque non réalisable"));
    EXPECT_EQ(on_disk(0), records('A', 1, 3) + records('B', 1, 300) + copy_end("NEW     .100"));
    EXPECT_EQ(formats::read_hand_off(tm.read_file("QAZX.QZ1")).first_record, 1);
}

// ---- a kill at any write -----------------------------------------------------------------------

TEST_F(Copy, KilledAtAnyWriteTheNextProgramFindsTheTargetAsBeforeOrWhole) {
    const char* env = std::getenv("ARCHIV_KILL_SEED");
    const unsigned seed = env ? static_cast<unsigned>(std::strtoul(env, nullptr, 10)) : std::random_device{}();
    std::cout << "kill seed " << seed << " (ARCHIV_KILL_SEED replays it)\n";
    SCOPED_TRACE("kill seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    tm.write_file("ARCHIV/SRC.100", data_file('S', 1200, "SRC     .100"));
    const std::string before = old_file();
    const std::string after = records('O', 1, 10) + records('S', 1, 1200) + records('S', 2, 4) + copy_end("OLD     .100");

    const auto append_in_child = [&](int k, double cut_to) {
        tm.write_file("ARCHIV/OLD.100", before);
        platform::testing::KillBeforeWrite hook(k, cut_to, [](const std::string& p) {
            return p.ends_with("OLD.100") || p.find("~APP") != std::string::npos;
        });
        return platform::testing::run_in_child(tm, &hook, [&] {
            copy({row("SRC", 1, 1200), row("SRC", 2, 4)}, target("OLD"), keys_of({char_key('A')}));
            return std::min(hook.writes(), 255);
        });
    };
    const platform::testing::ChildEnd whole = append_in_child(0, 1);
    ASSERT_FALSE(whole.killed);
    const int writes = whole.status;
    ASSERT_GE(writes, 4) << "the note, a block, the rest, the end record";
    ASSERT_EQ(tm.read_file("ARCHIV/OLD.100"), after);

    for (int k = 1; k <= writes; ++k) {
        for (const double cut_to : {1.0, std::uniform_real_distribution<double>(0.05, 0.95)(rng)}) {
            SCOPED_TRACE("write " + std::to_string(k) + " of " + std::to_string(writes) + ", cut to " + std::to_string(cut_to));
            ASSERT_TRUE(append_in_child(k, cut_to).killed);
            formats::settle_appends_beside(tm.machine().fs(), "C:\\ARCHIV\\OLD     .100");  // as the next program does
            const std::string now = tm.read_file("ARCHIV/OLD.100");
            EXPECT_TRUE(now == before || now == after) << now.size() << " bytes";
            EXPECT_TRUE(leftovers(tm.folder('C') / "ARCHIV").empty());
        }
    }
}

// ---- the target the copy shares with the text import ---------------------------------------

namespace {

// The text import from the menu: the text's name (extension as shown), the target's drive and
// name.
std::vector<Step> import_keys(std::string_view source, std::string_view target_name, char target_drive = 0) {
    return steps({k({keys::Down, keys::Down, keys::Enter, keys::Enter}), typed(source), k({keys::Enter, keys::Enter}),
                  k({target_drive ? char_key(static_cast<std::uint8_t>(target_drive)) : keys::Enter}), typed(target_name),
                  k({keys::Enter})});
}
// Lines of 80 characters, each telling its number.
std::string text_line(int i) {
    std::string line = "T" + std::to_string(i);
    line.resize(80, '.');
    return line;
}
std::string text_lines(int first, int last) {
    std::string out;
    for (int i = first; i <= last; ++i) out += text_line(i) + "\r\n";
    return out;
}

// A copy of SRC.100's records 1 to 3, or an import of IN.CR1's five lines, onto ARCHIV\<name>.
class Shared : public Copy {
protected:
    void SetUp() override {
        Copy::SetUp();
        tm.write_file("ARCHIV/SRC.100", data_file('S', 3, "SRC     .100"));
        tm.write_file("ARCHIV/IN.CR1", text_lines(1, 5));
    }
    RunOutcome job(bool importing, std::string_view name, const std::vector<Step>& then) {
        if (!importing) return copy({row("SRC", 1, 3)}, target(name), then);
        token();
        shots.taken.clear();
        tm.keys(import_keys("IN", name), then, at_menu(), keys::Esc);
        return run();
    }
    // The records the job writes behind `held` records.
    std::string written(bool importing, int held) {
        if (!importing) return records('S', 1, 3);
        std::string out;
        const copyconv::NewRecords form{kL, true, true};
        for (int i = 1; i <= 5; ++i) copyconv::append_record(out, form, static_cast<std::uint32_t>(held + i), text_line(i));
        return out;
    }
};

std::vector<Step> then(std::initializer_list<std::vector<Step>> parts) { return steps(parts); }

}  // namespace

// "Nouvel essai" opens the append target anew, once the other program has let it go.
TEST_F(Shared, ATryAgainOpensTheAppendTargetAnew) {
    for (const bool importing : {false, true}) {
        SCOPED_TRACE(importing ? "import" : "copy");
        tm.write_file("ARCHIV/OLD.100", old_file());
        WritesTo hook("OLD.100", FsOp::Open);
        hook.fail = {1};
        hook.err = DosErr::SharingViolation;
        tm.machine().fs().set_fault_hook(&hook);
        expect_back_at_the_menu(job(importing, "OLD", then({keys_of({char_key('A')}), {at_error_box()}, keys_of({char_key('N')})})));
        tm.machine().fs().set_fault_hook(nullptr);
        EXPECT_EQ(hook.sizes.size(), 2u);
        EXPECT_EQ(tm.read_file("ARCHIV/OLD.100"), records('O', 1, 10) + written(importing, 10) + copy_end("OLD     .100"));
        EXPECT_TRUE(leftovers(tm.folder('C') / "ARCHIV").empty());
    }
}

// A job given up before one record reached the target it created leaves no file of that name.
TEST_F(Shared, AJobGivenUpBeforeItsFirstRecordLeavesNoNewTarget) {
    const Step I = platform::testing::press(char_key('I'));
    struct Case {
        const char* name;
        bool importing;
        std::string tail;
        FsOp op;
        std::vector<int> fail;
        std::vector<Step> answers;
    } cases[] = {
        {"copy, the source not opened", false, "SRC.100", FsOp::Open, {1}, {at_error_box(), I}},
        {"copy, the note not written", false, ".JNL", FsOp::Write, {1}, {at_error_box(), I}},
        {"copy, the records not written", false, "NEW.100", FsOp::Write, {1}, {at_error_box(), I}},
        {"import, the note not written", true, ".JNL", FsOp::Write, {1}, {at_error_box(), I}},
        {"import, the records not written", true, "NEW.100", FsOp::Write, {1}, {at_error_box(), I}},
        {"import, the text not read", true, "IN.CR1", FsOp::Read, {1}, {at_error_box(), I}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WritesTo hook(c.tail, c.op);
        hook.fail = c.fail;
        tm.machine().fs().set_fault_hook(&hook);
        expect_back_at_the_menu(job(c.importing, "NEW", c.answers));
        tm.machine().fs().set_fault_hook(nullptr);
        EXPECT_FALSE(tm.exists("ARCHIV/NEW.100"));
        EXPECT_TRUE(leftovers(tm.folder('C') / "ARCHIV").empty());
    }
}

namespace {

// ARCHIV\OLD.100 of `held` records of zero bytes (a sparse file) and an end record: a target near
// the largest file size at no cost in disk space. False where the host cannot make it.
bool near_the_limit(platform::testing::TestMachine& tm, std::int64_t held) {
    if (!platform::testing::make_sparse(tm.path("ARCHIV/OLD.100"), "", static_cast<std::uint64_t>(held) * kL)) return false;
    std::ofstream f(tm.path("ARCHIV/OLD.100"), std::ios::binary | std::ios::in | std::ios::out);
    f.seekp(held * kL);
    const std::string end = formats::end_record(formats::endtext::Search, "OLD     .100", kL);
    f.write(end.data(), static_cast<std::streamsize>(end.size()));
    return f.good();
}

// The bytes of a host file from `at` to its end.
std::string tail_of(const fs::path& p, std::int64_t at) {
    std::ifstream f(p, std::ios::binary);
    f.seekg(at);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

}  // namespace

// A target that reaches the largest file size (2 GiB) takes the whole records that still fit and
// its end record; the box names the limit, and the counters show the records written.
TEST_F(Shared, AtTheLargestFileSizeTheTargetKeepsWholeRecordsAndItsEndRecord) {
    constexpr std::int64_t held = 21474600;  // 235 records and the end record fit below 2 GiB
    tm.write_file("ARCHIV/SRC.100", data_file('S', 600, "SRC     .100"));
    tm.write_file("ARCHIV/IN.CR1", text_lines(1, 300));
    for (const bool importing : {false, true}) {
        SCOPED_TRACE(importing ? "import" : "copy");
        if (!near_the_limit(tm, held)) GTEST_SKIP() << "no sparse files on this host";
        std::vector<Step> then = keys_of({char_key('A')});
        token();
        shots.taken.clear();
        if (importing) tm.keys(import_keys("IN", "OLD"), then, at_menu(), keys::Esc);
        else tm.keys(keys::Enter, row("SRC", 1, 600), keys::F1, target("OLD"), then, at_menu(), keys::Esc);
        expect_back_at_the_menu(run());
        std::string expected;
        if (importing) {
            const copyconv::NewRecords form{kL, true, true};
            for (int i = 1; i <= 235; ++i) copyconv::append_record(expected, form, static_cast<std::uint32_t>(held + i), text_line(i));
        } else {
            expected = records('S', 1, 235);
            const copyconv_test::Screen& s = last_with("limite 2 Go");
            EXPECT_EQ(s.text(8, 63, 8), "     235");
            EXPECT_EQ(s.text(14, 63, 8), std::to_string(held + 235));
        }
        EXPECT_TRUE(saw("Fichier OLD     .100"));
        EXPECT_TRUE(saw("atteint limite 2 Go par fichier"));
        EXPECT_FALSE(saw("Disk/Platte voll"));
        const std::string tail = tail_of(tm.path("ARCHIV/OLD.100"), held * kL);
        EXPECT_EQ(tail.size(), expected.size() + kL);
        EXPECT_TRUE(tail == expected + copy_end("OLD     .100")) << tail.substr(0, 300);
        EXPECT_TRUE(leftovers(tm.folder('C') / "ARCHIV").empty());
    }
}

// A write that fails leaves the counters at the records written before it: the DOS error box
// stands over the counts that the target holds once it is given up.
TEST_F(Copy, TheCountersShowTheRecordsWrittenWhenAWriteFails) {
    tm.write_file("ARCHIV/SRC.100", data_file('S', 12000, "SRC     .100"));
    tm.write_file("ARCHIV/OLD.100", old_file());
    WritesTo hook("OLD.100");
    hook.fail = {2};  // the copy at row 2's 35th chunk
    tm.machine().fs().set_fault_hook(&hook);
    expect_back_at_the_menu(copy({row("SRC", 1, 3), row("SRC", 1, 12000)}, target("OLD"),
                                 steps({keys_of({char_key('A')}), {at_error_box()}, keys_of({char_key('I')})})));
    tm.machine().fs().set_fault_hook(nullptr);
    const std::string kept = tm.read_file("ARCHIV/OLD.100");
    EXPECT_TRUE(kept == records('O', 1, 10) + records('S', 1, 3) + records('S', 1, 10200) + copy_end("OLD     .100"));
    const copyconv_test::Screen& s = last_with("<I>nterruption  <N>ouvel essai");
    EXPECT_EQ(s.text(8, 63, 8), "       3");
    EXPECT_EQ(s.text(9, 63, 8), "   10200");
    EXPECT_EQ(s.text(14, 63, 8), "   10213");
}
