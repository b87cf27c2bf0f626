// DOS names on the host: components, padding, cutting, case, wildcards, 8.3 visibility, escapes,
// relative paths, drives and current directories.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include "platform/cp437.h"
#include "platform/dosfs.h"
#include "platform/dirnames.h"
#include "platform/dosfs_detail.h"
#include "platform/testing/test_machine.h"

using namespace platform;
using namespace platform::testing;
using Kind = dosfs_detail::Component::Kind;
namespace fs = std::filesystem;

// Each case runs parse_component alone, with no drive or folder involved. Blanks are dropped only
// where they pad the end of the base or the extension, so "A B.TXT" and " A.TXT" are refused. What
// is too long is cut to eight and three characters instead of refused: LONGFILENAME.TEXT becomes
// LONGFILE.TEX. A second dot, an empty base or a character DOS reserves makes the component
// Invalid.
TEST(DosNames, ComponentsArePaddedCutUpperCasedOrRefused) {
    struct Case {
        // CP437 bytes, not UTF-8. The literal "\x81" "ber.txt" is split because b and e are hex
        // digits too and would otherwise be read as part of the escape.
        std::string raw;
        Kind kind;
        std::string name;
    } cases[] = {
        {"PNAME   .QZ1", Kind::Name, "PNAME.QZ1"},
        {"pname.qz1", Kind::Name, "PNAME.QZ1"},
        {"Quarn.qz1", Kind::Name, "QUARN.QZ1"},
        {"DATA    ", Kind::Name, "DATA"},
        {"NAME.", Kind::Name, "NAME"},
        {"NAME    .   ", Kind::Name, "NAME"},
        {"LONGFILENAME.TEXT", Kind::Name, "LONGFILE.TEX"},
        {"A$B~C!_(.{}@", Kind::Name, "A$B~C!_(.{}@"},
        {"\x81" "ber.txt", Kind::Name, "\x9A" "BER.TXT"},  // über -> ÜBER
        {"*.SUC", Kind::Wild, "*.SUC"},
        {"suchd???.suc", Kind::Wild, "SUCHD???.SUC"},
        {".", Kind::Dot, "."},
        {"..", Kind::DotDot, ".."},
        {"A.B.C", Kind::Invalid, ""},
        {"A/B", Kind::Invalid, ""},
        {"A B.TXT", Kind::Invalid, ""},
        {" A.TXT", Kind::Invalid, ""},
        {".TXT", Kind::Invalid, ""},
        {"A<B", Kind::Invalid, ""},
        {"A+B.TXT", Kind::Invalid, ""},
        {"A\"B", Kind::Invalid, ""},
        {"A:B", Kind::Invalid, ""},
        {"A\x01.TXT", Kind::Invalid, ""},
        {"", Kind::Invalid, ""},
    };
    for (const auto& c : cases) {
        const auto got = dosfs_detail::parse_component(c.raw);
        EXPECT_EQ(got.kind, c.kind) << c.raw;
        // A refused component is judged by its kind alone; whatever name it carries is not part of
        // the contract.
        if (c.kind != Kind::Invalid) {
            EXPECT_EQ(got.name, c.name) << c.raw;
        }
    }
}

// valid_83 judges a name as it stands and repairs nothing. "PNAME   .QZ1", the nine characters of
// LONGNAMES and "README." all fail here, while parse_component would trim or cut such names and
// accept them. Lower case is no reason to refuse.
TEST(DosNames, ValidAndTrimmedNames) {
    EXPECT_TRUE(DosFs::valid_83("PNAME.QZ1"));
    EXPECT_TRUE(DosFs::valid_83("README"));
    EXPECT_TRUE(DosFs::valid_83("quarn.qz1"));
    EXPECT_FALSE(DosFs::valid_83("PNAME   .QZ1"));
    EXPECT_FALSE(DosFs::valid_83("LONGNAMES.TXT"));
    EXPECT_FALSE(DosFs::valid_83("A.TEXT"));
    EXPECT_FALSE(DosFs::valid_83("A.B.C"));
    EXPECT_FALSE(DosFs::valid_83("README."));
    EXPECT_FALSE(DosFs::valid_83(".profile"));
    EXPECT_FALSE(DosFs::valid_83("*.TXT"));
    // trim_component takes away padding and nothing else. When the extension is blank its dot goes
    // as well, so "DATA    .   " ends as "DATA".
    EXPECT_EQ(DosFs::trim_component("PNAME   .QZ1"), "PNAME.QZ1");
    EXPECT_EQ(DosFs::trim_component("SUCHD001.SUC"), "SUCHD001.SUC");
    EXPECT_EQ(DosFs::trim_component("DATA    .   "), "DATA");
}

