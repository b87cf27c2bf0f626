#include <gtest/gtest.h>

#include <string>

#include "formats/mskline.h"
#include "platform/cp437.h"

using namespace platform::literals;

namespace {

// A mask built column by column, independent of the writer.
struct MaskBytes {
    // Blanks, not zero bytes, fill the unset columns, so a number left out reads as an empty
    // column would.
    std::string bytes = std::string(formats::kMaskReadBytes, ' ');
    void put(int line, int col, std::string_view text) {
        bytes.replace(static_cast<std::size_t>((line - 1) * 132 + col - 1), text.size(), text);
    }
};

// Field positions count from the data part, without the 20-byte header. Field 1 covers 1 to 45 and
// field 2 goes on at 46 to 50; several tests below depend on these numbers.
MaskBytes three_field_mask() {
    MaskBytes m;
    m.put(1, 1, "     3");
    m.put(1, 9, "Adressen"_cp);
    m.put(1, 30, "  80");
    // field 1: length 045 from 001
    m.put(2, 54, "Nom de famille");
    m.put(2, 99, "001");
    m.put(2, 102, "NAME           ");
    m.put(2, 117, "045");
    m.put(2, 120, "001");
    m.put(2, 123, "045");
    m.put(2, 126, "JNA");
    m.put(2, 129, "C");
    // field 2: length 005 from 046
    m.put(3, 54, "Code postal / Postleitzahl");
    m.put(3, 99, "255");
    m.put(3, 102, "PLZ");
    m.put(3, 117, "005");
    m.put(3, 120, "046");
    m.put(3, 123, "050");
    // field 3: blanks where the numbers would be
    m.put(4, 102, "STRASSE");
    m.put(40, 1, " 80");
    m.put(40, 102, "J");
    m.put(40, 117, "3");
    m.put(40, 120, "J");
    m.put(40, 130, " 52");
    // Longer than the print width of 80, so that the cut can be seen.
    m.put(41, 1, std::string(100, 'x'));
    return m;
}

TEST(MaskReader, HeaderGivesFieldCountRecordLengthAndLocation) {
    const formats::MaskFile m = formats::read_mask(three_field_mask().bytes);
    EXPECT_EQ(m.header.field_count, 3);
    EXPECT_EQ(m.header.field_count_text, "     3  ");
    EXPECT_EQ(m.header.data_length, 80);
    // 80 data bytes plus the 20 of the record header.
    EXPECT_EQ(m.record_length(), 100);
    EXPECT_FALSE(m.old_file());
    // The title takes columns 9 to 29, 21 bytes, and keeps its trailing blanks.
    EXPECT_EQ(m.header.title, std::string("Adressen") + std::string(13, ' '));
    EXPECT_EQ(m.header.location_text, "   ");
    EXPECT_EQ(m.location_position(), 20);  // blank columns 51-53: no location field
    ASSERT_EQ(m.fields.size(), 3u);
}

TEST(MaskReader, FieldLinesKeepTextAndNumbers) {
    const formats::MaskFile m = formats::read_mask(three_field_mask().bytes);
    const formats::MaskField& f1 = m.fields[0];
    EXPECT_EQ(f1.name, "NAME           ");
    EXPECT_EQ(f1.length_text, "045");
    EXPECT_EQ(f1.length, 45);
    EXPECT_EQ(f1.first, 1);
    // first counts within the data part and record_first() within the whole record: 1 + 20 = 21,
    // and the last byte is 45 + 20 = 65.
    EXPECT_EQ(f1.record_first(), 21);  // the first byte after the header
    EXPECT_EQ(f1.record_last(), 65);
    EXPECT_EQ(f1.last, 45);
    EXPECT_EQ(f1.print_column, 1);
    EXPECT_EQ(f1.label.size(), 40u);
    EXPECT_EQ(f1.stored_label(), std::string("Nom de famille") + std::string(26, ' '));  // 40: cut at 45 keeps all
    EXPECT_EQ(f1.flags[0], 'J');
    EXPECT_EQ(f1.flags[2], 'A');
    EXPECT_EQ(f1.type, 'C');

    const formats::MaskField& f2 = m.fields[1];
    EXPECT_EQ(f2.length, 5);
    EXPECT_EQ(f2.first, 46);
    EXPECT_EQ(f2.print_column, 255);
    // The label column is 40 wide, but the stored label is no longer than the field, here 5 bytes.
    EXPECT_EQ(f2.stored_label(), "Code ");  // cut to the field length

    const formats::MaskField& f3 = m.fields[2];
    EXPECT_EQ(f3.length_text, "   ");
    EXPECT_EQ(f3.length, 0);  // all blank reads 0
    EXPECT_EQ(f3.first, 0);
    EXPECT_EQ(f3.stored_label(), "");
}

TEST(MaskReader, PrintLineAndHeaderTexts) {
    const formats::MaskFile m = formats::read_mask(three_field_mask().bytes);
    EXPECT_EQ(m.print.width, 80);
    EXPECT_EQ(m.print.condensed, 'J');
    EXPECT_EQ(m.print.digit, '3');
    EXPECT_EQ(m.print.headers_every_page, 'J');
    EXPECT_EQ(m.print.double_strike, ' ');
    // The file holds 52 here, yet the page comes out as 60 lines; the stored number is not the
    // page length.
    EXPECT_EQ(m.print.lines_per_page(), 60);
    EXPECT_EQ(m.texts[0], std::string(80, 'x'));  // cut to the print width
    EXPECT_EQ(m.texts[4], std::string(80, ' '));
}

// A short file still gets all the fields its header announces. Their texts are NUL bytes rather
// than blanks, and their numbers are 0, so a print width of 0 also cuts the header texts to
// nothing.
TEST(MaskReader, MissingLinesReadAsZeroBytes) {
    // Only the header line: the three announced field lines and line 40 are not in the file.
    const std::string head = three_field_mask().bytes.substr(0, 132);
    const formats::MaskFile m = formats::read_mask(head);
    EXPECT_EQ(m.record_length(), 100);
    ASSERT_EQ(m.fields.size(), 3u);
    EXPECT_EQ(m.fields[0].length, 0);
    EXPECT_EQ(m.fields[0].first, 0);
    EXPECT_EQ(m.fields[0].name, std::string(15, '\0'));
    EXPECT_EQ(m.print.width, 0);
    EXPECT_EQ(m.texts[0], "");

    const formats::MaskFile empty = formats::read_mask("");
    EXPECT_EQ(empty.header.field_count, 0);
    EXPECT_EQ(empty.record_length(), 20);
    EXPECT_TRUE(empty.fields.empty());
}

// The record length is the data length plus 20 even when negative: -20 gives 0 and -30 gives -10,
// both reported as an old file. The field count is held between 0 and 35, so -2 yields no fields.
TEST(MaskReader, OddHeaders) {
    const struct {
        const char* count;
        const char* data;
        long fields;
        long record_length;
        bool old_file;
    } cases[] = {
        {"      40", "  80", 35, 100, false},   // more than 35 fields: the tables hold 35
        {"       0", " -20", 0, 0, true},       // "ALTE DATEI": record length 0
        {"      -2", " -30", 0, -10, true},
        {"2       ", "80  ", 2, 100, false},    // left-aligned numbers
    };
    for (const auto& c : cases) {
        // A fresh mask for each case keeps the columns of the one before from showing through.
        MaskBytes b;
        b.put(1, 1, c.count);
        b.put(1, 30, c.data);
        const formats::MaskFile m = formats::read_mask(b.bytes);
        EXPECT_EQ(static_cast<long>(m.fields.size()), c.fields) << c.count;
        EXPECT_EQ(m.record_length(), c.record_length) << c.data;
        EXPECT_EQ(m.old_file(), c.old_file) << c.data;
    }
    MaskBytes loc;
    // Columns 51 to 53 hold the location within the data part: 61 + 20 = 81.
    loc.put(1, 51, " 61");
    EXPECT_EQ(formats::read_mask(loc.bytes).location_position(), 81);
}

TEST(MaskWriter, WritesTheColumnsTheReaderTakes) {
    formats::MaskDesign design;
    design.title = std::string_view("Démo"_cp);
    design.data_length = 80;
    design.location = 61;
    design.fields = {{"NAME", "Nom / Name", 20, 1, 1, "", ' '},
                   {"STICHWORT", std::string(std::string_view("Mot clé"_cp)), 45, 21, 0, "JN", 'C'}};
    design.print_width = 132;
    design.print_lines = 52;
    design.texts[0] = "Liste";
    const std::string bytes = formats::write_mask(design);
    // 45 lines of 132 bytes, the last five for the header texts.
    ASSERT_EQ(bytes.size(), 5940u);
    EXPECT_EQ(bytes.substr(0, 8), "       2");
    EXPECT_EQ(bytes.substr(29, 4), " 80 ");  // columns 30-32 alone read the same number
    EXPECT_EQ(bytes.substr(132 + 116, 9), "020001020");
    EXPECT_EQ(bytes.substr(264 + 116, 9), "045021065");

    const formats::MaskFile m = formats::read_mask(bytes);
    // In code page 437 the accented letter is one byte, so 4 + 17 fill the 21 title bytes; in
    // UTF-8 the title would be a byte longer.
    EXPECT_EQ(m.header.title, std::string(std::string_view("Démo"_cp)) + std::string(17, ' '));
    EXPECT_EQ(m.record_length(), 100);
    EXPECT_EQ(m.location_position(), 81);
    ASSERT_EQ(m.fields.size(), 2u);
    EXPECT_EQ(m.fields[1].name, "STICHWORT      ");
    EXPECT_EQ(m.fields[1].length, 45);
    EXPECT_EQ(m.fields[1].first, 21);
    EXPECT_EQ(m.fields[1].last, 65);
    EXPECT_EQ(m.fields[1].flags[1], 'N');
    EXPECT_EQ(m.fields[1].type, 'C');
    EXPECT_EQ(m.fields[1].stored_label().substr(0, 7), std::string_view("Mot clé"_cp));
    EXPECT_EQ(m.fields[0].print_column, 1);
    EXPECT_EQ(m.print.width, 132);
    EXPECT_EQ(m.print.lines_per_page(), 60);
    EXPECT_EQ(m.texts[0], "Liste" + std::string(127, ' '));
}

}  // namespace

// The ending MT1 gives 156 and MI1 gives 83 in either case, even where no dot stands before it.
// Other endings, MT2 among them, use the mask's own length, 80 + 20 = 100.
TEST(MaskRecordLength, MasksEndingMT1AndMI1FixTheirDataFilesWhateverTheySay) {
    MaskBytes m = three_field_mask();  // data length 80
    const formats::MaskFile mask = formats::read_mask(m.bytes);
    struct Case {
        const char* path;
        long reclen;
    };
    for (const Case& c : {Case{"C:\\ARCHIV\\DEMO    .MSK", 100}, Case{"C:\\ARCHIV\\KARTEI  .MT1", 156},
                          Case{"C:\\ARCHIV\\KARTEI  .mi1", 83}, Case{"C:\\ARCHIV\\MT1", 156}, Case{"C:\\ARCHIV\\X.MT2", 100}})
        EXPECT_EQ(formats::record_length_of_mask(c.path, mask), c.reclen) << c.path;
    // A mask without a data length describes records of the header alone.
    EXPECT_EQ(formats::record_length_of_mask("C:\\LEER.MSK", formats::read_mask("")), 20);
}
