// Settings the machine cannot use: each named on one line with what is wrong, before a program
// takes the screen; and the programs ending on them with status 2.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "formats/tokens.h"
#include "platform/settings.h"
#include "platform/testing/test_machine.h"

using namespace platform;

namespace {

// Tries setting values in two ways: in process, where settings_of turns a map into Settings and
// unusable_setting returns a line or nothing, and through the shell, where installed programs
// start with one bad value. The shell tests find the programs through ARCHIV_BIN and are skipped
// without it. They send standard error to a file in the test machine's folder, and read_all
// fetches it to compare the whole output, along with exit status 2. The folder also serves as the
// current folder, on which several of the drive cases depend.
Settings settings_of(const std::map<std::string, std::string>& values) {
    Settings s;
    for (const auto& [k, v] : values) s.set(k, v);
    return s;
}

// A file that cannot be opened gives an empty string, so a missing error file shows up as a failed
// comparison in the caller.
std::string read_all(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

TEST(Settings, UnusableOnesAreNamedWithWhatIsWrong) {
    platform::testing::TestMachine tm;
    const std::string here = tm.folder().string();
    // Must stay uncreated: the cases that expect "does not exist" rest on it, and so do those
    // where such a drive is allowed.
    const std::string missing = here + "/nowhere";
    std::filesystem::create_directories(tm.folder() / "sub");
    tm.write_file("plain.txt", "x");
    struct Case {
        std::map<std::string, std::string> values;
        std::string expected;  // the start of the line, "" when the settings can be used
    };
    // Neighbouring cases mark where a rule ends. C= on a missing folder is refused, yet the same
    // folder passes as A:, or as C: when D: holds the current folder. DOS_MEM_POOL takes a
    // negative number and DOS_MEM_FREE does not. Some expected texts stop early, since only the
    // start of the line is compared.
    const std::vector<Case> cases = {
        {{}, ""},
        {{{"DOS_DRIVES", "C=" + here + ";A=" + missing}}, ""},  // a drive without its disk
        {{{"DOS_DRIVES", "c=" + here + ";;"}}, ""},
        {{{"DOS_DRIVES", "garbage"}}, "DOS_DRIVES: \"garbage\" is not LETTER=FOLDER"},
        {{{"DOS_DRIVES", "C=" + here + ";AB=/x"}}, "DOS_DRIVES: \"AB=/x\" is not LETTER=FOLDER"},
        {{{"DOS_DRIVES", "C="}}, "DOS_DRIVES: \"C=\" is not LETTER=FOLDER"},
        {{{"DOS_DRIVES", ";"}}, "DOS_DRIVES: \";\" names no drive"},
        {{{"DOS_DRIVES", "C=" + here + ";c=" + missing}}, "DOS_DRIVES: drive C: is given twice"},
        {{{"DOS_DRIVES", "C=" + missing}}, "DOS_DRIVES: the folder " + missing + " does not exist (drive C:)"},
        {{{"DOS_DRIVES", "C=" + here + "/plain.txt"}}, "DOS_DRIVES: " + here + "/plain.txt is not a folder (drive C:)"},
        {{{"DOS_DRIVES", "A=" + missing}}, "DOS_DRIVES: the current folder lies on no drive and there is no drive C:"},
        {{{"DOS_DRIVES", "D=" + here + ";C=" + missing}}, ""},  // the programs start on D:
        {{{"DOS_DRIVE_FREE", "C=100000"}}, ""},
        {{{"DOS_DRIVE_FREE", "C=lots"}}, "DOS_DRIVE_FREE: \"C=lots\" is not LETTER=BYTES"},
        {{{"DOS_DRIVE_FREE", "C=-1"}}, "DOS_DRIVE_FREE: \"C=-1\" is not LETTER=BYTES"},
        {{{"DOS_MEM_FREE", "64k"}}, "DOS_MEM_FREE: \"64k\" is not a whole number of bytes, 0 or more"},
        {{{"DOS_MEM_FREE", "-5"}}, "DOS_MEM_FREE: \"-5\" is not a whole number"},
        {{{"DOS_MEM_POOL", "-40960"}}, ""},
        {{{"DOS_MEM_POOL", "x"}}, "DOS_MEM_POOL: \"x\" is not a whole number of bytes"},
        {{{"DOS_EMS_PAGES", "70000"}}, "DOS_EMS_PAGES: \"70000\" is not a whole number of pages from 0 to 65535"},
        {{{"DOS_DISK_CACHE", "99999999999999999999"}}, "DOS_DISK_CACHE: \"99999999999999999999\" is not a whole number"},
        {{{"DOS_MEM_FREE", ""}}, ""},  // empty: the default
        {{{"DOS_SYNC", "0"}}, ""},
        {{{"DOS_SYNC", "yes"}}, "DOS_SYNC: \"yes\" is not 0 (nothing sent to the disk on purpose) or 1"},
        {{{"DOS_SYNC", "2"}}, "DOS_SYNC: \"2\" is not 0"},
        {{{"DOS_ADAPTER", "MONO"}}, ""},
        {{{"DOS_ADAPTER", "vga"}}, "DOS_ADAPTER: \"vga\" is not colour, cga or mono"},
        {{{"DOS_SPEAKER", "loud"}}, "DOS_SPEAKER: \"loud\" is not bell or off"},
        {{{"DOS_LPT1", "file:" + here + "/print.out"}, {"DOS_LPT2", ""}}, ""},
        {{{"DOS_LPT2", "/dev/usb/lp0"}}, "DOS_LPT2: \"/dev/usb/lp0\" is not file:PATH, device:PATH or pipe:COMMAND"},
        {{{"DOS_LPT3", "pipe:"}}, "DOS_LPT3: \"pipe:\" is not file:PATH"},
        {{{"DOS_PROGRAMS", here + "/sub"}}, ""},
        {{{"DOS_PROGRAMS", missing}}, "DOS_PROGRAMS: the folder " + missing + " does not exist"},
    };
    for (const Case& c : cases) {
        // The second argument is the current folder. With A= as the sole drive it lies on no
        // drive, which gives the "no drive C:" line.
        const std::optional<std::string> why = unusable_setting(settings_of(c.values), here);
        std::string what;
        for (const auto& [k, v] : c.values) what += k + "=" + v + " ";
        // An empty text is the start of every line, so the prefix comparison below could not tell
        // a usable setting from a refused one; these cases need a branch of their own.
        if (c.expected.empty()) {
            EXPECT_FALSE(why) << what << "-> " << why.value_or("");
        } else {
            // Must be an ASSERT: the next two lines read through the optional, which may not be
            // done when it is empty. A failure here also ends the remaining cases.
            ASSERT_TRUE(why) << what;
            EXPECT_EQ(why->substr(0, c.expected.size()), c.expected) << what;
            EXPECT_EQ(why->find('\n'), std::string::npos) << what;
        }
    }
}

// The programs as the shell starts them: the line on standard error, status 2, before any
// screen (no terminal is needed to get there).
TEST(Settings, AProgramOnAnUnusableSettingEndsWithTheLineAndStatus2) {
    const char* bin = std::getenv("ARCHIV_BIN");
    // The skip returns from the test, so bin is not null where the command is built.
    if (!bin) GTEST_SKIP() << "ARCHIV_BIN not set";
    platform::testing::TestMachine tm;
    const std::string token(formats::kLaunchToken);
    // Written once, before the loop. Each program has to leave it in place, or the check at the
    // end of that pass fails.
    tm.write_file(token, "");
    const std::filesystem::path err = tm.path("stderr.txt");
    for (const std::string program : {"retrieval", "qazp", "zobl", "idxcheck"}) {
        // This test does not create X.I01. The expected output is still the settings line alone,
        // with no word about the file.
        const std::string arg = program == "idxcheck" ? " X.I01" : "";
        // The assignment in front of the program holds for that one process, so the test's own
        // environment stays as it is. Standard input and output go to /dev/null, which leaves no
        // terminal, and 2> empties the error file on each pass, so one program's line cannot be
        // taken for the next one's.
        const std::string command = "cd '" + tm.folder().string() + "' && DOS_DRIVES=garbage '" + bin + "/" + program + "'" +
                                    arg + " </dev/null >/dev/null 2>'" + err.string() + "'";
        const int status = std::system(command.c_str());
        // The value from system is a wait status, not an exit code; WEXITSTATUS means something
        // only after a normal exit. A program the shell cannot find would give 127 and fail the
        // comparison with 2.
        ASSERT_TRUE(WIFEXITED(status)) << program;
        EXPECT_EQ(WEXITSTATUS(status), 2) << program;
        // The whole file is compared, so a second message or a missing line end fails too.
        EXPECT_EQ(read_all(err), program + ": DOS_DRIVES: \"garbage\" is not LETTER=FOLDER (such as C=/srv/archiv;A=/media/disk)\n");
        EXPECT_TRUE(tm.exists(token)) << program << ": the token stays";
    }
}

// Memory the host cannot give: the programs size their buffers by it, so they do not start.
TEST(Settings, AProgramOnMoreFreeMemoryThanTheHostCanGiveEndsWithTheLineAndStatus2) {
    const char* bin = std::getenv("ARCHIV_BIN");
    if (!bin) GTEST_SKIP() << "ARCHIV_BIN not set";
    platform::testing::TestMachine tm;
    tm.write_file(std::string(formats::kLaunchToken), "");
    const std::filesystem::path err = tm.path("stderr.txt");
    // The largest signed 64-bit number, 2^63 - 1. It still reads as a whole number, so the refusal
    // is about the memory and not the spelling, unlike the twenty nines for DOS_DISK_CACHE in the
    // first test.
    const std::string huge = "9223372036854775807";
    for (const std::string program : {"retrieval", "sortfile", "velkorpa", "zusatz"}) {
        const std::string command = "cd '" + tm.folder().string() + "' && DOS_MEM_FREE=" + huge + " '" + bin + "/" +
                                    program + "' </dev/null >/dev/null 2>'" + err.string() + "'";
        const int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status)) << program;
        EXPECT_EQ(WEXITSTATUS(status), 2) << program;
        EXPECT_EQ(read_all(err), program + ": DOS_MEM_FREE: " + huge + " bytes are more memory than this machine can give\n");
    }
}
