// The film reader of variant 7: the device type file mpf.mpf and the port settings file, the
// location checks, and whole runs whose F2 and F10 send their bytes to a pseudo-terminal standing
// in for the device (the test holds its other end and reads exactly what was sent).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "periphery.h"
#include "platform/testing/pseudo_terminal.h"
#include "retrieval/fm03no1.h"
#include "retrieval/session.h"

using namespace retrieval_test;
using namespace platform::keys;
using retrieval::session;

namespace {

// The pseudo-terminal is made before the machine that maps COM2 to it.
struct WithDevice {
    platform::testing::PseudoTerminal pty;
};

// Maps COM2 and no other port, which the test of a port that cannot be opened relies on.
platform::testing::TestMachine::Options com2(const std::string& device) {
    platform::testing::TestMachine::Options o;
    o.settings["DOS_COM2"] = device;
    return o;
}

// Both constants are exactly ten bytes long with their padding, the count that device_files()
// copies from them.
constexpr const char* kMapFile = "MAP\xFA\xFA\xFA\xFA\xFA\xFA\xFA";
constexpr const char* kSaulFile = "SAUL\xFA\xFA\xFA\xFA\xFA\xFA";

// WithDevice has to stand before Periphery in the base list. Bases are constructed in that order,
// and the argument for Periphery already reads pty.path().
class Film : protected WithDevice, public Periphery {
protected:
    Film() : Periphery(com2(pty.path())) {}

    std::vector<std::string> recs;
    void SetUp() override {
        design.location = 56;  // the NOTE field: 24 location characters from data position 56
        // In "000312A45         FILM01" characters 1 to 4 are the cassette (0003), 5 and 6 the
        // "Fach" (12), 7 to 9 the "Bild" (A45) and the last six the "MPF-Nr.". Record 4 has a
        // blank in character 5, which makes its location unusable.
        recs = {note(1, "000312A45         FILM01"), note(2, "000307B02         FILM02"),
                note(3, "000441C03         FILM03"), note(4, "0003 2A45         FILM04")};
    }
    std::string note(std::uint32_t n, const std::string& location) const {
        return rec(n, {"Name" + std::to_string(n), "", "", "", location});
    }
    // type_file must have at least ten bytes, since that many are read whatever its length. The
    // default port line is in lower case to show that the program upper-cases it.
    void device_files(const char* type_file, const char* com_name, const char* line = "com2:9600,n,8,2\r\n") {
        tm.write_file("MPF.MPF", std::string(type_file, 10));
        tm.write_file(com_name, line);
    }
    void cassette(std::string_view four) {
        tm.keys(wait_text(18, 12, "Bitte Kassette " + std::string(four) + " einlegen."), Enter);
    }
};

}  // namespace

TEST_F(Film, F2SendsTheMapCommandAndAsksForACassetteOnlyWhenItChanges) {
    device_files(kMapFile, "MAP.COM");
    install_archive(recs);
    tm.keys(wait_text(24, 45, "COM2:9600,N,8,2"), wait_text(24, 65, "MPF: MAP  "));
    to_list(4);
    tm.keys(wait_text(22, 15, " MPF-Nr.: FILM01    Kassette: 0003   Fach: 12    Bild: A45"), F2);
    cassette("0003");
    tm.keys(Down, wait_text(2, 52, "2 "), F2);  // the same cassette: no prompt
    tm.keys(Down, wait_text(2, 52, "3 "), F2);
    cassette("0004");
    tm.keys(wait_text(2, 52, "3 "));
    EXPECT_EQ(run_variant(7).end, RunEnd::ScriptExhausted);
    ASSERT_TRUE(tm.script().done()) << screen();
    // Record 1 gives byte 0x12, "01", then "12A45" and a carriage return. The cassette number is
    // not sent, which is why the user has to be asked to insert the right one.
    EXPECT_EQ(pty.received(24), "\x12" "0112A45\r" "\x12" "0107B02\r" "\x12" "0141C03\r");
    int prompts = 0;
    bool shown = false;
    for (const Shot& s : recorder.shots) {
        // The prompt can stay on the screen over several shots, so a prompt is counted when it
        // appears, not for each shot that holds it. Records 1 and 2 share cassette 0003.
        const bool now = s.at(18, 12, 14) == "Bitte Kassette";
        if (now && !shown) ++prompts;
        shown = now;
    }
    EXPECT_EQ(prompts, 2);
    EXPECT_EQ(at(24, 2, 76), "ESC=Fin F1=Auxiliaire F2=Afficher F3=Recherche F7=Annexe F9=Marque F10=Print");
}

TEST_F(Film, F10SendsTheLocationAndTheDeviceQuery) {
    device_files(kMapFile, "MAP.COM");
    install_archive(recs);
    to_list(4);
    tm.keys(F10);
    cassette("0003");
    back_in_list();
    EXPECT_EQ(run_variant(7).end, RunEnd::ScriptExhausted);
    ASSERT_TRUE(tm.script().done());
    // The location command is the same as for F2; a second command, 0x12 "50" with carriage return
    // and line feed, follows it.
    EXPECT_EQ(pty.received(13), "\x12" "0112A45\r" "\x12" "50\r\n");
}

