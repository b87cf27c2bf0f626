// The append note: its bytes, and what settling the notes beside a data file leaves in the files.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "formats/appendnote.h"
#include "formats/endrec.h"
#include "platform/testing/fs_recorder.h"
#include "platform/testing/other_process.h"
#include "platform/testing/test_machine.h"

using namespace formats;
using platform::testing::FileHolder;
using platform::testing::TestMachine;

namespace {

constexpr std::uint32_t kL = 30;

std::string record(char c) { return std::string(kL, c); }
std::string end_of_old() { return end_record(endtext::Search, "OLD     .030", kL); }
// Three records and the end record: the file before the append.
std::string old_file() { return record('a') + record('b') + record('c') + end_of_old(); }
AppendNote note_of_old() { return {"OLD     .030", 4 * kL, kL, end_of_old()}; }
// The old records, then records of the given letters and the end record.
std::string head_and(std::string_view letters) {
    std::string out = record('a') + record('b') + record('c');
    for (char c : letters) out += record(c);
    return out + end_of_old();
}

}  // namespace

TEST(AppendNote, ItsBytesReadBackAndAPieceOfANoteIsNone) {
    const std::string bytes = write_append_note(note_of_old());
    ASSERT_EQ(bytes.size(), 28 + kL + 4);
    EXPECT_EQ(bytes.substr(0, 20), std::string("ANHANG\x1A\x01OLD     .030"));
    const auto back = read_append_note(bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->name, "OLD     .030");
    EXPECT_EQ(back->old_length, 4 * kL);
    EXPECT_EQ(back->reclen, kL);
    EXPECT_EQ(back->old_end_record, end_of_old());
    // An empty file before the append: no end record in the note.
    const auto empty = read_append_note(write_append_note({"NEW     .030", 0, kL, ""}));
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->old_end_record, "");
    for (std::size_t n : {std::size_t{0}, std::size_t{8}, std::size_t{28}, bytes.size() - 1})
        EXPECT_FALSE(read_append_note(bytes.substr(0, n))) << n;
    EXPECT_FALSE(read_append_note(bytes + "x"));
    // With the data file's identity: 16 bytes more, behind the record length.
    AppendNote with_id = note_of_old();
    with_id.file = platform::FileId{0x0102030405060708, 0x1112131415161718};
    const std::string id_bytes = write_append_note(with_id);
    ASSERT_EQ(id_bytes.size(), bytes.size() + 16);
    EXPECT_EQ(id_bytes.substr(0, 8), std::string("ANHANG\x1A\x02"));
    EXPECT_EQ(id_bytes.substr(28, 16), std::string("\x08\x07\x06\x05\x04\x03\x02\x01\x18\x17\x16\x15\x14\x13\x12\x11"));
    const auto id_back = read_append_note(id_bytes);
    ASSERT_TRUE(id_back && id_back->file);
    EXPECT_EQ(*id_back->file, *with_id.file);
    EXPECT_EQ(id_back->old_end_record, end_of_old());
    EXPECT_FALSE(read_append_note(id_bytes.substr(0, id_bytes.size() - 1)));
    EXPECT_FALSE(read_append_note(bytes.substr(0, 7) + "\x03" + bytes.substr(8)));
}

namespace {

class Settle : public ::testing::Test {
protected:
    static TestMachine::Options synced() {
        TestMachine::Options o;
        o.settings["DOS_SYNC"] = "1";  // whatever the host's environment says
        return o;
    }
    TestMachine tm{synced()};
    platform::DosFs& fs() { return tm.machine().fs(); }
    void settle() { settle_appends_beside(fs(), "C:\\ARCHIV\\OLD     .030"); }
    void note(std::string_view name, std::string_view bytes) { tm.write_file("ARCHIV/" + std::string(name), bytes); }
    std::string old() const { return tm.read_file("ARCHIV/OLD.030"); }
};

}  // namespace

TEST_F(Settle, AnAppendCutShortIsUndoneAndTheNoteGoes) {
    struct Case {
        const char* what;
        std::string file;  // OLD.030 as the killed append left it
    };
    const std::string head = record('a') + record('b') + record('c');
    const std::vector<Case> cases = {
        {"killed before the first write", old_file()},
        {"a piece of the first block", head + "dd"},
        {"records without the end record", head + record('d') + record('e')},
        {"the whole append, the note not yet gone", head + record('d') + end_record(endtext::Search, "OLD     .030", kL)},
    };
    for (const Case& c : cases) {
        tm.write_file("ARCHIV/OLD.030", c.file);
        note("~APP0001.JNL", write_append_note(note_of_old()));
        settle();
        EXPECT_EQ(old(), old_file()) << c.what;
        EXPECT_FALSE(tm.exists("ARCHIV/~APP0001.JNL")) << c.what;
    }
}

