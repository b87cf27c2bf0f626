// The dialog core's retry dialogs: a titled menu of two choices (retry or give up) at a fixed
// place, and the existence test that repeats a probe while its drive error is answered with a
// retry. The retrieval program's error traps, KRITFEHLER and DATEITEST, and the rearrangement
// program's DOS error box and existence tests are parameter sets of these.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace dialog {

// A program's choice menu routine (items[0] the title, the last element the footer; the
// selection comes back as the chosen text or "f5").
using MenuRoutine = std::function<void(std::vector<std::string>& items, std::int16_t column, std::int16_t row,
                                       std::string& selection, std::string_view framestyle, std::string_view shadow,
                                       std::string_view hotcolumn, std::string_view hotselect)>;

struct TwoChoices {
    std::string title;
    std::string first, second;
    std::int16_t column = 10, row = 17;
    std::string_view hotcolumn = "3";
    std::string_view hotselect = "1";  // "1": a hot key chooses at once
};

// Shows the menu (first choice preselected, single frame, shadow): 1 for the first choice, 2 for
// the second, 0 when it was left with Escape or F5.
int choose_of_two(const TwoChoices& menu, const MenuRoutine& show);

// What a probe of a file found: 1 present, 0 absent; anything else is a drive or DOS error with
// its code.
struct Probe {
    int found = 0;
    int code = 0;
};

// "VORHANDEN", "NICHT VORHANDEN", or "ABBRUCH" when the user gave up on an error: the probe
// runs again for as long as `retry(code)` answers true.
std::string existence_test(const std::function<Probe()>& probe, const std::function<bool(int code)>& retry);

}  // namespace dialog
