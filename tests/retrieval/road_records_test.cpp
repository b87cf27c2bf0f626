// The retrieval program's file routines over the shared formats: end records, marks in place,
// the record-by-record opening, the mask reader, the project-file check, the write guard, and
// the text formatting.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <tuple>

#include "archive.h"
#include "formats/datrec.h"
#include "formats/endrec.h"
#include "formats/mskline.h"
#include "lowlevel/files.h"
#include "platform/machine.h"
#include "retrieval/checks.h"
#include "retrieval/mask.h"
#include "retrieval/project.h"
#include "retrieval/rcf.h"
#include "retrieval/records.h"
#include "retrieval/state.h"

using namespace retrieval;
using namespace platform::literals;
using platform::testing::TestMachine;

namespace {

// A 132-byte mask line with texts at 1-based columns.
struct Line {
    // Starts as blanks, so a column that no call to `at` fills reads as empty in the mask.
    std::string text = std::string(132, ' ');
    // Overwrites in place and returns the line, so calls chain in any column order. The text must
    // end by column 132: a longer one would lengthen the line and shift the lines appended after
    // it.
    Line& at(std::size_t column, std::string_view s) {
        text.replace(column - 1, s.size(), s);
        return *this;
    }
};

}  // namespace

// The end record is the byte 1A, the text and dashes up to the record length. The text has 29
// characters, so a length of 30 is filled exactly and a length of 100 takes 70 dashes.
TEST(EndRecord, EndsatzAppendsTheEndRecordBehindTheLastWholeRecord) {
    struct Case {
        std::int32_t L;
        std::string expected;
    };
    const std::string text = "Fin du fichier : SUCHD001.SUC";
    for (const Case& c : {Case{30, "\x1A" + text}, Case{100, "\x1A" + text + std::string(100 - 30, '-')}}) {
        TestMachine tm;
        // Two whole records, so the end record has to start at byte 2 * L and leave what stands
        // before it alone.
        const std::string records(static_cast<std::size_t>(2 * c.L), 'R');
        tm.write_file("SUCHD001.SUC", records);
        ENDSATZ("C:\\SUCHD001.SUC", c.L);
        EXPECT_EQ(tm.read_file("SUCHD001.SUC"), records + c.expected) << "L = " << c.L;
    }
    // A missing file gets the end record alone.
    TestMachine tm;
    ENDSATZ("C:\\SUCHD002.SUC", 30);
    EXPECT_EQ(tm.read_file("SUCHD002.SUC"), "\x1A" + std::string("Fin du fichier : SUCHD002.SUC"));
}

// Unlike ENDSATZ this one does not lengthen the file: the third 40-byte slot, filled with question
// marks, is overwritten and the size stays 120. Its text has no blank before the colon and carries
// the padded name, 28 characters behind the byte 1A, which leaves 11 dashes.
TEST(EndRecord, Endsatz2WritesItsTextIntoTheLastSlotTheFileHas) {
    TestMachine tm;
    tm.write_file("DEMO.040", std::string(40, 'A') + std::string(40, 'B') + std::string(40, '?'));
    ENDSATZ2("C:\\DEMO    .040", 40);
    const std::string expected = "\x1A" + std::string("Fin du fichier: DEMO    .040");
    EXPECT_EQ(tm.read_file("DEMO.040"), std::string(40, 'A') + std::string(40, 'B') + expected +
                                            std::string(40 - expected.size(), '-'));
}

TEST(Marks, MarksatzRewritesTheRecordFromTheCallersCopyAtA32BitOffset) {
    TestMachine tm;
    // Record 70000 starts at byte 69999 * 100 = 6,999,900. Both the record number and the offset
    // are past 65,535, so 16-bit arithmetic anywhere on the way would hit another record. One more
    // record follows it to show an overrun.
    const std::size_t L = 100, n = 70000;
    std::string file(n * L + L, '.');
    tm.write_file("BIG.SUC", file);
    std::uint16_t h = 0;
    std::int16_t err = 0;
    lowlevel::HOPEN("C:\\BIG.SUC", 2, 0, h, err);
    ASSERT_EQ(err, 0);
    // The file holds dots and the copy holds x, so the check below can tell a rewrite of the whole
    // record from a change of its first byte alone.
    std::string copy(L, 'x');
    EXPECT_EQ(MARKSATZ(70000, h, 100, copy), 0);
    EXPECT_EQ(copy[0], '\xFB');
    std::string first(L, 'y');
    EXPECT_EQ(MARKSATZ(1, h, 100, first), 0);
    // Works on the same copy that MARKSATZ has just marked: the first byte goes back to a blank,
    // and the y bytes behind it are written again.
    EXPECT_EQ(MARKLOESCH(1, h, 100, first), 0);
    EXPECT_EQ(first[0], ' ');
    lowlevel::HCLOSE(h);
    const std::string back = tm.read_file("BIG.SUC");
    ASSERT_EQ(back.size(), file.size());
    // The record is compared whole, then the byte before it and the record after it, which must
    // still be dots.
    EXPECT_EQ(back.substr(6999900, L), "\xFB" + std::string(L - 1, 'x'));
    EXPECT_EQ(back.substr(0, L), " " + std::string(L - 1, 'y'));
    EXPECT_EQ(back[6999899], '.');
    EXPECT_EQ(back.substr(7000000), std::string(L, '.'));
}