// Base and extension are matched apart. A pattern without a dot asks for an empty extension, so
// "*" takes README but not A.B, while "*.*" takes both. A question mark also matches a missing
// character at the end of its part: "A?.TXT" takes A.TXT and AB.TXT, but ABC.TXT has one character
// too many. Case and padding in the pattern do not count.
TEST(DosNames, WildcardsMatchAsDosDoes) {
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    } cases[] = {
        {"*.*", "A.B", true},         {"*.*", "README", true},
        {"*", "README", true},        {"*", "A.B", false},
        {"*.SUC", "SUCHD001.SUC", true}, {"*.suc", "SUCHD001.SUC", true},
        {"*.SUC", "SUCHD001.SU", false}, {"SUCHD*.SUC", "SUCHD012.SUC", true},
        {"A?.TXT", "A.TXT", true},    {"A?.TXT", "AB.TXT", true},
        {"A?.TXT", "ABC.TXT", false}, {"NAME.I*", "NAME.I01", true},
        {"NAME.I*", "NAME.IDX", true}, {"NAME.I*", "NAME.100", false},
        {"A*B.TXT", "AXYZ.TXT", true},  // DOS ignores what follows the star
        {"????????.???", "X.Y", true}, {"PNAME   .QZ1", "PNAME.QZ1", true},
        {"*.", "README", true},       {"*.", "READ.ME", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DosFs::wildcard_match(c.pattern, c.name), c.match) << c.pattern << " / " << c.name;
}

// dos_name_of_host turns a UTF-8 host name into its upper case CP437 form, or into an empty string
// when it has none. It never cuts: longname.text gives "" here, although the same text typed as a
// DOS path is cut to LONGNAME.TEX. The typed name therefore does not lead to that host file.
TEST(DosNames, HostNamesThatAreNot83AreInvisible) {
    EXPECT_EQ(dosfs_detail::dos_name_of_host("Demo.100"), "DEMO.100");
    // The length counts characters, not UTF-8 bytes. The sharp s takes two bytes on the host and
    // one in CP437, where it has no capital, so \xE1 stays as it is in the upper case name.
    EXPECT_EQ(dosfs_detail::dos_name_of_host("stra\xC3\x9F" "e.txt"), "STRA\xE1" "E.TXT");  // straße
    EXPECT_EQ(dosfs_detail::dos_name_of_host("\xC3\xBC" "ber"), "\x9A" "BER");               // über
    // The less obvious refusals: the euro sign has no place in CP437, "\xFF\xFE" is not UTF-8 at
    // all, and "toolongname" has eleven characters without an extension.
    for (const char* n : {"longname.text", "a.b.c", ".hidden", "two words", "caf\xE2\x82\xAC", "x?.txt",
                          "\xFF\xFE", "README.", "toolongname"})
        EXPECT_EQ(dosfs_detail::dos_name_of_host(n), "") << n;
}

