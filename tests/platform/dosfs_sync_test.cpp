// What the file layer sends to the disk, and in which order: a file written beside its place is
// on the disk before its rename and its folder after it; a handle that wrote is synced at its
// close; DOS_SYNC=0 sends nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/dosfs.h"
#include "platform/testing/fs_recorder.h"
#include "platform/testing/test_machine.h"

using namespace platform;
using namespace platform::testing;

namespace {

// The recorder is set as the fault hook of the file layer and notes each operation by name. The
// tests compare its joined text, so a missing, additional or misplaced sync fails them.
class DosSync : public ::testing::Test {
protected:
    explicit DosSync(std::map<std::string, std::string> settings = {}) : tm(options(std::move(settings))) {
        // The folder is made directly on the host and before the hook is set, so it leaves no
        // trace in the record.
        std::filesystem::create_directories(tm.folder() / "ARCHIV");
        fs().set_fault_hook(&rec);
    }
    static TestMachine::Options options(std::map<std::string, std::string> settings) {
        TestMachine::Options o;
        o.settings = std::move(settings);
        // emplace does not overwrite a key that is already there, so the 0 passed by DosSyncOff
        // survives and only tests without a value of their own get 1.
        o.settings.emplace("DOS_SYNC", "1");  // whatever the host's environment says
        return o;
    }
    DosFs& fs() { return tm.machine().fs(); }
    // Returns void because the ASSERT macros need it. A short write ends this helper only; the
    // calling test runs on, though marked as failed.
    void write(std::uint16_t h, std::string_view bytes) {
        ASSERT_EQ(fs().write(h, bytes.data(), static_cast<std::uint32_t>(bytes.size())).done, bytes.size());
    }

    TestMachine tm;
    FsRecorder rec;
};

class DosSyncOff : public DosSync {
protected:
    DosSyncOff() : DosSync({{"DOS_SYNC", "0"}}) {}
};

// Fails the sync of one file's data.
struct FailSync final : FaultHook {
    // The hook is asked before an operation, and an answer other than None becomes that
    // operation's result. Creates, writes and renames pass, so the failure comes after the new
    // data was written and before the rename.
    DosErr before(FsOp op, const std::string&, std::uint32_t&) override {
        return op == FsOp::Sync ? DosErr::WriteFault : DosErr::None;
    }
};

}  // namespace

// Three ways to replace a file must leave the same trace. If the rename reached the disk before
// the data, a crash could leave LIST.TXT with incomplete content; without the folder sync the
// rename itself could be lost.
TEST_F(DosSync, AFileWrittenBesideIsOnTheDiskBeforeItsRenameAndItsFolderAfterIt) {
    struct Case {
        const char* what;
        std::function<DosErr()> put;
    };
    const std::vector<Case> cases = {
        {"a temporary file committed",
         [&] {
             std::string tmp;
             const DosFs::Opened o = fs().create_temporary("C:\\ARCHIV\\LIST.TXT", "ZEL", tmp);
             write(o.handle, "new list");
             return fs().commit_temporary(o.handle, tmp, "C:\\ARCHIV\\LIST.TXT");
         }},
        {"a small file written beside", [&] { return fs().write_beside("C:\\ARCHIV\\LIST.TXT", "ZEL", "new list"); }},
        {"a temporary file put in place, then closed",
         [&] {
             std::string tmp;
             const DosFs::Opened o = fs().create_temporary("C:\\ARCHIV\\LIST.TXT", "ZEL", tmp);
             write(o.handle, "new list");
             // The rename happens while the handle is still open, so replace has to sync the data
             // first. The close after it must not add a second sync.
             const DosErr e = fs().replace(tmp, "C:\\ARCHIV\\LIST.TXT");
             fs().close(o.handle);
             return e;
         }},
    };
    for (const Case& c : cases) {
        // The old content is put back and the record emptied, so each case starts alike. The
        // temporary file of the case before is gone, which is why the name is ~ZEL0001.TMP again.
        tm.write_file("ARCHIV/LIST.TXT", "old list");
        rec.ops.clear();
        ASSERT_EQ(c.put(), DosErr::None) << c.what;
        EXPECT_EQ(rec.joined(), "create ~ZEL0001.TMP, write ~ZEL0001.TMP, sync ~ZEL0001.TMP, rename ~ZEL0001.TMP, "
                                "sync-folder ARCHIV")
            << c.what;
        EXPECT_EQ(tm.read_file("ARCHIV/LIST.TXT"), "new list") << c.what;
        EXPECT_FALSE(tm.exists("ARCHIV/~ZEL0001.TMP")) << c.what;
    }
}