// The mark is set in the caller's copy before the outcome of the write is known and is not taken
// back on failure. A caller that goes on using the copy must look at the result and restore the
// first byte itself.
TEST(Marks, AFailedWriteIsReportedAndTheCopyStillCarriesTheMark) {
    TestMachine tm;
    tm.write_file("R.SUC", std::string(60, ' '));
    std::uint16_t h = 0;
    std::int16_t err = 0;
    lowlevel::HOPEN("C:\\R.SUC", 0, 0, h, err);  // read-only: the write fails
    std::string copy(30, 'r');
    EXPECT_NE(MARKSATZ(2, h, 30, copy), 0);
    EXPECT_EQ(copy[0], '\xFB');
    lowlevel::HCLOSE(h);
    EXPECT_EQ(tm.read_file("R.SUC"), std::string(60, ' '));
}

TEST(RecordOpen, DatopenLaysTheBufferOutAndSatzholenReadsARecord) {
    TestMachine tm;
    // The header takes 20 bytes: two single characters and three fields of six. With 10 bytes of
    // data that makes the record length of 30.
    const std::string r1 = formats::make_header(' ', ' ', "000001", "", "") + std::string(10, 'a');
    const std::string r2 = formats::make_header('\xFB', '1', "000002", "abc", "def") + "0123456789";
    tm.write_file("DEMO.030", r1 + r2 + formats::end_record(formats::endtext::Search, "DEMO    .030", 30));
    std::string status;
    DATOPEN(5, "C:\\DEMO    .030", 30, status);
    EXPECT_EQ(status, "VORHANDEN");
    SATZHOLEN(5, 2);
    platform::Runtime& rt = platform::machine().rt();
    // The literal is split because a hex escape would otherwise take the digit 1 as part of
    // itself. The first field holds both single characters of the header.
    EXPECT_EQ(rt.field_value(5, 1), "\xFB" "1");
    EXPECT_EQ(rt.field_value(5, 2), "000002");
    EXPECT_EQ(rt.field_value(5, 3), "abc   ");
    EXPECT_EQ(rt.field_value(5, 4), "def   ");
    EXPECT_EQ(rt.field_value(5, 5), "0123456789");
    rt.close(5);
}

// The status tells the caller which way the menu went: Escape gives ABBRUCH and leaves the disk as
// it was, Enter gives DATEI ANLEGEN and the file exists afterwards.
TEST(RecordOpen, AMissingFileIsCreatedOnlyWhenTheMenuSaysSo) {
    for (const auto& [key, status, created] : {std::tuple{platform::keys::Esc, "ABBRUCH", false},
                                               std::tuple{platform::keys::Enter, "DATEI ANLEGEN", true}}) {
        TestMachine tm;
        MELDTEXTE();
        // Queued before the call, because DATOPEN shows its menu and takes the key while it runs.
        tm.keys(key);
        std::string s;
        DATOPEN(5, "C:\\NEU     .030", 30, s);
        EXPECT_EQ(s, status);
        EXPECT_EQ(tm.exists("NEU.030"), created) << status;
        platform::machine().rt().close(5);
    }
}