// Drive C holds one plain DOS name, two names DOS cannot show, a subfolder and three links; drive
// D holds one file. GoogleTest builds the fixture anew for every TEST_F, so current directories
// and open handles do not carry over from one test to the next.
class DosPaths : public ::testing::Test {
protected:
    DosPaths() : tm(options()) {
        tm.write_file("archiv/Demo.100", "0123456789");
        tm.write_file("archiv/longname.text", "x");
        tm.write_file("archiv/a.b.c", "x");
        tm.write_file("archiv/sub/INNER.TXT", "inner");
        tm.write_file("other.txt", "in the root");
        // This file lies beside the folder of drive C, not in it. From a DOS path only the link
        // "out" could lead here, and the tests expect that way to be closed.
        std::ofstream(tm.folder('C').parent_path() / "SECRET.TXT") << "outside of the drive";
        // The target is inside the drive, so this link is followed and behaves like a directory.
        fs::create_directory_symlink(tm.folder('C') / "archiv", tm.folder('C') / "inlink");
        // The target is the parent of the drive's folder. Every path through this link has to fail
        // with PathNotFound, whether the file behind it exists, is about to be created or is the
        // link itself.
        fs::create_directory_symlink(tm.folder('C').parent_path(), tm.folder('C') / "out");
        // The target does not exist. A create that followed the link would bring nothing.txt into
        // being outside the drive, which OpenCreateAndRemoveAnswerAsDos checks for.
        fs::create_symlink(tm.folder('C').parent_path() / "nothing.txt", tm.folder('C') / "dangling.txt");
        tm.write_file("D.TXT", "on drive D", 'D');
    }
    // Static because the constructor calls it to initialise tm, before the fixture has any
    // finished member to work with.
    static TestMachine::Options options() {
        TestMachine::Options o;
        o.extra_drives = {'D'};
        return o;
    }
    // The host path expected for a name below drive C; files on D are named through tm.path with
    // the drive letter.
    std::string host(std::string_view rel) const { return tm.path(rel).string(); }
    // This member shares its name with the namespace alias fs. Before "::" the compiler considers
    // only namespaces, types and templates, so fs::exists still means std::filesystem while fs()
    // means the machine's file layer.
    DosFs& fs() { return tm.machine().fs(); }

    TestMachine tm;
};

// resolve compares each component with the folder's entries and returns the host's own spelling. A
// missing last component is no error: the answer is then the upper case path a create would use. A
// missing directory before it is PathNotFound, and so are wildcards, forward slashes, doubled
// backslashes and steps above the root.
TEST_F(DosPaths, ResolveFindsHostEntriesWithoutRegardToCase) {
    struct Case {
        // A std::string, because one case carries a NUL. Its length of 23 covers the 18 characters
        // of the path, the NUL and "junk"; the path has to end at the NUL.
        std::string dos;
        DosErr err;
        const char* rel;  // expected host path below C, "" when the error is not None
    } cases[] = {
        {"C:\\ARCHIV\\DEMO.100", DosErr::None, "archiv/Demo.100"},
        {"c:\\archiv\\demo    .100", DosErr::None, "archiv/Demo.100"},
        {"\\ARCHIV\\DEMO.100", DosErr::None, "archiv/Demo.100"},
        {"ARCHIV\\DEMO.100", DosErr::None, "archiv/Demo.100"},
        {"archiv\\.\\sub\\..\\Demo.100", DosErr::None, "archiv/Demo.100"},
        {std::string("C:\\ARCHIV\\DEMO.100\0junk", 23), DosErr::None, "archiv/Demo.100"},
        {"C:\\ARCHIVXYZ\\DEMO.100", DosErr::PathNotFound, ""},  // ARCHIVXY is no directory
        {"C:\\INLINK\\DEMO.100", DosErr::None, "inlink/Demo.100"},
        {"C:\\ARCHIV\\NEU.TXT", DosErr::None, "archiv/NEU.TXT"},
        {"C:\\archiv\\neu.txt", DosErr::None, "archiv/NEU.TXT"},  // new names are upper case
        {"C:\\ARCHIV\\LONGNAME.TEXT", DosErr::None, "archiv/LONGNAME.TEX"},
        {"C:\\", DosErr::None, ""},
        {"C:\\..", DosErr::PathNotFound, ""},
        {"C:\\ARCHIV\\..\\..\\OTHER.TXT", DosErr::PathNotFound, ""},
        {"..\\OTHER.TXT", DosErr::PathNotFound, ""},
        {"C:\\OUT\\SECRET.TXT", DosErr::PathNotFound, ""},
        {"C:\\OUT\\C\\OTHER.TXT", DosErr::PathNotFound, ""},
        {"C:\\OUT", DosErr::PathNotFound, ""},
        {"C:\\DANGLING.TXT", DosErr::PathNotFound, ""},
        {"C:\\NODIR\\X.TXT", DosErr::PathNotFound, ""},
        {"C:\\ARCHIV\\\\DEMO.100", DosErr::PathNotFound, ""},
        {"C:/ARCHIV/DEMO.100", DosErr::PathNotFound, ""},
        {"C:\\ARCHIV\\*.100", DosErr::PathNotFound, ""},
        {"Q:\\X.TXT", DosErr::InvalidDrive, ""},
        {"1:\\X.TXT", DosErr::InvalidDrive, ""},
        {"d:\\d.txt", DosErr::None, ""},
    };
    for (const auto& c : cases) {
        const auto r = fs().resolve(c.dos);
        EXPECT_EQ(r.err, c.err) << c.dos;
        // Two successful cases leave rel empty, the root of C and the file on D. They are compared
        // after the loop, since host() can only name entries below C.
        if (c.err == DosErr::None && *c.rel) {
            EXPECT_EQ(r.host, host(c.rel)) << c.dos;
        }
    }
    EXPECT_EQ(fs().resolve("C:\\").host, tm.folder('C').string());
    // The dos member is the normalised path: drive letter added, padding gone, all upper case,
    // even though the host entry is spelled Demo.100.
    EXPECT_EQ(fs().resolve("c:\\archiv\\demo    .100").dos, "C:\\ARCHIV\\DEMO.100");
    EXPECT_EQ(fs().resolve("d:\\d.txt").host, tm.path("D.TXT", 'D').string());
}

