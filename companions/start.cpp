#include "companions/start.h"

#include <algorithm>

#include "companions/chain.h"
#include "copyconv/dateien.h"
#include "copyconv/fehler.h"
#include "formats/qazx.h"
#include "platform/cp437.h"
#include "platform/machine.h"

namespace companions::start {

using namespace platform::literals;

namespace {

// Enough of the file to know its first line or that the line needs more keys than the buffer
// holds (at most two bytes a key).
constexpr std::int32_t kReadLimit = 128;

// The start file's first line, or the support library's error number when it cannot be read
// (0 with no line: the file is missing or empty).
struct FirstLine {
    bool found = false;
    std::string line;
    std::int16_t error = 0;
};

FirstLine read_first_line() {
    using namespace copyconv;
    FirstLine r;
    if (!DATEXIST(formats::kStartFileName)) {
        r.error = FEHLERNR();
        return r;
    }
    std::int16_t handle = -1;
    HDLOEFFMOD(formats::kStartFileName, 0, 0, handle);
    if (DOSFEHLER()) {
        r.error = FEHLERNR();
        return r;
    }
    const std::int32_t length = HDLLAENGE(handle);
    if (DOSFEHLER()) {
        r.error = FEHLERNR();
    } else if (length > 0) {
        std::string buffer(static_cast<std::size_t>(std::min(length, kReadLimit)), ' ');
        HDLLESEN(handle, buffer);
        if (DOSFEHLER()) {
            r.error = FEHLERNR();
        } else {
            r.found = true;
            r.line = std::string(formats::start_file_first_line(buffer));
        }
    }
    HDLZU(handle);
    return r;
}

void show_message(std::string_view text) {
    platform::Console& con = platform::machine().console();
    con.color(7, 0);
    con.locate(kMessageRow, kMessageColumn);
    con.print(text, false);
    pause(kMessageSeconds);
}

}  // namespace

std::vector<platform::Key> stuffed_keys(std::string_view text) {
    std::vector<platform::Key> keys;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<std::uint8_t>(text[i]);
        if (c != 0) {
            keys.push_back({c, 0});
        } else if (i + 1 < text.size()) {
            keys.push_back({0, static_cast<std::uint8_t>(text[++i])});
        }
    }
    return keys;
}

std::string typed_text(std::string_view line) {
    std::size_t i = 0;
    while (i < line.size()) i += line[i] == '\0' ? 2 : 1;
    if (i == line.size() + 1) line.remove_suffix(1);  // the last pair lacks its second byte
    return std::string(line) + '\r';
}

void KBDSTUFF(std::string_view text) {
    if (text.empty()) return;
    platform::Keyboard& kb = platform::machine().keyboard();
    while (kb.read_nowait()) {
    }
    kb.stuff(stuffed_keys(text));
}

void main(const std::vector<std::string>&) {
    platform::Console& con = platform::machine().console();
    const FirstLine first = read_first_line();
    if (first.found || first.error != 0) {
        con.color(0, 0);  // nothing of the typing shows
        con.cls();
    }
    if (first.found) {
        const std::string typed = typed_text(first.line);
        if (stuffed_keys(typed).size() <= platform::Keyboard::kCapacity) {
            KBDSTUFF(typed);
            con.color(7, 0);
        } else {
            show_message("*** START.QZ1 : commande trop longue, rien tapé ***"_cp);
        }
    } else if (first.error != 0) {
        show_message("*** START.QZ1 : " + copyconv::FEHLERTEXT(first.error) + " ***");
    }
    start_program(kMenuProgram);
}

}  // namespace companions::start
