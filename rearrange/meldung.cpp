/*
 * Joins the dialog core to this program's windows, menu and DOS calls, so that a drive error
 * becomes a choice between retry and end. FIEXIST asks DOS once and sorts the answer into a code;
 * `probe` reshapes that code for the dialog core's existence test, which is also handed `retry` to
 * put the error box before the user. FIEXIST1 and CHECKLW both go through that test, and GETCDIR
 * calls CHECKLW before it asks for the directory.
 */
#include "rearrange/meldung.h"

#include <vector>

#include "dialog/message.h"
#include "dialog/retry.h"
#include "dialog/screen.h"
#include "lowlevel/strings.h"
#include "rearrange/fenster.h"
#include "rearrange/frame.h"
#include "rearrange/intcall.h"
#include "rearrange/low.h"
#include "rearrange/vmenu.h"

namespace rearrange {

namespace {

constexpr std::int16_t kNoError = 255;
constexpr std::uint8_t kFindMask = 0x37;  // read-only, hidden, system, directory, archive
constexpr std::string_view kProbeName = "iu23x.cnf";

// The first `count` "#"-separated fields of the text.
std::vector<std::string> fields(std::string_view text, std::int16_t count) {
    std::vector<std::string> out;
    for (std::int16_t n = 1; n <= count; ++n) {
        std::int16_t start = 0, length = 0;
        lowlevel::FIELDPOS(text, "#", n, start, length);
        // FIELDPOS counts from 1, hence the minus one. A length of 0 or less adds an empty line,
        // so the result has `count` entries even when the text has fewer fields.
        out.emplace_back(length > 0 ? text.substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(length))
                                    : std::string_view());
    }
    return out;
}

// The probe of an existence test, and its retry through the DOS error box.
dialog::Probe probe(std::string_view path) {
    std::int16_t code = 0, err = 0;
    FIEXIST(path, code, err);
    // Codes 3 and 4 both become -1; the error number beside it is what tells them apart later.
    return dialog::Probe{code == 1 ? 1 : code == 0 ? 0 : -1, err};
}
bool retry(int code) {
    std::string answer;
    DOSERRM("", static_cast<std::int16_t>(code), answer);
    return answer == "1";
}

}  // namespace

void MELDTON(std::int16_t kind) { dialog::message_tone(kind); }

void MELDUNG(std::int16_t tone, std::int16_t row, std::int16_t column, float seconds, std::int16_t waitkey,
             std::int16_t lines, std::string_view title, std::string_view footer, std::string_view text) {
    MELDTON(tone);
    dialog::MessageLook look;
    look.title_rows = 1;
    look.footer_rows = 2;  // the footer and its rule, which would cover the last line in one row
    look.extra_rows = 1;
    look.first_line = 1;
    look.first_line_titled = 2;
    look.prompt_rule = false;
    look.text = 0x70;
    // Opened through this program's own SHEET, which is why the box is closed with FENSTER at the
    // end and not by the dialog core.
    look.open = [](std::string_view layout, std::string_view t, std::string_view f) { SHEET(layout, t, f); };
    dialog::show_message(row, column, fields(text, lines), std::string(title), std::string(footer), look);
    // A non-zero `waitkey` wins: `seconds` is then not looked at.
    if (waitkey != 0) dialog::poll_key();
    else DELAY(seconds);
    // All arguments zero close the box. This has to follow the wait, or the message would vanish
    // unread.
    FENSTER(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
}

std::string dos_error_text(std::int16_t code) {
    if (code < 0) return "  Fehler-Hinweis  ";
    switch (code) {
    case 0: return "    Diskette schreibgeschuetzt   ";
    case 1:
    case 300: return "      Laufwerk nicht bekannt     ";
    case 2: return "      Laufwerk nicht bereit      ";
    case 10: return " Schreibfehler auf Datentraeger  ";
    // Also serves code 11, which FIEXIST gives for a DOS error that is not a critical one.
    default: return "      Fehler ist aufgetreten     ";
    }
}

void DOSERRM(std::string_view /*text*/, std::int16_t code, std::string& answer) {
    dialog::TwoChoices menu;
    menu.title = dos_error_text(code);
    menu.first = " 1  Neuer Versuch ";
    menu.second = " 2       Beenden  ";
    menu.column = 7;
    menu.row = 15;
    menu.hotcolumn = "2";
    menu.hotselect = "1";
    // Any result but 1 counts as end, so leaving the menu cannot start another attempt.
    answer = dialog::choose_of_two(menu, VMENU) == 1 ? "1" : "2";
}

void FIEXIST(std::string_view path, std::int16_t& code, std::int16_t& err) {
    err = kNoError;
    std::string area(kTransferArea, '\0');
    std::string name = std::string(path) + '\0';
    // Declared after the strings they name, so they are destroyed first and release the handles
    // while the strings still exist.
    const NamedBuffer dta(area), named(name);
    set_transfer_area(dta);
    IntArgs a = service(0x21, 0x4E);
    a.cl = kFindMask;
    named.into_dx(a);
    INTCALL(a);
    // Has to be tested before AL: a critical error leaves the registers as they were, and the 0
    // that `service` put in AL would read as "found".
    if (a.err != kNoError) {
        code = 3;
        err = a.err;
    } else if ((a.al & 0xFF) == 0) {
        code = 1;
    } else if ((a.al & 0xFF) == 18) {
        // 18 is the DOS answer "no more files", so nothing matches the path. Other codes, such as
        // 3 for an unknown path, end as code 4.
        code = 0;
    } else {
        code = 4;
        err = 11;
    }
}

void FIEXIST1(std::string_view path, std::string& answer) {
    answer = dialog::existence_test([&] { return probe(path); }, retry);
}

void CHECKLW(std::string_view drive, std::string& status) {
    const std::string path = drive.empty() ? std::string(kProbeName) : std::string(drive.substr(0, 1)) + ":" + std::string(kProbeName);
    // Whether the probe file exists does not matter: a drive that could answer at all is "OK".
    // Only the user's decision to end gives "ABBRUCH".
    status = dialog::existence_test([&] { return probe(path); }, retry) == "ABBRUCH" ? "ABBRUCH" : "OK";
}

void GCDRIVE(std::string& letter, std::int16_t& err) {
    IntArgs a = service(0x21, 0x19);
    INTCALL(a);
    err = a.err;
    // Drive 0 is "A", character 65; AL 2 gives 67, "C".
    if (a.err == kNoError) letter = std::string(1, static_cast<char>((a.al & 0xFF) + 65));
}

void GETCDIR(std::string_view drive, std::string& directory, std::string& status) {
    // Set first, so that the early return below leaves 64 blanks.
    directory.assign(64, ' ');
    CHECKLW(drive, status);
    if (status == "ABBRUCH") return;
    // 64 characters is the least ASMCURDIR accepts; with a shorter buffer it would write nothing.
    std::string buffer(64, ' ');
    ASMCURDIR(drive, buffer);
    const std::string dir = buffer.substr(0, buffer.find('\0'));
    // "DATA\NEW" becomes "\DATA\NEW\". The root comes back empty and is handled apart, as it would
    // otherwise get two backslashes.
    directory = dir.empty() ? "\\" : "\\" + dir + "\\";
}

}  // namespace rearrange