// The same path gets different answers from the three calls. A wildcard or a forbidden character
// in the last component is FileNotFound for open and remove but PathNotFound for create. An
// existing directory is AccessDenied for all three, and a bad directory part or drive gives one
// error everywhere.
TEST_F(DosPaths, OpenCreateAndRemoveAnswerAsDos) {
    struct Case {
        const char* dos;
        DosErr open, create, remove;
    } cases[] = {
        {"C:\\ARCHIV\\MISSING.TXT", DosErr::FileNotFound, DosErr::None, DosErr::FileNotFound},
        {"C:\\NODIR\\MISSING.TXT", DosErr::PathNotFound, DosErr::PathNotFound, DosErr::PathNotFound},
        {"C:\\ARCHIV\\*.100", DosErr::FileNotFound, DosErr::PathNotFound, DosErr::FileNotFound},
        {"C:\\ARCHIV\\DEMO?.100", DosErr::FileNotFound, DosErr::PathNotFound, DosErr::FileNotFound},
        {"C:\\ARCHIV\\A<B.TXT", DosErr::FileNotFound, DosErr::PathNotFound, DosErr::FileNotFound},
        {"C:\\ARCHIV\\LONGNAME.TEXT", DosErr::FileNotFound, DosErr::None, DosErr::FileNotFound},
        {"C:\\ARCHIV\\A.B.C", DosErr::FileNotFound, DosErr::PathNotFound, DosErr::FileNotFound},
        {"C:\\ARCHIV", DosErr::AccessDenied, DosErr::AccessDenied, DosErr::AccessDenied},
        {"C:\\OUT\\SECRET.TXT", DosErr::PathNotFound, DosErr::PathNotFound, DosErr::PathNotFound},
        {"C:\\OUT\\NEW.TXT", DosErr::PathNotFound, DosErr::PathNotFound, DosErr::PathNotFound},
        {"C:\\DANGLING.TXT", DosErr::PathNotFound, DosErr::PathNotFound, DosErr::PathNotFound},
        {"Q:\\X.TXT", DosErr::InvalidDrive, DosErr::InvalidDrive, DosErr::InvalidDrive},
    };
    for (const auto& c : cases) {
        // The open has to come first: the create below would make a missing file exist and hide
        // the FileNotFound expected here.
        const auto o = fs().open(c.dos, 0, 0);
        EXPECT_EQ(o.err, c.open) << c.dos;
        // Handle 0 stands for no handle, so only a successful open is closed. An open file left
        // behind could disturb the create and remove that follow.
        if (o.handle) fs().close(o.handle);
        const auto k = fs().create(c.dos);
        EXPECT_EQ(k.err, c.create) << c.dos;
        if (k.handle) fs().close(k.handle);
        // Where the create succeeded there is now a file, so the remove must succeed too, and it
        // clears the folder for the next case. The remove column therefore counts only for paths
        // that create refused.
        if (c.create == DosErr::None) EXPECT_EQ(fs().remove(c.dos), DosErr::None) << c.dos;
        else EXPECT_EQ(fs().remove(c.dos), c.remove) << c.dos;
    }
    // The invisible host files were never touched.
    EXPECT_EQ(tm.read_file("archiv/longname.text"), "x");
    EXPECT_EQ(tm.read_file("archiv/a.b.c"), "x");
    // NEW.TXT would be here if create had gone through "out", and nothing.txt if it had written
    // through the dangling link.
    EXPECT_FALSE(fs::exists(tm.folder('C').parent_path() / "NEW.TXT"));
    EXPECT_FALSE(fs::exists(tm.folder('C').parent_path() / "nothing.txt"));
}