TEST_F(Film, ASaulDeviceGetsItsOwnFormAndNoQuery) {
    device_files(kSaulFile, "SAUL.COM", "COM2:19200,E,7,1\r\n");
    install_archive(recs);
    tm.keys(wait_text(24, 65, "MPF: SAUL  "));
    to_list(4);
    tm.keys(F2);
    cassette("0003");
    tm.keys(F10, wait_text(2, 52, "1 "));  // F10 only for a MAP device
    EXPECT_EQ(run_variant(7).end, RunEnd::ScriptExhausted);
    ASSERT_TRUE(tm.script().done());
    // Same location as for the MAP device, but without byte 0x12 and "01", and ended by carriage
    // return and line feed.
    EXPECT_EQ(pty.received(7), "12A45\r\n");
}

TEST_F(Film, ABlankInTheLocationIsRefusedAndNothingIsSent) {
    device_files(kMapFile, "MAP.COM");
    install_archive(recs);
    to_list(4);
    // Three Downs reach record 4, whose location is "0003 2A45". The check comes before the
    // cassette prompt, so that prompt must not appear.
    tm.keys(Down, Down, Down, wait_text(2, 52, "4 "), F2, wait_text(18, 12, " Fundort nicht korrekt "), Enter);
    back_in_list();
    EXPECT_EQ(run_variant(7).end, RunEnd::ScriptExhausted);
    ASSERT_TRUE(tm.script().done());
    EXPECT_EQ(pty.received(0), "");
    EXPECT_FALSE(ever_shown("Bitte Kassette"));
}

TEST_F(Film, APortThatCannotBeOpenedShowsTheSerialLineTrap) {
    device_files(kMapFile, "MAP.COM", "COM3:9600,N,8,2\r\n");  // COM3 is not mapped
    install_archive(recs);
    to_list(4);
    tm.keys(F2);
    // The cassette is asked for before the port is opened, so the prompt still comes and the error
    // follows its Enter.
    cassette("0003");
    tm.keys(wait_text(18, 12, " V24-1 Fehler  68"), Esc);
    back_in_list();
    EXPECT_EQ(run_variant(7).end, RunEnd::ScriptExhausted);
    ASSERT_TRUE(tm.script().done());
    EXPECT_EQ(pty.received(0), "");
}

TEST_F(Film, VariantFourDrivesNoDevice) {
    device_files(kMapFile, "MAP.COM");
    install_archive(recs);
    to_list(4);
    // Down right after F2 and F10 reaches record 2, which shows that neither key opened a box that
    // would have taken it.
    tm.keys(F2, F10, Down, wait_text(2, 52, "2 "));
    EXPECT_EQ(run_variant(4).end, RunEnd::ScriptExhausted);
    ASSERT_TRUE(tm.script().done());
    EXPECT_EQ(pty.received(0), "");
    EXPECT_FALSE(ever_shown("MPF-Nr.:"));
    EXPECT_EQ(at(24, 2, 55), "ESC=Fin F1=Auxiliaire F3=Recherche F7=Annexe F9=Marque ");
}

// ---- the routines on their own -------------------------------------------------------------

namespace {

// Calls the routines directly, without a program run, so the constructor fills in the session()
// state they read: drive and directory lead to the files tm writes, and device_type "MAP" makes
// MAP.COM the port file.
class FilmFiles : public Headless {
protected:
    FilmFiles() {
        session().program_drive = 'C';
        session().program_dir = "\\";
        session().device_type = "MAP";
    }
};

}  // namespace

TEST_F(FilmFiles, TheDeviceTypeFileHoldsMapOrSaulAndAnythingElseIsUnreadable) {
    struct Case {
        std::string bytes;
        std::string type;  // "-": unreadable
    };
    const std::vector<Case> cases = {
        {kSaulFile, "SAUL"},
        {std::string(kMapFile, 10), "MAP"},
        {"map\xFA\xFA\xFA\xFA\xFA\xFA\xFA", "MAP"},  // upper-cased
        {"MAP", "MAP"},                                // no padding
        {"XYZ\xFA\xFA\xFA\xFA\xFA\xFA\xFA", "-"},
        {"MAPS\xFA\xFA\xFA\xFA\xFA\xFA", "-"},
        {"", "-"},
    };
    for (const Case& c : cases) {
        tm.write_file("MPF.MPF", c.bytes);
        // An unreadable file sets both values to "-", so they are put back before each case;
        // otherwise one case would decide the result of the next.
        session().device_type = "MAP";
        session().port_status = "COM2:9600,N,8,2";
        if (c.type == "-") tm.keys(wait_text(17, 11, "Aucuns Retrieval-Paramètres trouvés"), Enter);
        retrieval::MPFANLEGEN();
        EXPECT_EQ(session().device_type, c.type) << c.bytes;
        EXPECT_EQ(session().port_status, c.type == "-" ? "-" : "COM2:9600,N,8,2") << c.bytes;
        EXPECT_EQ(tm.read_file("MPF.MPF"), c.bytes);  // kept as it is
        EXPECT_TRUE(tm.script().done()) << c.bytes;
    }
}

