/*
 * Puts the program's colours, windows and key handling around the shared routines of the dialog
 * library. A choice menu runs as a list: WAHLMENU hands run_menu a callback into LISTWAHL, which
 * calls run_list with the look built by list_look. HINWEISBOX goes its own way through
 * show_message and closes the window itself. The colours are read from the program state on each
 * call, so a changed table takes effect with the next dialog.
 */
#include "retrieval/dialogs.h"

#include "lowlevel/fenster.h"
#include "lowlevel/keyboard.h"
#include "dialog/message.h"
#include "dialog/screen.h"
#include "retrieval/frame.h"
#include "retrieval/state.h"

namespace retrieval {

void HINWEISBOX(std::int16_t tone, std::int16_t row, std::int16_t column, std::string_view answerkeys,
                std::string_view title, std::string_view footer, std::string_view text, std::string& answer) {
    PIEPS(tone);
    dialog::MessageLook look;  // title and footer take two rows each, prompts below a rule
    look.text = state().colours.line.attr;
    look.open = [](std::string_view layout, std::string_view t, std::string_view f) { FENSTERBLATT(layout, t, f); };
    dialog::show_message(row, column, dialog::message_lines(text), std::string(title), std::string(footer), look);

    // The pause and the any-key case leave answer as the caller passed it; only the waiting case
    // below writes to it.
    if (answerkeys.empty()) {
        WARTEZEIT(state().message_pause);
    } else if (answerkeys == "@") {
        dialog::poll_key();
    } else {
        answer.assign(1, 'x');
        // Escape is added to whatever keys the caller allows, so a box that waits for an answer
        // can be left without one, and the caller must expect byte 27.
        lowlevel::KEYWAIT(std::string(answerkeys) + '\x1B', answer);
    }
    FENSTERZU();
    lowlevel::KBFLUSH();
}

dialog::ListLook list_look() {
    const ColourTable& c = state().colours;
    dialog::ListLook look;
    look.colours.frame = c.window_frame.attr;
    look.colours.item = c.line.attr;
    look.colours.bar = c.bar.attr;
    // Locked lines get the same colours as ordinary ones, so they can't be told apart by colour.
    look.colours.locked = c.line.attr;
    look.colours.locked_bar = c.bar.attr;
    look.colours.title = c.title.attr;
    look.colours.footer = c.footer.attr;
    look.colours.arrow = c.arrows.attr;
    look.kind_of = [](std::int16_t mark) { return mark == 0 ? dialog::LineKind::Item : dialog::LineKind::Separator; };
    look.up_names = {"cu", "f9"};
    look.down_names = {"cd", "cr", "ub", "f10"};
    look.hot_search_restarts_from_last = false;
    look.empty_gives_leave = true;
    look.window.open = [](int top, int left, int bottom, int right) {
        lowlevel::FENSTER(0, 1, 0, static_cast<std::int16_t>(top), static_cast<std::int16_t>(left),
                          static_cast<std::int16_t>(bottom), static_cast<std::int16_t>(right), 0, 0, 0, 0);
    };
    look.window.close = [] { FENSTERZU(); };
    return look;
}

void LISTWAHL(std::vector<std::string>& items, std::vector<std::int16_t>& marks, const std::vector<std::string>& params,
              std::int16_t& selection, const dialog::RowEditor& editor) {
    dialog::run_list(items, marks, params, selection, list_look(), editor);
}

void WAHLMENU(std::vector<std::string>& items, std::int16_t column, std::int16_t row, std::string& selection,
              std::string_view framestyle, std::string_view shadow, std::string_view hotcolumn,
              std::string_view hotselect) {
    // The lambda is needed because LISTWAHL has a fifth parameter with a default, and defaults are
    // lost when a function is passed as a value. Menus therefore run without a row editor.
    dialog::run_menu(items, column, row, selection, framestyle, shadow, hotcolumn, hotselect,
                     [](std::vector<std::string>& i, std::vector<std::int16_t>& m, const std::vector<std::string>& p,
                        std::int16_t& s) { LISTWAHL(i, m, p, s); });
}

}  // namespace retrieval