// The paths are typed in lower case and the host entries come out in upper case. The mkdir path is
// relative, so it also depends on the current directory still being the root.
TEST_F(DosPaths, NewFilesAndDirectoriesAreCreatedUpperCase) {
    auto k = fs().create("C:\\archiv\\neu.txt");
    ASSERT_EQ(k.err, DosErr::None);
    fs().close(k.handle);
    EXPECT_TRUE(tm.exists("archiv/NEU.TXT"));
    EXPECT_EQ(fs().mkdir("archiv\\neudir"), DosErr::None);
    EXPECT_TRUE(fs::is_directory(tm.path("archiv/NEUDIR")));
    // The byte \x81 passes through two conversions: upper case within CP437 gives \x9A, and that
    // is written to the host as the UTF-8 bytes \xC3\x9C.
    k = fs().create(std::string("C:\\") + "\x81" "ber.txt");  // CP437 ü
    ASSERT_EQ(k.err, DosErr::None);
    fs().close(k.handle);
    EXPECT_TRUE(tm.exists("\xC3\x9C" "BER.TXT"));  // UTF-8 Ü
}

// The steps build on each other. C is put in ARCHIV\SUB and D in WORK, then relative paths are
// resolved first with C current and later with D current.
TEST_F(DosPaths, EachDriveKeepsItsOwnCurrentDirectory) {
    EXPECT_EQ(fs().current_drive(), 'C');
    // current_dir leaves out the drive letter and the leading backslash, so the root is an empty
    // string.
    EXPECT_EQ(fs().current_dir(), "");
    ASSERT_EQ(fs().mkdir("D:\\WORK"), DosErr::None);
    EXPECT_EQ(fs().chdir("archiv\\SUB"), DosErr::None);
    EXPECT_EQ(fs().chdir("D:\\work"), DosErr::None);
    EXPECT_EQ(fs().current_drive(), 'C');  // a chdir on D: does not change the drive
    EXPECT_EQ(fs().current_dir('C'), "ARCHIV\\SUB");
    EXPECT_EQ(fs().current_dir('d'), "WORK");
    // The empty path and "." both mean the current directory itself. The host side keeps the
    // spelling on disk, archiv/sub, while the DOS side says ARCHIV\SUB.
    EXPECT_EQ(fs().resolve("").host, host("archiv/sub"));  // where a chain start runs on
    EXPECT_EQ(fs().resolve(".").dos, "C:\\ARCHIV\\SUB");
    EXPECT_EQ(fs().resolve("INNER.TXT").host, host("archiv/sub/INNER.TXT"));
    EXPECT_EQ(fs().resolve("..\\DEMO.100").host, host("archiv/Demo.100"));
    EXPECT_EQ(fs().set_current_drive('d'), DosErr::None);
    // No backslash follows the colon, so the path starts in C's own current directory, although D
    // is the current drive by now.
    EXPECT_EQ(fs().resolve("C:INNER.TXT").host, host("archiv/sub/INNER.TXT"));
    EXPECT_EQ(fs().resolve("X.TXT").dos, "D:\\WORK\\X.TXT");
    // A refused drive change must leave the current drive as it was, here D.
    EXPECT_EQ(fs().set_current_drive('Q'), DosErr::InvalidDrive);
    EXPECT_EQ(fs().current_drive(), 'D');
    EXPECT_EQ(fs().chdir("C:\\NODIR"), DosErr::PathNotFound);
    // The target exists but is a file, and chdir answers just as it does for a missing directory.
    EXPECT_EQ(fs().chdir("C:\\ARCHIV\\DEMO.100"), DosErr::PathNotFound);
    // D is current here, so this moves only the directory remembered for C.
    EXPECT_EQ(fs().chdir("C:\\"), DosErr::None);
    EXPECT_EQ(fs().current_dir('C'), "");
    EXPECT_TRUE(fs().drive_mapped('c'));
    EXPECT_FALSE(fs().drive_mapped('Q'));
    EXPECT_EQ(fs().drive_folder('Q'), "");
}

