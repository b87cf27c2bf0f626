// Data, mask and index files too large for DOS (2^31 bytes and more, sparse here) before the
// builder: it names the file with its real size, touches nothing, and goes on with what it can.
#include <filesystem>

#include "fixture.h"
#include "platform/cp437.h"
#include "platform/dosfs.h"
#include "platform/testing/sparse_file.h"

using namespace buildertest;
using indexbuilder::kQAZP;
using platform::RunOutcome;
using platform::testing::FileLook;
using platform::testing::look_at;
using platform::testing::make_sparse;
namespace keys = platform::keys;

namespace {

struct SizeCase {
    std::uint64_t bytes;
    std::vector<std::string> box;  // rows 17 on, from column 11 ("" where nothing is checked)
};

// The four sizes of the table: the largest DOS file, and three beyond it.
std::vector<std::uint64_t> sizes() { return {0x7FFFFFFFull, 0x80000000ull, 2'200'000'100ull, 3'000'000'000ull}; }

// The rows are the box's lines from top to bottom. The name must be given as the box shows it:
// blank-padded for the data file and the mask, unpadded for index files and the hand-off file.
std::vector<std::string> too_large_box(std::string_view name, std::uint64_t bytes, std::string_view consequence) {
    return {"Datei zu groß", "Datei                : " + std::string(name), "Dateigröße           : " + std::to_string(bytes),
            "Höchstens            : 2147483647", std::string(consequence)};
}

// A screen copy of the first box of the builder, and what it says in rows 17 on.
void expect_box(const ScreenGrab& grab, const std::vector<std::string>& rows, std::uint64_t bytes) {
    // A failed ASSERT leaves only this function, so the calling test still goes on to its own
    // checks.
    ASSERT_TRUE(grab.taken()) << bytes;
    // Widths are measured in CP437 because UTF-8 takes two bytes for an umlaut or ß: "Datei zu
    // groß" is 14 bytes but 13 columns. Only the expected width is compared, so the frame and the
    // rest of the row do not matter.
    for (std::size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(grab.text(17 + static_cast<int>(i), 11, static_cast<int>(platform::cp437::from_utf8(rows[i]).size())), rows[i])
            << bytes;
}

// Two indexes are set up so that a test can spoil one and see whether the other is still built.
void prepare(Archive& a) {
    a.mask();
    std::vector<std::string> parts;
    for (int i = 1; i <= 5; ++i) parts.push_back("rec0" + std::to_string(i));
    a.data(parts);
    a.index(1, {field(10, 21)});
    a.index(2, {field(5, 21)});
    a.hand_off(1);
    a.token();
}

}  // namespace

// Each of the four sizes ends in a box, though not the same one, and the run still goes on to its
// next program. The two boxes differ in their first row, which is what the grab waits for.
TEST(LargeFiles, ADataFileTooLargeIsNamedWithItsRealSizeAndNoIndexIsTouched) {
    for (const std::uint64_t bytes : sizes()) {
        Archive a;
        prepare(a);
        const std::string data = a.tm.read_file("ARCHIV/DEMO.100");
        // A host without sparse files would have to store gigabytes, so the test is skipped there
        // rather than failed.
        if (!make_sparse(a.tm.path("ARCHIV/DEMO.100"), data, bytes)) GTEST_SKIP() << "no sparse files here";
        // Taken after the file has grown, since it is the enlarged file that the run must leave
        // alone.
        const FileLook before = look_at(a.tm.path("ARCHIV/DEMO.100"));
        const std::string index = a.tm.read_file(a.index_file(1, 1));
        // 2^31 - 1 bytes can be used, but are no whole number of 100-byte records.
        const bool usable = !platform::too_large(static_cast<std::int64_t>(bytes));
        ScreenGrab grab(a.tm, 17, 11, usable ? "Satzlänge fehlerhaft" : "Datei zu groß");
        // Closes the box; the grab has copied the screen before the script gets to press this key.
        a.tm.keys(keys::Enter);
        EXPECT_EQ(a.run(kQAZP).end, RunOutcome::End::Chain) << bytes;
        expect_box(grab,
                   usable ? std::vector<std::string>{"Satzlänge fehlerhaft", "Satzlänge lt. Maske : 100",
                                                     "Dateiendung          : 100", "Dateigröße           : 2147483647"}
                          : too_large_box("DEMO    .100", bytes, "Indizes werden nicht erstellt"),
                   bytes);
        EXPECT_TRUE(look_at(a.tm.path("ARCHIV/DEMO.100")) == before) << bytes;
        EXPECT_EQ(a.tm.read_file(a.index_file(1, 1)), index) << bytes;
        // 8192 bytes is the size of the empty file that index() wrote, so an unchanged size means
        // that no keys were added.
        EXPECT_EQ(a.tm.read_file(a.index_file(2, 1)).size(), 8192u) << bytes << ": no index was built";
    }
}

// Unlike a data file, an index file of 2^31 - 1 bytes raises no complaint: a build from record 1
// creates it anew, so its old size does not matter. From 2^31 bytes on, index 1 is left as it is.
TEST(LargeFiles, AnIndexFileTooLargeIsNamedAndLeftAndTheNextIndexIsBuilt) {
    for (const std::uint64_t bytes : sizes()) {
        Archive a;
        prepare(a);
        const std::string index = a.tm.read_file(a.index_file(1, 1));
        if (!make_sparse(a.tm.path(a.index_file(1, 1)), index, bytes)) GTEST_SKIP() << "no sparse files here";
        const FileLook before = look_at(a.tm.path(a.index_file(1, 1)));
        const bool usable = !platform::too_large(static_cast<std::int64_t>(bytes));
        ScreenGrab grab(a.tm, 17, 11, "Datei zu groß");
        // Enter is queued only when a box is due, as the usable size shows none that would take
        // the key.
        if (!usable) a.tm.keys(keys::Enter);
        EXPECT_EQ(a.run(kQAZP).end, RunOutcome::End::Chain) << bytes;
        if (usable) {
            EXPECT_FALSE(grab.taken()) << bytes;
            EXPECT_EQ(a.recnos(1, 1), (std::vector<std::uint32_t>{1, 2, 3, 4, 5})) << "re-created and built anew";
        } else {
            expect_box(grab, too_large_box("DEMO.I01", bytes, "Index wird nicht erstellt"), bytes);
            EXPECT_TRUE(look_at(a.tm.path(a.index_file(1, 1))) == before) << bytes;
        }
        // Holds for all four sizes: trouble with index 1 must not keep index 2 from being built.
        EXPECT_EQ(a.recnos(2, 1), (std::vector<std::uint32_t>{1, 2, 3, 4, 5})) << bytes;
    }
}

// Without a readable mask or hand-off file no index can be built at all, so there is one box for
// the whole run, not one per index, and the next program is still started.
TEST(LargeFiles, AMaskOrAHandOffFileTooLargeIsNamedAndNothingIsIndexed) {
    struct Case {
        const char* file;  // host path
        const char* name;  // as the box names it
        const char* consequence;
    };
    for (const Case& c : {Case{"ARCHIV/DEMO.MSK", "DEMO    .MSK", "Indizes werden nicht erstellt"},
                          Case{"QAZX.QZ1", "QAZX.QZ1", "Datei wird nicht gelesen"}}) {
        Archive a;
        prepare(a);
        const std::string index = a.tm.read_file(a.index_file(1, 1));
        if (!make_sparse(a.tm.path(c.file), a.tm.read_file(c.file), 3'000'000'000ull)) GTEST_SKIP() << "no sparse files here";
        ScreenGrab grab(a.tm, 17, 11, "Datei zu groß");
        a.tm.keys(keys::Enter);
        EXPECT_EQ(a.run(kQAZP).end, RunOutcome::End::Chain) << c.file;
        expect_box(grab, too_large_box(c.name, 3'000'000'000ull, c.consequence), 3'000'000'000ull);
        EXPECT_EQ(a.tm.read_file(a.index_file(1, 1)), index) << c.file;
        // The size is asked of the host file system, which shows that the file was neither cut nor
        // replaced by a smaller one.
        EXPECT_EQ(std::filesystem::file_size(a.tm.path(c.file)), 3'000'000'000ull) << c.file;
    }
}

TEST(LargeFiles, AContinuationFileTooLargeIsNamedAndLeftWhenARunGoesOnInIt) {
    Archive a;
    prepare(a);
    a.limit("3");
    // The rest of the test needs the two files this run makes, so a failure here stops it.
    ASSERT_EQ(a.run(kQAZP).end, RunOutcome::End::Chain);  // files 01 (records 1 to 3) and 02 (4, 5)
    const std::string index = a.tm.read_file(a.index_file(1, 2));
    if (!make_sparse(a.tm.path(a.index_file(1, 2)), index, 3'000'000'000ull)) GTEST_SKIP() << "no sparse files here";
    const FileLook before = look_at(a.tm.path(a.index_file(1, 2)));
    std::vector<std::string> parts;
    for (int i = 1; i <= 7; ++i) parts.push_back("rec0" + std::to_string(i));
    // Writes the whole data file again with records 1 to 5 unchanged and 6 and 7 added; the
    // hand-off then starts at 6, so the run has to continue in file 02.
    a.data(parts);
    a.hand_off(6);
    // The first run used up its token.
    a.token();
    ScreenGrab grab(a.tm, 17, 11, "Datei zu groß");
    a.tm.keys(keys::Enter);
    EXPECT_EQ(a.run(kQAZP).end, RunOutcome::End::Chain);
    expect_box(grab, too_large_box("DEMO.I02", 3'000'000'000ull, "Index wird nicht erstellt"), 3'000'000'000ull);
    EXPECT_TRUE(look_at(a.tm.path(a.index_file(1, 2))) == before);
    // Records 6 and 7 are not diverted into a new file when file 02 cannot be used, as that would
    // leave a gap in the index.
    EXPECT_FALSE(a.tm.exists(a.index_file(1, 3))) << "index 1 goes no further";
    // With three keys a file, record 6 fills file 02 behind 4 and 5, and record 7 opens file 03.
    EXPECT_EQ(a.recnos(2, 2), (std::vector<std::uint32_t>{4, 5, 6})) << "index 2 goes on";
    EXPECT_EQ(a.recnos(2, 3), (std::vector<std::uint32_t>{7}));
}
