// Printing: the driver file and its codes, the record line by width and number settings, and
// whole print commands from the annex menu against the exact bytes the printer received (page
// breaks, headers from the mask's print settings, the range form's checks, the pause and the
// stop, the printer that is not ready and the one that fails).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "periphery.h"
#include "retrieval/druck.h"
#include "retrieval/mask.h"

using namespace retrieval_test;
using namespace platform::keys;
using platform::cp437::from_utf8;
using retrieval::FieldTables;
using retrieval::MaskSettings;

namespace {

// The driver file of the tests: slot 4 gives a page length of 66 (ESC C B) where the built-in
// codes give 72, so that the file's codes can be told from those.
const char* const kDriver =
    "Drucker: Testdrucker\r\n"
    "Unidirektional: 027060\r\n"
    "Zeilenvorschub: 010\r\n"
    "Seitenvorschub: 012\r\n"
    "Seitenlaenge:  27 67 66\r\n"
    "Wagenruecklauf: 013\r\n"
    "Schmal ein: 015\r\n"
    "Schmal aus: 018\r\n"
    "Breit ein: 027087001\r\n"
    "Breit aus: 027087000\r\n"
    "Fett ein: 027069\xFA\xFA\xFA" "001\r\n"
    "Fett aus: 027070   001\r\n"
    "Doppel ein: 027071\r\n"
    "Doppel aus: 027072\r\n";

class Print : public Periphery {
protected:
    std::vector<std::string> recs;
    void SetUp() override {
        design.fields[0].print_column = 1;   // NAME
        design.fields[2].print_column = 25;  // ORT
        design.fields[3].print_column = 45;  // CODE
        design.texts = {"Liste des documents", "", "Archiv\aTest", "", ""};  // byte 7 printed as a blank
        design.print_width = 80;
        design.double_strike = 'J';
        design.headers_every_page = 'J';
        design.print_lines = -6;  // 2 lines per page
        recs = {rec(1, {"Müller", "Hans", "Köln", "A1"}), rec(2, {"Weber", "Anna", "Lyon", "B2"}),
                rec(3, {"Ro\x0C" "th", "Jürgen", "Bern", "C3"})};
    }
    std::string printed() const { return tm.read_file("../LPT1.out"); }

    // A print line of width 80 from (column, text) pairs.
    static std::string line80(std::initializer_list<std::pair<int, std::string>> parts) {
        std::string l(80, ' ');
        for (const auto& [column, text] : parts) {
            const std::string cp = from_utf8(text);
            l.replace(static_cast<std::size_t>(column - 1), cp.size(), cp);
        }
        return l + "\r\n";
    }
    static std::string texts80() {
        std::string t;
        for (const char* s : {"Liste des documents", "", "Archiv Test", "", ""}) {
            std::string l(s);
            l.resize(80, ' ');
            t += l + "\r\n";
        }
        return t;
    }
    // The page head with the driver file's codes: double strike on, the date line, two line
    // feeds, the header texts, double strike off.
    static std::string head(int page, bool with_date = true) {
        std::string date;
        if (with_date) {
            std::string n = std::to_string(page);
            date = "Date : 02-03-1995" + std::string(99, ' ') + " Page: " + std::string(6 - n.size(), ' ') + n + "\r\n";
        }
        return "\x1BG" + date + "\n\n" + texts80() + "\x1BH";
    }
    static std::string line(int i) {
        switch (i) {
        case 1: return line80({{1, "MÜLLER"}, {25, "KÖLN"}, {45, "A1"}});
        case 2: return line80({{1, "WEBER"}, {25, "LYON"}, {45, "B2"}});
        default: return line80({{1, "RO TH"}, {25, "BERN"}, {45, "C3"}});  // byte 12 printed as a blank
        }
    }
    void print_form() { tm.keys(wait_text(7, 18, "depuis bloc N°:")); }
};

FieldTables tables_of(const formats::MaskDesign& d) {
    FieldTables t;
    const formats::MaskFile m = formats::read_mask(formats::write_mask(d));
    for (std::size_t i = 0; i < m.fields.size(); ++i) t.field[i + 1] = m.fields[i];
    return t;
}

}  // namespace

// ---- the driver file ---------------------------------------------------------------------------