// When the data sync fails, write_beside hands on the error, skips the rename and removes its
// temporary file, so the old list stays whole.
TEST_F(DosSync, ANewFileWhoseDataCannotReachTheDiskNeverTakesTheOldOnesPlace) {
    FailSync fail;
    // Takes the place of the recorder for this test, so there is no record to compare, only the
    // files.
    fs().set_fault_hook(&fail);
    tm.write_file("ARCHIV/LIST.TXT", "old list");
    EXPECT_EQ(fs().write_beside("C:\\ARCHIV\\LIST.TXT", "ZEL", "new list"), DosErr::WriteFault);
    EXPECT_EQ(tm.read_file("ARCHIV/LIST.TXT"), "old list");
    EXPECT_FALSE(tm.exists("ARCHIV/~ZEL0001.TMP"));
}

// The cases share their files and run in order: "an old file created again" needs the NEW.030 of
// the case before it, and the content checked at the end is the sum of three cases.
TEST_F(DosSync, AHandleThatWroteIsSyncedAtItsCloseAndOneThatDidNotCostsNothing) {
    tm.write_file("ARCHIV/DATA.030", std::string(90, 'a'));
    struct Case {
        const char* what;
        std::function<void()> work;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"records changed in place",
         [&] {
             const auto o = fs().open("C:\\ARCHIV\\DATA.030", 2, 0);
             fs().seek(o.handle, 30, 0);
             write(o.handle, std::string(30, 'b'));
             fs().close(o.handle);
         },
         "write DATA.030, sync DATA.030"},
        {"a file cut in place",
         [&] {
             const auto o = fs().open("C:\\ARCHIV\\DATA.030", 2, 0);
             fs().seek(o.handle, 60, 0);
             // A write of zero bytes cuts the file at the current position, here from 90 bytes to
             // 60. It counts as a write, so the close syncs.
             fs().write(o.handle, nullptr, 0);
             fs().close(o.handle);
         },
         "write DATA.030, sync DATA.030"},
        {"a new file: its name too",
         [&] {
             const auto o = fs().create("C:\\ARCHIV\\NEW.030");
             write(o.handle, "x");
             fs().close(o.handle);
         },
         "create NEW.030, write NEW.030, sync NEW.030, sync-folder ARCHIV"},
        {"an old file created again",
         [&] {
             // Nothing is written through this handle, but creating over an existing file changes
             // it, so the close syncs its data. The name was already in the folder, so no folder
             // sync follows.
             const auto o = fs().create("C:\\ARCHIV\\NEW.030");
             fs().close(o.handle);
         },
         "create NEW.030, sync NEW.030"},
        {"read only, or opened for writing without a write",
         [&] {
             const auto r = fs().open("C:\\ARCHIV\\DATA.030", 0, 0);
             const auto w = fs().open("C:\\ARCHIV\\DATA.030", 2, 0);
             char b[10];
             fs().read(r.handle, b, 10);
             fs().close(r.handle);
             fs().close(w.handle);
         },
         ""},
        {"synced by hand, then closed",
         [&] {
             const auto o = fs().open("C:\\ARCHIV\\DATA.030", 2, 0);
             write(o.handle, "c");
             // Once synced, the handle has nothing outstanding, and the close adds no second sync.
             EXPECT_EQ(fs().sync(o.handle), DosErr::None);
             fs().close(o.handle);
         },
         "write DATA.030, sync DATA.030"},
    };
    for (const Case& c : cases) {
        rec.ops.clear();
        c.work();
        EXPECT_EQ(rec.joined(), c.expected) << c.what;
    }
    // Bytes 30 to 59 became b, the cut removed 60 to 89, and the last case put c over the first
    // byte: one c, 29 a and 30 b.
    EXPECT_EQ(tm.read_file("ARCHIV/DATA.030"), "c" + std::string(29, 'a') + std::string(30, 'b'));
}

