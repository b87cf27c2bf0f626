/*
 * Builds a menu from a command typed ahead, the entries of the extra-program file and a closing
 * entry that leads back to the launcher. The choices and the menu items are filled in the same
 * order, so the index choose() returns picks the program to launch. A failed launch leaves a
 * message for the next round.
 */
#include "outside/mirk.h"

#include <optional>

#include "formats/mehrmen.h"
#include "outside/screen.h"
#include "platform/cp437.h"
#include "platform/machine.h"

namespace outside::mirk {

using namespace platform::literals;

namespace {

// A line typed ahead and ended by Enter, taken from the keys already in the buffer; the buffer
// is left alone when it holds no such line. Enter is any key of character 13: START types its
// keys with scan code 0.
std::optional<std::string> typed_command() {
    auto& kb = platform::machine().keyboard();
    const std::vector<platform::Key> waiting = kb.contents();
    std::string line;
    for (std::size_t i = 0; i < waiting.size(); ++i) {
        if (waiting[i].ascii == platform::keys::Enter.ascii) {
            // Only now are keys taken, the Enter included; until here the buffer was merely looked
            // at. A lone Enter is used up too but gives no command.
            for (std::size_t k = 0; k <= i; ++k) kb.read_nowait();
            if (line.empty()) return std::nullopt;
            return line;
        }
        if (waiting[i].extended()) return std::nullopt;
        line += static_cast<char>(waiting[i].ascii);
    }
    return std::nullopt;
}

struct Choice {
    std::string label;    // CP437
    std::string program;  // empty: back to the launcher
};

bool is_end_entry(std::string_view program) { return program.substr(0, 4) == "ende"; }

}  // namespace

void main(const std::vector<std::string>&) {
    std::vector<Choice> choices;
    if (auto cmd = typed_command()) choices.push_back({std::string("Commande : "_cp) + *cmd, *cmd});
    if (auto bytes = read_file(formats::kMehrmenName)) {
        for (const auto& e : formats::read_mehrmen(*bytes).entries) {
            std::string program = e.program_text();
            if (program.empty()) continue;
            // An empty program marks the way back, so an end entry acts like the closing one and
            // shows its label alone.
            if (is_end_entry(program)) program.clear();
            std::string label = e.label_text();
            if (!program.empty()) {
                // Brings the labels to one width so that the program names line up in a column.
                label.resize(formats::kMehrmenLabel + 1, ' ');
                label += program;
            }
            choices.push_back({label, program});
        }
    }
    choices.push_back({std::string("Zobl : retour au lanceur"_cp), std::string()});

    Menu m;
    m.title = std::string(" Mirk "_cp);
    m.help = std::string("↑↓ choisir   Return démarrer   Esc retour"_cp);
    for (std::size_t i = 0; i < choices.size(); ++i) {
        // The last entry gets '0', the first nine others '1' to '9', and further ones the value 0.
        const char hot = i + 1 == choices.size() ? '0' : (i < 9 ? static_cast<char>('1' + i) : 0);
        m.items.push_back({hot, choices[i].label});
    }
    std::string message;
    for (;;) {
        const int i = choose(m, message);
        // back_to_launcher() must not return: the next line uses i as an index, and it may be
        // negative here.
        if (i < 0 || choices[static_cast<std::size_t>(i)].program.empty()) back_to_launcher();
        const std::string& program = choices[static_cast<std::size_t>(i)].program;
        if (!launch(program)) message = std::string("Programme absent : "_cp) + program;
    }
}

}  // namespace outside::mirk
