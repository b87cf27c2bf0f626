/*
 * Runs the start menu in a loop: choose returns an index, launch tries the program behind it, and
 * a successful start leaves this code for good. Coming round again therefore means that the start
 * failed, and the menu is redrawn with a message.
 */
#include "outside/zobl.h"

#include "outside/screen.h"
#include "platform/cp437.h"
#include "platform/machine.h"
#include "platform/program.h"

namespace outside::zobl {

using namespace platform::literals;

const std::vector<Entry>& entries() {
    static const std::vector<Entry> list = {
        {'1', "Recherche", "retrieval"},
        {'2', "Zelb: copie, fusion, conversion", "ZELB.EXE"},
        {'3', "Qazp: index", "QAZP.exe"},
        {'4', "Rearrange: champs", "rearrange"},
        {'5', "Sortfile: tri", "sortcall"},
        {'6', "Start", "START.EXE"},
        {'7', "Hilfe: nettoyage", "HILFE.EXE"},
        {'8', "Zusatz: programmes en plus", "ZUSATZ.EXE"},
        {'9', "Mirk: menu", "Mirk.EXE"},
        {'0', "Ende", nullptr},
    };
    return list;
}

void main(const std::vector<std::string>&) {
    // The return token has done its work once the launcher runs, so it goes first.
    consume(kReturnToken);
    Menu m;
    m.title = std::string(" Zobl "_cp);
    m.help = std::string("↑↓ choisir   Return démarrer   0-9 choix direct   Esc fin"_cp);
    // Items are added in the order of entries(), so the index from choose fits both lists.
    for (const auto& e : entries()) m.items.push_back({e.hot, platform::cp437::from_utf8(e.label)});
    std::string message;
    for (;;) {
        const int i = choose(m, message);
        // Esc gives -1 and the last entry has no program; both end the loop.
        const Entry* e = i < 0 ? nullptr : &entries()[static_cast<std::size_t>(i)];
        if (!e || !e->program) break;
        if (!launch(e->program))
            message = std::string("Programme absent : "_cp) + e->program;
    }
    fill_screen(0x07);
    platform::machine().console().locate(1, 1);
    platform::end_to_dos(0);
}

}  // namespace outside::zobl
