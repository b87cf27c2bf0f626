/*
 * Adapts the shared dialog core to this program by supplying colours, key names and window
 * handling, while the core runs the list itself. A menu goes from VMENU into the core's run_menu,
 * which is handed VMENULST as its list routine, so menus and plain lists get the same look. That
 * look is rebuilt from the state for each list, so changed colour slots show from the next list
 * on.
 */
#include "rearrange/vmenu.h"

#include "dialog/screen.h"
#include "rearrange/fenster.h"
#include "rearrange/state.h"

namespace rearrange {

dialog::ListLook list_look() {
    const State& s = state();
    dialog::ListLook look;
    look.colours.frame = s.CFRAME.attr;
    look.colours.item = s.CITEM.attr;
    look.colours.bar = s.CBAR.attr;
    look.colours.locked = s.CLOCK.attr;
    look.colours.locked_bar = s.CLOCKBAR.attr;
    look.colours.title = s.CTITLE.attr;
    look.colours.footer = s.CFOOT.attr;
    look.colours.arrow = s.CARROW.attr;
    look.kind_of = [](std::int16_t mark) {
        return mark == 0 ? dialog::LineKind::Item : mark == -1 ? dialog::LineKind::Locked : dialog::LineKind::Separator;
    };
    look.up_names = {"cu", "f6", "f9"};
    look.down_names = {"cd", "cr", "ub", "f10"};
    look.home_names = {"home"};
    look.end_names = {"end"};
    look.hot_search_restarts_from_last = true;
    look.empty_gives_leave = false;
    // The second FENSTER argument tells the two calls apart: 1 here with the box corners, 0 in
    // close, which passes no corners.
    look.window.open = [](int top, int left, int bottom, int right) {
        FENSTER(0, 1, 0, static_cast<std::int16_t>(top), static_cast<std::int16_t>(left),
                static_cast<std::int16_t>(bottom), static_cast<std::int16_t>(right), 0, 0, 0, 0);
    };
    look.window.close = [] { FENSTER(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0); };
    return look;
}

void VMENULST(std::vector<std::string>& items, std::vector<std::int16_t>& marks, const std::vector<std::string>& params,
              std::int16_t& current, const dialog::RowEditor& hook) {
    dialog::run_list(items, marks, params, current, list_look(), hook);
}

void VMENU(std::vector<std::string>& items, std::int16_t left, std::int16_t top, std::string& selection,
           std::string_view frame, std::string_view shadow, std::string_view hotcolumn, std::string_view atonce) {
    // The lambda leaves out the hook, so a menu's list runs with the empty default row editor.
    dialog::run_menu(items, left, top, selection, frame, shadow, hotcolumn, atonce,
                     [](std::vector<std::string>& i, std::vector<std::int16_t>& m, const std::vector<std::string>& p,
                        std::int16_t& s) { VMENULST(i, m, p, s); });
}

std::int16_t FINDML(std::span<const std::string> texts) { return static_cast<std::int16_t>(dialog::longest(texts)); }

void INCVAL(std::int16_t& value, std::int16_t maximum, std::int16_t wrap) {
    if (maximum < 1) return;
    // With maximum 5, 3 gives 3 + 1 = 4 and 5 gives 0 + 1 = 1.
    if (wrap != 0) value = static_cast<std::int16_t>(value % maximum + 1);
    else if (value < maximum) ++value;
}

void DECVAL(std::int16_t& value, std::int16_t maximum, std::int16_t wrap) {
    if (maximum < 1) return;
    // With maximum 5, 3 gives 5 - 3 = 2 and 1 gives 5 - 5 % 5 = 5.
    if (wrap != 0) value = static_cast<std::int16_t>(maximum - (maximum - value + 1) % maximum);
    else if (value > 1) --value;
}

}  // namespace rearrange
