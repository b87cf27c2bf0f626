// The builder's screen: the message box's layout, tones and waits, the status row of a build,
// and the colours from the switches and farben.ini.
#include "fixture.h"
#include "indexbuilder/mainbib1.h"
#include "platform/cp437.h"

using namespace buildertest;
using namespace indexbuilder;
using platform::RunOutcome;
using platform::testing::press;
namespace keys = platform::keys;

namespace {

// Distinct attributes for the box's frame, fill, title and text.
void box_colours() {
    SCRINIT();
    auto& c = state().colours;
    // Four different values let the tests tell from a cell's attribute which table entry painted
    // it.
    c[19] = 0x1F;
    c[20] = 0x17;
    c[21] = 0x4E;
    c[22] = 0x30;
}

std::string row(TestMachine& tm, int r, int from, int to) {
    // Both ends are included, so 9 to 33 reads 25 columns.
    return platform::cp437::to_utf8(tm.video().text(r, from, to - from + 1));
}

// The position 17, 10 is the inside of the box: the frame starts at row 16, column 9. The longest
// line has 21 characters, and a blank on either side makes the 23 columns.
TEST(MessageBox, TwoLinesWithARuleMakeABoxOfThreeRowsAndTwentyThreeColumnsWithItsShadow) {
    TestMachine tm;
    tm.keys(keys::Enter);
    std::string answer;
    tm.run([&](const std::vector<std::string>&) {
        box_colours();
        MELDBOX(1, 17, 10, "@", "Hinweis", "J", "Zuwenig Hauptspeicher#<Taste>#", answer);
    });
    EXPECT_EQ(answer, "\r");
    EXPECT_EQ(row(tm, 16, 9, 33), "┌─Hinweis───────────────┐");
    EXPECT_EQ(row(tm, 17, 9, 33), "│ Zuwenig Hauptspeicher │");
    EXPECT_EQ(row(tm, 18, 9, 33), "├───────────────────────┤");
    EXPECT_EQ(row(tm, 19, 9, 33), "│ <Taste>               │");
    EXPECT_EQ(row(tm, 20, 9, 33), "└───────────────────────┘");
    // The box is examined after the run, so with these arguments it is still on the screen; the
    // next test covers a box that is taken away.
    const platform::Video& v = tm.video();
    EXPECT_EQ(v.attr_at(16, 9), 0x1F);
    EXPECT_EQ(v.attr_at(16, 10), 0x1F);
    EXPECT_EQ(v.attr_at(16, 11), 0x4E) << "title";
    EXPECT_EQ(v.attr_at(17, 10), 0x17) << "fill";
    EXPECT_EQ(v.attr_at(17, 11), 0x30) << "text";
    EXPECT_EQ(v.attr_at(18, 9), 0x1F) << "rule";
    EXPECT_EQ(v.attr_at(18, 33), 0x1F);
    // The shadow is the box's outline moved one row down and two columns right: columns 34 and 35
    // beside it, row 21 below it.
    for (int r = 17; r <= 21; ++r)
        for (int c : {34, 35}) EXPECT_EQ(v.attr_at(r, c), 0x08) << "shadow right " << r << "," << c;
    for (int c = 11; c <= 35; ++c) EXPECT_EQ(v.attr_at(21, c), 0x08) << "shadow below " << c;
    EXPECT_EQ(v.attr_at(21, 10), 0x07) << "the shadow starts one column in";
    // The cells just outside the box and its shadow keep the attribute they had.
    EXPECT_EQ(v.attr_at(15, 9), 0x07);
    EXPECT_EQ(v.attr_at(16, 36), 0x07);
    EXPECT_EQ(v.attr_at(22, 20), 0x07);
}

TEST(MessageBox, ClosingBringsTheScreenBackAndEmptiesTheKeyboard) {
    TestMachine tm;
    // Letters repeat along the diagonals, but the attribute differs there, so a restore shifted by
    // a row or column would show. The largest attribute is 25 * 3 + 80 = 155, which fits a byte.
    for (int r = 1; r <= 25; ++r)
        for (int c = 1; c <= 80; ++c)
            tm.video().put(r, c, static_cast<std::uint8_t>('A' + (r + c) % 26), static_cast<std::uint8_t>(r * 3 + c));
    const std::string chars = tm.video().dump_text(1, 1, 25, 80), attrs = tm.video().dump_attr(1, 1, 25, 80);
    tm.keys(platform::char_key('n'));
    std::string answer;
    // Starts at a value the check refuses, so a run that stops early cannot pass.
    std::size_t left_in_buffer = 99;
    tm.run([&](const std::vector<std::string>&) {
        box_colours();
        platform::machine().keyboard().push(platform::char_key('x'));  // typed ahead: not an answer
        // The third text argument lists the accepted keys. The answer comes back as a capital
        // although a small n was pressed.
        MELDBOX(2, 17, 10, "NA", "", "", "Eine Frage#<N=Nein> <A=Abbruch>#", answer);
        left_in_buffer = platform::machine().keyboard().size();
    });
    EXPECT_EQ(answer, "N");
    EXPECT_EQ(left_in_buffer, 0u);
    EXPECT_EQ(tm.video().dump_text(1, 1, 25, 80), chars);
    EXPECT_EQ(tm.video().dump_attr(1, 1, 25, 80), attrs);
}

TEST(MessageBox, TonesByKindAndTheWaitWithoutKeys) {
    struct Case {
        int kind;
        std::vector<int> hz;
    };
    for (const Case& c : {Case{1, {200}}, Case{2, {1000}}, Case{3, {1000, 1500}}, Case{0, {}}}) {
        TestMachine tm;
        double waited = 0;
        tm.run([&](const std::vector<std::string>&) {
            SCRINIT();
            const double t0 = platform::machine().clock().monotonic();
            std::string answer;
            // With an empty key list the box closes by itself, so no key is queued here.
            MELDBOX(c.kind, 10, 10, "", "", "", "Text#", answer);
            waited = platform::machine().clock().monotonic() - t0;
        });
        std::vector<int> hz;
        double sounded = 0;
        for (const auto& [f, s] : tm.speaker().tones) {
            hz.push_back(f);
            sounded += s;
        }
        EXPECT_EQ(hz, c.hz) << c.kind;
        // The tones take time on the same clock, so their length is taken off before the wait is
        // compared.
        EXPECT_NEAR(waited - sounded, 2.0, 0.01) << "no keys: two seconds";
        if (c.kind == 1) {
            // The low tone lasts just under one timer tick, 0.99 of it.
            EXPECT_NEAR(sounded, 0.99 / platform::kTicksPerSecond, 1e-6);
        }
    }
}

// An archive whose build shows a message (the data file's extension contradicts the mask).
void with_message(Archive& a) {
    a.mask();
    a.ext = "120";
    // The data file now ends in 120 while its length is 100. The build answers with "Satzlänge
    // fehlerhaft", and a caller has to queue a key that closes this box.
    a.data_length = 100;
    a.data({"x"});
    a.index(1, {field(5, 21)});
    a.hand_off(1);
    a.token();
}

TEST(Colours, SwitchesWriteTheColourFileAndTheMonochromeSetWins) {
    struct Case {
        std::vector<std::string> args;
        const char* sw;
    };
    // A switch is found inside a longer argument and in small letters, and /M wins in either
    // order. The case without arguments starts with a colour file in place.
    const Case cases[] = {{{"/C"}, "/C"}, {{"x/cy"}, "/C"}, {{"/C", "/M"}, "/M"}, {{"/m", "/c"}, "/M"}, {{}, "/M"}};
    for (const auto& c : cases) {
        Archive a;
        a.token();
        if (c.args.empty()) a.tm.write_file("FARBEN.INI", delivered_colour_file("/C", true));
        EXPECT_EQ(a.run(kQAZP, c.args).end, RunOutcome::End::Chain);
        const std::string want = delivered_colour_file(c.sw, std::string(c.sw) == "/C");
        EXPECT_EQ(a.tm.read_file("FARBEN.INI"), c.args.empty() ? delivered_colour_file("/C", true) : want)
            << (c.args.empty() ? "an existing file is read, not written" : c.args.front());
    }
    // Neither a switch nor a file: the monochrome set is used and also written out.
    Archive a;
    a.token();
    a.run(kQAZP);
    EXPECT_EQ(a.tm.read_file("FARBEN.INI"), delivered_colour_file("/M", false)) << "missing: monochrome";
}

TEST(Colours, AColourFileIsReadBackAndAShortOrBadOneIsRefused) {
    ColourTable mine = delivered_set(true);
    mine[19] = 31;
    mine[22] = 30;
    struct Case {
        std::string file;
        int frame, text;
    };
    const std::string good = write_colour_file("/C", mine);
    // Cuts the file at its last value of 0, so at least one line is missing while the lines before
    // it stay whole.
    const std::string short_one = good.substr(0, good.rfind(" 0\r\n"));
    std::string bad = good;
    // Puts the letter O in place of the zero, which makes one value unreadable.
    bad.replace(bad.find(" 30\r\n"), 5, " 3O\r\n");
    // Both damaged files must give 112 for frame and text, not the 31 and 30 they were made from:
    // a file that fails is dropped as a whole.
    for (const Case& c : {Case{good, 31, 30}, Case{short_one, 112, 112}, Case{bad, 112, 112}}) {
        Archive a;
        with_message(a);
        a.tm.write_file("FARBEN.INI", c.file);
        ScreenGrab grab(a.tm, 17, 11, "Satzlänge fehlerhaft");
        a.tm.keys(keys::Enter);
        a.run(kQAZP);
        ASSERT_TRUE(grab.taken());
        // Row 16, column 9 is the frame's corner (entry 19); row 17, column 11 is the first letter
        // of the text (entry 22).
        EXPECT_EQ(grab.attr(16, 9), c.frame);
        EXPECT_EQ(grab.attr(17, 11), c.text);
        EXPECT_EQ(a.tm.read_file("FARBEN.INI"), c.file) << "the file stays as it was";
    }
}

TEST(StatusRow, ABuildShowsItsCountsOnRow24InTheProgressColourAndGivesTheRowBack) {
    for (const auto& [args, attr] : {std::pair{std::vector<std::string>{}, 112}, {{"/C"}, 48}}) {
        Archive a;
        a.mask();
        a.data({"a", "b", "c", "d", "e", "f", "g"});
        a.index(1, {field(5, 21)});
        a.hand_off(1);
        a.token();
        // Dots in a colour of their own mark the row, so the window's left edge and the restored
        // content can both be checked.
        for (int c = 1; c <= 80; ++c) a.tm.video().put(24, c, '.', 0x1E);
        ScreenGrab grab(a.tm, 24, 2, "Zu indizieren:");
        a.run(kQAZM1, args);
        ASSERT_TRUE(grab.taken());
        EXPECT_EQ(grab.text(24, 2, 45), "Zu indizieren:        7 Sätze│Indiziere Satz:");
        // The row is caught at its first drawing: no record is done yet and both times are still
        // equal.
        EXPECT_EQ(grab.text(24, 50, 23), " 0   │10:00:00│10:00:00");
        EXPECT_EQ(grab.attr(24, 2), attr);
        EXPECT_EQ(grab.text(24, 1, 1), ".");
        EXPECT_EQ(row(a.tm, 24, 1, 80), std::string(80, '.')) << "the window gives the row back";
        EXPECT_EQ(a.tm.video().attr_at(24, 40), 0x1E);
    }
}

}  // namespace

