// The builder's routines one by one: paths, number formatting, key cutting and folding, key
// descriptors, the colour file, the index list and the numbered error texts.
#include <filesystem>

#include "fixture.h"
#include "indexbuilder/mainbib1.h"
#include "indexbuilder/mainbib2.h"
#include "indexbuilder/vertcol.h"
#include "platform/cp437.h"

using namespace buildertest;
using namespace indexbuilder;
using namespace platform::literals;
using platform::testing::press;

namespace {

// Runs `fn` as a program on the machine (the builder's state exists only in a run).
template <class F>
void in_run(TestMachine& tm, F fn) {
    // An ASSERT that fails inside fn leaves just that function, so the run still counts as
    // Returned and the failure is reported by the ASSERT itself. The check on the end catches a
    // program that stopped in some other way.
    const auto out = tm.run([&](const std::vector<std::string>&) { fn(); });
    ASSERT_EQ(out.end, platform::RunOutcome::End::Returned) << out.message;
}

// The mask's ending picks the index letter without regard to case: MSK gives I, MT1 and mt1 give
// J, Mi1 gives K. The directory number and the file number follow as two digits, so 12 and 3 give
// DEMO.I12\DEMO.I03. File 99 is the last that fits.
TEST(IndexPaths, IndexDirectoryAndFileNumbersFollowTheDataPathAndTheMaskEnding) {
    struct Case {
        const char* mask;
        int d, f;
        const char* path;  // nullptr: no path
    };
    const Case cases[] = {
        {"C:\\ARCHIV\\DEMO    .MSK", 1, 1, "C:\\ARCHIV\\DEMO.I01\\DEMO.I01"},
        {"C:\\ARCHIV\\DEMO    .MSK", 12, 3, "C:\\ARCHIV\\DEMO.I12\\DEMO.I03"},
        {"C:\\ARCHIV\\DEMO    .MT1", 1, 1, "C:\\ARCHIV\\DEMO.J01\\DEMO.J01"},
        {"C:\\ARCHIV\\DEMO    .mt1", 1, 2, "C:\\ARCHIV\\DEMO.J01\\DEMO.J02"},
        {"C:\\ARCHIV\\DEMO    .Mi1", 2, 1, "C:\\ARCHIV\\DEMO.K02\\DEMO.K01"},
        {"C:\\ARCHIV\\DEMO    .MSK", 1, 99, "C:\\ARCHIV\\DEMO.I01\\DEMO.I99"},
        {"C:\\ARCHIV\\DEMO    .MSK", 1, 100, nullptr},
    };
    TestMachine tm;
    in_run(tm, [&] {
        for (const auto& c : cases) {
            // The blanks that pad the name to eight characters and the ending 100 must both be
            // gone from the result; DEMO and its directory are what the path keeps.
            state().data_path = "C:\\ARCHIV\\DEMO    .100";
            state().mask_path = c.mask;
            const auto p = IDXPATH(c.d, c.f);
            if (c.path) {
                // The fallback "-" turns a missing path into a readable mismatch.
                EXPECT_EQ(p.value_or("-"), c.path) << c.mask << " " << c.d << "," << c.f;
            } else {
                EXPECT_FALSE(p) << "file " << c.f << " has no two-digit name";
            }
        }
    });
}

// L drops leading blanks, keeps trailing ones and cuts at the right: " ab c " becomes "ab c " plus
// two dots. R drops blanks on both sides and cuts at the left, so "abcdef" in 3 is "def". M
// centres, with the odd fill character going to the right, and leaves a text that is too long
// uncut. The unknown side X gives nothing but fill.
TEST(NumberFormatter, SidesFillsAndWidths) {
    struct Case {
        const char* text;
        const char* side;
        const char* fill;
        int width;
        const char* want;
    };
    const Case cases[] = {
        {" 7", "R", "0", 2, "07"},       {" 12", "R", "0", 2, "12"},    {"", "L", " ", 3, "   "},
        {"   ", "R", "0", 2, "00"},      {"  ab", "L", "-", 5, "ab---"}, {"abcdef", "L", " ", 3, "abc"},
        {" ab c ", "L", ".", 7, "ab c .."}, {" abc ", "R", "*", 5, "**abc"}, {"abcdef", "R", " ", 3, "def"},
        {" ab ", "M", ".", 6, "..ab.."}, {"abc", "M", ".", 6, ".abc.."}, {"abcdefg", "M", " ", 3, "abcdefg"},
        {"ab", "X", "-", 3, "---"},
    };
    for (const auto& c : cases) {
        // The old content must vanish completely, also where the result is shorter than the input
        // or made of fill alone.
        std::string out = "old";
        NUMFMT(c.text, out, c.side, c.fill, c.width);
        EXPECT_EQ(out, c.want) << '"' << c.text << "\" " << c.side << " " << c.width;
    }
}

// Positions count from 1. Field 1 reads " ab c" and becomes "AB C " on the left; field 2 reads " 7
// " and becomes "   7" on the right. Joined they are the nine bytes of keylen, with four blanks
// between C and 7. Bytes 26 to 29 lie between the fields and must not show up in the key.
TEST(KeyCutting, TwoFieldsFormattedFoldedAndJoined) {
    // Field 1: 5 bytes at 21, left; field 2: 4 bytes at 30, right.
    const std::string desc = indexengine::make_keydesc({field(5, 21), field(4, 30, true)}, false);
    const KeyPlan plan = key_plan(desc);
    ASSERT_EQ(plan.count, 2);
    ASSERT_EQ(plan.keylen, 9);
    std::string rec(20, '0');
    rec += " ab c";  // bytes 21-25
    rec += "xyzw";   // 26-29
    rec += " 7  ";   // 30-33
    rec.resize(100, ' ');
    std::string key;
    ASSERT_TRUE(record_key(plan, rec, KEYFOLD(), key));
    EXPECT_EQ(key, "AB C    7");
}

TEST(KeyCutting, BlankRecordsAndShortRecords) {
    const std::string table = KEYFOLD();
    // The first 20 bytes are zeros, not blanks, so the refusal below also shows that they do not
    // count as data.
    std::string blank(20, '0');
    blank.resize(100, ' ');
    std::string key;
    EXPECT_FALSE(record_key(key_plan(indexengine::make_keydesc({field(5, 21)}, true)), blank, table, key))
        << "byte 3 N: an all-blank data part gets no key";
    ASSERT_TRUE(record_key(key_plan(indexengine::make_keydesc({field(5, 21)}, false)), blank, table, key));
    EXPECT_EQ(key, "     ") << "otherwise a key of blanks";
    // A field running past the record's end takes what is there; one starting beyond it is blank.
    ASSERT_TRUE(record_key(key_plan(indexengine::make_keydesc({field(6, 98), field(3, 120, true)}, false)),
                           std::string(97, ' ') + "abc", table, key));
    // The record is 100 bytes long. The field at 98 asks for six bytes, finds "abc" and is filled
    // up with three blanks; the field at 120 adds three more.
    EXPECT_EQ(key, "ABC      ");
}

TEST(KeyCutting, FoldingChangesOnlyAtoZAndThreeUmlauts) {
    // The fold table maps single bytes, so the text has to be in code page 437 first; in UTF-8 an
    // umlaut would be two bytes.
    std::string text = platform::cp437::from_utf8("azüäöéàßÜ09");
    XLATSTR(text, KEYFOLD());
    EXPECT_EQ(text, platform::cp437::from_utf8("AZÜÄÖéàßÜ09"));
    std::string empty;
    XLATSTR(empty, KEYFOLD());
    EXPECT_EQ(empty, "");
}

TEST(KeyDescriptor, FieldCountsStartsAndLengthsThatCannotMakeAKeyAreRefused) {
    using F = indexengine::KeyField;
    std::string seven = indexengine::make_keydesc({field(1, 21)}, false);
    // Byte 0 of a descriptor is its field count. It is patched by hand to get a count above the
    // limit of six while just one field is described.
    seven[0] = 7;
    const struct {
        std::string desc;
        const char* why;  // "" = usable
    } cases[] = {
        {indexengine::make_keydesc({field(5, 21), field(4, 30, true)}, false), ""},
        {indexengine::make_keydesc(std::vector<F>{}, false), "Feldanzahl < 1"},
        {seven, "Feldanzahl > 6"},
        {indexengine::make_keydesc({field(5, 21), field(4, 0)}, false), "Feldanfang < 1"},
        {indexengine::make_keydesc({field(5, 21), field(0, 30)}, false), "Feldlänge = 0"},
    };
    for (const auto& c : cases) {
        const std::string fault = key_plan_fault(key_plan(c.desc));
        if (*c.why == '\0') {
            EXPECT_EQ(fault, "");
        } else {
            // The fault comes back as a finished box text, with # ending each line. The reason in
            // the middle is the part that can hold an umlaut, so it is converted to the screen's
            // code page before the comparison.
            EXPECT_EQ(fault, std::string("Indexkopf fehlerhaft#") + platform::cp437::from_utf8(c.why) +
                                 "#Index kann nicht erstellt werden#<Taste>#");
        }
    }
}

TEST(ColourFile, WrittenWithTheSwitchAndReadBackOnlyWhenWhole) {
    const std::string bytes = write_colour_file("/C", delivered_set(true));
    EXPECT_EQ(bytes, delivered_colour_file("/C", true));
    // These 15 bytes are the switch line (4), " 112" (6) and " 48" (5), line ends included. A
    // number is written with a leading blank.
    EXPECT_EQ(bytes.substr(0, 15), "/C\r\n 112\r\n 48\r\n");
    EXPECT_EQ(colour_set(true), delivered_set(true));
    EXPECT_EQ(colour_set(false), delivered_set(false));
    std::vector<std::string> lines;
    // Splits at CR LF; a rest without a line end would be lost here, which the count of 37 lines
    // would then show.
    for (std::size_t at = 0, e; (e = bytes.find("\r\n", at)) != std::string::npos; at = e + 2)
        lines.push_back(bytes.substr(at, e - at));
    ASSERT_EQ(lines.size(), 37u);
    const auto back = read_colour_file(lines);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->sw, "/C");
    EXPECT_EQ(back->values, delivered_set(true));