// These DosFs objects are built directly from settings and a start folder, apart from the one in
// tm. The start folder is looked for below the mapped drive folders: the drive that holds it
// becomes current and the rest of the path becomes its current directory. Other drives begin in
// their root.
TEST_F(DosPaths, TheStartFolderGivesTheCurrentDriveAndDirectory) {
    Settings s;
    // The setting is a list of drive=folder pairs separated by semicolons.
    s.set("DOS_DRIVES", "C=" + tm.folder('C').string() + ";D=" + tm.folder('D').string());
    DosFs inside_c(s, host("archiv/sub"));
    EXPECT_EQ(inside_c.current_drive(), 'C');
    EXPECT_EQ(inside_c.current_dir(), "ARCHIV\\SUB");
    DosFs on_d(s, tm.folder('D').string());
    EXPECT_EQ(on_d.current_drive(), 'D');
    EXPECT_EQ(on_d.current_dir(), "");
    EXPECT_EQ(on_d.current_dir('C'), "");
    // Without DOS_DRIVES drive C is the start folder.
    DosFs plain(Settings{}, host("archiv"));
    // The start folder itself becomes the root of C, so the current directory is empty here and
    // not ARCHIV, and DEMO.100 is found directly in the root.
    EXPECT_EQ(plain.current_drive(), 'C');
    EXPECT_EQ(plain.current_dir(), "");
    EXPECT_EQ(plain.drive_folder('C'), host("archiv"));
    EXPECT_EQ(plain.resolve("DEMO.100").host, host("archiv/Demo.100"));
    // A start folder whose name DOS cannot see leaves the drive in its root.
    fs::create_directory(tm.path("Long Folder Name"));
    // Blanks and sixteen characters leave this folder without a DOS name, so no current directory
    // could be spelled for it. The drive is still recognised as C.
    DosFs hidden(s, host("Long Folder Name"));
    EXPECT_EQ(hidden.current_drive(), 'C');
    EXPECT_EQ(hidden.current_dir(), "");
}

// A mapped drive without its folder differs from an unmapped one. It counts as mapped and may even
// be made current; only an access to it fails, with DriveNotReady where an unknown letter gives
// InvalidDrive.
TEST_F(DosPaths, AMissingDriveFolderIsADriveNotReady) {
    Settings s;
    s.set("DOS_DRIVES", "C=" + tm.folder('C').string() + ";A=" + (tm.folder('C').parent_path() / "nodisk").string());
    DosFs f(s, tm.folder('C').string());
    EXPECT_TRUE(f.drive_mapped('A'));
    EXPECT_EQ(f.open("A:\\X.TXT", 0, 0).err, DosErr::DriveNotReady);
    EXPECT_EQ(f.create("A:X.TXT").err, DosErr::DriveNotReady);
    FindState st;
    EXPECT_EQ(f.find_first("A:\\*.*", 0x27, st), DosErr::DriveNotReady);
    // Selecting the drive does not look at its folder. The plain X.TXT on the next line then goes
    // to A, which is where the error shows.
    EXPECT_EQ(f.set_current_drive('A'), DosErr::None);
    EXPECT_EQ(f.resolve("X.TXT").err, DosErr::DriveNotReady);
}

// find_first already puts the first match into st.current, so the loops take an entry before they
// ask for the next. Starting with find_next would lose one.
TEST_F(DosPaths, ListingsShowOnly83NamesUpperCase) {
    FindState st;
    // The attribute 0x10 asks for directories in addition to files, which is why both SUB and
    // DEMO.100 turn up.
    ASSERT_EQ(fs().find_first("C:\\ARCHIV\\*.*", 0x10, st), DosErr::None);
    std::vector<std::string> names;
    do names.push_back(st.current.name);
    while (fs().find_next(st) == DosErr::None);
    // The order of a listing depends on the host, so the names are sorted before they are
    // compared; the map does the same for the root below.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{".", "..", "DEMO.100", "SUB"}));
    // The root: no "." and "..", the escaping link is not listed, the inner one is, as the
    // directory it leads to and flagged as a link.
    ASSERT_EQ(fs().find_first("C:\\*.*", 0x10, st), DosErr::None);
    std::map<std::string, std::pair<int, bool>> seen;  // name: attribute, link
    do seen[st.current.name] = {st.current.attr, st.current.link};
    while (fs().find_next(st) == DosErr::None);
    const std::map<std::string, std::pair<int, bool>> expected = {
        {"ARCHIV", {0x10, false}}, {"INLINK", {0x10, true}}, {"OTHER.TXT", {0x20, false}}};
    EXPECT_EQ(seen, expected);
    // A search without wildcards finds the one entry of that name and reports the link flag for it
    // as a listing does.
    ASSERT_EQ(fs().find_first("C:\\INLINK", 0x10, st), DosErr::None);
    EXPECT_TRUE(st.current.link);
    ASSERT_EQ(fs().find_first("C:\\INLINK\\DEMO.100", 0x27, st), DosErr::None);
    EXPECT_FALSE(st.current.link);  // a file reached through a link is no link itself
}

