/*
 * Drives a film reader on a serial port: it settles which of two device types is in use, takes the
 * port settings from that device's file and sends the place of a record to the reader. film_setup
 * comes first and leaves device type and port status in the session, where "-" means no port.
 * film_send and film_query then cut the data part out of the current hit line for ORTSENDEN.
 * Sending and querying each open the port afresh under their own trap and put the general trap
 * back afterwards.
 */
#include "retrieval/fm03no1.h"

#include <algorithm>
#include <vector>

#include "formats/text.h"
#include "lowlevel/files.h"
#include "lowlevel/video.h"
#include "platform/cp437.h"
#include "platform/devices.h"
#include "platform/machine.h"
#include "retrieval/checks.h"
#include "dialog/screen.h"
#include "retrieval/dialogs.h"
#include "retrieval/frame.h"
#include "retrieval/hitlist.h"
#include "retrieval/project.h"
#include "retrieval/rcf.h"
#include "retrieval/session.h"
#include "retrieval/state.h"
#include "retrieval/traps.h"

namespace retrieval {

using namespace platform::literals;

namespace {

constexpr std::size_t kTypeBytes = 10;
constexpr char kPad = '\xFA';
constexpr std::string_view kWeiter = "           Weiter ";

// No separator is put between directory and name, so program_dir has to end with its own.
std::string own_file(std::string_view name) {
    const Session& s = session();
    return std::string(1, s.program_drive) + ":" + s.program_dir + std::string(name);
}

// Changes the letters a to z only; bytes above 127, such as the padding byte FAh, stay as they
// are.
void upper_az(std::string& t) {
    for (char& c : t)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
}

// A menu of one choice at column 10, row 17; the program goes on whatever the answer.
void one_choice(std::string title, std::string_view choice, std::string_view hotcolumn) {
    std::vector<std::string> items = {std::move(title), std::string(choice), ""};
    std::string selection = "1";
    WAHLMENU(items, 10, 17, selection, "1", "-1", hotcolumn, "1");
}

// Whatever the device answered and is waiting, read and dropped.
void drain(int ch) {
    // Reads at most 255 bytes a turn. An empty read ends the loop even if bytes are still
    // reported, so a port that fails cannot hold the program here.
    platform::Runtime& rt = platform::machine().rt();
    for (std::int64_t n = rt.lof(ch); n > 0 && rt.is_open(ch); n = rt.lof(ch))
        if (rt.input_chars(ch, static_cast<int>(std::min<std::int64_t>(n, 255))).empty()) break;
}

void no_device_type() {
    Session& s = session();
    tell("Aucuns Retrieval-Paramètres trouvés#<Taste>#"_cp);
    s.port_status = "-";
    s.device_type = "-";
}

void no_port() {
    tell("Keine Retrieval-Parameter gefunden#<Return>#");
    session().port_status = "-";
}

}  // namespace

void MPFANLEGEN() {
    // When the existence test was given up, neither branch runs and the session's device type
    // stays as it was.
    std::string status;
    DATEITEST(own_file(kDeviceTypeFile), status);
    if (status == "NICHT VORHANDEN") MPFMENU();
    else if (status == "VORHANDEN") MPFLESEN();
}

void MPFLESEN() {
    std::uint16_t h = 0;
    std::int16_t err = 0;
    lowlevel::HOPEN(own_file(kDeviceTypeFile) + '\0', 2, 0, h, err);
    if (err != 0) {
        lowlevel::HCLOSE(h);
        no_device_type();
        return;
    }
    std::string bytes(kTypeBytes, '\0');
    std::uint16_t done = 0;
    lowlevel::HREADSTR(h, bytes, done, err);
    lowlevel::HCLOSE(h);
    // A read error counts as an empty file, and a short file keeps just the bytes that were read.
    // Without a padding byte the whole text is taken as the type.
    bytes.resize(err > 0 ? 0 : done);
    std::string type = bytes.substr(0, bytes.find(kPad));
    upper_az(type);
    if (type != "MAP" && type != "SAUL") {
        no_device_type();
        return;
    }
    session().device_type = type;
}

void MPFMENU() {
    std::vector<std::string> items = {"MPF-Gerät"_cp, " MAP ", " SAUL ", ""};
    std::string choice = "1";
    WAHLMENU(items, 60, 15, choice, "1", "-1", "2", "1");
    // The answer is compared with the whole item text, its blanks included. With no match nothing
    // is written.
    if (choice == items[1]) session().device_type = "MAP";
    else if (choice == items[2]) session().device_type = "SAUL";
    else return;
    MPFSCHREIB();
}

void MPFSCHREIB() {
    std::string bytes = session().device_type;
    upper_az(bytes);
    // Pads or cuts to the fixed length: "MAP" is followed by seven padding bytes, which MPFLESEN
    // strips again.
    bytes.resize(kTypeBytes, kPad);
    std::uint16_t h = 0;
    std::int16_t err = 0;
    lowlevel::HCREATE(own_file(kDeviceTypeFile) + '\0', 0, h, err);
    if (err == 0) lowlevel::HPUTSTR(h, bytes, err);
    lowlevel::HCLOSE(h);
}

void PORTLESEN() {
    Session& s = session();
    // The "-" set for an unknown device is one character long, so the name is then just ".COM".
    const std::string name = (s.device_type.size() > 1 ? s.device_type : std::string()) + ".COM";
    platform::Runtime& rt = platform::machine().rt();
    const int ch = rt.freefile();
    if (ch == 0) {
        s.port_status = "-";
        return;
    }
    std::string status;
    TEXTOPEN(static_cast<std::int16_t>(ch), own_file(name), status);
    if (status == "ABBRUCH") {
        s.port_status = "-";
        return;
    }
    std::string line;
    // An empty file must not reach line_input; it is treated like a missing one.
    const bool read = status == "VORHANDEN" && rt.is_open(ch) && !rt.eof(ch);
    if (read) line = rt.line_input(ch);
    // The channel is given back before the line is checked, so the error return below leaves it
    // free as well.
    DATEIFREI(static_cast<std::int16_t>(ch));
    upper_az(line);
    if (!read || !platform::parse_com_settings(line)) {
        no_port();
        return;
    }
    s.port_status = line;
    // 4Eh is yellow on red, the same pair as the title colour on the main screen.
    lowlevel::VIDPRINT(40, 24, line, 0x4E);
}

std::string location_command(std::string_view type, std::string_view compartment, char command, std::string_view frame) {
    const std::string where = std::string(compartment) + command + std::string(frame);
    // The literal is split because "\x1201" would be read as a single hex escape. Compartment
    // "05", command 'B' and frame "17" give byte 18, then "0105B17" and CR.
    if (type == "MAP") return "\x12" "01" + where + "\r";
    if (type == "SAUL") return where + "\r\n";
    return {};
}

void ORTSENDEN(std::string_view data, std::int32_t datalength, std::string& status, std::int32_t locationposition,
               std::string_view /*mode*/) {
    Session& s = session();
    status = "OK";
    state().status = "OK";
    const std::int32_t at = locationposition;
    // The first 24 characters from the position must fit the stated length: position 1 with length
    // 24 just passes, as 1 + 23 = 24. The last test covers a data text shorter than that length,
    // since nine characters are cut from it below.
    if (at < 1 || at + 23 > datalength || static_cast<std::size_t>(at - 1 + 9) > data.size()) {
        one_choice("Mikroplanfilm-Grunddaten falsch ", kWeiter, "7");
        status = "SATZLEN !OK";
        return;
    }
    const std::string_view place = data.substr(static_cast<std::size_t>(at - 1), 9);
    if (place.find(' ') != std::string_view::npos) {
        one_choice(" Fundort nicht korrekt ", "     Weiter ", "6");
        status = "FUNDORT !OK";
        return;
    }
    // The nine characters are cassette (4), compartment (2), command character (1) and frame (2):
    // "001205B17" is cassette 12, compartment "05", command 'B', frame "17".
    const std::string_view cassette = place.substr(0, 4);
    const auto number = static_cast<std::int16_t>(dialog::number_of(cassette));
    if (number != s.current_cassette) one_choice("Bitte Kassette " + std::string(cassette) + " einlegen.", kWeiter, "7");
    // Set whatever the user answered, so further records of the same cassette bring no new
    // request.
    s.current_cassette = number;
    std::string compartment, frame;
    AUSRICHT(place.substr(4, 2), compartment, "R", "0", 2);
    AUSRICHT(place.substr(7, 2), frame, "R", "0", 2);

    // With the port status "-" the status stays "OK" although nothing is sent.
    if (s.port_status.size() > 1) {
        platform::Runtime& rt = platform::machine().rt();
        // The trap has to be in place before the port is opened, since opening can already fail.
        // Both ways out of this block put the general trap back.
        install_serial_trap();
        const int ch = rt.freefile();
        if (ch != 0) rt.open_com(ch, s.port_status);
        if (ch == 0 || !rt.is_open(ch)) {
            status = "ABBRUCH";
            install_general_trap();
            return;
        }
        rt.write_bytes(ch, location_command(s.device_type, compartment, place[6], frame));
        // Only "MAP" gets a pause in which its answer is read and dropped before the port is
        // closed.
        if (s.device_type == "MAP") {
            WARTEZEIT(0.2f);
            drain(ch);
        }
        rt.close(ch);
        // state().status was set to "OK" on entry; another word here, as from the trap, is handed
        // on to the caller.
        if (state().status != "OK") status = state().status;
    }
    install_general_trap();
}

void GERAETFRAGE() {
    const Session& s = session();
    if (s.port_status.size() <= 1) return;
    platform::Runtime& rt = platform::machine().rt();
    install_query_trap();
    state().status = "OK";
    const int ch = rt.freefile();
    if (ch != 0) rt.open_com(ch, s.port_status);
    if (ch != 0 && rt.is_open(ch)) {
        rt.write_bytes(ch, "\x12" "50\r\n");
        WARTEZEIT(0.2f);
        drain(ch);
        // The second, longer wait also clears answers that come in after the first drain.
        WARTEZEIT(2.0f);
        drain(ch);
    }
    if (ch != 0) rt.close(ch);
    install_general_trap();
}

void film_setup() {
    Session& s = session();
    if (s.variant != 7) return;
    if (s.location != 0) {
        // The order matters: PORTLESEN builds its file name from the device type that MPFANLEGEN
        // has just settled.
        MPFANLEGEN();
        PORTLESEN();
    }
    if (s.mode_word == "FI" && !formats::ends_with_nocase(s.mask_path, "MSK")) s.device_active = false;
}

void film_send(HitList& list) {
    const Session& s = session();
    const std::string& line = list.current_line();
    // The data part starts after the first 20 characters of a hit line. A negative length is
    // raised to 0, as it would otherwise turn into a huge unsigned count. A line with no data part
    // gives an empty text, which ORTSENDEN refuses.
    const std::string_view data =
        line.size() > 20 ? std::string_view(line).substr(20, static_cast<std::size_t>(std::max(s.data_length(), 0))) : "";
    std::string status;
    // The session counts the location from the start of the hit line, ORTSENDEN from the start of
    // the data: 21 becomes 1. The status is not passed on, so film_query sends its query whatever
    // came of the sending.
    ORTSENDEN(data, s.data_length(), status, s.location - 20, s.mode_word);
}

void film_query(HitList& list) {
    film_send(list);
    GERAETFRAGE();
}

}  // namespace retrieval
