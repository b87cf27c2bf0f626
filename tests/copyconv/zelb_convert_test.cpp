// The text export and import in whole runs: a round trip byte for byte, the batches seen through
// Escape, a full first disk going on on the next, the dialogue's refusals leaving every file as
// it was, variant 10's record file, what a text may hold, the hand-off of an indexed target, and
// every way out of a conversion leaving whole lines and whole records.
#include <gtest/gtest.h>

#include <cstdlib>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <random>

#include "copyconv/basis7.h"
#include "copyconv/textfile.h"
#include "formats/appendnote.h"
#include "formats/qazx.h"
#include "platform/testing/other_process.h"
#include "platform/testing/sparse_file.h"
#include "zelb_fixture.h"

using namespace zelb_test;
using platform::char_key;
using platform::DosErr;
using platform::FsOp;
using platform::testing::press;
using platform::testing::Step;
using platform::testing::wait_text;
using RunEnd = platform::RunOutcome::End;
namespace fs = std::filesystem;

namespace {

// A drive field: the letter typed, or Enter for the one shown.
std::vector<Step> drive(char letter) { return letter ? k({char_key(static_cast<std::uint8_t>(letter))}) : k({keys::Enter}); }

// Menu item n.
std::vector<Step> item(int n) {
    std::vector<Step> s;
    for (int i = 1; i < n; ++i) s.push_back(press(keys::Down));
    s.push_back(press(keys::Enter));
    return s;
}
// The export's four fields: the source's name (empty: the one shown), the target's drive, its
// name typed (which clears the extension shown) and its extension typed on.
std::vector<Step> export_to(std::string_view source, std::string_view target, char target_drive = 0,
                            std::string_view extension = "CR1") {
    return steps({item(2), drive(0), typed(source), k({keys::Enter}), drive(target_drive), typed(target),
                  target.size() < 8 ? k({keys::Enter}) : std::vector<Step>{}, typed(extension), k({keys::Enter})});
}
// The import's four fields: the source's name and its extension step (the extension shown kept,
// or typed), the target's drive and name.
std::vector<Step> import_to(std::string_view source, std::string_view target, char target_drive = 0, int menu_item = 3,
                            std::string_view source_extension = "") {
    return steps({item(menu_item), drive(0), typed(source), k({keys::Enter}), typed(source_extension), k({keys::Enter}),
                  drive(target_drive), typed(target), k({keys::Enter})});
}

// The data part of record i of a test file: its tag and number, then letters and blanks that end
// the part, so that a cut or a shift shows.
std::string data_part(char tag, int i, std::uint32_t L = kL) {
    std::string d = std::string(1, tag) + std::to_string(i) + " ";
    while (d.size() < L - 20) d += static_cast<char>('a' + (d.size() + static_cast<std::size_t>(i)) % 26);
    d[L - 22] = ' ';
    d[L - 21] = ' ';
    return d;
}
std::string source_file(char tag, int n, std::string_view name12, std::uint32_t L = kL) {
    std::string out;
    for (int i = 1; i <= n; ++i)
        out += formats::make_header(' ', ' ', formats::format_record_number(static_cast<std::uint32_t>(i)), "", "") +
               data_part(tag, i, L);
    return out + formats::end_record(formats::endtext::Search, name12, L);
}
// The lines of the records of a data file.
std::string lines_of_data(std::string_view data) {
    std::string out;
    for (std::size_t at = 0; at + 2 * kL <= data.size(); at += kL) copyconv::append_line(out, data.substr(at, kL));
    return out;
}
// The data parts of the records of a data file (its end record left out).
std::vector<std::string> data_parts(std::string_view data) {
    std::vector<std::string> out;
    for (std::size_t at = 0; at + 2 * kL <= data.size(); at += kL) out.emplace_back(data.substr(at + 20, kL - 20));
    return out;
}
std::string lines(char tag, int first, int last) {
    std::string out;
    for (int i = first; i <= last; ++i) out += data_part(tag, i) + "\r\n";
    return out;
}
// The records the import makes of lines first to last of a text, numbered from `number` on.
std::string imported(char tag, int first, int last, std::uint32_t number, bool hex = true, bool status = true) {
    std::string out;
    const copyconv::NewRecords form{kL, hex, status};
    for (int i = first; i <= last; ++i) copyconv::append_record(out, form, number++, data_part(tag, i));
    return out;
}

Step at_error_box() { return wait_text(0, 0, "<I>nterruption"); }
Step at_disk_change() { return wait_text(0, 0, "capacité drive restante insuffisante"); }

// Counts the writes to one file (by the end of its host path) and makes those numbered in `fail`
// fail.
class FailingOps final : public platform::FaultHook {
public:
    FailingOps(std::string tail, FsOp op) : tail_(std::move(tail)), op_(op) {}
    DosErr before(FsOp op, const std::string& host_path, std::uint32_t& count) override {
        if (op != op_ || !host_path.ends_with(tail_) || (op == FsOp::Write && count == 0)) return DosErr::None;
        ++seen;
        return std::find(fail.begin(), fail.end(), seen) == fail.end() ? DosErr::None : DosErr::WriteFault;
    }
    int seen = 0;
    std::vector<int> fail;

private:
    std::string tail_;
    FsOp op_;
};

class Convert : public Program {
protected:
    explicit Convert(platform::testing::TestMachine::Options o = {.extra_drives = {'A'}}) : Program(std::move(o)) {}
    void SetUp() override { install(10); }

    // A run from the menu with the keys, left at the menu afterwards.
    RunOutcome conversion(const std::vector<Step>& keys, int variant = 4) {
        token();
        shots.taken.clear();
        tm.keys(keys, at_menu(), keys::Esc);
        return run(variant);
    }
    // Every file of the drives C and A (when there is one), by host path.
    std::map<std::string, std::string> files() {
        std::map<std::string, std::string> out;
        for (const char d : {'C', 'A'}) {
            if (!fs::exists(tm.folder(d))) continue;
            for (const auto& e : fs::recursive_directory_iterator(tm.folder(d)))
                if (e.is_regular_file() && e.path().filename() != "PELLUM.QZ1" && e.path().filename() != "QUARN.QZ1")
                    out[e.path().string()] = read_host(e.path());
        }
        return out;
    }
    std::vector<std::string> leftovers(const fs::path& folder) {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(folder))
            if (e.path().filename().string().starts_with("~")) out.push_back(e.path().filename().string());
        return out;
    }
};

}  // namespace