TEST_F(Settle, NotesThatStandForNothingGoAndTouchNothing) {
    struct Case {
        const char* what;
        std::string note;
        std::string file;  // OLD.030 before and after
    };
    const std::vector<Case> cases = {
        {"an empty note (the append was whole)", "", old_file() + record('d')},
        {"a piece of a note (its writer stopped before the file was touched)", write_append_note(note_of_old()).substr(0, 30),
         old_file()},
        {"a note of a file shorter than the append left it (another file now)",
         write_append_note({"OLD     .030", 9 * kL, kL, end_of_old()}), old_file()},
    };
    for (const Case& c : cases) {
        tm.write_file("ARCHIV/OLD.030", c.file);
        note("~APP0003.JNL", c.note);
        settle();
        EXPECT_EQ(old(), c.file) << c.what;
        EXPECT_FALSE(tm.exists("ARCHIV/~APP0003.JNL")) << c.what;
    }
    // The note of a file that is gone.
    note("~APP0004.JNL", write_append_note({"GONE    .030", 4 * kL, kL, end_of_old()}));
    settle();
    EXPECT_FALSE(tm.exists("ARCHIV/~APP0004.JNL"));
    EXPECT_FALSE(tm.exists("ARCHIV/GONE.030"));
    // A note names a file beside it and nothing else: one whose name leads elsewhere touches nothing.
    tm.write_file("OUT.030", old_file() + record('d'));
    tm.write_file("ARCHIV/SUB/OLD.030", old_file() + record('d'));
    for (const char* name : {"..\\OUT.030  ", "SUB\\OLD.030 ", "C:OUT.030   "}) {
        note("~APP0005.JNL", write_append_note({name, 4 * kL, kL, end_of_old()}));
        settle();
        EXPECT_EQ(tm.read_file("OUT.030"), old_file() + record('d')) << name;
        EXPECT_EQ(tm.read_file("ARCHIV/SUB/OLD.030"), old_file() + record('d')) << name;
        EXPECT_FALSE(tm.exists("ARCHIV/~APP0005.JNL")) << name;
    }
}

TEST_F(Settle, ANoteOrAFileAnotherProgramHoldsStaysForLater) {
    const std::string torn = old_file().substr(0, 3 * kL) + record('d');
    tm.write_file("ARCHIV/OLD.030", torn);
    note("~APP0001.JNL", write_append_note(note_of_old()));
    {
        FileHolder writer(tm, "C:\\ARCHIV\\~APP0001.JNL", 2, 0);  // the appender still at work
        ASSERT_TRUE(writer.held());
        settle();
        EXPECT_EQ(old(), torn);
        EXPECT_TRUE(tm.exists("ARCHIV/~APP0001.JNL"));
    }
    {
        FileHolder reader(tm, "C:\\ARCHIV\\OLD.030", 0, 4);  // the data file in use elsewhere
        ASSERT_TRUE(reader.held());
        settle();
        EXPECT_EQ(old(), torn);
        EXPECT_TRUE(tm.exists("ARCHIV/~APP0001.JNL"));
    }
    settle();
    EXPECT_EQ(old(), old_file());
    EXPECT_FALSE(tm.exists("ARCHIV/~APP0001.JNL"));
}

TEST_F(Settle, TheWritersNoteLivesFromBeginToDoneAndStaysWhenTheWriterLetsGo) {
    tm.write_file("ARCHIV/OLD.030", old_file());
    tm.write_file("ARCHIV/~APP0001.JNL", "");  // a name already taken is passed over
    {
        AppendGuard guard;
        ASSERT_TRUE(guard.begin(fs(), "C:\\ARCHIV\\OLD     .030", {"", 4 * kL, kL, end_of_old()}));
        AppendNote expected = note_of_old();
        expected.file = fs().file_id("C:\\ARCHIV\\OLD.030");
        ASSERT_TRUE(expected.file);
        EXPECT_EQ(tm.read_file("ARCHIV/~APP0002.JNL"), write_append_note(expected));
        settle();  // held by its writer: not settled; the empty one goes
        EXPECT_TRUE(tm.exists("ARCHIV/~APP0002.JNL"));
        EXPECT_FALSE(tm.exists("ARCHIV/~APP0001.JNL"));
        EXPECT_EQ(old(), old_file());
        guard.done();
        EXPECT_FALSE(tm.exists("ARCHIV/~APP0002.JNL"));
    }
    {
        AppendGuard guard;
        ASSERT_TRUE(guard.begin(fs(), "C:\\ARCHIV\\OLD.030", {"", 4 * kL, kL, end_of_old()}));
    }  // let go without done(): the append may be unfinished
    ASSERT_TRUE(tm.exists("ARCHIV/~APP0001.JNL"));
    tm.write_file("ARCHIV/OLD.030", old_file() + "xx");
    settle();
    EXPECT_EQ(old(), old_file());
    EXPECT_FALSE(tm.exists("ARCHIV/~APP0001.JNL"));
    // A name longer than 8.3 is the file DOS cuts it to, in the note too.
    {
        AppendGuard guard;
        ASSERT_TRUE(guard.begin(fs(), "C:\\ARCHIV\\OLDERFILE.0301", {"", 4 * kL, kL, end_of_old()}));
        const auto written = read_append_note(tm.read_file("ARCHIV/~APP0001.JNL"));
        ASSERT_TRUE(written);
        EXPECT_EQ(written->name, "OLDERFIL.030");
    }
    tm.write_file("ARCHIV/OLDERFIL.030", old_file() + "xx");
    settle();
    EXPECT_EQ(tm.read_file("ARCHIV/OLDERFIL.030"), old_file());
    EXPECT_FALSE(tm.exists("ARCHIV/~APP0001.JNL"));
}