TEST(MaskReader, HeaderAndFieldCases) {
    TestMachine tm;
    // Column 1 holds the field count and column 30 the data length. The record length comes out as
    // 80 + 20 = 100, the 20 being the record header.
    std::string mask = Line().at(1, "       3").at(9, "Kunden").at(30, "  80").text;
    // Column 117 is the field's length, 120 and 123 its first and last position within the data.
    // The three fields run 1-45, 46-50 and 51-80 and so fill the 80 bytes without a gap.
    mask += Line().at(102, "NAME").at(117, "045").at(120, "001").at(123, "045").at(54, "Nom du client").at(99, "010").text;
    mask += Line().at(102, "ORT").at(117, "005").at(120, "046").at(123, "050").text;
    mask += Line().at(102, "NOTIZ").at(117, "030").at(120, "051").at(123, "080").text;
    tm.write_file("KUNDEN.MSK", mask);  // shorter than 45 lines: the rest reads as zeros

    // The location starts at -1 so that the 20 expected below must have been set by MSKREAD.
    std::int32_t L = 0, location = -1;
    std::int16_t count = 0;
    FieldTables tables;
    MaskSettings settings;
    std::string status;
    MSKREAD("C:\\KUNDEN  .MSK", L, tables, count, settings, location, status);
    EXPECT_EQ(status, "VORHANDEN");
    EXPECT_EQ(count, 3);
    EXPECT_EQ(L, 100);
    EXPECT_EQ(location, 20);  // no location field
    // A field of 45 is entered in 40 columns, while one of 5 keeps its own width.
    EXPECT_EQ(entry_width(tables.field[1].length), 40);
    EXPECT_EQ(entry_width(tables.field[2].length), 5);
    // Positions in the mask count from the start of the data, so the header is added: 1 + 20 = 21
    // here, and 50 + 20 = 70 for the end of the second field.
    EXPECT_EQ(tables.field[1].record_first(), 21);
    EXPECT_EQ(tables.field[2].record_last(), 70);
    EXPECT_EQ(tables.field[1].print_column, 10);
    EXPECT_EQ(tables.field[2].label, "     ");  // the label cut to the field length
    EXPECT_EQ(tables.field[1].label, "Nom du client" + std::string(27, ' '));
    EXPECT_EQ(settings.lines_per_page, 8);  // line 40 of zeros: n = 0
    // The name is padded to 12 characters, which puts the colons of different fields under each
    // other; the entry width follows between the colons.
    EXPECT_EQ(form_line(tables.field[1]), " NAME        :" + std::string(40, ' ') + ":  ");
    EXPECT_EQ(form_line(tables.field[2]), " ORT         :     :  ");
}

TEST(MaskReader, OldMaskMissingMaskAndTheReadOnlyOpen) {
    TestMachine tm;
    // A data length of -20 cancels the header, giving a record length of 0. The field line is
    // still read, so the count and the tables are filled along with the status ALTE DATEI.
    tm.write_file("ALT.MSK", Line().at(1, "       1").at(30, " -20").text + Line().at(102, "A").at(117, "005").text);
    tm.machine().fs().set_attributes("C:\\ALT.MSK", platform::attr::ReadOnly);
    std::int32_t L = 7, location = 0;
    std::int16_t count = 0;
    FieldTables tables;
    MaskSettings settings;
    std::string status;
    MSKREAD("C:\\ALT     .MSK", L, tables, count, settings, location, status);
    EXPECT_EQ(status, "ALTE DATEI");  // a read-only mask is read all the same
    EXPECT_EQ(L, 0);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(tables.field[1].length, 5);

    // Values that no mask supplied: a missing mask leaves the length and the count as they were,
    // so a caller must check the status before using either.
    L = 7;
    count = 9;
    MSKREAD("C:\\FEHLT   .MSK", L, tables, count, settings, location, status);
    EXPECT_EQ(status, "NICHT VORHANDEN");
    EXPECT_EQ(L, 7);
    EXPECT_EQ(count, 9);
}

// PNAME OK says no more than that the file is there and long enough. Each line has its own status,
// and a path that cannot be used comes back as the no-file mark. With one line the mask path is
// returned but its status stays empty, so the three statuses have to be read together.
TEST(ProjectFile, PnametestCases) {
    struct Case {
        const char* what;
        std::string bytes;  // "" = no file
        std::string mask_status, data_status, status, mask_path, data_path;
    };
    const std::string mark(formats::kNoFileMark);
    const std::vector<Case> cases = {
        {"missing", "", "MSK !OK", "DAT !OK", "PNAME !OK", mark, mark},
        {"17 bytes", "C:\\A\\B.MSK\r\nC:\\XY", "MSK !OK", "DAT !OK", "PNAME !OK", mark, mark},
        {"no :\\ in the mask line", "C:ARCHIV\\DEMO    .MSK\r\nC:\\ARCHIV\\DEMO    .100\r\n", "MSK !OK", "DAT OK",
         "PNAME OK", mark, "C:\\ARCHIV\\DEMO    .100"},
        {"one line", "C:\\ARCHIV\\DEMO    .MSK\r\n", "", "DAT !OK", "PNAME OK", "C:\\ARCHIV\\DEMO    .MSK", mark},
        {"unpadded names re-padded", "C:\\ARCHIV\\DEMO.MSK\r\nC:\\ARCHIV\\DEMO.100\r\n", "MSK OK", "DAT OK", "PNAME OK",
         "C:\\ARCHIV\\DEMO    .MSK", "C:\\ARCHIV\\DEMO    .100"},
    };
    for (const Case& c : cases) {
        TestMachine tm;
        if (!c.bytes.empty()) tm.write_file("PNAME.QZ1", c.bytes);
        std::string mask, data, status, ms, ds;
        PNAMETEST("C:\\PNAME   .QZ1", mask, data, status, ms, ds);
        EXPECT_EQ(status, c.status) << c.what;
        EXPECT_EQ(ms, c.mask_status) << c.what;
        EXPECT_EQ(ds, c.data_status) << c.what;
        EXPECT_EQ(mask, c.mask_path) << c.what;
        EXPECT_EQ(data, c.data_path) << c.what;
    }
}

