/*
 * Checks the project file, whose two lines name a mask and a data file, and the padded path form
 * those names are brought into. Each line is first judged by a loose soundness rule, then mended
 * to an 8.3 name filled with blanks where that is possible. State, path and path_form are separate
 * results: a sound line may still have no path form, and a path may be present though its line was
 * not checked.
 */
#include <gtest/gtest.h>

#include <string>

#include "formats/pname.h"

namespace {

using formats::LineState;

const std::string kMask = "C:\\ARCHIV\\DEMO    .MSK";
const std::string kData = "C:\\ARCHIV\\DEMO    .100";

// A line needs a colon with backslash and a dot, and neither NUL nor 0x1A. The case with a NUL
// passes its length of 12, since the string would otherwise end at the NUL and fail for want of a
// dot.
TEST(ProjectFile, LineSoundness) {
    const struct {
        std::string line;
        bool sound;
    } cases[] = {
        {kData, true},
        {"", false},
        {"      ", false},
        {"C:ARCHIV\\DEMO.100", false},          // no ":\"
        {"C:\\ARCHIV\\DEMO", false},            // no "."
        {std::string("C:\\DEMO\0.100", 12), false},
        {"C:\\DEMO\x1A.100", false},
        {"x.y:\\", true},                       // the rule asks no more
    };
    for (const auto& c : cases) EXPECT_EQ(formats::project_line_sound(c.line), c.sound) << c.line;
}

TEST(ProjectFile, TwoSoundLines) {
    const auto p = formats::read_project_file(formats::write_project_file(kMask, kData));
    EXPECT_TRUE(p.found);
    EXPECT_EQ(p.lines, 2);
    EXPECT_EQ(p.mask.state, LineState::Sound);
    EXPECT_EQ(p.mask.path, kMask);
    EXPECT_TRUE(p.mask.path_form);
    EXPECT_EQ(p.data.state, LineState::Sound);
    EXPECT_EQ(p.data.path, kData);
    EXPECT_EQ(formats::write_project_file(kMask, kData), kMask + "\r\n" + kData + "\r\n");
}

TEST(ProjectFile, MissingOrShortFileFailsBothLines) {
    // The second input has 7 + 2 + 7 + 1 = 17 bytes, one below the least size of 18, and is
    // treated just like an absent file although both its paths are sound.
    for (const auto& bytes : {std::optional<std::string_view>{}, std::optional<std::string_view>{"C:\\AB.C\r\nC:\\AB.C\r"}}) {
        const auto p = formats::read_project_file(bytes);
        EXPECT_FALSE(p.found);
        EXPECT_EQ(p.mask.state, LineState::Failed);
        EXPECT_EQ(p.data.state, LineState::Failed);
        EXPECT_EQ(p.mask.path, formats::kNoFileMark);
        EXPECT_EQ(p.data.path, formats::kNoFileMark);
    }
    // 18 bytes are read.
    const auto p18 = formats::read_project_file("C:\\AB.C\r\nC:\\AB.C\r\n");
    EXPECT_TRUE(p18.found);
    EXPECT_EQ(p18.mask.state, LineState::Sound);
    EXPECT_EQ(p18.data.state, LineState::Sound);
}

TEST(ProjectFile, LinesMayEndWithALoneLineFeedOrCarriageReturn) {
    for (const char* end : {"\n", "\r"}) {
        const auto p = formats::read_project_file(kMask + end + kData + end);
        EXPECT_EQ(p.lines, 2);
        EXPECT_EQ(p.mask.path, kMask);
        EXPECT_EQ(p.data.path, kData);
    }
    // The end of the input also ends a line, so the data path is not lost.
    const auto no_end = formats::read_project_file(kMask + "\r\n" + kData);  // last line unended
    EXPECT_EQ(no_end.data.state, LineState::Sound);
    EXPECT_EQ(no_end.data.path, kData);
}

// The lines are judged apart. A failed path is replaced by a placeholder in the shape of a path,
// so state has to be looked at before path is used.
TEST(ProjectFile, AFailingLineIsMarkedAndTheOtherStands) {
    const auto p = formats::read_project_file("C:ARCHIV\\DEMO    .MSK\r\n" + kData + "\r\n");
    EXPECT_EQ(p.mask.state, LineState::Failed);
    EXPECT_EQ(p.mask.path, "-:--------.---");
    EXPECT_EQ(p.data.state, LineState::Sound);
    EXPECT_EQ(p.data.path, kData);
}

TEST(ProjectFile, OneLineLeavesTheMaskUncheckedAndFailsTheData) {
    const auto p = formats::read_project_file(kMask + "\r\n");
    EXPECT_TRUE(p.found);
    EXPECT_EQ(p.lines, 1);
    // With one line the mask path is filled in but never judged, hence Unread and neither Sound
    // nor Failed. The 24 bytes are enough for the file to count as found.
    EXPECT_EQ(p.mask.state, LineState::Unread);
    EXPECT_EQ(p.mask.path, kMask);
    EXPECT_EQ(p.data.state, LineState::Failed);
    EXPECT_EQ(p.data.path, formats::kNoFileMark);
}

// The directory keeps its backslashes at both ends, so drive, colon, directory and name joined
// give the path again; in the root it is a single backslash.
TEST(PathForm, SplitTakesDriveDirectoryAndTwelveCharacterName) {
    const auto f = formats::split_path_form(kData);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->drive, 'C');
    EXPECT_EQ(f->directory, "\\ARCHIV\\");
    EXPECT_EQ(f->name, "DEMO    .100");
    const auto root = formats::split_path_form("D:\\DEMO    .100");
    ASSERT_TRUE(root);
    EXPECT_EQ(root->directory, "\\");
    EXPECT_FALSE(formats::split_path_form("C:\\ARCHIV\\DEMO.100"));  // the name is not padded
    EXPECT_FALSE(formats::split_path_form("C:DEMO    .100"));
}