// 200 records of L = 100 give 200 lines of 82 bytes; read back onto a data file of 60 records they
// become records 61 to 260 with the variant's headers (record 255: "0000FF" or "000255").
TEST_F(Convert, ARoundTripGivesTheRecordsBackWithTheVariantsHeaders) {
    tm.write_file("ARCHIV/SRC.100", source_file('S', 200, "SRC     .100"));
    expect_back_at_the_menu(conversion(export_to("SRC", "OUT")));
    const std::string text = tm.read_file("ARCHIV/OUT.CR1");
    EXPECT_EQ(text.size(), 16400u);
    EXPECT_TRUE(text == lines('S', 1, 200));
    EXPECT_TRUE(leftovers(tm.folder('C') / "ARCHIV").empty());
    // A data file of one record gives one line.
    tm.write_file("ARCHIV/ONE.100", source_file('U', 1, "ONE     .100"));
    expect_back_at_the_menu(conversion(export_to("ONE", "ONE")));
    EXPECT_EQ(tm.read_file("ARCHIV/ONE.CR1"), lines('U', 1, 1));

    struct Case {
        int variant;
        bool hex, status;
        std::string header255;
    } cases[] = {
        {4, true, true, " 10000FF"},
        {5, true, false, "  0000FF"},
        {9, false, true, " 1000255"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.variant);
        tm.write_file("ARCHIV/DEMO.100", source_file('D', 60, "DEMO    .100"));
        expect_back_at_the_menu(conversion(steps({import_to("OUT", ""), k({char_key('A')})}), c.variant));
        const std::string data = tm.read_file("ARCHIV/DEMO.100");
        ASSERT_EQ(data.size(), 261 * kL);
        EXPECT_TRUE(data == source_file('D', 60, "DEMO    .100").substr(0, 60 * kL) +
                                imported('S', 1, 200, 61, c.hex, c.status) + copy_end("DEMO    .100"));
        EXPECT_EQ(data.substr(254 * kL, 20), c.header255 + std::string(12, ' '));
        EXPECT_EQ(data.substr(254 * kL + 20, 80), data_part('S', 195));
        EXPECT_FALSE(tm.exists("QAZX.QZ1"));
        EXPECT_TRUE(leftovers(tm.folder('C') / "ARCHIV").empty());
    }
}

// The dialogues as they stand on the screen; variant 2 speaks of "DAT" texts; in path mode the
// file fields open the file picker with the filters of each field.
TEST_F(Convert, TheDialoguesTheirFiltersAndTheKindTexts) {
    const auto centred = [](std::string_view utf8, int width) {
        return platform::cp437::to_utf8(copyconv::ZENTRIER(copyconv_test::cp(utf8), static_cast<std::int16_t>(width), " "));
    };
    tm.write_file("ARCHIV/SRC.100", source_file('S', 100, "SRC     .100"));
    expect_back_at_the_menu(conversion(export_to("SRC", "OUT")));
    const copyconv_test::Screen& e = last_with("00000079");
    EXPECT_EQ(e.text(8, 20, 44), centred(" indiquez départ et but         ", 44));
    EXPECT_EQ(e.text(9, 16, 50), "├" + copyconv_test::repeat("─", 48) + "┤");
    EXPECT_EQ(e.text(11, 22, 28), "champ départ C:\\SRC     .100");
    EXPECT_EQ(e.text(13, 22, 28), "champ but    C:\\OUT     .CR1");
    EXPECT_EQ(e.text(19, 28, 28), "modif. bloc:        00000079");
    EXPECT_EQ(e.attr(19, 48), 112);
    EXPECT_EQ(e.text(24, 19, 60), centred("ESC= FIN    F4= Effacem champ   F6= Champ précéd.", 60));
    EXPECT_EQ(e.text(2, 20, 42), centred("   Conversion fichier QZ en ASCII ", 42));

    expect_back_at_the_menu(conversion(import_to("OUT", "NEW")));
    const copyconv_test::Screen& i = last_with("00000099");
    EXPECT_EQ(i.text(8, 20, 44), centred(" Indiquez départ et but ", 44));
    EXPECT_EQ(i.text(11, 18, 32), "Fichier départ:  C:\\OUT     .CR1");
    EXPECT_EQ(i.text(13, 19, 31), "fichier but :   C:\\NEW     .100");
    EXPECT_EQ(i.text(19, 28, 28), "modif. bloc         00000099");
    EXPECT_EQ(i.text(24, 19, 60), centred("ESC= FIN    F4= Effacem champ  F6= Champ précéd.", 60));
    EXPECT_EQ(i.text(2, 20, 42), centred("   Conversion fichier ASCII en QZ ", 42));
    tm.write_file("ARCHIV/SRC.100", source_file('S', 3, "SRC     .100"));

    // Variant 2: the export's default target and the import's default source end "DAT".
    expect_back_at_the_menu(conversion(steps({item(2), k({keys::Enter, keys::Enter, keys::Enter, keys::Enter, keys::Enter})}), 2));
    EXPECT_TRUE(tm.read_file("ARCHIV/DEMO.DAT") == lines_of_data(tm.read_file("ARCHIV/DEMO.100")));
    EXPECT_TRUE(saw("Conversion fichier GQZ en ASCII"));
    tm.machine().fs().remove("C:\\ARCHIV\\NEW.100");
    expect_back_at_the_menu(conversion(steps({item(3), k({keys::Enter, keys::Enter, keys::Enter, keys::Enter}), typed("NEW"),
                                              k({keys::Enter})}),
                                       2));
    EXPECT_EQ(tm.read_file("ARCHIV/NEW.100").size(), 11 * kL);
    tm.machine().fs().remove("C:\\ARCHIV\\DEMO.DAT");
    expect_back_at_the_menu(conversion(steps({k({keys::F2}), item(2), k({keys::Enter, keys::Down, keys::Enter}),
                                              k({keys::Enter, keys::F2, keys::Enter})}),
                                       2));
    EXPECT_TRUE(saw("──C:\\ARCHIV\\*.DAT──"));
    EXPECT_TRUE(tm.read_file("ARCHIV/DEMO.DAT") == lines_of_data(tm.read_file("ARCHIV/DEMO.100")));

    // Path mode: the export's source among the data files, its target a new name typed with F2;
    // the import's source among every file, its target among the data files.
    tm.machine().fs().remove("C:\\ARCHIV\\NEW.100");
    expect_back_at_the_menu(conversion(steps({k({keys::F2}), item(2), k({keys::Enter, keys::Down, keys::Down, keys::Enter}),
                                              k({keys::Enter, keys::F2, keys::Enter})})));
    EXPECT_TRUE(saw("──C:\\ARCHIV\\*.100──"));
    EXPECT_TRUE(saw("──C:\\ARCHIV\\*.CR1──"));
    EXPECT_EQ(tm.read_file("ARCHIV/DEMO.CR1"), lines('S', 1, 3));
    expect_back_at_the_menu(conversion(steps({k({keys::F2}), item(3), k({keys::Enter, keys::Down, keys::Down, keys::Enter}),
                                              k({keys::Enter, keys::F2}), typed("NEW"), k({keys::Enter})})));
    EXPECT_TRUE(saw("─C:\\ARCHIV\\*.*  ─"));
    EXPECT_EQ(tm.read_file("ARCHIV/NEW.100"), imported('S', 1, 3, 1) + copy_end("NEW     .100"));
}

