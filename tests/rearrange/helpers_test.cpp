// The screen and text helpers: aligning and centring, the base frame with its separators, top
// line and status fields, the start-up tables, waiting, scrolling, and the end record.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixture.h"
#include "formats/endrec.h"
#include "platform/cp437.h"
#include "rearrange/addeof.h"
#include "rearrange/frame.h"
#include "rearrange/state.h"

using namespace platform::literals;
using platform::DosErr;
using platform::FsOp;
using rearrange_test::Fail;

namespace {

// Calls the text, frame, scrolling, timing and end-record helpers with small tables of cases and
// reads the outcome back from the emulated screen, clock or files. The screen tests run on the
// Screen fixture, whose constructor fills the colour table before the first helper draws. The two
// Tables tests build their own machine, one of them with changed settings. Several tests first
// fill the screen with a pattern, so that a cell left alone can be told from one written as a
// blank.
class Helpers : public rearrange_test::Screen {};

// TRIM takes the width by reference: 0 means the length of the text as given, so " 7 " comes back
// with width 3. "R" turns the blanks on both sides into fill on the left and keeps the last
// characters of a text that is too long. "L" drops only the leading blanks and keeps the first
// characters, so "  ab " at width 6 is "ab " plus "000". An unknown alignment gives nothing but
// fill, and an empty fill pads with blanks.
TEST(Text, TrimAndCentstr) {
    struct Trim {
        const char *text, *alignment, *fill;
        std::int16_t width;
        const char* result;
        std::int16_t width_after;
    };
    for (const Trim& c : {Trim{" 7", "R", "0", 2, "07", 2}, Trim{" 7", "R", "0", 3, "007", 3},
                          Trim{" 7 ", "R", "0", 0, "007", 3}, Trim{"12345", "R", "0", 3, "345", 3},
                          Trim{"  ab ", "L", "0", 6, "ab 000", 6}, Trim{"  abcdef", "L", "-", 4, "abcd", 4},
                          Trim{"    ", "L", "x", 3, "xxx", 3}, Trim{"   ", "R", "0", 0, "000", 3},
                          Trim{"ab", "Z", "0", 4, "0000", 4}, Trim{"ab", "R", "", 4, "  ab", 4}}) {
        std::string result;
        std::int16_t width = c.width;
        rearrange::TRIM(c.text, result, c.alignment, c.fill, width);
        EXPECT_EQ(result, c.result) << "'" << c.text << "' " << c.alignment << " " << c.width;
        EXPECT_EQ(width, c.width_after) << "'" << c.text << "'";
    }
    struct Cent {
        const char* text;
        std::int16_t width;
        const char* result;
    };
    // An odd blank goes to the right, as in "Avis ". A text longer than the width is not cut but
    // dropped, leaving the field blank.
    for (const Cent& c : {Cent{"Avis", 10, "   Avis   "}, Cent{"Avis", 5, "Avis "}, Cent{"Avis", 4, "Avis"},
                          Cent{"Avis", 3, "   "}, Cent{"", 2, "  "}}) {
        std::string result;
        rearrange::CENTSTR(c.text, c.width, result);
        EXPECT_EQ(result, c.result) << c.text << " in " << c.width;
    }
}

TEST_F(Helpers, ShowcentAndShc) {
    struct Case {
        int length;
        std::int16_t column;
    };
    // The column is (80 - length) / 2 rounded down: 77 gives 1 and 10 gives 35. Length 80 would
    // give 0 and is raised to 1. Length 78 is the exception: it goes to column 2, where it fills
    // the space between the frame's sides.
    for (const Case& c : {Case{76, 2}, Case{77, 1}, Case{78, 2}, Case{80, 1}, Case{10, 35}, Case{0, 40}}) {
        std::int16_t column = 0;
        rearrange::SHOWCENT(7, 14, 4, std::string(static_cast<std::size_t>(c.length), 'x'), column);
        EXPECT_EQ(column, c.column) << c.length;
    }
    // Column 35 was coloured by the longer texts, as the last case is empty. Yellow 14 on red 4 is
    // 4 * 16 + 14 = 0x4E.
    EXPECT_EQ(attr(7, 35), 0x4E);
    struct Shc {
        std::int16_t left, width;
        int length, column;
    };
    // Centred within a field: 10 + (20 - 4) / 2 = 18. A text that fills or exceeds the field
    // starts one column after its left edge, here 11. The 80 characters can only start at column
    // 1, whatever the field asks for.
    for (const Shc& c : {Shc{10, 20, 4, 18}, Shc{10, 3, 4, 11}, Shc{10, 4, 4, 11}, Shc{5, 90, 80, 1}}) {
        // Cleared for each case, so that the letters of the case before cannot pass for this
        // one's.
        tm.video().clear();
        rearrange::SHC(c.left, 9, 0, 7, c.width, std::string(static_cast<std::size_t>(c.length), 'y'));
        EXPECT_EQ(tm.video().char_at(9, c.column), 'y') << c.left << " " << c.width << " " << c.length;
        EXPECT_NE(tm.video().char_at(9, c.column - 1), 'y') << c.left << " " << c.width << " " << c.length;
    }
}

TEST_F(Helpers, TheMainScreensBaseFrame) {
    fill_screen();
    rearrange::NULRAHM("C:KUNDEN  .100", "D:ZIEL    .060", " Réagencement des fichiers "_cp, 136);
    // Built in a loop because the rule glyph takes several bytes in UTF-8 and cannot be a char
    // repeated by the string constructor.
    const std::string rule78 = [] {
        std::string s;
        for (int i = 0; i < 78; ++i) s += "─";
        return s;
    }();
    auto with = [](std::string row, std::vector<std::pair<int, const char*>> marks) {
        // Replaces the UTF-8 characters at the given columns (from 1) of a row of one-cell glyphs.
        std::vector<std::string> cells;
        for (std::size_t i = 0; i < row.size();) {
            // The line glyphs take three bytes in UTF-8 and ASCII one. A two-byte character such
            // as an accented letter would be split wrongly, so this serves for rules only.
            std::size_t n = (static_cast<unsigned char>(row[i]) & 0x80) ? 3 : 1;
            cells.push_back(row.substr(i, n));
            i += n;
        }
        for (const auto& [col, glyph] : marks) cells[static_cast<std::size_t>(col - 1)] = glyph;
        std::string out;
        for (const auto& c : cells) out += c;
        return out;
    };
    // The joints stand where row 2 has its dividers: after each drive (columns 4 and 67) and at
    // the inner end of each file field (17 and 64). A change of one of these columns must be made
    // in all three rows.
    EXPECT_EQ(at(1, 1, 80), with("┌" + rule78 + "┐", {{4, "┬"}, {17, "╥"}, {64, "╥"}, {67, "┬"}}));
    EXPECT_EQ(at(3, 1, 80), with("├" + rule78 + "┤", {{4, "┴"}, {17, "╨"}, {64, "╨"}, {67, "┴"}}));
    EXPECT_EQ(at(23, 1, 80), "├" + rule78 + "┤");
    EXPECT_EQ(at(2, 1, 17), "│C:│KUNDEN  .100║");
    EXPECT_EQ(at(2, 64, 17), "║D:│ZIEL    .060│");
    // The title is centred on the whole screen, not on its 46-column field: with its two outer
    // blanks it has 27 characters, (80 - 27) / 2 = 26, so the first letter stands in column 27.
    EXPECT_EQ(at(2, 18, 46), std::string(9, ' ') + "Réagencement des fichiers" + std::string(12, ' '));
    EXPECT_TRUE(run_has(2, 27, 25, 0x4E));
    EXPECT_TRUE(run_has(2, 2, 15, 0x30));
    EXPECT_TRUE(run_has(1, 1, 80, 0x30));
    // The pattern from fill_screen must be gone, which shows that the frame clears its inside.
    EXPECT_EQ(at(12, 2, 78), std::string(78, ' '));
    EXPECT_EQ(at(24, 30, 18), "Data length:   136");
    EXPECT_TRUE(run_has(24, 44, 4, 0x4E));
    EXPECT_EQ(attr(24, 30), 0x30);
    // Three bytes are one glyph here, the corner in column 1.
    EXPECT_EQ(at(25, 1, 80).substr(0, 3), "└");
}

TEST_F(Helpers, NulstatShowsTheLengthOrQuestionMarks) {
    struct Case {
        std::int16_t length;
        const char* shown;
        std::uint8_t attribute;
    };
    // Zero and negative lengths count as unknown and keep the frame's colour. The field has four
    // places, so 12345 loses its first digit.
    for (const Case& c : {Case{0, " ???", 0x30}, Case{-5, " ???", 0x30}, Case{136, " 136", 0x4E}, Case{7, "   7", 0x4E},
                          Case{12345, "2345", 0x4E}}) {
        rearrange::NULSTAT(c.length);
        EXPECT_EQ(at(24, 44, 4), c.shown) << c.length;
        EXPECT_TRUE(run_has(24, 44, 4, c.attribute)) << c.length;
    }
}

TEST_F(Helpers, RahmspecSeparators) {
    fill_screen();
    rearrange::RAHMSPEC("┌:02:02:24:79: :"_cp);  // a description of exactly 16 characters: no separators
    EXPECT_EQ(at(3, 1, 3), "│  ");
    EXPECT_EQ(at(23, 1, 3), "│  ");
    fill_screen();
    // The four numbers are the top, left, bottom and right of the inside; the frame lies one cell
    // further out, on rows 4 to 10 and columns 9 to 21. Each separator is a glyph and its row. A
    // joint glyph also sets the matching right end and the rule between, while a plain character
    // such as X fills the row and leaves the sides.
    rearrange::RAHMSPEC("╔:05:10:09:20:.:╞06:╠07:╟08:├09:X05"_cp);
    EXPECT_EQ(box(4, 9, 10, 21),
              "╔═══════════╗\n"
              "║XXXXXXXXXXX║\n"
              "╞═══════════╡\n"
              "╠═══════════╣\n"
              "╟───────────╢\n"
              "├───────────┤\n"
              "╚═══════════╝");
    EXPECT_TRUE(run_has(6, 9, 13, 0x30));
}

TEST_F(Helpers, VertlineClampsAndKeepsThePiecesOfThePreviousCall) {
    fill_screen();
    rearrange::VERTLINE(1, 3, 30, "x", 0, 3);  // before any known joint: nothing
    EXPECT_EQ(at(1, 30, 1), "f");
    // Rows are held to 1 to 25 and the column to 2 to 79, so 0, 30 and column 1 become rows 1 to
    // 25 in column 2.
    rearrange::VERTLINE(0, 30, 1, "╦"_cp, 0, 3);
    EXPECT_EQ(at(1, 2, 1), "╦");
    for (int r = 2; r <= 24; ++r) EXPECT_EQ(at(r, 2, 1), "║") << r;
    EXPECT_EQ(at(25, 2, 1), "╩");
    EXPECT_EQ(attr(25, 2), 0x30);
    struct Case {
        const char *joint, *top, *mid, *bottom;
    };
    // The order matters: "?" is no known joint and reuses the pieces of the call before it, so it
    // must follow the double line's case. Column 90 is drawn in 79.
    for (const Case& c : {Case{"╤", "╤", "│", "╧"}, Case{"┬", "┬", "│", "┴"}, Case{"╥", "╥", "║", "╨"},
                          Case{"?", "╥", "║", "╨"}}) {
        rearrange::VERTLINE(5, 8, 90, platform::cp437::from_utf8(c.joint), 14, 4);
        EXPECT_EQ(box(5, 79, 8, 79), std::string(c.top) + "\n" + c.mid + "\n" + c.mid + "\n" + c.bottom) << c.joint;
    }
}

TEST(Tables, StartUpTables) {
    platform::testing::TestMachine tm;
    rearrange::INIFARB();
    const rearrange::State& s = rearrange::state();
    const std::vector<std::uint8_t> coltab{0x30, 0x30, 0x70, 0x4E, 0x70, 0x07, 0x70};
    for (std::size_t i = 0; i < coltab.size(); ++i) EXPECT_EQ(s.COLTAB[i].attr, coltab[i]) << i;
    // The slot after the seven filled ones stays zero.
    EXPECT_EQ(s.COLTAB[7].attr, 0);
    struct Slot {
        const rearrange::Colour& c;
        std::int16_t fg, bg;
        std::uint8_t attr;
    };
    // The attribute is background * 16 + foreground, for example 7 * 16 + 15 = 0x7F.
    for (const Slot& x : {Slot{s.CFRAME, 0, 7, 0x70}, Slot{s.CBAR, 7, 0, 0x07}, Slot{s.CITEM, 0, 7, 0x70},
                          Slot{s.CTITLE, 14, 4, 0x4E}, Slot{s.CFOOT, 14, 4, 0x4E}, Slot{s.CARROW, 15, 7, 0x7F},
                          Slot{s.CLOCK, 4, 7, 0x74}, Slot{s.CLOCKBAR, 12, 7, 0x7C}}) {
        EXPECT_EQ(x.c.fg, x.fg);
        EXPECT_EQ(x.c.bg, x.bg);
        EXPECT_EQ(x.c.attr, x.attr);
    }
    std::int16_t attr = 0;
    // 31 is 15 plus the blink bit: 0x80 + 4 * 16 + 15 = 0xCF.
    rearrange::FARBCODE(31, 4, attr);
    EXPECT_EQ(attr, 0xCF);  // foreground 16 and above blinks

    rearrange::INIFSTA();
    EXPECT_EQ(s.FSTATTAB[1].number, " 1");
    EXPECT_EQ(s.FSTATTAB[20].number, " 20");
    // The text is padded to 65 characters, 13 of words and 52 blanks.
    EXPECT_EQ(s.FSTATTAB[20].status, "NICHT BENUTZT" + std::string(52, ' '));
    rearrange::INIMENU();
    EXPECT_EQ(s.not_found_menu[0], " Datei nicht gefunden ");
    EXPECT_EQ(s.not_found_menu[2], "    2    Abbrechen    ");
    EXPECT_EQ(s.not_found_menu[3], "");
}

TEST(Tables, PrinterAndStatusLine) {
    for (const bool connected : {true, false}) {
        platform::testing::TestMachine::Options o;
        if (!connected) o.settings["DOS_LPT1"] = "";
        platform::testing::TestMachine tm(o);
        std::string answer;
        // Starts at a value that is neither result, so that ISPRINT must set it in both rounds.
        std::int16_t ready = 9;
        rearrange::ISPRINT(answer, ready);
        EXPECT_EQ(answer, connected ? "JA" : "NEIN");
        EXPECT_EQ(ready, connected ? -1 : 0);
        rearrange::STATLINE(answer, "OUI", 80, connected ? "NORMAL" : "AUTRE");
        // The text begins in column 2, so offset 28 is column 30, where the base frame also puts
        // the data length.
        const std::string row = tm.machine().video().text(24, 2, 46);
        EXPECT_EQ(row.substr(0, 9), "Drucker: ");
        EXPECT_EQ(row.substr(9, 4), connected ? "JA  " : "NEIN");
        EXPECT_EQ(row.substr(14, 12), connected ? "Stanzer: OUI" : std::string(12, ' '));
        EXPECT_EQ(row.substr(28, 18), "Data length:    80");
    }
}

TEST_F(Helpers, DelayEndsOnTimeAcrossMidnight) {
    // Two seconds from 23:59:59.50 end at 00:00:01.50 on the next day. A wait that compared
    // seconds since midnight without allowing for the wrap would not end there.
    tm.clock().set(platform::DateTime{1995, 3, 2, 23, 59, 59, 50});
    rearrange::DELAY(2);
    const platform::DateTime t = tm.clock().now();
    EXPECT_EQ(t.day, 3);
    EXPECT_EQ(t.hour * 3600 + t.minute * 60 + t.second, 1);
    EXPECT_EQ(t.hundredths, 50);
    const double before = tm.clock().monotonic();
    rearrange::DELAY(0);
    rearrange::DELAY(-1);
    EXPECT_EQ(tm.clock().monotonic(), before);
    // Switched on first, since otherwise DELKEYS could do nothing and still pass.
    tm.machine().console().set_key_line(true);
    rearrange::DELKEYS();
    EXPECT_FALSE(tm.machine().console().key_line());
}

TEST_F(Helpers, ScrupAndScrdownHandTheirValuesToTheBios) {
    fill_screen();
    // Counted from 1 this is rows 2 to 4 and columns 3 to 6. The freed row is blanked in the
    // attribute passed.
    rearrange::SCRUP(1, 2, 3, 5, 1, 0x1E);  // rows and columns from 0
    EXPECT_EQ(box(2, 3, 4, 6), "ghij\nhijk\n    ");
    EXPECT_TRUE(run_has(4, 3, 4, 0x1E));
    // Works on what SCRUP left: the two remaining rows move back down, and the top row, already
    // lost, comes in blank.
    rearrange::SCRDOWN(1, 2, 3, 5, 1, 0x2F);
    EXPECT_EQ(box(2, 3, 4, 6), "    \nghij\nhijk");
    EXPECT_TRUE(run_has(2, 3, 4, 0x2F));
}

// Files for the end record: each record is 100 bytes of its own letter, so a record written in the
// wrong place shows. The path has the name padded with blanks to eight places, yet reaches the
// file written as ZIEL.100.
class EndRecord : public rearrange_test::Screen {
protected:
    static constexpr const char* kPath = "C:\\ZIEL    .100";
    std::string records(int n) {
        std::string s;
        for (int i = 0; i < n; ++i) s += std::string(100, static_cast<char>('A' + i));
        return s;
    }
    std::string end() const { return formats::end_record(formats::endtext::Rearrange, kPath, 100); }
};

TEST_F(EndRecord, AddeofReplacesTheLastRecordAndAppendeofFollowsIt) {
    struct Case {
        std::string before;
        bool append;
        std::string after;
    };
    // ADDEOF writes over the last whole record, number size / 100 but at least 1: 1000 bytes give
    // record 10, and 50 bytes or none give record 1. APPENDEOF takes the next number, 11 for ten
    // records.
    for (const Case& c : std::vector<Case>{
             {records(10), false, records(9) + end()},
             {records(1), false, end()},
             {std::string(50, 'x'), false, end()},  // shorter than one record: record 1
             {"", false, end()},
             {records(10), true, records(10) + end()},
             {"", true, end()},
         }) {
        tm.write_file("ZIEL.100", c.before);
        if (c.append) rearrange::APPENDEOF(kPath, 100);
        else rearrange::ADDEOF(kPath, 100);
        EXPECT_TRUE(tm.read_file("ZIEL.100") == c.after) << c.before.size() << (c.append ? " append" : "");
        EXPECT_FALSE(tm.machine().rt().is_open(99));
    }
    // The record opens with 0x1A, the DOS end-of-file character.
    EXPECT_EQ(end().substr(0, 27), "\x1A-DATEIENDE : ZIEL    .100-");
}

TEST_F(EndRecord, AFailedWriteGoesToTheTrapAndLeavesTheFile) {
    tm.write_file("ZIEL.100", records(3));
    std::vector<int> errors;
    tm.machine().rt().set_trap([&](int e) {
        errors.push_back(e);
        // Resuming at the next statement lets ADDEOF go on after the failed write and close file
        // 99, which is checked below.
        return platform::Runtime::Resume::Next;
    });
    Fail f(FsOp::Write, DosErr::WriteFault);
    fault(f);
    rearrange::ADDEOF(kPath, 100);
    tm.machine().fs().set_fault_hook(nullptr);
    // The write fault arrives as BASIC's error 57, device I/O error, and only once.
    EXPECT_EQ(errors, std::vector<int>{57});
    EXPECT_TRUE(tm.read_file("ZIEL.100") == records(3));
    EXPECT_FALSE(tm.machine().rt().is_open(99));
    // The trap holds a reference to the local list of errors, so it is removed before that list
    // goes out of scope.
    tm.machine().rt().clear_trap();
}

}  // namespace
