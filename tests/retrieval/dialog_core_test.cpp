// The dialog core's parameters that the retrieval program's look does not use: lines that are
// shown but cannot be chosen, a list without items that keeps the selection, key names for Home
// and End, the hot-key search from item 1 after the last item, and a message box whose title
// and footer take one row each.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixture.h"
#include "lowlevel/fenster.h"
#include "platform/keys.h"
#include "dialog/list.h"
#include "dialog/message.h"
#include "dialog/sheet.h"

using namespace platform::literals;
namespace keys = platform::keys;
using platform::Key;
using platform::char_key;
using retrieval_test::Headless;
using retrieval_test::Shot;

namespace {

class Core : public Headless {
protected:
    Core() {
        look.colours.locked = 0x74;
        look.colours.locked_bar = 0x7C;
        look.kind_of = [](std::int16_t m) {
            return m == 0 ? dialog::LineKind::Item : m == -1 ? dialog::LineKind::Locked : dialog::LineKind::Separator;
        };
        look.up_names = {"cu", "f6", "f9"};
        look.down_names = {"cd", "cr", "ub", "f10"};
        look.home_names = {"home"};
        look.end_names = {"end"};
        look.hot_search_restarts_from_last = true;
        look.empty_gives_leave = false;
        look.window.open = [](int t, int l, int b, int r) {
            lowlevel::FENSTER(0, 1, 0, static_cast<std::int16_t>(t), static_cast<std::int16_t>(l),
                              static_cast<std::int16_t>(b), static_cast<std::int16_t>(r), 0, 0, 0, 0);
        };
        look.window.close = [] { lowlevel::FENSTER(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0); };
        params[1] = "8";
        params[2] = "5";
        params[3] = "3";
        params[4] = "18";
        params[7] = "1";
        params[12] = "1";
    }
    dialog::ListLook look;
    std::vector<std::string> params = std::vector<std::string>(21);
};

}  // namespace

TEST_F(Core, LockedLinesAreShownInTheirColoursButSkippedAndRefused) {
    std::vector<std::string> items{"", "Alpha", "Beta", "Gamma"};
    std::vector<std::int16_t> marks{0, 0, -1, 0};
    struct Case {
        std::int16_t start;
        std::vector<Key> keys;
        std::int16_t result;
    };
    for (const Case& c : std::vector<Case>{{1, {keys::Down, keys::Enter}, 3},
                                           {3, {keys::Up, keys::Enter}, 1},
                                           {1, {char_key('b'), keys::Enter}, 1},
                                           {2, {keys::Enter, keys::Down, keys::Enter}, 3}}) {
        for (Key k : c.keys) tm.keys(k);
        std::int16_t sel = c.start;
        dialog::run_list(items, marks, params, sel, look);
        EXPECT_EQ(sel, c.result) << "from " << c.start;
    }
    // The last case started on the locked line: its bar colour, and a tone for Enter.
    EXPECT_EQ(recorder.shots[recorder.shots.size() - 2].attr(5, 6), 0x7C);
    EXPECT_EQ(shown().attr(5, 6), 0x74);
    ASSERT_EQ(tm.speaker().tones.size(), 1u);
    EXPECT_EQ(tm.speaker().tones[0].first, 100);
}

TEST_F(Core, AnEmptyListCanKeepTheSelection) {
    std::vector<std::string> items{"title only", "", ""};
    std::vector<std::int16_t> marks(3, 0);
    std::int16_t sel = 2;
    dialog::run_list(items, marks, params, sel, look);
    EXPECT_EQ(sel, 2);
    EXPECT_EQ(lowlevel::fenster_depth(), 0);
}

TEST_F(Core, RowEditorNamesForHomeEndAndTheExtraUpKey) {
    std::vector<std::string> items{"", "a", "b", "c", "d"};
    std::vector<std::int16_t> marks(5, 0);
    params[10] = "1";
    params[13] = " 60";
    std::vector<std::string> names{"end", "f6", "home", " 60"};
    std::vector<int> seen;
    std::size_t next = 0;
    const dialog::RowEditor editor = [&](std::string_view, std::int16_t, std::int16_t, std::int16_t, std::int16_t,
                                         std::int16_t& index, std::vector<std::string>&, std::vector<std::int16_t>&,
                                         std::string& key) {
        seen.push_back(index);
        key = names[next++];
    };
    std::int16_t sel = 2;
    dialog::run_list(items, marks, params, sel, look, editor);
    EXPECT_EQ(sel, 10060);
    EXPECT_EQ(seen, (std::vector<int>{2, 4, 3, 1}));
}

TEST_F(Core, TheHotKeySearchCanStartAtItem1FromTheLastItem) {
    std::vector<std::string> items{"", "Xa", "b", "Xc"};
    std::vector<std::int16_t> marks(4, 0);
    for (bool restart : {true, false}) {
        look.hot_search_restarts_from_last = restart;
        tm.keys(char_key('x'), keys::Enter);
        std::int16_t sel = 3;
        dialog::run_list(items, marks, params, sel, look);
        EXPECT_EQ(sel, restart ? 1 : 3);
    }
}

TEST_F(Core, AMessageBoxWithOneRowTitlesPlacesItsLinesBelowTheTitleRule) {
    // A title of one row plus its rule, and one row besides the lines: "Avis" over two lines
    // opens an inner area 32 columns wide and 4 rows high, the lines on its third and fourth rows.
    dialog::SheetLook sheet;
    sheet.open = [](int t, int l, int b, int r, std::uint8_t fill, std::uint8_t frame) {
        lowlevel::FENSTER(0, 1, 2, static_cast<std::int16_t>(t), static_cast<std::int16_t>(l),
                          static_cast<std::int16_t>(b), static_cast<std::int16_t>(r), fill, frame, 201, 32);
    };
    dialog::MessageLook msg;
    msg.title_rows = 1;
    msg.footer_rows = 1;
    msg.extra_rows = 1;
    msg.first_line = 1;
    msg.first_line_titled = 2;
    msg.prompt_rule = false;
    std::string layout;
    msg.open = [&](std::string_view s, std::string_view t, std::string_view f) {
        layout = std::string(s);
        dialog::open_sheet(s, t, f, sheet);
    };
    dialog::show_message(10, 20, {std::string("Défaut de sélection de fichier"_cp), " Return"}, "Avis", "", msg);
    EXPECT_EQ(layout, "10203204");
    EXPECT_EQ(at(10, 20, 32), std::string(14, ' ') + "Avis" + std::string(14, ' '));
    EXPECT_EQ(at(12, 21, 30), "Défaut de sélection de fichier");
    EXPECT_EQ(at(13, 21, 7), " Return");
    EXPECT_EQ(at(14, 19, 1), "╚");
    lowlevel::FENSTER(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
}
