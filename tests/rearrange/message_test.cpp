// The message box and its tones, the DOS error box, the existence tests of files and drives with
// their retry on a drive error, the current drive and directory, and the project-file reader.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "dialog/screen.h"
#include "fixture.h"
#include "formats/pname.h"
#include "platform/cp437.h"
#include "platform/keys.h"
#include "rearrange/fenster.h"
#include "rearrange/meldung.h"
#include "rearrange/pname.h"
#include "rearrange/state.h"

using namespace platform::literals;
namespace keys = platform::keys;
using platform::char_key;
using platform::DosErr;
using platform::FsOp;
using rearrange_test::Fail;

namespace {

// Each test scripts its input first and then calls a routine that blocks on it: keys are queued on
// the test machine, a fault may be set on its file system, and only then does the box or file
// routine run. The box is gone again when the call returns, so its look is checked through
// shown(), the recorded screen, while at() and cells() read what is left behind. The same
// drive-error box appears behind the existence tests, the directory query and the project-file
// reader, which is why a queued '1' (retry) or '2' (give up) recurs throughout.
class Message : public rearrange_test::Screen {};

TEST_F(Message, TheBoxIsTwoWiderThanItsLongestLineAndOneRowTallerThanItsLines) {
    // "Avis" over two lines: an inner area 32 columns wide and 4 rows high from row 15, column 15;
    // the lines on its third and fourth rows.
    fill_screen();
    // The screen was filled with a pattern beforehand, so comparing all cells after the call
    // proves that the box put back what it covered, shadow included.
    const std::string before = cells();
    tm.keys(keys::Enter);
    // Each '#' ends one line of the text. The longest line has 30 characters, which gives 32 inner
    // columns, 15 to 46, with the frame on 14 and 47. Title, rule and two lines take rows 15 to
    // 18.
    rearrange::MELDUNG(1, 15, 15, 0, -1, 2, "Avis", "", "Défaut de sélection de fichier# Return#"_cp);
    EXPECT_EQ(box(shown(), 14, 14, 19, 47),
              "╔════════════════════════════════╗\n"
              "║              Avis              ║\n"
              "╟────────────────────────────────╢\n"
              "║ Défaut de sélection de fichier ║\n"
              "║  Return                        ║\n"
              "╚════════════════════════════════╝");
    EXPECT_TRUE(shown().run_has(15, 15, 32, 0x4E));
    EXPECT_TRUE(shown().run_has(17, 16, 30, 0x70));
    // The shadow lies on the row below the frame (19 + 1) and starts at the box's third column (14
    // + 2).
    EXPECT_EQ(shown().attr(20, 16), 0x08);
    EXPECT_TRUE(cells() == before);
    ASSERT_EQ(tm.speaker().tones.size(), 1u);
    EXPECT_EQ(tm.speaker().tones[0].first, 200);
    // The line count decides how many lines are shown; a footer adds its row and its rule's, so
    // that the rule never covers the last line.
    tm.keys(keys::Enter);
    // Only the shown line counts for the width: "Un" gives 2 + 2 = 4 inner columns, where "Trois"
    // would have needed 7. The empty title still leaves row 5 blank, so the text stands on row 6,
    // the footer's rule on 7 and the footer on 8.
    rearrange::MELDUNG(0, 5, 10, 0, 1, 1, "", "Fin", "Un#Deux#Trois#");
    EXPECT_EQ(box(shown(), 4, 9, 9, 14), "╔════╗\n║    ║\n║ Un ║\n╟────╢\n║Fin ║\n╚════╝");
}

// A wait flag of 0 makes the seconds argument, here 2, close the box; no key is queued. The second
// start time lies in the last second of the day, so the seconds since midnight fall back to 0
// during the wait.
TEST_F(Message, WithoutTheWaitFlagTheBoxClosesAfterItsSecondsAlsoAcrossMidnight) {
    for (const platform::DateTime start : {platform::DateTime{1995, 3, 2, 10, 0, 0, 0},
                                           platform::DateTime{1995, 3, 2, 23, 59, 59, 50}}) {
        tm.clock().set(start);
        const double t0 = tm.clock().seconds_since_midnight();
        std::vector<std::string> seen;
        // The box is gone once the call returns, so its text is collected from inside the wait,
        // each time the screen is presented.
        tm.on_present([&](const platform::Video& v) { seen.push_back(platform::cp437::to_utf8(v.text(6, 11, 4))); });
        rearrange::MELDUNG(0, 5, 10, 2, 0, 1, "", "", "Fini#");
        // The hook holds a reference to `seen`, which ends with this pass of the loop, so it has
        // to be removed here.
        tm.on_present(nullptr);
        const double t1 = tm.clock().seconds_since_midnight();
        // Adding a day before taking the remainder covers both starts: from 86399 to 1 the
        // difference is -86398, plus 86400 gives 2; without midnight, 86402 leaves 2 as well.
        EXPECT_NEAR(std::fmod(t1 - t0 + 86400, 86400), 2.0, 0.02) << start.hour;
        ASSERT_FALSE(seen.empty());
        EXPECT_EQ(seen.front(), "Fini");  // shown while it waited
        EXPECT_NE(at(6, 11, 4), "Fini");
    }
    // The second run began on day 2, so day 3 shows that the wait really passed midnight.
    EXPECT_EQ(tm.clock().now().day, 3);
}

// An extended key such as F1 comes from DOS as a zero byte followed by a scan code. If the box
// took only the first byte, the scan code would be left over and be read here in place of 'x'.
TEST_F(Message, AKeyReadAsOneCharacterIsTheWholeExtendedKey) {
    tm.keys(keys::F1, char_key('x'));
    rearrange::MELDUNG(0, 5, 10, 0, 1, 1, "", "", "Un#");
    const platform::Key next = dialog::poll_key();
    EXPECT_EQ(next.ascii, 'x');
}

TEST(Tones, MeldtonByKind) {
    platform::testing::TestMachine tm;
    using Tones = std::vector<std::pair<int, double>>;
    // Durations are expected as fractions of a timer tick, so they follow the platform's tick
    // rate.
    const double tick = 1 / platform::kTicksPerSecond;
    struct Case {
        std::int16_t kind;
        Tones tones;
    };
    // Kind 3 is the only one with two tones in a row; 0 and 4, on either side of the known kinds,
    // stay silent.
    for (const Case& c : {Case{1, {{200, 0.99 * tick}}}, Case{2, {{1000, 1.99 * tick}}},
                          Case{3, {{1000, 1.99 * tick}, {1500, 1.99 * tick}}}, Case{0, {}}, Case{4, {}}}) {
        tm.speaker().tones.clear();
        rearrange::MELDTON(c.kind);
        // This must stop the test on a mismatch, because the loop below indexes the recorded tones
        // by the expected count.
        ASSERT_EQ(tm.speaker().tones.size(), c.tones.size()) << c.kind;
        for (std::size_t i = 0; i < c.tones.size(); ++i) {
            EXPECT_EQ(tm.speaker().tones[i].first, c.tones[i].first) << c.kind;
            EXPECT_NEAR(tm.speaker().tones[i].second, c.tones[i].second, 1e-6) << c.kind;
        }
    }
}

TEST_F(Message, TheDosErrorBoxTitleByCodeAndItsAnswers) {
    struct Case {
        std::int16_t code;
        const char* title;
    };
    // Code 0 is a real error with its own title, not "no error". Codes 3, 5, 11, 12 and 255 share
    // the general title, 300 gives the same one as 1, and -1 gives the shorter heading.
    for (const Case& c : {Case{0, "    Diskette schreibgeschuetzt   "}, Case{1, "      Laufwerk nicht bekannt     "},
                          Case{2, "      Laufwerk nicht bereit      "}, Case{3, "      Fehler ist aufgetreten     "},
                          Case{5, "      Fehler ist aufgetreten     "}, Case{10, " Schreibfehler auf Datentraeger  "},
                          Case{11, "      Fehler ist aufgetreten     "}, Case{12, "      Fehler ist aufgetreten     "},
                          Case{255, "      Fehler ist aufgetreten     "}, Case{300, "      Laufwerk nicht bekannt     "},
                          Case{-1, "  Fehler-Hinweis  "}})
        EXPECT_EQ(rearrange::dos_error_text(c.code), c.title) << c.code;

    struct Answer {
        platform::Key key;
        const char* answer;
    };
    fill_screen();
    const std::string before = cells();
    // Enter answers "1" because the bar starts on the first choice; Esc counts as giving up and
    // answers "2", like the second choice.
    for (const Answer& a : {Answer{char_key('1'), "1"}, Answer{char_key('2'), "2"}, Answer{keys::Esc, "2"},
                            Answer{keys::Enter, "1"}}) {
        tm.keys(a.key);
        std::string answer;
        rearrange::DOSERRM("", 2, answer);
        EXPECT_EQ(answer, a.answer);
        EXPECT_TRUE(cells() == before);
    }
    // At column 7, row 15: the title, then the two choices.
    EXPECT_EQ(shown().at(16, 9, 33), "      Laufwerk nicht bereit      ");
    EXPECT_EQ(shown().at(18, 8, 18), " 1  Neuer Versuch ");
    EXPECT_EQ(shown().at(19, 8, 18), " 2       Beenden  ");
}

// The code is 1 for found, 0 for not found, 4 for a missing directory and 3 for a drive error. The
// error number is 255 when there is none; otherwise it is a code that dos_error_text understands,
// such as 2 for a drive that is not ready or 0 for write protection.
TEST_F(Message, FiexistCodes) {
    tm.write_file("DATA/A.100", "x");
    struct Case {
        const char* path;
        FsOp fail;
        DosErr err;
        std::int16_t code, error;
    };
    for (const Case& c : {Case{"C:\\DATA\\A.100", FsOp::Open, DosErr::None, 1, 255},
                          Case{"C:\\DATA\\*.100", FsOp::Open, DosErr::None, 1, 255},
                          Case{"C:\\DATA\\B.100", FsOp::Open, DosErr::None, 0, 255},
                          Case{"C:\\NONE\\A.100", FsOp::Open, DosErr::None, 4, 11},
                          Case{"C:\\DATA\\A.100", FsOp::Find, DosErr::DriveNotReady, 3, 2},
                          Case{"C:\\DATA\\A.100", FsOp::Find, DosErr::WriteProtected, 3, 0},
                          Case{"C:\\DATA\\A.100", FsOp::Find, DosErr::GeneralFailure, 3, 12}}) {
        Fail f(c.fail, c.err);
        fault(f);
        // -9 is no expected result, so an output that FIEXIST failed to set would show up.
        std::int16_t code = -9, error = -9;
        rearrange::FIEXIST(c.path, code, error);
        EXPECT_EQ(code, c.code) << c.path << " " << int(c.err);
        EXPECT_EQ(error, c.error) << c.path << " " << int(c.err);
        // The hook works on `f` itself, which ends with this pass, so it is taken out before then.
        tm.machine().fs().set_fault_hook(nullptr);
    }
}

TEST_F(Message, ADriveErrorOffersTheRetryBox) {
    tm.write_file("A.100", "x");
    struct Case {
        DosErr err;
        platform::Key answer;
        const char* result;
        const char* title;
    };
    for (const Case& c : {Case{DosErr::DriveNotReady, char_key('1'), "VORHANDEN", "      Laufwerk nicht bereit      "},
                          Case{DosErr::DriveNotReady, char_key('2'), "ABBRUCH", "      Laufwerk nicht bereit      "},
                          Case{DosErr::DriveNotReady, keys::Esc, "ABBRUCH", "      Laufwerk nicht bereit      "},
                          Case{DosErr::WriteProtected, char_key('1'), "VORHANDEN", "    Diskette schreibgeschuetzt   "}}) {
        // The fault strikes once. After '1' the second search succeeds and gives "VORHANDEN";
        // after '2' or Esc there is no second search. Either way the count of hits is 1.
        Fail once(FsOp::Find, c.err, 1);
        fault(once);
        tm.keys(c.answer);
        std::string answer;
        rearrange::FIEXIST1("C:\\A.100", answer);
        EXPECT_EQ(answer, c.result);
        EXPECT_EQ(shown().at(16, 9, 33), c.title);
        EXPECT_EQ(once.hits, 1);
    }
    // A file that is merely missing is no drive error: no key is queued for this call, and it must
    // return without the box.
    tm.machine().fs().set_fault_hook(nullptr);
    std::string answer;
    rearrange::FIEXIST1("C:\\B.100", answer);
    EXPECT_EQ(answer, "NICHT VORHANDEN");

    // CHECKLW: a drive that answers is "OK" (the probe file never exists); a drive error, the box.
    std::string status;
    rearrange::CHECKLW("C", status);
    EXPECT_EQ(status, "OK");
    EXPECT_FALSE(tm.exists("IU23X.CNF"));
    // Without a count the fault strikes at each search: '1' causes a second failure and a second
    // box, and '2' ends it, hence two hits. Without the final '2' the retries would not end.
    Fail always(FsOp::Find, DosErr::DriveNotReady);
    fault(always);
    tm.keys(char_key('1'), char_key('2'));
    rearrange::CHECKLW("C", status);
    EXPECT_EQ(status, "ABBRUCH");
    EXPECT_EQ(always.hits, 2);
}

TEST_F(Message, CurrentDriveAndDirectory) {
    std::string letter = "?";
    std::int16_t err = 0;
    rearrange::GCDRIVE(letter, err);
    EXPECT_EQ(letter, "C");
    // As in FIEXIST, 255 means no error.
    EXPECT_EQ(err, 255);

    std::string dir, status;
    rearrange::GETCDIR("C", dir, status);
    // The directory comes back without the drive letter and with a closing backslash, so a file
    // name can be appended directly; the root is a single backslash. An empty drive, as further
    // down, means the current one.
    EXPECT_EQ(dir, "\\");
    EXPECT_EQ(status, "OK");
    std::filesystem::create_directories(tm.path("DATEN/ALT"));
    ASSERT_EQ(tm.machine().fs().chdir("C:\\DATEN"), DosErr::None);
    rearrange::GETCDIR("C", dir, status);
    EXPECT_EQ(dir, "\\DATEN\\");
    ASSERT_EQ(tm.machine().fs().chdir("C:\\DATEN\\ALT"), DosErr::None);
    rearrange::GETCDIR("", dir, status);
    EXPECT_EQ(dir, "\\DATEN\\ALT\\");

    Fail always(FsOp::Find, DosErr::DriveNotReady);
    fault(always);
    tm.keys(char_key('2'));
    rearrange::GETCDIR("C", dir, status);
    EXPECT_EQ(status, "ABBRUCH");
    // After giving up, the directory is 64 blanks rather than empty or the earlier value, so
    // callers have to look at the status first.
    EXPECT_EQ(dir, std::string(64, ' '));
}

class Project : public rearrange_test::Screen {
protected:
    // The preset texts are markers: one that survives the call shows that the reader did not touch
    // that output.
    struct Read {
        std::string mask = "mask?", data = "data?", status, mskstatus = "MSK ?", datstatus;
    };
    Read read() {
        Read r;
        // The 2 is the file number, looked up again in is_open(2) and FSTATTAB[2]. The name is
        // padded with blanks to eight characters, yet it must find PNAME.QZ1.
        rearrange::PNAME(2, "C:\\PNAME   .QZ1", r.mask, r.data, r.status, r.mskstatus, r.datstatus);
        return r;
    }
};

// The overall status follows the data line alone: a bad mask line still gives "PNAME OK" with "MSK
// !OK". A line without a backslash or without a dot fails, and its name becomes the no-file mark.
TEST_F(Project, TheReadersStatusWords) {
    const std::string mask = "C:\\ARCHIV\\DEMO    .MSK", data = "C:\\ARCHIV\\DEMO    .100";
    struct Case {
        std::string bytes;
        const char *status, *mskstatus, *datstatus;
        std::string mask, data;
    };
    const std::string mark(formats::kNoFileMark);
    // Good names come back padded to 8 + 3 characters. The size limit lies between two rows: 10
    // bytes of first line plus "C:\A\B." make 17, and both names stay untouched; "C:\A\BC." makes
    // 18 and is accepted, even with an empty extension. With the second line missing, the mask is
    // returned but its status keeps the preset "MSK ?".
    for (const Case& c : std::vector<Case>{
             {mask + "\r\n" + data + "\r\n", "PNAME OK", "MSK OK", "DAT OK", mask, data},
             {mask + "\r\nC:ARCHIV.100\r\n", "PNAME FEHLER", "MSK OK", "DAT !OK", mask, mark},
             {"C:\\ARCHIV\\DEMO\r\n" + data + "\r\n", "PNAME OK", "MSK !OK", "DAT OK", mark, data},
             {mask + "\r\n", "PNAME FEHLER", "MSK ?", "DAT !OK", mask, "data?"},
             {"C:\\A\\B.C\r\nC:\\A\\BC.DE\r\n", "PNAME OK", "MSK OK", "DAT OK", "C:\\A\\B       .C  ", "C:\\A\\BC      .DE "},
             {"C:\\A\\B.C\r\nC:\\A\\B.", "PNAME FEHLER", "MSK !OK", "DAT !OK", "mask?", "data?"},   // 17 bytes
             {"C:\\A\\B.C\r\nC:\\A\\BC.", "PNAME OK", "MSK OK", "DAT OK", "C:\\A\\B       .C  ", "C:\\A\\BC      .   "},  // 18
             {std::string(20, '\n'), "PNAME FEHLER", "MSK !OK", "DAT !OK", "", ""},
             // A byte 1Ah fails the line that holds it, and ends nothing.
             {mask + "\r\n" + data + "\x1A\r\n", "PNAME FEHLER", "MSK OK", "DAT !OK", mask, mark},
             {mask + "\x1A\r\n" + data + "\r\n", "PNAME OK", "MSK !OK", "DAT OK", mark, data},
             {mask + "\r\n" + data + "\r\n\x1A", "PNAME OK", "MSK OK", "DAT OK", mask, data},
         }) {
        tm.write_file("PNAME.QZ1", c.bytes);
        const Read r = read();
        EXPECT_EQ(r.status, c.status) << c.bytes;
        EXPECT_EQ(r.mskstatus, c.mskstatus) << c.bytes;
        EXPECT_EQ(r.datstatus, c.datstatus) << c.bytes;
        // An empty expectation means that the name is not checked, as in the row of bare line
        // feeds.
        if (!c.mask.empty()) {
            EXPECT_EQ(r.mask, c.mask) << c.bytes;
        }
        if (!c.data.empty()) {
            EXPECT_EQ(r.data, c.data) << c.bytes;
        }
        // The file must be closed after failed reads too, or the next pass would find number 2 in
        // use.
        EXPECT_FALSE(tm.machine().rt().is_open(2));
    }
}

TEST_F(Project, NoProjectFileAndADriveThatIsNotReady) {
    // Sets up the file status table before its entry 2 is checked below.
    rearrange::INIFSTA();
    Read r = read();
    EXPECT_EQ(r.status, "PNAME FEHLER");
    EXPECT_EQ(r.mskstatus, "MSK !OK");
    EXPECT_EQ(r.datstatus, "DAT !OK");
    EXPECT_TRUE(recorder.shots.empty());  // no dialog

    tm.write_file("PNAME.QZ1", "C:\\A\\M.MSK\r\nC:\\A\\D.100\r\n");
    Fail once(FsOp::Find, DosErr::DriveNotReady, 1);
    fault(once);
    tm.keys(char_key('1'));
    r = read();
    EXPECT_EQ(r.status, "PNAME OK");
    EXPECT_EQ(shown().at(16, 9, 33), "      Laufwerk nicht bereit      ");
    // The status table is indexed by file number; after the retry the file has been read and
    // closed again.
    EXPECT_EQ(rearrange::state().FSTATTAB[2].status, rearrange::file_status_text("FILE CLOSED"));

    Fail always(FsOp::Find, DosErr::DriveNotReady);
    fault(always);
    tm.keys(char_key('2'));
    r = read();
    // Giving up differs from a missing file only in this first status; the other two words are the
    // same in both cases.
    EXPECT_EQ(r.status, "ABBRUCH");
    EXPECT_EQ(r.mskstatus, "MSK !OK");
    EXPECT_EQ(r.datstatus, "DAT !OK");
}

TEST_F(Project, PnamesaveWritesTheTwoLines) {
    rearrange::INIFSTA();
    std::string status;
    // The names are written as given, without padding, each line ended by CR and LF.
    rearrange::PNAMESAVE(3, "C:\\NEU.QZ1", "C", "C:\\A\\M.MSK", "C:\\A\\D.100", status);
    EXPECT_EQ(status, "OK");
    EXPECT_EQ(tm.read_file("NEU.QZ1"), "C:\\A\\M.MSK\r\nC:\\A\\D.100\r\n");
    EXPECT_EQ(rearrange::state().FSTATTAB[3].status, rearrange::file_status_text("FILE CLOSED"));
    Fail always(FsOp::Find, DosErr::DriveNotReady);
    fault(always);
    tm.keys(char_key('2'));
    rearrange::PNAMESAVE(3, "C:\\NEU2.QZ1", "C", "C:\\A\\M.MSK", "C:\\A\\D.100", status);
    EXPECT_EQ(status, "ABBRUCH");
    // The drive is probed by a search before the file is created, so giving up leaves no empty
    // file behind.
    EXPECT_FALSE(tm.exists("NEU2.QZ1"));
}

}  // namespace