// Another program may change a folder between two lookups: a name found before is looked for
// again on the host, and a name absent before is looked for again unless the folder provably did
// not change.
TEST_F(DosPaths, FolderChangedBetweenLookupsNeverFindsARemovedFileNorMissesANewOne) {
    // Changes made through this path go straight to the host, so the DosFs is not told about them,
    // just as with another program.
    const fs::path dir = tm.folder('C') / "archiv";
    // The host spelling Mix7.txt differs from the DOS name MIX7.TXT, so the right entry cannot be
    // had by using the DOS name as it is. Each file holds its own number, which later shows that
    // MIX99.TXT is the former Mix10.txt.
    for (int i = 0; i < 50; ++i) std::ofstream(dir / ("Mix" + std::to_string(i) + ".txt")) << i;
    // file_id gives no value for a name that is absent, so it serves as the test for existence.
    const auto there = [&](const char* dos) { return fs().file_id(dos).has_value(); };
    FindState st;
    ASSERT_EQ(fs().find_first("C:\\ARCHIV\\*.*", 0x27, st), DosErr::None);  // the listing is kept
    ASSERT_TRUE(there("C:\\ARCHIV\\MIX7.TXT"));
    ASSERT_TRUE(there("C:\\ARCHIV\\DEMO.100"));

    // The order matters: "renamed in" changes nothing itself and finds the Demo.200 that the step
    // before it made.
    struct Step {
        const char* what;
        std::function<void()> change;
        const char* dos;
        bool exists;
        const char* rel;  // the host entry found
    } steps[] = {
        {"removed", [&] { fs::remove(dir / "Mix7.txt"); }, "C:\\ARCHIV\\MIX7.TXT", false, ""},
        {"renamed away", [&] { fs::rename(dir / "Demo.100", dir / "Demo.200"); }, "C:\\ARCHIV\\DEMO.100", false, ""},
        {"renamed in", [] {}, "C:\\ARCHIV\\DEMO.200", true, "archiv/Demo.200"},
        {"new in mixed case", [&] { std::ofstream(dir / "Neu.Txt") << "n"; }, "C:\\ARCHIV\\NEU.TXT", true, "archiv/Neu.Txt"},
        {"replaced in another case", [&] { fs::remove(dir / "Mix8.txt"); std::ofstream(dir / "mIX8.TXT") << "8"; },
         "C:\\ARCHIV\\MIX8.TXT", true, "archiv/mIX8.TXT"},
        {"a new directory", [&] { fs::create_directory(dir / "Sub2"); std::ofstream(dir / "Sub2" / "In.txt") << "i"; },
         "C:\\ARCHIV\\SUB2\\IN.TXT", true, "archiv/Sub2/In.txt"},
    };
    for (const Step& s : steps) {
        // Looked up (and so kept) before the change, as another program makes it.
        (void)fs().resolve(s.dos);
        // The lookup just above may have stored the old answer. From here on that answer is out of
        // date, and the checks below must not get it back.
        s.change();
        EXPECT_EQ(there(s.dos), s.exists) << s.what;
        if (s.exists) {
            // Existence is not enough. After the replacement the path has to say mIX8.TXT; the
            // spelling kept from before, Mix8.txt, names a file that is gone.
            EXPECT_EQ(fs().resolve(s.dos).host, host(s.rel)) << s.what;
            const auto o = fs().open(s.dos, 0, 0);
            EXPECT_EQ(o.err, DosErr::None) << s.what;
            if (o.handle) fs().close(o.handle);
        } else {
            // The folder is still there, so a vanished file is FileNotFound. PathNotFound is kept
            // for the folder itself going away, as at the end of this test.
            EXPECT_EQ(fs().open(s.dos, 0, 0).err, DosErr::FileNotFound) << s.what;
        }
    }
    // The program's own removals and renames over a kept listing.
    EXPECT_EQ(fs().remove("C:\\ARCHIV\\MIX9.TXT"), DosErr::None);
    EXPECT_FALSE(there("C:\\ARCHIV\\MIX9.TXT"));
    EXPECT_EQ(fs().rename("C:\\ARCHIV\\MIX10.TXT", "C:\\ARCHIV\\MIX99.TXT"), DosErr::None);
    EXPECT_FALSE(there("C:\\ARCHIV\\MIX10.TXT"));
    EXPECT_EQ(tm.read_file("archiv/MIX99.TXT"), "10");
    // A folder that goes after a name in it was found: the path is not found.
    fs::rename(tm.folder('C') / "archiv", tm.folder('C') / "gone");
    EXPECT_EQ(fs().open("C:\\ARCHIV\\MIX11.TXT", 0, 0).err, DosErr::PathNotFound);
}