TEST(DriverCodes, GroupsOfThreeDigitsBecomeBytesUntilAnEndGroup) {
    std::vector<std::string> lines = {"Kopf: 065",           "Unidirektional: 027060", "LF:  10",
                                      "FF: 012   013",       "X: 027\xFA\xFA\xFA" "013", "Y: 027300013",
                                      "Z: 02706",            "kein Doppelpunkt-Blank:027", "", "Nach der Luecke: 013"};
    retrieval::TRBCODES(lines);
    EXPECT_EQ(lines[0], "Kopf: 065");  // slot 0 is not converted
    EXPECT_EQ(lines[1], "\x1B<");
    EXPECT_EQ(lines[2], "\n");
    EXPECT_EQ(lines[3], "\f");                    // three blanks end the codes
    EXPECT_EQ(lines[4], "\x1B");                  // so do three bytes 250
    EXPECT_EQ(lines[5], "\x1B");                  // and a value that is no byte
    EXPECT_EQ(lines[6], std::string("\x1B\x06", 2));  // a short last group is read as it stands
    EXPECT_EQ(lines[7], "");                      // no ": ": no codes
    EXPECT_EQ(lines[9], "Nach der Luecke: 013");  // after the first empty slot nothing is converted
}

TEST(DriverCodes, TheFileIsReadUpToTheFirstLineWithoutAColonAndTheBuiltInCodesAreEpsons) {
    platform::testing::TestMachine tm;
    tm.write_file("DRUCKER.TRB", "Kopf: x\r\nA: 027060\r\nEnde\r\nB: 010\r\n");
    std::vector<std::string> lines;
    std::string status;
    retrieval::TRBLESEN("C:\\DRUCKER .TRB", lines, status);
    EXPECT_EQ(status, "VORHANDEN");
    ASSERT_GE(lines.size(), retrieval::kCodeSlots);
    EXPECT_EQ(lines[1], "A: 027060");
    EXPECT_EQ(lines[2], "Ende");  // the line without ":" is read, nothing after it
    EXPECT_EQ(lines[3], "");
    retrieval::TRBLESEN("C:\\NONE    .TRB", lines, status);
    EXPECT_EQ(status, "NICHT VORHANDEN");
    EXPECT_FALSE(tm.machine().rt().is_open(1));

    std::vector<std::string> codes;
    retrieval::DRUCKCODE(codes);
    const std::vector<std::string> epson = {"",      "\x1B<",   "\n",     "\f",     "\x1B" "CH", "\r", "\x0F",
                                            "\x12",  std::string("\x1BW\x01", 3), std::string("\x1BW\x00", 3),
                                            "\x1B" "E", "\x1B" "F", "\x1B" "G", "\x1B" "H"};
    EXPECT_EQ(codes, epson);
}

// ---- the print line ----------------------------------------------------------------------------

TEST(PrintLine, WidthAndNumberSettingsShapeTheLineAndRecordNumbersAreReadAsHexInVariantsOneToSeven) {
    formats::MaskDesign d;
    d.data_length = 140;
    d.fields = {{"A", "", 10, 1, 1}, {"B", "", 10, 11, 120}, {"C", "", 5, 21, 0}};
    const FieldTables t = tables_of(d);
    std::string data(140, ' ');
    data.replace(0, 10, "alpha\x01" "beta");
    data.replace(10, 10, "omega     ");
    data.replace(20, 5, "never");
    const std::string record = formats::make_header(' ', ' ', "001005", "", "") + data;

    struct Case {
        long width;
        char records, lines;
        std::string expected;
    };
    const std::string a = "alpha beta";  // byte 1 printed as a blank
    const std::string b = "omega     ";
    const std::string in110 = a + std::string(109, ' ') + b.substr(0, 10);
    const std::vector<Case> cases = {
        {80, 'J', 'J', a + std::string(70, ' ')},
        {132, 'N', 'N', a + std::string(109, ' ') + b + " "},  // B in columns 120 to 129
        {132, 'J', 'J', in110.substr(0, 110) + "  00004101  " + "       7"},
        {132, 'J', 'N', in110.substr(0, 110) + "  00004101"},
        {132, 'N', 'J', in110.substr(0, 110) + "  " + std::string(8, ' ') + "  " + "       7"},
    };
    for (const Case& c : cases) {
        MaskSettings s;
        s.print.width = c.width;
        s.print.record_numbers = c.records;
        s.print.line_numbers = c.lines;
        EXPECT_EQ(retrieval::listing_line(record, t, 3, s, 4, 7), c.expected)
            << c.width << " " << c.records << c.lines;
    }
    EXPECT_EQ(retrieval::listed_record_number("001005", 7), "00004101");
    EXPECT_EQ(retrieval::listed_record_number("00A0FF", 1), "00041215");
    EXPECT_EQ(retrieval::listed_record_number("001005", 9), "00001005");  // as it stands
    EXPECT_EQ(retrieval::listed_record_number("  1005", 8), "00001005");
}

// ---- whole print commands ----------------------------------------------------------------------