// Escape answered "O" leaves the batch in progress unwritten: at line 100 of an import the target
// holds the 79 records of the first batch and its end record; before the first batch of an export
// the new text is not there at all. "N" goes on.
TEST_F(Convert, EscapeLeavesTheBatchInProgressUnwritten) {
    tm.write_file("ARCHIV/IN.CR1", lines('T', 1, 200));
    expect_back_at_the_menu(
        conversion(steps({import_to("IN", "NEW"), {wait_text(19, 48, "00000100")}, k({keys::Esc, char_key('O')})})));
    EXPECT_TRUE(saw("souhaitez-vous bien interrompre opér."));
    EXPECT_EQ(tm.read_file("ARCHIV/NEW.100"), imported('T', 1, 79, 1) + copy_end("NEW     .100"));

    tm.machine().fs().remove("C:\\ARCHIV\\NEW.100");
    expect_back_at_the_menu(
        conversion(steps({import_to("IN", "NEW"), {wait_text(19, 48, "00000100")}, k({keys::Esc, char_key('N')})})));
    EXPECT_EQ(tm.read_file("ARCHIV/NEW.100"), imported('T', 1, 200, 1) + copy_end("NEW     .100"));

    expect_back_at_the_menu(conversion(steps({export_to("", "TXT"), k({keys::Esc, char_key('O')})})));
    EXPECT_TRUE(saw("Souhaitez-vous bien interrompre opér."));
    EXPECT_FALSE(tm.exists("ARCHIV/TXT.CR1"));
    EXPECT_TRUE(leftovers(tm.folder('C') / "ARCHIV").empty());
}

// Appending: an export goes on after the text's last line, in the place of the bytes 1Ah it ends
// in; an import goes on after the target's whole records (none in a file shorter than one).
TEST_F(Convert, AppendsGoOnAtTheLogicalEnd) {
    tm.write_file("ARCHIV/SRC.100", source_file('S', 3, "SRC     .100"));
    struct Case {
        const char* name;
        std::string old, kept;
    } texts[] = {
        {"ten lines", lines('O', 1, 10), lines('O', 1, 10)},
        {"ending in byte 26", lines('O', 1, 10) + "\x1A\x1A", lines('O', 1, 10)},
        {"empty", "", ""},
    };
    for (const Case& c : texts) {
        SCOPED_TRACE(c.name);
        tm.write_file("ARCHIV/OLD.CR1", c.old);
        expect_back_at_the_menu(conversion(steps({export_to("SRC", "OLD"), k({char_key('A')})})));
        EXPECT_EQ(tm.read_file("ARCHIV/OLD.CR1"), c.kept + lines('S', 1, 3));
    }
    // An export that writes nothing leaves the text as it was, byte 26 and all.
    tm.write_file("ARCHIV/OLD.CR1", lines('O', 1, 2) + "\x1A");
    expect_back_at_the_menu(conversion(steps({export_to("SRC", "OLD"), k({char_key('A'), keys::Esc, char_key('O')})})));
    EXPECT_EQ(tm.read_file("ARCHIV/OLD.CR1"), lines('O', 1, 2) + "\x1A");

    tm.write_file("ARCHIV/IN.CR1", lines('T', 1, 3));
    const std::string ten = source_file('O', 10, "OLD     .100");
    struct Records {
        const char* name;
        std::string old, kept;
        std::uint32_t first;
    } data[] = {
        {"ten records", ten, ten.substr(0, 10 * kL), 11},
        {"cut in its last record", ten.substr(0, 10 * kL + 50), ten.substr(0, 10 * kL), 11},
        {"shorter than a record", std::string(50, 'x'), "", 1},
        {"bytes after its end record", ten + "garbage", ten.substr(0, 10 * kL), 11},
    };
    for (const Records& c : data) {
        SCOPED_TRACE(c.name);
        tm.write_file("ARCHIV/OLD.100", c.old);
        expect_back_at_the_menu(conversion(steps({import_to("IN", "OLD"), k({char_key('A')})})));
        EXPECT_EQ(tm.read_file("ARCHIV/OLD.100"), c.kept + imported('T', 1, 3, c.first) + copy_end("OLD     .100"));
        EXPECT_TRUE(leftovers(tm.folder('C') / "ARCHIV").empty());
    }
}