    struct Case {
        int line;  // 0: drop the last line
        const char* value;
        int want;  // -1: refused
    };
    // Blanks around a number are accepted and a fraction is rounded, 48.6 to 49. Text, an empty
    // line, trailing letters and values outside 0 to 255 make the whole file fail, not just that
    // line.
    const Case cases[] = {{0, "", -1},       {5, "abc", -1}, {5, "", -1},  {5, " 256", -1},
                          {5, " -1", -1},    {5, " 12x", -1}, {5, " 48.6", 49}, {5, "  7  ", 7}};
    for (const auto& c : cases) {
        auto edited = lines;
        if (c.line == 0) edited.pop_back();
        else edited[static_cast<std::size_t>(c.line)] = c.value;
        const auto r = read_colour_file(edited);
        if (c.want < 0) {
            EXPECT_FALSE(r) << '"' << c.value << '"';
        } else {
            ASSERT_TRUE(r) << '"' << c.value << '"';
            EXPECT_EQ(r->values[5], c.want) << '"' << c.value << '"';
        }
    }
}

// The directories are made in the order 1, 3, 2 with field lengths 5, 7, 6. A sorted list
// therefore shows the lengths 5, 6, 7, and a descriptor attached to the wrong name is noticed.
TEST(IndexList, CountsPlainIndexDirectoriesOfTheMasksLetterSortedWithTheirDescriptors) {
    Archive a;
    a.index(1, {field(5, 21)});
    a.index(3, {field(7, 21)});
    a.index(2, {field(6, 21)});
    a.index(1, {field(8, 21)}, false, false, 0, 'J');  // another letter
    // This name fits the pattern DEMO.I* as well, so it is left out for being a file, not for its
    // name.
    a.tm.write_file("ARCHIV/DEMO.IDX", "not a directory");
    in_run(a.tm, [&] {
        state().data_path = a.data_dos();
        state().mask_path = a.mask_dos();
        std::vector<std::string> list;
        std::string status = "unchanged";
        ASSERT_EQ(IDXLIST(list, status), 3);
        EXPECT_EQ(status, "unchanged");
        EXPECT_EQ(list[0], "C:\\ARCHIV\\DEMO.I*");
        const int lengths[] = {5, 6, 7};
        for (int i = 1; i <= 3; ++i) {
            const std::string& e = list[static_cast<std::size_t>(i)];
            // An entry is the 12-byte name, padded to eight before the dot, followed by 100 bytes
            // of descriptor. Element 0 holds the search pattern, and an empty element follows the
            // last entry.
            ASSERT_EQ(e.size(), 112u);
            EXPECT_EQ(e.substr(0, 12), "DEMO    .I0" + std::to_string(i));
            EXPECT_EQ(static_cast<int>(e[12 + 10]), lengths[i - 1]) << "first field's length";
        }
        EXPECT_EQ(list[4], "");
    });
}