TEST_F(Print, TheResultFileIsListedPageByPageWithTheDriversCodesAsOneJob) {
    install_archive(recs);
    tm.write_file("DRUCKER.TRB", kDriver);
    to_list(3);
    annex('2');
    print_form();
    tm.keys(Enter, Enter, Enter, Enter, Enter);
    back_in_list();
    EXPECT_EQ(run_variant(4).end, RunEnd::ScriptExhausted);
    ASSERT_TRUE(tm.script().done());
    EXPECT_EQ(printed(), "\x1B" "CB" "\x12" + head(1) + line(1) + line(2) + "\f" + head(2) + line(3) + "\f");
    EXPECT_FALSE(tm.machine().printer(1)->job_open());
    // The screen while it printed: the title, the rulers, the records' data parts, the block.
    bool seen = false;
    for (const Shot& s : recorder.shots) {
        if (s.at(13, 1, 12) != " bloc N░:  3") continue;
        seen = true;
        EXPECT_NE(s.at(2, 1, 80).find(" Imprimer "), std::string::npos);
        EXPECT_EQ(s.at(6, 1, 3), "╠╤╤");
        EXPECT_EQ(s.at(19, 1, 3), "╠╧╧");
        EXPECT_EQ(s.at(7, 1, 20), "MÜLLER              ");
        EXPECT_EQ(s.at(9, 1, 20), "RO♀TH               ");
        EXPECT_EQ(s.at(25, 2, 20), "  Stop ------> Retur");
    }
    EXPECT_TRUE(seen);
}

TEST_F(Print, Width132PrintsRecordNumbersReadAsHexAndRunningLineNumbers) {
    design.print_width = 132;
    design.record_numbers = 'J';
    design.line_numbers = 'J';
    design.double_strike = 'N';
    design.headers_every_page = 'N';
    design.print_lines = 10;
    recs = {rec(0x1005, {"Eins"}), rec(0x00A0FF, {"Zwei"})};
    for (int variant : {4, 9}) {
        install_archive(recs);
        tm.write_file("DRUCKER.TRB", kDriver);
        std::filesystem::remove(tm.path("../LPT1.out"));
        to_list(2);
        annex('2');
        print_form();
        tm.keys(Enter, Enter, Enter, "7", Enter, F4, Enter);  // lines from 7, no date
        back_in_list();
        EXPECT_EQ(run_variant(variant).end, RunEnd::ScriptExhausted);
        EXPECT_TRUE(tm.script().done());
        const auto row = [](std::string_view name, std::string_view number, std::string_view n) {
            std::string l(110, ' ');
            l.replace(0, name.size(), name);
            return l + "  " + std::string(number) + "  " + std::string(n) + "\r\n";
        };
        const std::string body = variant == 4 ? row("EINS", "00004101", "       7") + row("ZWEI", "00041215", "       8")
                                              : row("EINS", "00001005", "       7") + row("ZWEI", "0000A0FF", "       8");
        // No double strike, no date, no header texts: two line feeds and five empty lines.
        EXPECT_EQ(printed(), "\x1B" "CB" "\x12" "\n\n" "\r\n\r\n\r\n\r\n\r\n" + body + "\f") << "variant " << variant;
        again();
    }
}

TEST_F(Print, TheRangeFormChecksItsFieldsAndPrintsTheChosenBlocksWithoutADate) {
    install_archive(recs);
    tm.write_file("DRUCKER.TRB", kDriver);
    watch_timed_messages();
    to_list(3);
    annex('2');
    print_form();
    tm.keys("12", Enter,          // above the 3 blocks
            F4, "2", Enter,       // from block 2
            "1", Enter,           // below the first block
            F4, Enter,            // empty: up to block 3
            "0", Enter,           // page number 0
            "1", Enter, Enter,    // page 1, line 1
            "31042000", Enter,    // no such date
            F4, Enter);           // F4: no date
    back_in_list();
    EXPECT_EQ(run_variant(4).end, RunEnd::ScriptExhausted);
    ASSERT_TRUE(tm.script().done());
    EXPECT_TRUE(was_presented("il n'existe que les blocs  3"));
    EXPECT_TRUE(was_presented("introduire au minimum  2"));
    EXPECT_TRUE(was_presented(" N° pages minimal 1 "));
    EXPECT_TRUE(was_presented("Datum falsch oder nicht korrekt eingegeben (z.B. 02-03-1986)"));
    EXPECT_EQ(printed(), "\x1B" "CB" "\x12" + head(1, false) + line(2) + line(3) + "\f" + "\f");
}

TEST_F(Print, MarkedRecordsArePrintedWithTheBuiltInCodesWhenTheDriverFileIsMissing) {
    install_archive(recs);
    watch_timed_messages();
    to_list(3);
    tm.keys(Down, F9, wait_text(2, 52, "3 "));
    tm.keys(F7, wait_text(11, 36, " 1 Sauveg"), platform::char_key('7'), Enter);  // no range form
    back_in_list();
    EXPECT_EQ(run_variant(4).end, RunEnd::ScriptExhausted);
    ASSERT_TRUE(tm.script().done());
    EXPECT_TRUE(was_presented("Absence fichier avec printer driver d'actualis"));
    EXPECT_FALSE(ever_shown("depuis bloc"));
    // Mode -1: no condensed code, the (empty) heading in place of double strike on.
    EXPECT_EQ(printed(), std::string("\x1B" "CH") + "\r\n" + head(1).substr(2, std::string::npos) + line(2) + "\f");
}