// FolderNames is tested alone, with made-up stat values and no disk. A kept listing may vouch for
// a name's absence only if the folder still shows the same identity, size and times, and if the
// listing was made well after the last change.
TEST(DosFolderNames, AnAbsentNameIsTrustedOnlyForAFolderUnchangedSinceLongBeforeItsListing) {
    using dosfs_detail::FolderNames;
    struct stat before {};
    before.st_dev = 1;
    before.st_ino = 2;
    before.st_size = 4096;
    before.st_mtim = {1000, 0};
    before.st_ctim = {1000, 0};
    // The folder last changed at second 1000. At 1001 a further change might still fall on the
    // same timestamp and go unnoticed, so that listing is not relied on; at 1010 it is.
    const struct timespec late {1010, 0}, soon {1001, 0};
    struct Case {
        const char* what;
        struct timespec listed_at;
        std::function<void(struct stat&)> change;
        bool current;
    } cases[] = {
        {"unchanged", late, [](struct stat&) {}, true},
        {"listed within the clock's granularity", soon, [](struct stat&) {}, false},
        {"modified", late, [](struct stat& s) { s.st_mtim.tv_nsec = 1; }, false},
        {"status changed", late, [](struct stat& s) { s.st_ctim.tv_sec = 1005; }, false},
        {"grew", late, [](struct stat& s) { s.st_size = 8192; }, false},
        {"another folder", late, [](struct stat& s) { s.st_ino = 3; }, false},
    };
    for (const Case& c : cases) {
        FolderNames names;
        // A folder that was never listed is not current, whatever its stat says.
        EXPECT_FALSE(names.current("/d", before)) << c.what;
        names.begin("/d", before, c.listed_at);
        names.add("/d", "A.TXT", "a.txt");
        // The change works on a copy, so every case differs from the recorded state only in what
        // its own function sets.
        struct stat now = before;
        c.change(now);
        EXPECT_EQ(names.current("/d", now), c.current) << c.what;
    }
    // Spellings: the preferred ones first, then listing order; a removal takes one away.
    FolderNames names;
    names.begin("/d", before, late);
    // Three host files can share one DOS name where the host tells upper and lower case apart, so
    // FolderNames keeps all the spellings.
    for (const char* h : {"Ab.txt", "AB.TXT", "ab.txt"}) names.add("/d", "AB.TXT", h);
    EXPECT_EQ(names.spellings("/d", "AB.TXT", {"ab.txt", "AB.TXT"}),
              (std::vector<std::string>{"ab.txt", "AB.TXT", "Ab.txt"}));
    // Only the named spelling goes. AB.TXT is still asked for first on the next line, but a
    // preferred spelling that is not listed is not added, and the other two keep their listing
    // order.
    names.removed("/d", "AB.TXT", "AB.TXT");
    EXPECT_EQ(names.spellings("/d", "AB.TXT", {"AB.TXT"}), (std::vector<std::string>{"Ab.txt", "ab.txt"}));
    EXPECT_TRUE(names.spellings("/d", "X.TXT", {}).empty());
}
