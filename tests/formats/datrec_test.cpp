/*
 * Checks the record arithmetic of fixed-length data files and the bytes of their end record and
 * 20-byte record header. The extension gives the record length; count, slots and offsets follow
 * from that length and the file size, with the end record taking the last slot. Inputs and results
 * are plain values and strings, so no disk file is needed.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "formats/datrec.h"
#include "formats/endrec.h"
#include "platform/cp437.h"

using namespace platform::literals;

namespace {

// Three digits are the length itself, while DT1, DT2 and DI1 stand for fixed lengths in either
// case. The refused endings give an empty result, which a caller has to handle.
TEST(RecordLength, ExtensionGivesTheRecordLength) {
    const struct {
        const char* ext;
        std::optional<std::uint32_t> length;
    } cases[] = {
        {"100", 100}, {"DT1", 156}, {"DT2", 156}, {"DI1", 83}, {"dt1", 156}, {"di1", 83},
        {"080", 80},  {"020", 20},  {"512", 512},
        {"ABC", std::nullopt},  // not a number
        {"1A0", std::nullopt},  {"   ", std::nullopt}, {"DT3", std::nullopt},
        {"019", std::nullopt},  // shorter than the 20-byte header
        {"000", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(formats::record_length_of_extension(c.ext), c.length) << c.ext;
    EXPECT_EQ(formats::record_length_of_path("C:\\ARCHIV\\DEMO    .100"), 100u);
    EXPECT_EQ(formats::record_length_of_path("C:\\ARCHIV\\ADR     .DT2"), 156u);
}

// The count is size / L - 1, rounded to a whole number: 1049 / 100 - 1 = 9.49 gives 9. It has to
// be signed, since an empty file yields -1.
TEST(RecordCount, SizeOverLengthLessTheEndRecordRounded) {
    const struct {
        std::uint64_t size;
        std::uint32_t L;
        std::int64_t count;
    } cases[] = {
        {1100, 100, 10},        // ten records and the end record
        {100, 100, 0},          // only the end record
        {0, 100, -1},           // not even an end record
        {1049, 100, 9},         // 9.49 rounds down
        {1051, 100, 10},        // 9.51 rounds up
        {250, 100, 2},          // 1.5: halves go to the even number
        {350, 100, 2},          // 2.5
        {156 * 70001ull, 156, 70000},
        {4000000000ull, 100, 39999999},  // past 2^31
    };
    for (const auto& c : cases) EXPECT_EQ(formats::record_count(c.size, c.L), c.count) << c.size << "/" << c.L;
    // Slots include the end record, so they are one more than the count: 10 + 1 = 11, then 9 + 1 =
    // 10.
    EXPECT_EQ(formats::record_slots(1100, 100), 11);
    EXPECT_EQ(formats::record_slots(1049, 100), 10);
    EXPECT_TRUE(formats::whole_records(1100, 100));
    EXPECT_FALSE(formats::whole_records(1049, 100));
}

// Record numbers start at 1, so the offset is (n - 1) * L: 69999 * 100 = 6999900.
TEST(RecordOffset, RecordsAreAddressedBeyondSixteenBits) {
    EXPECT_EQ(formats::record_offset(1, 100), 0u);
    EXPECT_EQ(formats::record_offset(2, 100), 100u);
    EXPECT_EQ(formats::record_offset(70000, 100), 6999900u);
    EXPECT_EQ(formats::record_offset(40000000, 100), 3999999900u);  // past 2^31 as well
}

TEST(EndRecord, IsCutToTheRecordLength) {
    const std::string rec30 = formats::end_record(formats::endtext::Search, "C:\\ARCHIV\\SUCHD001.SUC", 30);
    // The literal is split because F is a hex digit and would join the escape before it. 1 byte,
    // 17 of text and 12 of bare file name make exactly 30.
    EXPECT_EQ(rec30, "\x1A" "Fin du fichier : SUCHD001.SUC");
    ASSERT_EQ(rec30.size(), 30u);

    const std::string rec100 = formats::end_record(formats::endtext::Search, "SUCHD001.SUC", 100);
    ASSERT_EQ(rec100.size(), 100u);
    EXPECT_EQ(rec100.substr(0, 30), rec30);
    EXPECT_EQ(rec100.substr(30), std::string(70, '-'));

    EXPECT_EQ(formats::end_record(formats::endtext::Search, "SUCHD001.SUC", 20), "\x1A" "Fin du fichier : SU");
}

TEST(EndRecord, EachWriterHasItsText) {
    const std::string copy = formats::end_record(formats::endtext::CopyEnd, "C:\\DATA\\ZIEL    .100", 100);
    EXPECT_EQ(copy, "\x1A" "-Fin fichier depuis : ZIEL    .100" + std::string(65, '-'));
    const std::string rearranged = formats::end_record(formats::endtext::Rearrange, "C:\\NAME    .060", 60);
    EXPECT_EQ(rearranged, "\x1A" "-DATEIENDE : NAME    .060" + std::string(34, '-'));
    EXPECT_EQ(formats::end_record(formats::endtext::Compaction, "SUCHD002.SUC", 29), "\x1A" "Fin du fichier: SUCHD002.SUC");
    EXPECT_EQ(formats::end_record(formats::endtext::NextDisk, "X.100", 30), "\x1A" "-disque suivant : X.100------");
}

TEST(RecordHeader, FieldsSitAtTheirBytes) {
    // The header parts take 1 + 1 + 6 + 6 + 6 = 20 bytes, so ABCDEFGH is cut to six and 12 is
    // filled up with blanks.
    const std::string rec = formats::make_header(formats::mark::Marked, ' ', formats::format_record_number(255),
                                                 "ABCDEFGH", "12") + "DATA";
    ASSERT_EQ(rec.size(), 24u);
    EXPECT_EQ(rec.substr(0, 20), "\xFB 0000FFABCDEF12    ");
    const formats::DATREC r = formats::DATREC::of(rec);
    EXPECT_EQ(r.mark(), formats::mark::Marked);
    EXPECT_EQ(r.number, "0000FF");
    EXPECT_EQ(r.field3, "ABCDEF");
    EXPECT_EQ(r.field4, "12    ");
    EXPECT_EQ(r.data, "DATA");
    // Plain char may be signed, and 0xFA would then compare as -6.
    EXPECT_EQ(static_cast<unsigned char>(formats::mark::NotMarkable), 0xFAu);
    EXPECT_EQ(formats::mark::Unmarked, ' ');
}

TEST(RecordHeader, RecordNumbersAreSixDigits) {
    EXPECT_EQ(formats::format_record_number(255, true), "0000FF");
    EXPECT_EQ(formats::format_record_number(255, false), "000255");
    EXPECT_EQ(formats::format_record_number(0, true), "000000");
    EXPECT_EQ(formats::format_record_number(0x1234567, true), "234567");  // the last six digits
    EXPECT_EQ(formats::format_record_number(1234567, false), "234567");
}

}  // namespace