TEST_F(Print, ReturnPausesThePrintoutAndEscapeStopsItAfterTheRecord) {
    design.print_lines = 10;
    install_archive(recs);
    tm.write_file("DRUCKER.TRB", kDriver);
    to_list(3);
    annex('2');
    print_form();
    tm.keys(Enter, Enter, Enter, Enter, Enter, Enter,  // the sixth Return pauses after the first record
            wait_text(25, 45, "sortie données interrompue"), platform::char_key('x'), Enter, Esc);
    back_in_list();
    EXPECT_EQ(run_variant(4).end, RunEnd::ScriptExhausted);
    ASSERT_TRUE(tm.script().done());
    EXPECT_EQ(printed(), "\x1B" "CB" "\x12" + head(1) + line(1) + line(2) + "\f");
}

TEST_F(Print, APrinterThatIsNotReadyPrintsNothing) {
    install_archive(recs);
    std::filesystem::create_directory(tm.path("../LPT1.out"));  // cannot be appended to
    to_list(3);
    annex('2');
    tm.keys(wait_text(17, 11, "Imprim. erreur"), Enter);
    back_in_list();
    EXPECT_EQ(run_variant(4).end, RunEnd::ScriptExhausted);
    ASSERT_TRUE(tm.script().done());
    EXPECT_FALSE(ever_shown("depuis bloc"));
    EXPECT_FALSE(tm.machine().printer(1)->job_open());
}

TEST_F(Print, APrinterFailureGivenUpEndsThePrintoutAndTheListGoesOn) {
    install_archive(recs);
    platform::testing::TestMachine::Options o;
    o.settings["DOS_LPT1"] = "pipe:false";  // takes nothing and fails
    platform::testing::TestMachine own(o);
    for (const char* f : {"ARCHIV/TEST.MSK", "ARCHIV/TEST.135", "PNAME.QZ1", "QUARN.QZ1"}) own.write_file(f, tm.read_file(f));
    own.write_file("DRUCKER.TRB", kDriver);
    own.keys(wait_text(7, 3, " NAME        :"), "?", F3, wait_text(2, 22, " Nombre: 3 "), F7, wait_text(11, 36, " 1 Sauveg"),
             platform::char_key('2'), Enter, wait_text(7, 18, "depuis bloc N°:"), Enter, Enter, Enter, Enter, Enter,
             wait_text(11, 19, " Imprim. erreur  0"), Down, Enter,  // "  Abadonner     "
             wait_text(24, 2, "ESC=Fin F1=Auxiliaire"), Esc, wait_text(7, 3, " NAME        :"));
    EXPECT_EQ(own.run(retrieval::main).end, RunEnd::ScriptExhausted);
    EXPECT_TRUE(own.script().done());
    EXPECT_FALSE(own.machine().printer(1)->job_open());
}

// The result file gone when it is to be printed (another program cleared the work files): the
// missing-file menu names it, and Escape gives up, creating nothing.
TEST_F(Print, AResultFileGoneBeforeItIsPrintedShowsTheMissingFileMenu) {
    install_archive(recs);
    to_list(3);
    recorder.on_new_shot = [this](const Shot& s) {
        if (s.at(2, 23, 7) == "Nombre:") std::filesystem::remove(tm.path("ARCHIV/SUCHD001.SUC"));
    };
    annex('2');
    tm.keys(wait_text(19, 8, " 2    Abbrechen    "), Esc);
    back_in_list();
    EXPECT_EQ(run_variant(4).end, RunEnd::ScriptExhausted);
    ASSERT_TRUE(tm.script().done());
    bool found = false;
    for (const Shot& s : recorder.shots) {
        if (s.at(19, 8, 19) != " 2    Abbrechen    ") continue;
        found = true;
        EXPECT_EQ(s.at(15, 7, 2), "┌─");  // the menu at column 7, row 15
        EXPECT_EQ(s.at(16, 8, 30), " C:\\ARCHIV\\SUCHD001.SUC FEHLT ");
        EXPECT_EQ(s.at(17, 7, 2), "├─");
        EXPECT_EQ(s.at(18, 8, 19), " 1  Neu anlegen    ");
        EXPECT_TRUE(s.run_has(18, 8, 19, 0x07)) << "the bar on the first item";
        EXPECT_TRUE(s.run_has(19, 8, 19, 0x70));
    }
    EXPECT_TRUE(found);
    EXPECT_FALSE(tm.exists("ARCHIV/SUCHD001.SUC"));
}
