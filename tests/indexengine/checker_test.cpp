// The checker names each broken rule of an index file; the producer of first index files makes
// what the builder expects.
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>

#include "idx_helpers.h"
#include "indexengine/idxcheck.h"
#include "outside/mkindex/mkindex.h"

using namespace idxtest;

namespace {

// 147 keys of length 20: root 8192 over leaves 4096 and 12288 (see the golden file).
std::string sound_file(bool unique = true) {
    // The 146-key root leaf overflows at the 147th insert: keys 2 to 146 stay in block 4096, the
    // 74th key, 148, moves up into the new root, and 150 to 294 go to block 12288. The checks are
    // EXPECT, not ASSERT, because ASSERT returns without a value and does not compile in a
    // function that returns a string.
    Rig r;
    const std::int16_t h = r.create("SOUND.I01", 20, unique);
    for (int i = 1; i <= 147; ++i) EXPECT_EQ(r.insert(h, key_of(2 * i, 20), i), 0);
    EXPECT_EQ(r.close(h), 0);
    return dos_read("SOUND.I01");
}

// The offset is not checked and put32 sees only a raw pointer, so the string must already reach
// off + 4. Cases that write into a new block therefore resize first.
void set32(std::string& f, std::size_t off, std::uint32_t v) {
    indexengine::put32(reinterpret_cast<std::uint8_t*>(f.data()) + off, v);
}

bool names(const indexengine::CheckReport& r, std::string_view what) {
    for (const auto& p : r.problems)
        if (p.find(what) != std::string::npos) return true;
    return false;
}

TEST(IndexChecker, ASoundFileIsReportedWithItsHeaderAndKeysInOrder) {
    const std::string f = sound_file();
    const auto r = indexengine::check_index_bytes(f);
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(r.height, 2);
    EXPECT_EQ(r.nodes, 3);
    ASSERT_EQ(r.keys.size(), 147u);
    // Keys are listed in tree order: left leaf, separator, right leaf. Index 73 comes after the 73
    // keys of the left leaf and is thus the root's own key, 2 x 74 = 148.
    EXPECT_EQ(r.keys[73].first, key_of(148, 20));
    EXPECT_EQ(r.keys[73].second, 74u);
    std::ostringstream out;
    indexengine::print_report(out, r, true);
    EXPECT_NE(out.str().find("key length 20, keys per node 146, unique keys, root 8192, end 16384"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("\"000148              \" 74"), std::string::npos);
    EXPECT_NE(out.str().find("index file is sound"), std::string::npos);
}

TEST(IndexChecker, EachBrokenRuleIsNamed) {
    // Size of an entry: child pointer 4, key 20, record number 4. Entry i of the block at p starts
    // at p + i x 28 and its key 4 bytes further; the rightmost child sits in the slot after the
    // last entry, so the left leaf has it at 4096 + 73 x 28.
    const int E = 28;
    struct Case {
        const char* what;
        std::function<void(std::string&)> spoil;
        const char* named;
    };
    // The left leaf holds entries 0 to 72, so clearing from entry 70 leaves 70 keys where 73 are
    // the least, and key 500 in entry 72 exceeds the separator 148. Cases that need a spare block
    // add one at 16384 and move the end at offset 14 to 20480, or the block would lie past the
    // end. 148 keys per node would need 148 x 28 + 4 = 4148 bytes.
    const std::vector<Case> cases = {
        {"two keys swapped", [&](std::string& f) { std::swap_ranges(f.begin() + 4096 + 4, f.begin() + 4096 + 24, f.begin() + 4096 + E + 4); }, "out of order"},
        {"a key equal to its neighbour", [&](std::string& f) { f.replace(4096 + E + 4, 20, f.substr(4096 + 4, 20)); }, "duplicate key"},
        {"a leaf key above its separator", [&](std::string& f) { f.replace(4096 + 72 * E + 4, 20, key_of(500, 20)); }, "not below"},
        {"a byte after the rightmost child", [&](std::string& f) { f[4096 + 73 * E + 10] = 1; }, "not zero"},
        {"a leaf too empty", [&](std::string& f) { std::fill(f.begin() + 4096 + 70 * E, f.begin() + 8192, '\0'); }, "fewer than 73"},
        {"a child pointer off the blocks", [&](std::string& f) { set32(f, 8192, 5000); }, "not a block of the file"},
        {"a child pointer into the header", [&](std::string& f) { set32(f, 8192 + E, 0); }, "child pointers are set"},
        {"a leaf with a child pointer", [&](std::string& f) { set32(f, 4096, 12288); }, "child pointers are set"},
        {"a node reached twice", [&](std::string& f) { set32(f, 8192 + E, 4096); }, "reached twice"},
        {"free head without the tag", [&](std::string& f) { f.resize(20480, '\0'); set32(f, 14, 20480); set32(f, 140, 16384); }, "lacks the tag FREE"},
        {"free chain in a circle", [&](std::string& f) { f.resize(20480, '\0'); set32(f, 14, 20480); set32(f, 140, 16384); f.replace(16384, 4, "FREE"); set32(f, 16388, 16384); }, "circle"},
        {"free block in the tree", [&](std::string& f) { set32(f, 140, 12288); }, "also a tree node"},
        {"a block in neither", [&](std::string& f) { f.resize(20480, '\0'); set32(f, 14, 20480); }, "neither in the tree"},
        {"end beyond the file", [&](std::string& f) { set32(f, 14, 40960); }, "beyond the file"},
        {"letters CB missing", [&](std::string& f) { f[144] = 'X'; }, "\"CB\""},
        {"header block tail", [&](std::string& f) { f[4000] = 7; }, "after the header"},
        {"keys per node beyond a block", [&](std::string& f) { f[18] = static_cast<char>(148); }, "do not make nodes that fit"},
        {"tree levels other than the height", [&](std::string& f) { f[150] = 3; }, "tree levels"},
        {"short file", [&](std::string& f) { f.resize(100); }, "fewer than the 162"},
        {"magic", [&](std::string& f) { f[3] = '_'; }, "not an index file"},
    };
    const std::string good = sound_file();
    for (const Case& c : cases) {
        std::string f = good;
        c.spoil(f);
        const auto r = indexengine::check_index_bytes(f);
        EXPECT_FALSE(r.ok()) << c.what;
        EXPECT_TRUE(names(r, c.named)) << c.what << ": " << (r.problems.empty() ? "no problem named" : r.problems[0]);
    }
}

TEST(IndexChecker, AStoredKeysPerNodeThatOpenAcceptsIsANoteAndAMarkedFileIsUnfinished) {
    std::string f = sound_file();
    f[18] = 100;  // even, and 100 x 28 + 4 fits a block: the engine works with it
    auto r = indexengine::check_index_bytes(f);
    EXPECT_TRUE(r.ok()) << (r.problems.empty() ? "" : r.problems[0]);
    ASSERT_FALSE(r.notes.empty());
    EXPECT_NE(r.notes[0].find("keys per node 100 differ from the 146"), std::string::npos) << r.notes[0];

    f = sound_file();
    // A non-zero byte 136 marks the file as unfinished. The tree itself is untouched, so ok() is
    // false here although no problem is listed.
    f[136] = 1;
    r = indexengine::check_index_bytes(f);
    EXPECT_TRUE(r.problems.empty());
    EXPECT_TRUE(r.unfinished);
    EXPECT_FALSE(r.ok()) << "a marked file is never sound";
    EXPECT_EQ(r.keys.size(), 147u) << "its keys are still listed";
    std::ostringstream out;
    indexengine::print_report(out, r, false);
    EXPECT_NE(out.str().find("index file is unfinished\n"), std::string::npos) << out.str();
}

TEST(IndexChecker, UnequalLeafDepthsAreNamed) {
    // Root over two leaves; make the right child an inner node over a leaf.
    std::string f = sound_file();
    f.resize(20480, '\0');
    set32(f, 14, 20480);
    // Block 16384: an inner node with one entry, children 12288 and ... a copy of 12288's keys.
    f.replace(16384, 4096, f.substr(12288, 4096));
    set32(f, 8192 + 28, 16384);  // root's right child
    // The left leaf is now one step below the root and 12288 two steps. Only the copy's first
    // child pointer is set; its other 73 stay 0, so the file breaks more than the depth rule.
    set32(f, 16384, 12288);
    const auto r = indexengine::check_index_bytes(f);
    EXPECT_FALSE(r.ok());
}

TEST(IndexChecker, TheProducerMakesTheFirstIndexFileTheBuilderExpects) {
    Rig r;
    dos_write("DEMO.100", std::string(100, ' '));
    mkindex::Request q;
    q.data_file = "DEMO.100";
    q.index = 12;
    q.letter = 'J';
    // Field length, start byte counted from 1, and a flag that ends up as L or R in the
    // description. Lengths 5 + 4 give the 9 stored at offset 126, and with it 240 keys per node:
    // 240 x 17 + 4 = 4084 bytes fit a block.
    q.fields = {{5, 21, false}, {4, 30, true}};
    q.unique = true;
    q.skip_blank = true;
    EXPECT_EQ(mkindex::make_first_index(q), "DEMO.J12\\DEMO.J01");
    const std::string f = dos_read("DEMO.J12\\DEMO.J01");
    ASSERT_EQ(f.size(), 8192u);
    EXPECT_EQ(le16(f, 126), 9);
    EXPECT_EQ(le16(f, 18), 240);
    EXPECT_EQ(le16(f, 20), 0) << "unique";
    const std::string d = f.substr(24, 100);
    EXPECT_EQ(d.substr(0, 3), "\x02 N");
    // The length 10 is given because the text holds a zero byte; without it the string would end
    // after two characters. 0x15 is the start byte 21, and 0x1E on the next line is 30.
    EXPECT_EQ(d.substr(10, 10), std::string("\x05\x15\x00      L", 10));
    EXPECT_EQ(d.substr(20, 10), std::string("\x04\x1E\x00      R", 10));
    EXPECT_EQ(d.substr(30), std::string(70, ' '));
    EXPECT_TRUE(indexengine::check_index_bytes(f).ok());
    // The engine opens it as the builder does (mode 4) and fills it.
    std::int16_t err = -1;
    const std::int16_t h = r.open("DEMO.J12\\DEMO.J01", 4, err);
    ASSERT_EQ(err, 0);
    EXPECT_EQ(r.insert(h, "ABCDE   7", 1), 0);
    EXPECT_EQ(r.close(h), 0);
    // An existing first file is kept unless replacing is asked for; wrong lengths are refused.
    EXPECT_THROW(mkindex::make_first_index(q), std::runtime_error);
    // Replacing is on as well, so the length alone causes this refusal: 10 against fields of 5 + 4
    // = 9.
    q.keylen = 10;
    q.replace = true;
    EXPECT_THROW(mkindex::make_first_index(q), std::runtime_error);
    q.keylen = 9;
    EXPECT_NO_THROW(mkindex::make_first_index(q));
    EXPECT_EQ(indexengine::check_index("DEMO.J12\\DEMO.J01").keys.size(), 0u);
}

// Requests that cannot give an index the builder fills are refused before anything is made.
TEST(IndexChecker, TheProducerRefusesAMissingDataFileAndKeyFieldsPastTheRecord) {
    struct Case {
        const char* what;
        const char* data_file;
        std::vector<indexengine::KeyField> fields;
        const char* says;
    };
    // A field's last byte is start + length - 1, since starts count from 1: 500 + 10 - 1 = 509, 92
    // + 10 - 1 = 101, 150 + 10 - 1 = 159.
    const std::vector<Case> cases = {
        {"no such data file", "NOPE.100", {{10, 21, false}}, "there is no data file NOPE.100"},
        {"a directory of that name", "SUB.100", {{10, 21, false}}, "there is no data file SUB.100"},
        {"a field past the record", "DEMO.100", {{10, 500, false}}, "ends at byte 509, past the 100-byte records"},
        {"a field one byte too long", "DEMO.100", {{5, 21, false}, {10, 92, false}}, "ends at byte 101"},
        {"no record length in the name", "DEMO.DAT", {{10, 21, false}}, "gives no record length"},
        {"a DT1 file is 156 bytes", "DEMO.DT1", {{10, 150, false}}, "past the 156-byte records"},
    };
    for (const Case& c : cases) {
        Rig r;
        // The files are empty, so the record length can come from the name alone: 100 from the
        // extension, 156 for DT1.
        for (const char* f : {"DEMO.100", "DEMO.DAT", "DEMO.DT1"}) dos_write(f, "");
        ASSERT_EQ(platform::machine().fs().mkdir("SUB.100"), platform::DosErr::None);
        mkindex::Request q;
        q.data_file = c.data_file;
        q.index = 3;
        q.fields = c.fields;
        // A try block instead of EXPECT_THROW, as the message text is examined too. An exception
        // of a different type passes the handler and fails the test.
        try {
            mkindex::make_first_index(q);
            ADD_FAILURE() << c.what << ": made";
        } catch (const mkindex::Refusal& e) {
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << c.what << ": " << e.what();
        }
        // The four entries are the three files and the directory made above; a fifth would be
        // output left behind by a refused request.
        const auto entries = std::distance(std::filesystem::directory_iterator(r.tm.folder()), {});
        EXPECT_EQ(entries, 4) << c.what << ": nothing made";
    }
    Rig r;
    dos_write("DEMO.100", "");
    mkindex::Request q;
    q.data_file = "DEMO.100";
    q.fields = {{10, 91, false}};  // ends at byte 100, the last one
    EXPECT_EQ(mkindex::make_first_index(q), "DEMO.I01\\DEMO.I01");
}

// The tool as the shell runs it: refusals have status 2 and make nothing.
TEST(IndexChecker, TheProducerToolRefusesWithStatus2) {
    const char* bin = std::getenv("ARCHIV_BIN");
    if (!bin) GTEST_SKIP() << "ARCHIV_BIN not set";
    platform::testing::TestMachine tm;
    tm.write_file("DEMO.100", std::string(200, ' '));
    const std::string folder = tm.folder().string();
    // std::system returns a wait status, not the exit code, hence the macros; -1 stands for an end
    // by signal. A shell that cannot find the tool gives 127, so a missing program is not taken
    // for a refusal with 2.
    const auto status = [&](const std::string& args) {
        const int s = std::system(("cd '" + folder + "' && '" + bin + "/mkindex' " + args + " >/dev/null 2>&1").c_str());
        return WIFEXITED(s) ? WEXITSTATUS(s) : -1;
    };
    EXPECT_EQ(status("--field 10,500 DEMO.100 1 I"), 2);
    EXPECT_EQ(status("--field 10,21 NOPE.100 3 I"), 2);
    EXPECT_EQ(status("--field x,21 DEMO.100 1 I"), 2);
    EXPECT_FALSE(tm.exists("DEMO.I01"));
    EXPECT_FALSE(tm.exists("NOPE.I03"));
    EXPECT_EQ(status("--field 10,21 DEMO.100 1 I"), 0);
    EXPECT_TRUE(tm.exists("DEMO.I01/DEMO.I01"));
    EXPECT_EQ(status("--field 10,21 DEMO.100 1 I"), 2) << "exists already";
}

}  // namespace
