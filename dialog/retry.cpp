/*
 * Turns the text a menu returns into a number, and repeats a probe until it gives a definite
 * answer or the retry callback declines.
 */
#include "dialog/retry.h"

namespace dialog {

int choose_of_two(const TwoChoices& menu, const MenuRoutine& show) {
    std::vector<std::string> items{menu.title, menu.first, menu.second, std::string()};
    std::string selection = "1";
    show(items, menu.column, menu.row, selection, "1", "-1", menu.hotcolumn, menu.hotselect);
    // Choices are told apart by text alone, so the two labels must differ.
    if (selection == menu.first) return 1;
    if (selection == menu.second) return 2;
    return 0;
}

std::string existence_test(const std::function<Probe()>& probe, const std::function<bool(int code)>& retry) {
    for (;;) {
        const Probe p = probe();
        if (p.found == 1) return "VORHANDEN";
        if (p.found == 0) return "NICHT VORHANDEN";
        if (!retry(p.code)) return "ABBRUCH";
    }
}

}  // namespace dialog
