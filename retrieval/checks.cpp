/*
 * Small checks and preparations that report through an output argument: drive directory, calendar
 * date, opening text, and menu texts in the shared program state.
 */
#include "retrieval/checks.h"

#include "lowlevel/dir.h"
#include "platform/machine.h"
#include "dialog/screen.h"
#include "retrieval/state.h"
#include "retrieval/traps.h"

namespace retrieval {

void VERZHOLEN(std::string_view drive, std::string& directory, std::string& status) {
    status = "OK";
    if (lowlevel::DRVTEST(drive) != -1) {
        status = "ABBRUCH";
        return;
    }
    // The root already ends in a backslash, so one is added only to other directories; callers can
    // append a file name directly.
    directory = lowlevel::DIRCUR(drive);
    if (directory != "\\") directory += '\\';
}

void DATUMTEST(std::string_view date, std::int16_t& valid) {
    // The guard keeps substr from throwing on short text; the missing part counts as 0, which the
    // range test refuses.
    const auto part = [&](std::size_t at, std::size_t n) {
        return at < date.size() ? dialog::number_of(date.substr(at, n)) : 0L;
    };
    const long day = part(0, 2), month = part(3, 2);
    const long year = dialog::number_of(date.substr(date.size() > 4 ? date.size() - 4 : 0));
    // 29-02-2000 passes, while 29-02-1900 fails because 1900 has 28 days in February.
    const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
    const long days = month == 4 || month == 6 || month == 9 || month == 11 ? 30 : month == 2 ? (leap ? 29 : 28) : 31;
    valid = month >= 1 && month <= 12 && day >= 1 && day <= days && year >= 1900 && year <= 9999 ? -1 : 0;
}

void DATEIFREI(std::int16_t channel) { platform::machine().rt().close(channel); }

void TEXTOPEN(std::int16_t channel, std::string_view path, std::string& status) {
    DATEITEST(path, status);
    if (status == "VORHANDEN") platform::machine().rt().open_input(channel, path);
}

void MELDTEXTE() {
    std::vector<std::string>& m = state().missing_file_items;
    // Grows a short list for indexes 1 to 3, and never shortens a longer one.
    if (m.size() < 4) m.resize(4);
    m[1] = " 1  Neu anlegen    ";
    m[2] = " 2    Abbrechen    ";
    m[3] = "";
}

}  // namespace retrieval
