// The message boxes of the dialog core as the retrieval and the rearrangement programs open
// them: a title or a footer longer than every line widens the box to its length.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "../rearrange/fixture.h"
#include "platform/keys.h"
#include "rearrange/meldung.h"
#include "retrieval/dialogs.h"

namespace keys = platform::keys;

namespace {

class TitledBox : public rearrange_test::Screen {};

TEST_F(TitledBox, ATitleOrFooterLongerThanEveryLineWidensTheBoxOfBothPrograms) {
    // Both boxes from row 10, column 20, one line "Oui": 5 columns, widened to 18.
    const auto retrieval_box = [](const char* title, const char* footer) {
        std::string answer;
        retrieval::HINWEISBOX(0, 10, 20, "@", title, footer, "Oui#", answer);
    };
    const auto rearrange_box = [](const char* title, const char* footer) {
        rearrange::MELDUNG(0, 10, 20, 0, -1, 1, title, footer, "Oui#");
    };
    struct Case {
        const char* what;
        std::function<void(const char*, const char*)> show;
        const char* title;
        const char* footer;
        int text_row;  // the row of the title or footer, yellow on red
        std::string box;  // rows 9 to 13, columns 19 to 38
    };
    const std::string titled = "╔══════════════════╗\n"
                               "║Un titre bien long║\n"
                               "╟──────────────────╢\n"
                               "║ Oui              ║\n"
                               "╚══════════════════╝";
    const std::vector<Case> cases = {
        {"retrieval, a title", retrieval_box, "Un titre bien long", "", 10, titled},
        {"rearrangement, a title", rearrange_box, "Un titre bien long", "", 10, titled},
        {"retrieval, a footer", retrieval_box, "", "Une fin bien longue", 12,
         "╔═══════════════════╗\n"
         "║ Oui               ║\n"
         "╟───────────────────╢\n"
         "║Une fin bien longue║\n"
         "╚═══════════════════╝"},
        // The footer and its rule are rows of their own below the line and the row after it.
        {"rearrangement, a footer", rearrange_box, "", "Une fin bien longue", 13,
         "╔═══════════════════╗\n"
         "║                   ║\n"
         "║ Oui               ║\n"
         "╟───────────────────╢\n"
         "║Une fin bien longue║"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fill_screen();
        tm.keys(keys::Enter);
        c.show(c.title, c.footer);
        const int width = static_cast<int>(std::string(c.title).size() + std::string(c.footer).size());
        EXPECT_EQ(box(shown(), 9, 19, 13, 20 + width), c.box);
        EXPECT_TRUE(shown().run_has(c.text_row, 20, width, 0x4E));
        EXPECT_TRUE(tm.script().done());
    }
}

}  // namespace
