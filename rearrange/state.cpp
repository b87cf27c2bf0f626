/*
 * Fills the run's single State object with its start-up values: the colour table and slots, the
 * file-status rows and the menu texts. The INI functions each fetch that object through state(),
 * so they must have run before a screen reads a colour or a text from it.
 */
#include "rearrange/state.h"

#include "dialog/screen.h"
#include "platform/machine.h"

namespace rearrange {

Colour colour(std::int16_t fg, std::int16_t bg) { return Colour{fg, bg, dialog::attribute_of(fg, bg)}; }

State& state() { return platform::machine().run_state<State>(); }

void FARBCODE(std::int16_t fg, std::int16_t bg, std::int16_t& attr) { attr = dialog::attribute_of(fg, bg); }

void INIFARB() {
    State& s = state();
    // The attribute is written out here; FARBCODE's rule gives the same, 3 * 16 + 0 = 30h.
    s.COLTAB[0] = Colour{0, 3, 0x30};
    s.COLTAB[1] = Colour{0, 3, 0x30};
    s.COLTAB[2] = colour(0, 7);
    s.COLTAB[3] = colour(14, 4);
    s.COLTAB[4] = colour(0, 7);
    s.COLTAB[5] = colour(7, 0);
    s.COLTAB[6] = colour(0, 7);
    s.CFRAME = colour(0, 7);
    s.CBAR = colour(7, 0);
    s.CITEM = colour(0, 7);
    s.CTITLE = colour(14, 4);
    s.CFOOT = colour(14, 4);
    s.CARROW = colour(15, 7);
    s.CLOCK = colour(4, 7);
    s.CLOCKBAR = colour(12, 7);
}

std::string file_status_text(std::string_view text) { return dialog::fit(text, 65); }

void INIFSTA() {
    State& s = state();
    for (int n = 1; n <= 20; ++n) {
        // Element 0 stays empty, so a file number is its own index.
        FileStatus& f = s.FSTATTAB[static_cast<std::size_t>(n)];
        f.number = dialog::number_text(n);
        f.status = file_status_text("NICHT BENUTZT");
    }
}

void INIMENU() {
    state().not_found_menu = {" Datei nicht gefunden ", "    1  Neu anlegen    ", "    2    Abbrechen    ", ""};
}

}  // namespace rearrange