TEST_F(FilmFiles, AMissingDeviceTypeFileIsWrittenOnlyAfterAChoice) {
    tm.keys(wait_text(18, 61, " MAP "), Esc);
    retrieval::MPFANLEGEN();
    EXPECT_FALSE(tm.exists("MPF.MPF"));
    EXPECT_EQ(session().device_type, "MAP");

    // Starts from "-" so that "MAP" afterwards can come only from the choice, not from the
    // constructor.
    session().device_type = "-";
    tm.keys(wait_text(18, 61, " MAP "), Enter);
    retrieval::MPFANLEGEN();
    EXPECT_EQ(tm.read_file("MPF.MPF"), std::string(kMapFile, 10));
    EXPECT_EQ(session().device_type, "MAP");

    // A file that is there would be read instead of bringing up the menu, so the one just written
    // has to go.
    tm.machine().fs().remove("C:\\MPF.MPF");
    tm.keys(wait_text(18, 61, " MAP "), Down, Enter);
    retrieval::MPFANLEGEN();
    EXPECT_EQ(tm.read_file("MPF.MPF"), std::string(kSaulFile, 10));
    EXPECT_TRUE(tm.script().done());
}

TEST_F(FilmFiles, ThePortLineIsTakenOnlyInTheFormOfASerialSettingsLine) {
    struct Case {
        const char* file;  // nullptr: no file
        const char* port;  // "-": refused
    };
    const std::vector<Case> cases = {
        {"com2:9600,n,8,2\r\nmore\r\n", "COM2:9600,N,8,2"},
        {"COM1: 2400 ,E,7,1", "COM1: 2400 ,E,7,1"},
        {"COM2:9600,N,8\r\n", "-"},
        {"LPT1:\r\n", "-"},
        {"", "-"},
        {nullptr, "-"},
    };
    for (const Case& c : cases) {
        // Removes the file of the case before, so that the nullptr case really runs without one.
        tm.machine().fs().remove("C:\\MAP.COM");
        if (c.file) tm.write_file("MAP.COM", c.file);
        session().port_status = "x";
        // Compared as string_view because == on two char pointers would compare addresses, not
        // text.
        if (std::string_view(c.port) == "-") tm.keys(wait_text(17, 11, "Keine Retrieval-Parameter gefunden"), Enter);
        retrieval::PORTLESEN();
        EXPECT_EQ(session().port_status, c.port) << (c.file ? c.file : "(none)");
        EXPECT_TRUE(tm.script().done()) << (c.file ? c.file : "(none)");
    }
}

TEST_F(FilmFiles, TheLocationMustLieInTheDataPartAndHoldNoBlank) {
    struct Case {
        std::string data;
        std::int32_t length, position;
        const char* status;
        const char* menu;  // the menu title shown
    };
    // The 24 location characters must fit: from position 1 they end at 24, so length 23 is too
    // short and 24 just enough. Position 0 is refused. The last two cases have a blank in
    // character 5 and in character 7.
    const std::vector<Case> cases = {
        {"000312A45" + std::string(14, ' '), 23, 1, "SATZLEN !OK", "Mikroplanfilm-Grunddaten falsch "},
        {"000312A45" + std::string(15, ' '), 24, 1, "OK", "Bitte Kassette 0003 einlegen."},
        {"000312A45" + std::string(15, ' '), 24, 0, "SATZLEN !OK", "Mikroplanfilm-Grunddaten falsch "},
        {"0003 2A45" + std::string(15, ' '), 24, 1, "FUNDORT !OK", " Fundort nicht korrekt "},
        {"000312 45" + std::string(15, ' '), 24, 1, "FUNDORT !OK", " Fundort nicht korrekt "},
    };
    for (const Case& c : cases) {
        session().port_status = "-";  // nothing is sent
        // With no cassette taken as inserted, the valid case must ask for 0003 and so shows the
        // box its script waits for.
        session().current_cassette = 0;
        tm.keys(wait_text(18, 12, c.menu), Enter);
        std::string status;
        retrieval::ORTSENDEN(c.data, c.length, status, c.position, "FI");
        EXPECT_EQ(status, c.status) << c.data << " " << c.length;
        EXPECT_TRUE(tm.script().done()) << c.data << " " << c.length;
    }
    EXPECT_EQ(retrieval::location_command("MAP", "12", 'A', "45"), "\x12" "0112A45\r");
    EXPECT_EQ(retrieval::location_command("SAUL", "12", 'A', "45"), "12A45\r\n");
    EXPECT_EQ(retrieval::location_command("-", "12", 'A', "45"), "");
}