TEST(IndexList, DirectoryNamesStopAtAShortElement) {
    Archive a;
    for (int d = 1; d <= 3; ++d) a.index(d, {field(5, 21)});
    in_run(a.tm, [&] {
        // Element 0 is the pattern and the others are slots for names. There are three
        // directories, so the third slot stays blank because of its 11 characters, not for lack of
        // a name.
        std::vector<std::string> names = {"C:\\ARCHIV\\DEMO.I*", std::string(12, ' '), std::string(12, ' '),
                                          std::string(11, ' ')};
        DIRNAMES(names);
        EXPECT_EQ(names[3], std::string(11, ' ')) << "an element shorter than 12 ends the routine";
        for (int i = 1; i <= 2; ++i) EXPECT_EQ(names[static_cast<std::size_t>(i)].substr(0, 6), "DEMO.I");
        std::vector<std::string> none = {"", std::string(12, ' ')};
        DIRNAMES(none);
        EXPECT_EQ(none[1], std::string(12, ' ')) << "an empty pattern does nothing";
        EXPECT_EQ(CURDRIVE(), 'C');
    });
}

TEST(ErrorTexts, NumberedTextsInTheirBoxes) {
    struct Case {
        const char* what;
        std::function<void()> show;
        std::vector<const char*> lines;  // from row 17, column 11; "" = the separator row
    };
    const Case cases[] = {
        {"IXBERRMSG 131", [] { std::string a; IXBERRMSG("", 131, a); }, {"F E H L E R :  131", "", "<Taste>"}},
        {"IXBERRMSG 125", [] { std::string a; IXBERRMSG("", 125, a); }, {"125 : Schlüssellänge fehlerhaft", "", "<Taste>"}},
        {"BASERRMSG 61", [] { std::string a; BASERRMSG(61, 0, a); },
         {"Diskette/Platte voll : 61", "", "<N=Neuer Versuch> <A=Abbruch>"}},
        {"BASERRMSG 53", [] { std::string a; BASERRMSG(53, 0, a); }, {"Interner Fehler Nr. : 53"}},
        {"BASERRMSG 2", [] { std::string a; BASERRMSG(2, 0, a); }, {"Allgemeiner Fehler"}},
        {"FILEERRTXT -1", [] { FILEERRTXT(-1); },
         {"Lesefehler auf Laufwerk C", "            oder", "Laufwerk C voll", "", " <Taste>"}},
        {"FILEERRTXT 2", [] { FILEERRTXT(2); }, {"Datei nicht gefunden", "", " <Taste>"}},
        {"FILEERRTXT 12", [] { FILEERRTXT(12); }, {"Allgemeiner Fehler : 12", "", " <Taste>"}},
    };
    for (const auto& c : cases) {
        TestMachine tm;
        // The screen is captured while the box is up, as soon as its first line stands at row 17,
        // column 11.
        ScreenGrab grab(tm, 17, 11, c.lines[0]);
        // One key has to serve both kinds of box, those that ask for <Taste> and the one that
        // offers A.
        tm.keys(press(platform::char_key('a')));
        in_run(tm, [&] {
            SCRINIT();
            state().data_drive = "C";
            c.show();
        });
        ASSERT_TRUE(grab.taken()) << c.what;
        for (std::size_t i = 0; i < c.lines.size(); ++i) {
            const std::string want = c.lines[i];
            const int r = 17 + static_cast<int>(i);
            // An empty string stands for the rule, whose left end sits on the frame in column 9,
            // two columns before the text.
            if (want.empty()) {
                EXPECT_EQ(grab.text(r, 9, 1), "├") << c.what;
            } else {
                // The width is counted in code page bytes, one per screen column. The UTF-8 length
                // would be too large for "Schlüssellänge".
                EXPECT_EQ(grab.text(r, 11, static_cast<int>(platform::cp437::from_utf8(want).size())), want) << c.what;
            }
        }
    }
}

}  // namespace