// The name is filled to 8 and the extension to 3, so DEMO.10 gains four blanks before the dot and
// one at the end. A path already in form comes back unchanged. Parts that are too long are refused
// rather than cut, since cutting would name another file.
TEST(PathForm, NamesWithoutPaddingAreSplitAndPaddedAgain) {
    const struct {
        std::string path;
        std::optional<std::string> mended;
    } cases[] = {
        {"C:\\ARCHIV\\DEMO.100", "C:\\ARCHIV\\DEMO    .100"},
        {kData, kData},
        {"C:\\ARCHIV\\ADRESSEN.DT1", "C:\\ARCHIV\\ADRESSEN.DT1"},
        {"C:\\X.MSK", "C:\\X       .MSK"},
        {"C:\\ARCHIV\\DEMO.10", "C:\\ARCHIV\\DEMO    .10 "},
        {"C:\\ARCHIV\\VIELZULANG.100", std::nullopt},  // a name of more than 8
        {"C:\\ARCHIV\\DEMO.1000", std::nullopt},
        {"C:\\ARCHIV\\DEMO", std::nullopt},
        {"DEMO.100", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(formats::mend_path_form(c.path), c.mended) << c.path;

    // Reading mends the paths too. A line that cannot be mended keeps its text and stays sound, so
    // Sound alone does not promise a path that can be split.
    const auto p = formats::read_project_file("C:\\ARCHIV\\DEMO.MSK\r\nC:\\ARCHIV\\VIELZULANG.100\r\n");
    EXPECT_EQ(p.mask.state, LineState::Sound);
    EXPECT_EQ(p.mask.path, "C:\\ARCHIV\\DEMO    .MSK");
    EXPECT_TRUE(p.mask.path_form);
    EXPECT_EQ(p.data.state, LineState::Sound);  // sound by the line rule, but no path form
    EXPECT_FALSE(p.data.path_form);
    EXPECT_EQ(p.data.path, "C:\\ARCHIV\\VIELZULANG.100");
}

}  // namespace