// What reaches the disk before what: the note before the append's first byte, the data file
// before the note goes, the note's removal before the writer says done; a settled note goes only
// after its data file is cut back on the disk.
TEST_F(Settle, TheNoteAndTheDataFileReachTheDiskInTheAppendsOrder) {
    platform::testing::FsRecorder rec;
    fs().set_fault_hook(&rec);
    tm.write_file("ARCHIV/OLD.030", old_file());
    {
        AppendGuard guard;
        ASSERT_TRUE(guard.begin(fs(), "C:\\ARCHIV\\OLD     .030", {"", 4 * kL, kL, end_of_old()}));
        EXPECT_EQ(rec.joined(), "create ~APP0001.JNL, write ~APP0001.JNL, sync ~APP0001.JNL, sync-folder ARCHIV");
        // The writer appends and, still holding the file, says done.
        const auto o = fs().open("C:\\ARCHIV\\OLD.030", 2, 0);
        fs().seek(o.handle, 3 * kL, 0);
        const std::string more = record('d') + end_of_old();
        fs().write(o.handle, more.data(), static_cast<std::uint32_t>(more.size()));
        rec.ops.clear();
        EXPECT_TRUE(guard.done());
        fs().close(o.handle);
    }
    const long synced = rec.first("sync OLD.030"), removed = rec.first("remove ~APP0001.JNL");
    EXPECT_GE(synced, 0) << rec.joined();
    EXPECT_GT(removed, synced) << rec.joined();
    EXPECT_EQ(rec.last("sync-folder ARCHIV"), removed + 1) << rec.joined();
    EXPECT_EQ(old(), head_and("d"));

    // A note left by a killed writer: the file cut back and synced, then the note goes, then the folder.
    note("~APP0001.JNL", write_append_note(note_of_old()));
    rec.ops.clear();
    settle();
    EXPECT_EQ(old(), old_file());
    const long cut = rec.first("write OLD.030"), cut_synced = rec.first("sync OLD.030"),
               gone = rec.first("remove ~APP0001.JNL");
    EXPECT_GE(cut, 0) << rec.joined();
    EXPECT_GT(cut_synced, cut) << rec.joined();
    EXPECT_GT(gone, cut_synced) << rec.joined();
    EXPECT_EQ(rec.last("sync-folder ARCHIV"), static_cast<long>(rec.ops.size()) - 1) << rec.joined();
    EXPECT_GT(rec.last("sync-folder ARCHIV"), gone) << rec.joined();
}

// A note stands for the very file it was written for: once that file is erased and made anew, or
// replaced by one written beside, the note is dropped and the new file stays as it is.
TEST_F(Settle, ANoteForAFileSinceReplacedIsDroppedAndTheNewFileStays) {
    const std::string appended = head_and("de").substr(0, 5 * kL) + "xx";  // a killed append: no end record
    struct Case {
        const char* what;
        std::function<void(AppendNote&)> after_note;  // what happened to OLD.030 since the note
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"the same file: cut back", [](AppendNote&) {}, old_file()},
        {"a note without the identity: cut back", [](AppendNote& n) { n.file.reset(); }, old_file()},
        {"replaced by a file written beside",
         [&](AppendNote&) { ASSERT_EQ(fs().write_beside("C:\\ARCHIV\\OLD.030", "ZEL", appended), platform::DosErr::None); },
         appended},
        {"erased and made anew",
         [&](AppendNote&) {
             // A second host name keeps the old file's number taken, so the new file gets another.
             std::filesystem::remove(tm.path("ARCHIV/old.held.link"));
             std::filesystem::create_hard_link(tm.path("ARCHIV/OLD.030"), tm.path("ARCHIV/old.held.link"));
             std::filesystem::remove(tm.path("ARCHIV/OLD.030"));
             tm.write_file("ARCHIV/OLD.030", appended);
         },
         appended},
        {"the disk put in again under another device number: still the same",
         [&](AppendNote& n) { n.file->device += 1; }, old_file()},
    };
    for (const Case& c : cases) {
        std::filesystem::remove(tm.path("ARCHIV/OLD.030"));
        tm.write_file("ARCHIV/OLD.030", old_file());
        AppendNote n = note_of_old();
        n.file = fs().file_id("C:\\ARCHIV\\OLD.030");
        ASSERT_TRUE(n.file);
        tm.write_file("ARCHIV/OLD.030", appended);  // the append, killed in the middle
        c.after_note(n);
        note("~APP0001.JNL", write_append_note(n));
        settle();
        EXPECT_EQ(old(), c.expected) << c.what;
        EXPECT_FALSE(tm.exists("ARCHIV/~APP0001.JNL")) << c.what;
    }
}
