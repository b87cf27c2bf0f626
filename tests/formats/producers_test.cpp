/*
 * Checks the archive producers by letting them write into the temporary drive of a TestMachine and
 * reading the result back through the formats readers. A field list becomes a mask, the mask gives
 * the record length for a data file, and the demo archive joins both with a project file, an index
 * file and a hand-off. The mask must therefore exist before a data file is written, which the
 * fixture sees to. The last test runs the built tool through the shell instead of calling the
 * producers.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "formats/datrec.h"
#include "formats/endrec.h"
#include "formats/mskline.h"
#include "formats/pname.h"
#include "formats/qazx.h"
#include "indexengine/idxfile.h"
#include "outside/mkarchiv/producers.h"
#include "platform/cp437.h"
#include "platform/testing/test_machine.h"

using namespace platform::literals;

namespace {

// Written in UTF-8, while the mask holds CP437, so expected texts with accents go through _cp. The
// fields adjoin without overlap: 1-20, 21-35, 36-50, 51-60 and 61-69 of 70 data bytes. DATUM sets
// no options and so shows the defaults.
const char* const kList = R"(# test mask
title  Adressen Österreich
data   70
location 61
field NAME      20  1  Nom / Name
field VORNAME   15 21  pcol=50 Prénom
field ORT       15 36  flags=JN type=C Lieu / Ort
field DATUM     10 51  Date
field NR         9 61  pcol=0 Numéro
print width=132 condensed=J lines=52
text  Liste générale
text  seconde ligne
)";

TEST(FieldList, GeneratedMaskReadsBackAsGiven) {
    const formats::MaskFile m = formats::read_mask(formats::write_mask(producers::parse_field_list(kList)));
    // The title is 19 characters in CP437 and comes back filled with blanks to 21, the longest
    // title the list may give.
    EXPECT_EQ(m.header.title, std::string(std::string_view("Adressen Österreich"_cp)) + "  ");
    // Twenty bytes of each record precede the data part: 70 + 20 = 90, and data position 61
    // becomes record position 81.
    EXPECT_EQ(m.record_length(), 90);
    EXPECT_EQ(m.location_position(), 81);
    ASSERT_EQ(m.fields.size(), 5u);
    // Without pcol a field prints one blank after the previous automatic one: NAME at 1, then ORT
    // at 1 + 20 + 1 = 22 and DATUM at 22 + 15 + 1 = 38. VORNAME's explicit 50 does not move that
    // running column, and an explicit 0 for NR is kept as 0.
    const struct {
        const char* name;
        long length, first, print_column;
    } want[] = {{"NAME", 20, 1, 1}, {"VORNAME", 15, 21, 50}, {"ORT", 15, 36, 22}, {"DATUM", 10, 51, 38}, {"NR", 9, 61, 0}};
    for (std::size_t i = 0; i < 5; ++i) {
        const auto& f = m.fields[i];
        EXPECT_EQ(f.name.substr(0, f.name.find(' ')), want[i].name);
        EXPECT_EQ(f.length, want[i].length) << want[i].name;
        EXPECT_EQ(f.first, want[i].first) << want[i].name;
        EXPECT_EQ(f.last, want[i].first + want[i].length - 1) << want[i].name;
        EXPECT_EQ(f.print_column, want[i].print_column) << want[i].name;
    }
    EXPECT_EQ(m.fields[1].label.substr(0, 6), std::string_view("Prénom"_cp));
    EXPECT_EQ(m.fields[2].label.substr(0, 10), "Lieu / Ort");
    EXPECT_EQ(m.fields[2].flags[0], 'J');
    EXPECT_EQ(m.fields[2].type, 'C');
    EXPECT_EQ(m.print.width, 132);
    EXPECT_EQ(m.print.condensed, 'J');
    // The getter does not return the list's figure: lines=52 gives 60 here.
    EXPECT_EQ(m.print.lines_per_page(), 60);
    EXPECT_EQ(m.texts[0].substr(0, 14), std::string_view("Liste générale"_cp));
    EXPECT_EQ(m.texts[1].substr(0, 13), "seconde ligne");
}

TEST(FieldList, RefusesWhatAMaskCannotHold) {
    // Cases sit just past their limits where there is one: field B would end at 18 + 5 - 1 = 22 of
    // 20 data bytes, the title has 22 characters and the long name 16. An unknown keyword and a
    // list without a field are refused too.
    for (const char* bad : {
             "field NAME 20 1 x\nfield B 5 18 y\ndata 20\n",      // past the data length
             "title 1234567890123456789012\nfield A 1 1 a\n",     // title over 21
             "field NAME_TOO_LONG_XY 5 1 a\n",                    // name over 15
             "field A x 1 a\n",                                   // length not a number
             "field A 5 1 \xE2\x82\xAC\n",                        // a character outside CP437
             "colour red\nfield A 5 1 a\n",
             "# nothing\n",
         })
        EXPECT_THROW(producers::parse_field_list(bad), std::runtime_error) << bad;
}

// Each test gets its own machine and a fresh DEMO.MSK, whose records are 100 bytes long. The mask
// is read back from the file, so the tests work with what was really stored.
class DataFiles : public ::testing::Test {
protected:
    void SetUp() override {
        producers::write_mask_file(tm.path("DEMO.MSK"), producers::demo_field_list());
        mask = formats::read_mask(tm.read_file("DEMO.MSK"));
    }
    platform::testing::TestMachine tm;
    formats::MaskFile mask;
};

TEST_F(DataFiles, NRecordsAndOneEndRecord) {
    producers::DataOptions o;
    o.records = 500;
    o.seed = 7;
    producers::write_data_file(tm.path("DEMO.100"), tm.path("DEMO.MSK"), o);
    const std::string bytes = tm.read_file("DEMO.100");
    // The end record takes a full record length, hence 501 times 100 bytes, yet record_count
    // leaves it out and gives 500.
    ASSERT_EQ(bytes.size(), 501u * 100);
    EXPECT_EQ(formats::record_count(bytes.size(), 100), 500);
    EXPECT_EQ(bytes.substr(500 * 100), formats::end_record(formats::endtext::Search, "DEMO    .100", 100));
    // Record numbers start at 1, so record_offset must put record 1 at the start of the file.
    for (std::uint32_t n = 1; n <= 500; ++n) {
        const auto r = formats::DATREC::of(std::string_view(bytes).substr(formats::record_offset(n, 100), 100));
        ASSERT_EQ(r.status, "  ");
        ASSERT_EQ(r.number, formats::format_record_number(n));
        ASSERT_EQ(r.data.find('\n'), std::string_view::npos);
    }
    // Names for the wildcard search, umlauts in CP437.
    EXPECT_NE(bytes.find(std::string_view("MÜLLER"_cp)), std::string::npos);
    // Differs from MÜLLER in one character only, so a wildcard in that place has two names to
    // find.
    EXPECT_NE(bytes.find("MOLLER"), std::string::npos);
    EXPECT_NE(bytes.find(std::string_view("Müller"_cp)), std::string::npos);
    EXPECT_NE(bytes.find('\xE1'), std::string::npos);  // ß
    EXPECT_NE(bytes.find('\x82'), std::string::npos);  // é

    // The same seed gives the same file, another seed another one.
    producers::write_data_file(tm.path("SAME.100"), tm.path("DEMO.MSK"), o);
    // Compares the 500 records only: the end record carries the file's name, and SAME is not DEMO.
    EXPECT_EQ(tm.read_file("SAME.100").substr(0, 50000), bytes.substr(0, 50000));
    o.seed = 8;
    producers::write_data_file(tm.path("OTHER.100"), tm.path("DEMO.MSK"), o);
    EXPECT_NE(tm.read_file("OTHER.100"), bytes);
}

TEST_F(DataFiles, LineFeedOptionEndsEveryRecordsDataPart) {
    producers::DataOptions o;
    o.records = 2000;  // more than one block of the generator
    o.line_feed = true;
    o.hexadecimal = false;
    std::string bytes;
    // The generator delivers its output in blocks, so the callback has to append; assigning would
    // keep just the last block.
    producers::generate_data(mask, "DEMO    .100", o, [&](std::string_view b) { bytes += b; });
    ASSERT_EQ(bytes.size(), 2001u * 100);
    for (std::size_t n = 1; n <= 2000; ++n) {
        // The line feed replaces no byte outside the record: it is the last of its 100 bytes, and
        // the count below proves there is no second one.
        ASSERT_EQ(bytes[n * 100 - 1], '\n') << n;
        ASSERT_EQ(std::count(bytes.begin() + (n - 1) * 100, bytes.begin() + n * 100, '\n'), 1);
    }
    // Record 2000 starts at 1999 * 100, and its six-digit number follows two status bytes. The end
    // record, at 2000 * 100, opens with 1Ah, the DOS end-of-text byte.
    EXPECT_EQ(bytes.substr(1999 * 100 + 2, 6), "002000");
    EXPECT_EQ(bytes[2000 * 100], '\x1A');
}

TEST_F(DataFiles, NoRecordsLeavesTheEndRecordAlone) {
    // Default options ask for no records.
    producers::write_data_file(tm.path("LEER.100"), tm.path("DEMO.MSK"), producers::DataOptions{});
    EXPECT_EQ(tm.read_file("LEER.100"), formats::end_record(formats::endtext::Search, "LEER    .100", 100));
}

// The extension states the record length in digits: 080 contradicts the mask's 100 and DAT is no
// number. The last name has 11 characters where DOS allows eight.
TEST_F(DataFiles, ExtensionMustGiveTheMasksRecordLength) {
    producers::DataOptions o;
    o.records = 1;
    EXPECT_THROW(producers::write_data_file(tm.path("DEMO.080"), tm.path("DEMO.MSK"), o), std::runtime_error);
    EXPECT_THROW(producers::write_data_file(tm.path("DEMO.DAT"), tm.path("DEMO.MSK"), o), std::runtime_error);
    EXPECT_THROW(producers::write_data_file(tm.path("TOOLONGNAME.100"), tm.path("DEMO.MSK"), o), std::runtime_error);
}

// A name is filled with blanks to eight characters before its extension; one already filled stays
// as it is. Refused are a path without a drive and a name of ten characters.
TEST(ProjectFileWriter, PadsTheNamesAndRefusesOtherPaths) {
    platform::testing::TestMachine tm;
    producers::write_project_file(tm.folder(), "C:\\ARCHIV\\DEMO.MSK", "C:\\ARCHIV\\DEMO    .100");
    EXPECT_EQ(tm.read_file("PNAME.QZ1"), "C:\\ARCHIV\\DEMO    .MSK\r\nC:\\ARCHIV\\DEMO    .100\r\n");
    EXPECT_THROW(producers::write_project_file(tm.folder(), "C:\\ARCHIV\\DEMO.MSK", "ARCHIV\\DEMO.100"), std::runtime_error);
    EXPECT_THROW(producers::write_project_file(tm.folder(), "C:\\ARCHIV\\LANGERNAME.MSK", "C:\\A\\D.100"), std::runtime_error);
}

// The demo archive: the project file names a mask and a data file that fit each other.
TEST(DemoArchive, ProjectFileNamesAMaskAndADataFileThatFit) {
    platform::testing::TestMachine tm;
    producers::make_demo_archive(tm.folder(), 300);
    const auto p = formats::read_project_file(tm.read_file("PNAME.QZ1"));
    ASSERT_EQ(p.mask.state, formats::LineState::Sound);
    ASSERT_EQ(p.data.state, formats::LineState::Sound);
    EXPECT_TRUE(p.mask.path_form);
    EXPECT_EQ(p.mask.path, "C:\\ARCHIV\\DEMO    .MSK");
    EXPECT_EQ(p.data.path, "C:\\ARCHIV\\DEMO    .100");

    const formats::MaskFile m = formats::read_mask(tm.read_file("ARCHIV/DEMO.MSK"));
    const std::string data = tm.read_file("ARCHIV/DEMO.100");
    // Ties the two files together: the length read from the extension .100 must equal the one
    // computed from the mask.
    EXPECT_EQ(m.record_length(), static_cast<long>(*formats::record_length_of_path(p.data.path)));
    EXPECT_EQ(formats::record_count(data.size(), 100), 300);
    EXPECT_EQ(m.fields.size(), 5u);

    // The index builder's input: the first file of one index and the hand-off for all records.
    const std::string index = tm.read_file("ARCHIV/DEMO.I01/DEMO.I01");
    // The key is 20 bytes long and starts at record position 21, the first byte after the 20 that
    // precede the data part.
    EXPECT_EQ(index, indexengine::new_index_bytes(20, false, indexengine::make_keydesc({{20, 21, false}}, false)));
    EXPECT_EQ(indexengine::header_fault(reinterpret_cast<const std::uint8_t*>(index.data()), index.size()), nullptr);
    const formats::HandOff h = formats::read_hand_off(tm.read_file("QAZX.QZ1"));
    EXPECT_EQ(h.lines, 3);
    EXPECT_EQ(h.mask_path, p.mask.path);
    EXPECT_EQ(h.data_path, p.data.path);
    // Starting at record 1 hands the whole data file to the index builder.
    EXPECT_EQ(h.first_to_index(), 1);
}

// The tool itself, run as the shell runs it.
TEST(Mkarchiv, DemoCommandMakesTheArchive) {
    const char* bin = std::getenv("ARCHIV_BIN");
    // The variable names the folder that holds the built tool; without it there is nothing to run.
    if (!bin) GTEST_SKIP() << "ARCHIV_BIN not set";
    platform::testing::TestMachine tm;
    const std::string folder = tm.folder().string();
    const std::string tool = std::string(bin) + "/mkarchiv";
    ASSERT_EQ(std::system((tool + " demo '" + folder + "' --records 40 >/dev/null 2>&1").c_str()), 0);
    EXPECT_EQ(tm.read_file("ARCHIV/DEMO.100").size(), 41u * 100);
    EXPECT_TRUE(tm.exists("ARCHIV/DEMO.MSK"));
    EXPECT_TRUE(tm.exists("PNAME.QZ1"));
    // A data command given only its target must fail, and the demo files checked next must still
    // be there.
    EXPECT_NE(std::system((tool + " data '" + folder + "/X.100' >/dev/null 2>&1").c_str()), 0);
    EXPECT_TRUE(tm.exists("QAZX.QZ1"));
    EXPECT_TRUE(tm.exists("ARCHIV/DEMO.I01/DEMO.I01"));
    for (const char* help : {" --help", " -h"}) {
        const std::string out = folder + "/help.txt";
        // Asking for help counts as success, so the exit code is 0; both output streams go to the
        // file that is searched for the usage text.
        EXPECT_EQ(std::system((tool + help + " >'" + out + "' 2>&1").c_str()), 0) << help;
        EXPECT_NE(producers::read_file(out).find("usage: mkarchiv mask"), std::string::npos) << help;
    }
}

}  // namespace