// An appended text whose last line has no line end gets one before the new lines, so that the text
// reads back with that line and each new one as records of their own.
TEST_F(Convert, AnAppendEndsTheTextsLastLineFirst) {
    tm.write_file("ARCHIV/SRC.100", source_file('S', 3, "SRC     .100"));
    const auto part = [](std::string_view line) { return std::string(line) + std::string(80 - line.size(), ' '); };
    struct Case {
        const char* name;
        std::string old, kept;
    } cases[] = {
        {"no line end", lines('O', 1, 2) + "tail", lines('O', 1, 2) + "tail\r\n"},
        {"no line end, then byte 26", lines('O', 1, 2) + "tail\x1A\x1A", lines('O', 1, 2) + "tail\r\n"},
        {"a CR last", lines('O', 1, 2) + "tail\r", lines('O', 1, 2) + "tail\r\n"},
        {"a LF last", lines('O', 1, 2) + "tail\n", lines('O', 1, 2) + "tail\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tm.write_file("ARCHIV/OLD.CR1", c.old);
        expect_back_at_the_menu(conversion(steps({export_to("SRC", "OLD"), k({char_key('A')})})));
        EXPECT_EQ(tm.read_file("ARCHIV/OLD.CR1"), c.kept + lines('S', 1, 3));
        tm.machine().fs().remove("C:\\ARCHIV\\NEW.100");
        expect_back_at_the_menu(conversion(import_to("OLD", "NEW")));
        EXPECT_EQ(data_parts(tm.read_file("ARCHIV/NEW.100")),
                  (std::vector<std::string>{data_part('O', 1), data_part('O', 2), part("tail"), data_part('S', 1),
                                            data_part('S', 2), data_part('S', 3)}));
        EXPECT_TRUE(leftovers(tm.folder('C') / "ARCHIV").empty());
    }
}

// An appended text or data file that cannot be made sure on the disk keeps its note: "N" tries
// again, "I" puts it back as it was.
TEST_F(Convert, AnAppendThatCannotReachTheDiskIsTriedAgainOrPutBack) {
    if (platform::testing::sync_switched_off()) GTEST_SKIP() << "DOS_SYNC=0: nothing is sent to the disk";
    tm.write_file("ARCHIV/SRC.100", source_file('S', 3, "SRC     .100"));
    tm.write_file("ARCHIV/IN.CR1", lines('T', 1, 3));
    const std::string text = lines('O', 1, 10), data = source_file('O', 10, "OLD     .100");
    struct Case {
        const char* name;
        bool export_;
        std::vector<int> fail;
        std::vector<char> answers;
        bool whole;
    } cases[] = {
        {"export, given up", true, {1, 2}, {'N', 'I'}, false},
        {"export, tried again", true, {1}, {'N'}, true},
        {"import, given up", false, {1, 2}, {'N', 'I'}, false},
        {"import, tried again", false, {1}, {'N'}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tm.write_file("ARCHIV/OLD.CR1", text);
        tm.write_file("ARCHIV/OLD.100", data);
        FailingOps hook(c.export_ ? "OLD.CR1" : "OLD.100", FsOp::Sync);
        hook.fail = c.fail;
        tm.machine().fs().set_fault_hook(&hook);
        std::vector<Step> then = k({char_key('A')});
        for (const char a : c.answers) {
            then.push_back(at_error_box());
            then.push_back(platform::testing::press(char_key(a)));
        }
        expect_back_at_the_menu(
            conversion(steps({c.export_ ? export_to("SRC", "OLD") : import_to("IN", "OLD"), then})));
        tm.machine().fs().set_fault_hook(nullptr);
        if (c.export_) {
            EXPECT_EQ(tm.read_file("ARCHIV/OLD.CR1"), c.whole ? text + lines('S', 1, 3) : text);
        } else {
            EXPECT_TRUE(tm.read_file("ARCHIV/OLD.100") ==
                        (c.whole ? data.substr(0, 10 * kL) + imported('T', 1, 3, 11) + copy_end("OLD     .100") : data));
        }
        EXPECT_TRUE(leftovers(tm.folder('C') / "ARCHIV").empty());
    }
}

// A note that a killed append to A:\\OLD.CR1 left behind goes before the export erases or creates a
// text of that name: the next program that settles the notes there finds the new text whole.
TEST_F(Convert, ANewTextOutlivesTheNoteOfAKilledAppendToAnOlderOne) {
    tm.write_file("ARCHIV/SRC.100", source_file('S', 200, "SRC     .100"));
    struct Case {
        const char* name;
        bool old_text_stays;
        std::vector<Step> answer;
    } cases[] = {
        {"erased", true, steps({{wait_text(0, 0, "déjà existant")}, k({char_key('E')})})},
        {"created", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tm.write_file("OLD.CR1", lines('O', 1, 10), 'A');
        {
            formats::AppendNote note;
            note.old_length = 10 * 82;
            note.reclen = 1;
            note.old_end_record = "\n";
            formats::AppendGuard killed;  // let go without done(): as a killed export leaves it
            ASSERT_TRUE(killed.begin(tm.machine().fs(), "A:\\OLD.CR1", note));
        }
        tm.write_file("OLD.CR1", lines('O', 1, 12).substr(0, 10 * 82 + 100), 'A');
        if (!c.old_text_stays) fs::remove(tm.path("OLD.CR1", 'A'));
        ASSERT_EQ(leftovers(tm.folder('A')).size(), 1u);
        expect_back_at_the_menu(conversion(steps({export_to("SRC", "OLD", 'A'), c.answer})));
        formats::settle_appends_beside(tm.machine().fs(), "A:\\OLD.CR1");  // as the next program does
        EXPECT_TRUE(tm.read_file("OLD.CR1", 'A') == lines('S', 1, 200));
        EXPECT_TRUE(leftovers(tm.folder('A')).empty());
    }
}

// What a text may hold: lines ended by CR LF or a lone LF, empty lines, lines too long (cut) or
// short (filled), and byte 26 after the last line, which gives no record. A record whose data
// part holds a CR or a LF is exported as it stands and counted after the export.
TEST_F(Convert, LinesOfEveryFormAndRecordsWithLineEnds) {
    const std::string long_line = std::string(79, 'L') + "cut off";
    tm.write_file("ARCHIV/IN.CR1", "first\r\nsecond\n\r\n" + long_line + "\r\nlast\r\n\x1A");
    expect_back_at_the_menu(conversion(steps({import_to("IN", "NEW")})));
    std::string expected;
    const copyconv::NewRecords form{kL, true, true};
    std::uint32_t n = 1;
    for (const std::string& line : {std::string("first"), std::string("second"), std::string(), long_line, std::string("last")})
        copyconv::append_record(expected, form, n++, line);
    EXPECT_EQ(tm.read_file("ARCHIV/NEW.100"), expected + copy_end("NEW     .100"));

    std::string data = source_file('S', 4, "SRC     .100");
    data[kL + 30] = '\r';
    data[3 * kL + 40] = '\n';
    tm.write_file("ARCHIV/SRC.100", data);
    expect_back_at_the_menu(conversion(steps({export_to("SRC", "OUT"), {wait_text(0, 0, "blocs avec CR/LF")}, k({keys::Enter})})));
    EXPECT_TRUE(saw("Attention: 2 blocs avec CR/LF"));
    std::string text;
    for (int i = 0; i < 4; ++i) copyconv::append_line(text, std::string_view(data).substr(static_cast<std::size_t>(i) * kL, kL));
    EXPECT_EQ(tm.read_file("ARCHIV/OUT.CR1"), text);
    EXPECT_FALSE(saw("Attention: 0"));
}

// "E" erases a text beside an indexed data file of its stem, here the default DEMO.CR1 beside the
// indexed DEMO.100, and the new text reads back as the data file's records; on the next disk too.
TEST_F(Convert, ATextBesideAnIndexedDataFileIsErased) {
    fs::create_directories(tm.path("ARCHIV/DEMO.I01"));
    tm.write_file("ARCHIV/DEMO.CR1", lines('O', 1, 30));
    const std::string demo = tm.read_file("ARCHIV/DEMO.100");
    expect_back_at_the_menu(conversion(steps({item(2), k({keys::Enter, keys::Enter, keys::Enter, keys::Enter, keys::Enter}),
                                              {wait_text(0, 0, "déjà existant")}, k({char_key('E')})})));
    EXPECT_FALSE(saw("fichier but est indexé"));
    EXPECT_TRUE(tm.read_file("ARCHIV/DEMO.CR1") == lines_of_data(demo));
    expect_back_at_the_menu(conversion(import_to("DEMO", "NEW")));
    EXPECT_EQ(data_parts(tm.read_file("ARCHIV/NEW.100")), data_parts(demo));
    EXPECT_TRUE(leftovers(tm.folder('C') / "ARCHIV").empty());
}

// A record whose data part holds byte 1Ah is exported as it stands and counted after the export;
// the import reads the text up to that byte and says in which line it stopped. Bytes 1Ah that end
// a text are no such stop.
TEST_F(Convert, Byte26InARecordIsCountedAndTheImportTellsWhereTheTextStopped) {
    std::string data = source_file('S', 10, "SRC     .100");
    data[2 * kL + 40] = '\x1A';
    data[5 * kL + 30] = '\n';
    tm.write_file("ARCHIV/SRC.100", data);
    expect_back_at_the_menu(conversion(steps({export_to("SRC", "OUT"), {wait_text(0, 0, "reconversion ASCII")}, k({keys::Enter})})));
    EXPECT_TRUE(saw("Attention: 1 blocs avec CR/LF"));
    EXPECT_TRUE(saw("1 blocs avec 1Ah (fin texte)"));
    std::string text;
    for (int i = 0; i < 10; ++i) copyconv::append_line(text, std::string_view(data).substr(static_cast<std::size_t>(i) * kL, kL));
    EXPECT_EQ(tm.read_file("ARCHIV/OUT.CR1"), text);

    expect_back_at_the_menu(
        conversion(steps({import_to("OUT", "NEW"), {wait_text(0, 0, "caractère 1Ah (fin texte)")}, k({keys::Enter})})));
    EXPECT_TRUE(saw("ligne 3"));
    EXPECT_TRUE(saw("suite du texte non convertie"));
    const std::vector<std::string> back = data_parts(tm.read_file("ARCHIV/NEW.100"));
    ASSERT_EQ(back.size(), 3u);
    EXPECT_EQ(back[0], data_part('S', 1));
    EXPECT_EQ(back[1], data_part('S', 2));
    EXPECT_EQ(back[2], data_part('S', 3).substr(0, 20) + std::string(60, ' '));

    tm.write_file("ARCHIV/IN.CR1", lines('T', 1, 3) + "\x1A\x1A");
    tm.machine().fs().remove("C:\\ARCHIV\\NEW.100");
    expect_back_at_the_menu(conversion(import_to("IN", "NEW")));
    EXPECT_FALSE(saw("caractère 1Ah"));
    EXPECT_EQ(tm.read_file("ARCHIV/NEW.100"), imported('T', 1, 3, 1) + copy_end("NEW     .100"));
}

// Variant 10 reads a record file: R from the first "#" (here at position 41, R = 40), records 2
// up to size / R - 1, of which those starting with "#" and holding no control byte or byte above
// A0h become records; menu items 3 and 4 both run it.
TEST_F(Convert, Variant10ReadsTheRecordFile) {
    const auto rec = [](std::string body) {
        body.resize(40, '.');
        return body;
    };
    const std::string isac = rec("head of the file") + rec("#first") + rec("no hash") + rec("#a\x07" "bell") +
                             rec("#\xA1" "above") + rec("#second \xA0") + rec("#third") + rec("#not read");
    tm.write_file("ARCHIV/ISAC.DTA", isac);
    std::string expected;
    const copyconv::NewRecords form{kL, true, false};
    std::uint32_t n = 1;
    for (const std::string& r : {rec("#first"), rec("#second \xA0"), rec("#third")}) copyconv::append_record(expected, form, n++, r);
    for (const int menu_item : {3, 4}) {
        SCOPED_TRACE(menu_item);
        tm.machine().fs().remove("C:\\ARCHIV\\NEW.100");
        expect_back_at_the_menu(conversion(import_to("ISAC", "NEW", 0, menu_item), 10));
        EXPECT_EQ(tm.read_file("ARCHIV/NEW.100"), expected + copy_end("NEW     .100"));
    }
    EXPECT_TRUE(saw("Importer fichiers ISAC"));
}

// Every refusal of the dialogue keeps the user in it and leaves every file as it was.
TEST_F(Convert, RefusalsLeaveTheFilesAsTheyWere) {
    tm.write_file("ARCHIV/EMPTY.100", formats::end_record(formats::endtext::Search, "EMPTY   .100", kL));
    tm.write_file("ARCHIV/ONE.CR1", "x");
    tm.write_file("ARCHIV/IN.CR1", lines('T', 1, 3));
    tm.write_file("ARCHIV/OTHER.100", source_file('O', 2, "OTHER   .100"));
    fs::create_directories(tm.path("ARCHIV/OTHER.I01"));
    tm.write_file("ARCHIV/NOHASH.DTA", std::string(600, 'a') + "#b");
    tm.write_file("ARCHIV/HASH1.DTA", "#" + std::string(100, 'a'));
    tm.write_file("ARCHIV/HASH2.DTA", "a#" + std::string(100, 'a'));
    const std::vector<Step> dismiss = k({char_key(' ')});
    struct Case {
        const char* name;
        std::vector<Step> keys;
        const char* message;
        int variant = 4;
    } cases[] = {
        {"export of a file of only its end record", steps({item(2), drive(0), typed("EMPTY"), k({keys::Enter})}),
         "fichier EMPTY   .100 vierge ou non"},
        {"a blank drive", steps({item(2), k({keys::F4, keys::Enter})}), "données incomplètes ou erronées"},
        {"no name", steps({item(2), drive(0), k({keys::F4, keys::Enter})}), "données incomplètes ou erronées"},
        {"a blank inside the name", steps({item(2), drive(0), k({keys::F4}), typed("DE"), k({keys::Right}), typed("MO"), k({keys::Enter})}),
         "aucun blanc admis intérieur  nom fichier"},
        {"export appended to its source", steps({export_to("", "DEMO", 0, "100"), k({char_key('A')})}),
         "d'où ajout non réalisable"},
        {"export erasing a file of the source's name", steps({export_to("", "DEMO", 'A', "100"), k({char_key('E')})}),
         "Fichier départ identique celui but"},
        {"export erasing an indexed file", steps({export_to("", "OTHER", 0, "100"), k({char_key('E')})}),
         "fichier but est indexé"},
        {"import of a file of one byte", steps({item(3), drive(0), typed("ONE"), k({keys::Enter, keys::Enter})}),
         "Fichier ONE     .CR1 vierge ou non"},
        {"import appended to its source", steps({import_to("OTHER", "OTHER", 0, 3, "100"), k({char_key('A')})}),
         "d'où ajout non réalisable"},
        {"import erasing its source", steps({import_to("OTHER", "OTHER", 0, 3, "100"), k({char_key('E')})}),
         "fichier départ identique celui but"},
        {"import erasing an indexed file", steps({import_to("IN", "OTHER"), k({char_key('E')})}),
         "fichier but est indexé"},
        {"a record file without a hash", steps({item(3), drive(0), typed("NOHASH"), k({keys::Enter, keys::Enter})}),
         "Impossible déterminer long. blocs", 10},
        {"a record file with a hash first", steps({item(3), drive(0), typed("HASH1"), k({keys::Enter, keys::Enter})}),
         "Impossible déterminer long. blocs", 10},
        {"a record file with a hash second", steps({item(3), drive(0), typed("HASH2"), k({keys::Enter, keys::Enter})}),
         "Impossible déterminer long. blocs", 10},
    };
    tm.write_file("DEMO.100", source_file('A', 2, "DEMO    .100"), 'A');
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto before = files();
        const RunOutcome out = conversion(steps({c.keys, dismiss, k({keys::Esc})}), c.variant);
        expect_back_at_the_menu(out);
        EXPECT_TRUE(saw(c.message));
        EXPECT_TRUE(files() == before);
    }
}

// An import into an indexed data file hands it to the index builder: QAZX.QZ1 names the first new
// record, the launch token is there and QAZ.EXE is started in the program's place.
TEST_F(Convert, AnImportIntoAnIndexedFileHandsItToTheBuilder) {
    fs::create_directories(tm.path("ARCHIV/DEMO.I01"));
    tm.write_file("ARCHIV/IN.CR1", lines('T', 1, 5));
    token();
    tm.keys(import_to("IN", ""), char_key('A'));
    const RunOutcome out = run();
    EXPECT_EQ(out.end, RunEnd::Chain) << out.message;
    EXPECT_EQ(out.chain_name, "QAZ.EXE");
    EXPECT_TRUE(tm.exists("QUARN.QZ1"));
    EXPECT_EQ(tm.read_file("QAZX.QZ1"), "C:\\ARCHIV\\DEMO    .MSK\r\nC:\\ARCHIV\\DEMO    .100\r\n 11\r\n");
    EXPECT_EQ(tm.read_file("ARCHIV/DEMO.100"),
              data_file('D', 10, "DEMO    .100").substr(0, 10 * kL) + imported('T', 1, 5, 11) + copy_end("DEMO    .100"));
    EXPECT_TRUE(leftovers(tm.folder('C') / "ARCHIV").empty());
}

// The target's opening given up after its hand-off was written: every file as it was, the hand-off
// an older one stood there too.
TEST_F(Convert, AnImportGivenUpAtTheIndexedTargetsOpeningLeavesTheHandOffAsItWas) {
    fs::create_directories(tm.path("ARCHIV/DEMO.I01"));
    tm.write_file("ARCHIV/IN.CR1", lines('T', 1, 5));
    tm.write_file("QAZX.QZ1", formats::write_hand_off("C:\\ARCHIV\\DEMO    .MSK", "C:\\ARCHIV\\DEMO    .100", 1,
                                                      formats::CountForm::LeadingBlank));
    const auto before = files();
    FailingOps hook(".JNL", FsOp::Write);  // the append note
    hook.fail = {1};
    tm.machine().fs().set_fault_hook(&hook);
    expect_back_at_the_menu(conversion(steps({import_to("IN", ""), k({char_key('A')}), {at_error_box()}, k({char_key('I')})})));
    tm.machine().fs().set_fault_hook(nullptr);
    EXPECT_TRUE(files() == before);
}

// The data file's location files go beside a new target that has none; one already there stays.
TEST_F(Convert, TheLocationFilesGoBesideATargetWithoutThem) {
    tm.write_file("ARCHIV/DEMO.MOD", "mod of the data file");
    tm.write_file("ARCHIV/DEMO.RFP", "rfp of the data file");
    tm.write_file("ARCHIV/NEW.RFP", "its own");
    tm.write_file("ARCHIV/IN.CR1", lines('T', 1, 2));
    expect_back_at_the_menu(conversion(import_to("IN", "NEW")));
    EXPECT_EQ(tm.read_file("ARCHIV/NEW.MOD"), "mod of the data file");
    EXPECT_EQ(tm.read_file("ARCHIV/NEW.RFP"), "its own");
}

// Every way out of a conversion leaves the target with whole lines, or whole records and its end
// record, the source as it was and nothing left beside them; a retry goes on as if nothing had
// failed.
TEST_F(Convert, FailuresLeaveWholeLinesAndWholeRecords) {
    const std::string source = source_file('S', 1000, "SRC     .100");
    tm.write_file("ARCHIV/SRC.100", source);
    tm.write_file("ARCHIV/IN.CR1", lines('T', 1, 1000));
    struct Case {
        const char* name;
        bool exporting;
        std::string tail;
        FsOp op;
        std::vector<int> fail;
        std::vector<char> answers;
    } cases[] = {
        {"export, a write given up", true, ".TMP", FsOp::Write, {1}, {'I'}},
        {"export, a write tried again", true, ".TMP", FsOp::Write, {1}, {'N'}},
        {"export, the last lines not written", true, ".TMP", FsOp::Write, {2, 3}, {'N', 'I'}},
        {"export, a read given up", true, "SRC.100", FsOp::Read, {3}, {'I'}},
        {"export, a read tried again", true, "SRC.100", FsOp::Read, {3}, {'N'}},
        {"import, a write given up", false, "NEW.100", FsOp::Write, {1}, {'I'}},
        {"import, a write tried again", false, "NEW.100", FsOp::Write, {1}, {'N'}},
        {"import, the end record not written", false, "NEW.100", FsOp::Write, {3}, {'N'}},
        {"import, the last records not written", false, "NEW.100", FsOp::Write, {2, 3}, {'N', 'I'}},
        {"import, a read given up", false, "IN.CR1", FsOp::Read, {2}, {'I'}},
        {"import, a read tried again", false, "IN.CR1", FsOp::Read, {2}, {'N'}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tm.machine().fs().remove("C:\\ARCHIV\\OUT.CR1");
        tm.machine().fs().remove("C:\\ARCHIV\\NEW.100");
        FailingOps hook(c.tail, c.op);
        hook.fail = c.fail;
        std::vector<Step> answers;
        for (const char a : c.answers) answers.insert(answers.end(), {at_error_box(), press(char_key(static_cast<std::uint8_t>(a)))});
        tm.machine().fs().set_fault_hook(&hook);
        expect_back_at_the_menu(conversion(steps({c.exporting ? export_to("SRC", "OUT") : import_to("IN", "NEW"), answers})));
        tm.machine().fs().set_fault_hook(nullptr);
        const bool whole = c.answers.back() == 'N';
        if (c.exporting) {
            const std::string text = tm.read_file("ARCHIV/OUT.CR1");
            const int n = static_cast<int>(text.size() / 82);
            EXPECT_TRUE(text == lines('S', 1, n)) << text.size();
            EXPECT_TRUE(whole ? n == 1000 : n > 0 && n < 1000) << n;
        } else {
            const std::string data = tm.read_file("ARCHIV/NEW.100");
            const int n = static_cast<int>(data.size() / kL) - 1;
            EXPECT_TRUE(data == imported('T', 1, n, 1) + copy_end("NEW     .100")) << data.size();
            EXPECT_TRUE(whole ? n == 1000 : n > 0 && n < 1000) << n;
        }
        EXPECT_TRUE(leftovers(tm.folder('C') / "ARCHIV").empty());
        EXPECT_EQ(tm.read_file("ARCHIV/SRC.100"), source);
    }
}

// An export appended to a text just under 2 GiB stops at the largest file the programs can use: the
// message names that limit, and the text keeps whole lines only (as it was when no new line fits,
// the note gone with nothing cut short).
TEST_F(Convert, AnAppendThatReachesTheLimitOf2GiBLeavesWholeLines) {
    tm.write_file("ARCHIV/SRC.100", source_file('S', 200, "SRC     .100"));
    const std::int64_t limit = platform::kMaxFileBytes + 1;
    const std::int64_t batch = 79 * 82;
    struct Case {
        const char* name;
        std::int64_t size;
        int kept;  // new lines the text keeps
    } cases[] = {
        {"the first batch passes it", limit - 48, 0},
        {"the second batch passes it", limit - batch - 100, 79},
    };
    const fs::path big = tm.path("ARCHIV/BIG.CR1");
    const auto tail_of = [&](std::int64_t from) {
        std::ifstream in(big, std::ios::binary);
        in.seekg(from);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!platform::testing::make_sparse(big, "", static_cast<std::uint64_t>(c.size))) GTEST_SKIP() << "no sparse files here";
        {
            std::fstream f(big, std::ios::binary | std::ios::in | std::ios::out);
            f.seekp(c.size - 82);
            f << lines('O', 1, 1);
        }
        expect_back_at_the_menu(conversion(
            steps({export_to("SRC", "BIG"), k({char_key('A')}), {wait_text(0, 0, "limite de 2 Go atteinte")}, k({char_key('I')})})));
        EXPECT_FALSE(saw("Disk/Platte voll"));
        EXPECT_EQ(static_cast<std::int64_t>(fs::file_size(big)), c.size + 82 * c.kept);
        EXPECT_TRUE(tail_of(c.size - 82) == lines('O', 1, 1) + (c.kept ? lines('S', 1, c.kept) : ""));
        EXPECT_TRUE(leftovers(tm.folder('C') / "ARCHIV").empty());
        formats::settle_appends_beside(tm.machine().fs(), "C:\\ARCHIV\\BIG.CR1");
        EXPECT_EQ(static_cast<std::int64_t>(fs::file_size(big)), c.size + 82 * c.kept);
    }
    fs::remove(big);
}

// An export given up before its first line stood leaves no text of the target's name (neither
// an empty one nor its temporary file).
TEST_F(Convert, AnExportGivenUpBeforeItsFirstLineLeavesNoText) {
    tm.write_file("ARCHIV/SRC.100", source_file('S', 3, "SRC     .100"));
    struct Case {
        const char* name;
        std::string tail;
        FsOp op;
    } cases[] = {
        {"its only write", ".TMP", FsOp::Write},
        {"its first read", "SRC.100", FsOp::Read},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FailingOps hook(c.tail, c.op);
        hook.fail = {1};
        tm.machine().fs().set_fault_hook(&hook);
        expect_back_at_the_menu(conversion(steps({export_to("SRC", "OUT"), {at_error_box()}, k({char_key('I')})})));
        tm.machine().fs().set_fault_hook(nullptr);
        EXPECT_EQ(hook.seen, 1);
        EXPECT_FALSE(tm.exists("ARCHIV/OUT.CR1"));
        EXPECT_TRUE(leftovers(tm.folder('C') / "ARCHIV").empty());
    }
}

// A kill at any write of a conversion appended to a file in place (an import to a data file, an
// export to a text that ends in the byte 26): the next program finds the file as it was before or
// whole with every new record or line.
TEST_F(Convert, KilledAtAnyWriteTheNextProgramFindsTheTargetAsBeforeOrWhole) {
    const char* env = std::getenv("ARCHIV_KILL_SEED");
    const unsigned seed = env ? static_cast<unsigned>(std::strtoul(env, nullptr, 10)) : std::random_device{}();
    std::cout << "kill seed " << seed << " (ARCHIV_KILL_SEED replays it)\n";
    SCOPED_TRACE("kill seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    tm.write_file("ARCHIV/IN.CR1", lines('T', 1, 1500));
    tm.write_file("ARCHIV/SRC.100", source_file('S', 1500, "SRC     .100"));
    const std::string old_data = source_file('O', 10, "OLD     .100");
    struct Case {
        const char* name;
        std::string file;
        std::vector<Step> keys;
        std::string before, after;
        int writes;  // at least
    } cases[] = {
        {"an import appended to a data file", "OLD.100", steps({import_to("IN", "OLD"), k({char_key('A')})}), old_data,
         old_data.substr(0, 10 * kL) + imported('T', 1, 1500, 11) + copy_end("OLD     .100"),
         4},  // the note, a block, the rest, the end record
        {"an export appended to a text", "OLD.CR1", steps({export_to("SRC", "OLD"), k({char_key('A')})}),
         lines('O', 1, 10) + "\x1A", lines('O', 1, 10) + lines('S', 1, 1500), 3},  // the note, a block, the rest
        {"an export appended to a text without its last line end", "OLD.CR1", steps({export_to("SRC", "OLD"), k({char_key('A')})}),
         lines('O', 1, 10) + "tail", lines('O', 1, 10) + "tail\r\n" + lines('S', 1, 1500), 4},  // the line end too
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto append_in_child = [&](int kill_at, double cut_to) {
            tm.write_file("ARCHIV/" + c.file, c.before);
            platform::testing::KillBeforeWrite hook(kill_at, cut_to, [&](const std::string& p) {
                return p.ends_with(c.file) || p.find("~APP") != std::string::npos;
            });
            return platform::testing::run_in_child(tm, &hook, [&] {
                conversion(c.keys);
                return std::min(hook.writes(), 255);
            });
        };
        const platform::testing::ChildEnd whole = append_in_child(0, 1);
        ASSERT_FALSE(whole.killed);
        const int writes = whole.status;
        ASSERT_GE(writes, c.writes);
        ASSERT_TRUE(tm.read_file("ARCHIV/" + c.file) == c.after);

        for (int w = 1; w <= writes; ++w) {
            for (const double cut_to : {1.0, std::uniform_real_distribution<double>(0.05, 0.95)(rng)}) {
                SCOPED_TRACE("write " + std::to_string(w) + " of " + std::to_string(writes) + ", cut to " + std::to_string(cut_to));
                ASSERT_TRUE(append_in_child(w, cut_to).killed);
                formats::settle_appends_beside(tm.machine().fs(), "C:\\ARCHIV\\OLD     .100");  // as the next program does
                const std::string now = tm.read_file("ARCHIV/" + c.file);
                EXPECT_TRUE(now == c.before || now == c.after) << now.size() << " bytes";
                EXPECT_TRUE(leftovers(tm.folder('C') / "ARCHIV").empty());
            }
        }
    }
}

// ---- a full target disk ------------------------------------------------------------------------

namespace {

// Drive A of 45000 free bytes, room for one batch before the test of the next finds less than
// 40000, and a second disk without a cap for the change.
class FullTargetDisk : public Convert {
protected:
    FullTargetDisk() : Convert({.extra_drives = {'A'}, .settings = {{"DOS_DRIVE_FREE", "A=45000"}}, .media = {{'A', {-1}}}}) {}
    void SetUp() override {
        Convert::SetUp();
        tm.write_file("ARCHIV/SRC.100", source_file('S', 200, "SRC     .100"));
        tm.write_file("ARCHIV/IN.CR1", lines('T', 1, 200));
    }
    std::string on_disk(int k, std::string_view name) { return read_host(tm.medium('A', k) / name); }
    // An import onto drive A whose second disk holds a file of the target's name: the answer to
    // its question, and what that file holds afterwards.
    std::string onto_a_file_on_the_next_disk(const std::string& there, char answer) {
        std::ofstream(tm.medium('A', 1) / "NEW.100", std::ios::binary) << there;
        expect_back_at_the_menu(conversion(steps({import_to("IN", "NEW", 'A'), {at_disk_change()}, k({char_key('C')}),
                                                  {wait_text(0, 0, "<E>ffacem.  <A>dd")}, k({char_key(answer)})})));
        EXPECT_EQ(on_disk(0, "NEW.100"), imported('T', 1, 79, 1) + copy_end("NEW     .100"));
        EXPECT_TRUE(leftovers(tm.medium('A', 1)).empty());
        return on_disk(1, "NEW.100");
    }
    // An import onto drive A whose second disk has index directories of the target's name: the
    // builder started with the first new record there; what the file there holds afterwards.
    std::string indexed_on_the_next_disk(const std::vector<Step>& answer, double first) {
        fs::create_directories(tm.medium('A', 1) / "NEW.I01");
        token();
        tm.keys(steps({import_to("IN", "NEW", 'A'), {at_disk_change()}, k({char_key('C')}), answer}));
        const RunOutcome out = run();
        EXPECT_EQ(out.end, RunEnd::Chain) << out.message;
        EXPECT_EQ(out.chain_name, "QAZ.EXE");
        EXPECT_TRUE(tm.exists("QUARN.QZ1"));
        const formats::HandOff h = formats::read_hand_off(tm.read_file("QAZX.QZ1"));
        EXPECT_EQ(h.data_path, "A:\\NEW     .100");
        EXPECT_EQ(h.first_record, first);
        EXPECT_EQ(on_disk(0, "NEW.100"), imported('T', 1, 79, 1) + copy_end("NEW     .100"));
        EXPECT_TRUE(leftovers(tm.medium('A', 1)).empty());
        return on_disk(1, "NEW.100");
    }
};

}  // namespace

TEST_F(FullTargetDisk, AnExportGoesOnOnTheNextDisk) {
    expect_back_at_the_menu(conversion(steps({export_to("SRC", "OUT", 'A'), {at_disk_change()}, k({char_key('C')})})));
    EXPECT_TRUE(saw("placo mémoire dispo sur"));
    EXPECT_TRUE(saw("Drive A capacité drive restante insuffisante"));
    EXPECT_TRUE(saw("<C>hanger disquette ou <I>nterrompre"));
    EXPECT_EQ(on_disk(0, "OUT.CR1"), lines('S', 1, 79));
    EXPECT_EQ(on_disk(1, "OUT.CR1"), lines('S', 80, 200));
    EXPECT_TRUE(leftovers(tm.medium('A', 0)).empty());
    EXPECT_TRUE(leftovers(tm.medium('A', 1)).empty());
}

// The import closes the full disk's file with its end record and numbers the next file from 1.
TEST_F(FullTargetDisk, AnImportGoesOnOnTheNextDiskNumberingAgain) {
    expect_back_at_the_menu(conversion(steps({import_to("IN", "NEW", 'A'), {at_disk_change()}, k({char_key('C')})})));
    EXPECT_TRUE(saw("Drive    A capacité drive restante insuffisante"));
    EXPECT_TRUE(saw("<C>hanger disquette ou <I>nterruption"));
    EXPECT_EQ(on_disk(0, "NEW.100"), imported('T', 1, 79, 1) + copy_end("NEW     .100"));
    EXPECT_EQ(on_disk(1, "NEW.100"), imported('T', 80, 200, 1) + copy_end("NEW     .100"));
    EXPECT_TRUE(leftovers(tm.medium('A', 0)).empty());
    EXPECT_TRUE(leftovers(tm.medium('A', 1)).empty());
}

// A file of the target's name on the next disk is appended to ("A", numbering on from its
// records) or erased ("E", numbering from 1).
TEST_F(FullTargetDisk, AFileOfTheNameOnTheNextDiskIsAppendedTo) {
    const std::string there = source_file('X', 3, "NEW     .100");
    EXPECT_EQ(onto_a_file_on_the_next_disk(there, 'A'), there.substr(0, 3 * kL) + imported('T', 80, 200, 4) + copy_end("NEW     .100"));
}

TEST_F(FullTargetDisk, AFileOfTheNameOnTheNextDiskIsErased) {
    EXPECT_EQ(onto_a_file_on_the_next_disk(source_file('X', 3, "NEW     .100"), 'E'),
              imported('T', 80, 200, 1) + copy_end("NEW     .100"));
}

// A text on the next disk beside an indexed data file of its stem is erased as well.
TEST_F(FullTargetDisk, ATextOnTheNextDiskBesideAnIndexedDataFileIsErased) {
    std::ofstream(tm.medium('A', 1) / "OUT.CR1", std::ios::binary) << lines('O', 1, 5);
    fs::create_directories(tm.medium('A', 1) / "OUT.I01");
    expect_back_at_the_menu(conversion(steps({export_to("SRC", "OUT", 'A'), {at_disk_change()}, k({char_key('C')}),
                                              {wait_text(0, 0, "<E>ffacement <A>dd")}, k({char_key('E')})})));
    EXPECT_FALSE(saw("fichier but est indexé"));
    EXPECT_EQ(on_disk(0, "OUT.CR1"), lines('S', 1, 79));
    EXPECT_EQ(on_disk(1, "OUT.CR1"), lines('S', 80, 200));
    EXPECT_TRUE(leftovers(tm.medium('A', 1)).empty());
}

// A file on the next disk that has index directories, appended to or new, is handed to the index
// builder as the first disk's target would be: QAZX.QZ1 names it and its first new record.
TEST_F(FullTargetDisk, AnIndexedFileOnTheNextDiskIsHandedToTheBuilder) {
    const std::string there = source_file('X', 3, "NEW     .100");
    std::ofstream(tm.medium('A', 1) / "NEW.100", std::ios::binary) << there;
    EXPECT_TRUE(indexed_on_the_next_disk(steps({{wait_text(0, 0, "<E>ffacem.  <A>dd")}, k({char_key('A')})}), 4) ==
                there.substr(0, 3 * kL) + imported('T', 80, 200, 4) + copy_end("NEW     .100"));
}

TEST_F(FullTargetDisk, ANewFileOnTheNextDiskBesideIndexDirectoriesIsHandedToTheBuilder) {
    EXPECT_TRUE(indexed_on_the_next_disk({}, 1) == imported('T', 80, 200, 1) + copy_end("NEW     .100"));
}

// Given up at its first write on the next disk, the export leaves no text there.
TEST_F(FullTargetDisk, AnExportGivenUpAtItsFirstWriteOnTheNextDiskLeavesNoTextThere) {
    FailingOps hook(".TMP", FsOp::Write);
    hook.fail = {2};  // 1: the first disk's lines
    tm.machine().fs().set_fault_hook(&hook);
    expect_back_at_the_menu(conversion(
        steps({export_to("SRC", "OUT", 'A'), {at_disk_change()}, k({char_key('C')}), {at_error_box()}, k({char_key('I')})})));
    tm.machine().fs().set_fault_hook(nullptr);
    EXPECT_EQ(on_disk(0, "OUT.CR1"), lines('S', 1, 79));
    EXPECT_FALSE(fs::exists(tm.medium('A', 1) / "OUT.CR1"));
    EXPECT_TRUE(leftovers(tm.medium('A', 1)).empty());
}

// "I" at the change: the full disk's file keeps what it got, closed whole.
TEST_F(FullTargetDisk, InterruptedAtTheChangeTheFullDisksFileStaysWhole) {
    expect_back_at_the_menu(conversion(steps({import_to("IN", "NEW", 'A'), {at_disk_change()}, k({char_key('I')})})));
    EXPECT_EQ(on_disk(0, "NEW.100"), imported('T', 1, 79, 1) + copy_end("NEW     .100"));
    EXPECT_FALSE(fs::exists(tm.medium('A', 1) / "NEW.100"));
    EXPECT_TRUE(leftovers(tm.medium('A', 0)).empty());
}

// No change where the source lies on the target's drive, or the import's target is indexed: the
// file is closed as at the end, and the box offers only "I".
TEST_F(FullTargetDisk, NoChangeWhenTheSourceIsOnTheDrive) {
    fs::copy_file(tm.path("ARCHIV/SRC.100"), tm.path("SRC.100", 'A'));
    expect_back_at_the_menu(conversion(steps({item(2), drive('A'), typed("SRC"), k({keys::Enter}), drive('A'), typed("OUT"),
                                              k({keys::Enter}), typed("CR1"), k({keys::Enter}), {at_disk_change()},
                                              k({char_key('I')})})));
    EXPECT_TRUE(saw("changement disquette non réalisable"));
    EXPECT_FALSE(saw("<C>hanger disquette"));
    EXPECT_EQ(on_disk(0, "OUT.CR1"), lines('S', 1, 79));
    EXPECT_FALSE(fs::exists(tm.medium('A', 1) / "OUT.CR1"));
}

TEST_F(FullTargetDisk, NoChangeForAnIndexedTarget) {
    fs::create_directories(tm.medium('A', 0) / "IDX.I01");
    token();
    tm.keys(import_to("IN", "IDX", 'A'), at_disk_change(), keys::Esc);
    const RunOutcome out = run();
    EXPECT_EQ(out.chain_name, "QAZ.EXE");
    EXPECT_TRUE(saw("changement disquette non réalisable"));
    EXPECT_EQ(on_disk(0, "IDX.100"), imported('T', 1, 79, 1) + copy_end("IDX     .100"));
    EXPECT_EQ(formats::read_hand_off(tm.read_file("QAZX.QZ1")).first_record, 1);
    EXPECT_TRUE(leftovers(tm.medium('A', 0)).empty());
}