TEST(WriteGuard, ARecordLengthByExtensionAndWholeRecordsDecideWhetherADataFileMayBeWritten) {
    struct Case {
        const char* host;
        const char* dos;
        std::int32_t L;
        std::size_t size;
        bool writable;
    };
    const std::array<Case, 9> cases{{
        {"D.100", "C:\\D       .100", 100, 300, true},
        {"D.DT1", "C:\\D       .DT1", 156, 312, true},
        {"D.DT2", "C:\\D       .DT2", 156, 156, true},
        {"D.DI1", "C:\\D       .DI1", 83, 166, true},
        {"E.100", "C:\\E       .100", 100, 250, false},  // not a whole number of records
        {"F.100", "C:\\F       .100", 80, 320, false},   // the mask says 80, the extension 100
        {"G.DI1", "C:\\G       .DI1", 156, 312, false},
        {"S.SUC", "C:\\S       .SUC", 80, 320, true},    // result files keep no extension rule
        {"T.SUC", "C:\\T       .SUC", 80, 330, false},
    }};
    for (const Case& c : cases) {
        TestMachine tm;
        tm.write_file(c.host, std::string(c.size, ' '));
        EXPECT_EQ(data_file_writable(c.dos, c.L), c.writable) << c.host;
    }
    TestMachine tm;
    EXPECT_TRUE(data_file_writable("C:\\NEU     .100", 100));  // not there yet
    tm.write_file("E.100", std::string(250, ' '));
    tm.keys(platform::keys::Enter);
    // True means refused, the opposite sense of `data_file_writable`. The 250 bytes are two and a
    // half records.
    EXPECT_TRUE(refuse_write("C:\\E       .100", 100));
    EXPECT_TRUE(tm.script().done());  // the message waited for its Return
}

// Blanks at both ends are trimmed before the text is aligned. A text too long loses its far end:
// "12345" to the right in 3 gives "345", "abcdef" to the left gives "abc". An unknown alignment
// drops the text and leaves fill characters. Width 0 stands for the text's own length, so " x " to
// the right becomes two blanks and the x.
TEST(Ausricht, AlignsTrimsAndFills) {
    struct Case {
        const char* text;
        const char* align;
        const char* fill;
        std::int16_t width;
        const char* out;
    };
    for (const Case& c : std::array<Case, 9>{{{"7", "R", "0", 3, "007"},
                                              {" 42 ", "R", "0", 6, "000042"},
                                              {"12345", "R", "0", 3, "345"},
                                              {"  ab", "L", ".", 5, "ab..."},
                                              {"abcdef", "L", " ", 3, "abc"},
                                              {"   ", "R", "*", 4, "****"},
                                              {"abc", "X", "-", 2, "--"},
                                              {" x ", "R", " ", 0, "  x"},
                                              {"62", "L", " ", 8, "62      "}}}) {
        // A value no case expects, so an output left untouched fails the check.
        std::string out = "?";
        AUSRICHT(c.text, out, c.align, c.fill, c.width);
        EXPECT_EQ(out, c.out) << c.text << " " << c.align;
    }
}

// A number without a text of its own, such as 61, still gets a title showing it, while 70 has a
// fixed text without the number.
TEST(GeneralTrap, TitlesByErrorNumberAndTheRetryOrGoOnAfterwards) {
    EXPECT_EQ(general_trap_title(53), " Fehler : Fehlende Datei  53");
    EXPECT_EQ(general_trap_title(70), " Zugriff verweigert ");
    EXPECT_EQ(general_trap_title(61), " Fehler  61");

    TestMachine tm;
    install_general_trap();
    tm.keys(platform::keys::Esc);
    platform::Runtime& rt = platform::machine().rt();
    // Control comes back here after Escape with channel 3 still closed, so code running under the
    // trap has to test the channel or the status before it reads.
    rt.open_input(3, "C:\\FEHLT.TXT");  // error 53: the menu, Escape goes on after it
    EXPECT_FALSE(rt.is_open(3));
    EXPECT_EQ(state().status, "ABBRUCH");
    EXPECT_TRUE(tm.script().done());
}