namespace {

TEST(StatusRow, AFullFileSaysEinenMomentBitteWhileTheNextIsCreated) {
    Archive a;
    a.mask();
    a.data({"a", "b", "c", "d"});
    a.index(1, {field(5, 21)});
    a.hand_off(1);
    a.token();
    // With a limit of three, the fourth record no longer fits and the build has to start another
    // file.
    a.limit("3");
    ScreenGrab grab(a.tm, 24, 48, "Einen Moment bitte");
    a.run(kQAZM1);
    ASSERT_TRUE(grab.taken());
    // The 18 characters and 14 blanks cover columns 48 to 79, so nothing of the counter and the
    // times stays behind, while the total on the left remains.
    EXPECT_EQ(grab.text(24, 48, 32), "Einen Moment bitte" + std::string(14, ' '));
    EXPECT_EQ(grab.text(24, 2, 23), "Zu indizieren:        4");
}

TEST(IndexList, TheBuildsStartedByAProgramBeepBeforeListingTheIndexes) {
    // No index is created for these archives; the beep depends on the build's beep_before_list
    // alone. Requiring exactly one tone or none also rules out a second sound.
    for (const Build* b : {&kQAZM1, &kQAZWUM, &kQAZP, &kQAZ}) {
        Archive a;
        a.mask();
        a.data({"a"});
        a.hand_off(1);
        a.token();
        a.run(*b);
        const auto& tones = a.tm.speaker().tones;
        EXPECT_EQ(tones.size(), b->beep_before_list ? 1u : 0u) << b->name;
        if (!tones.empty()) {
            EXPECT_EQ(tones.front().first, 800) << b->name;
        }
    }
}

}  // namespace