// sync_file gets a path, not a handle, yet it must first write out the blocks an open handle on
// that file still holds. Syncing the host file alone would leave the new data in memory.
TEST_F(DosSync, AFileNamedByItsPathIsSyncedWithWhatAHandleStillCaches) {
    tm.write_file("ARCHIV/IDX.I01", std::string(8192, '\0'));
    const auto o = fs().open("C:\\ARCHIV\\IDX.I01", 2, 1);
    ASSERT_EQ(fs().enable_block_cache(o.handle, 4096), DosErr::None);
    // The file has two blocks of 4096 bytes; the write fills exactly the second, which then waits
    // in the cache while the disk still shows zeros.
    fs().seek(o.handle, 4096, 0);
    write(o.handle, std::string(4096, 'k'));
    EXPECT_EQ(tm.read_file("ARCHIV/IDX.I01").substr(4096, 1), std::string(1, '\0'));  // still cached
    rec.ops.clear();
    EXPECT_EQ(fs().sync_file("C:\\ARCHIV\\IDX.I01"), DosErr::None);
    EXPECT_EQ(tm.read_file("ARCHIV/IDX.I01").substr(4096), std::string(4096, 'k'));
    EXPECT_EQ(rec.joined(), "sync IDX.I01");
    // The argument is the path of a file; what gets synced is the folder that holds it.
    EXPECT_EQ(fs().sync_folder("C:\\ARCHIV\\IDX.I01"), DosErr::None);
    EXPECT_EQ(rec.joined(), "sync IDX.I01, sync-folder ARCHIV");
    fs().close(o.handle);
    EXPECT_EQ(rec.joined(), "sync IDX.I01, sync-folder ARCHIV");  // nothing new to sync at the close
    EXPECT_EQ(fs().sync_file("C:\\ARCHIV\\NONE.I01"), DosErr::FileNotFound);
}

// A move between folders changes both. The receiving folder is synced first, so the new name is
// sent to the disk before the loss of the old one.
TEST_F(DosSync, ARenameSendsBothFoldersToTheDisk) {
    std::filesystem::create_directories(tm.folder() / "OLD");
    tm.write_file("ARCHIV/A.TXT", "a");
    EXPECT_EQ(fs().rename("C:\\ARCHIV\\A.TXT", "C:\\OLD\\B.TXT"), DosErr::None);
    EXPECT_EQ(rec.joined(), "rename A.TXT, sync-folder OLD, sync-folder ARCHIV");
}

// With the setting off, sync and sync_folder still answer None, so callers need no special case.
// The other operations keep their order, and the rename still follows the write.
TEST_F(DosSyncOff, TheSettingSwitchesEverySyncOffAndTheFilesAreTheSame) {
    tm.write_file("ARCHIV/LIST.TXT", "old list");
    ASSERT_EQ(fs().write_beside("C:\\ARCHIV\\LIST.TXT", "ZEL", "new list"), DosErr::None);
    const auto o = fs().create("C:\\ARCHIV\\NEW.030");
    write(o.handle, "x");
    EXPECT_EQ(fs().sync(o.handle), DosErr::None);
    fs().close(o.handle);
    EXPECT_EQ(fs().sync_folder("C:\\ARCHIV\\NEW.030"), DosErr::None);
    EXPECT_EQ(rec.joined(), "create ~ZEL0001.TMP, write ~ZEL0001.TMP, rename ~ZEL0001.TMP, create NEW.030, write NEW.030");
    EXPECT_EQ(tm.read_file("ARCHIV/LIST.TXT"), "new list");
    EXPECT_EQ(tm.read_file("ARCHIV/NEW.030"), "x");
}
