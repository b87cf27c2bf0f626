/*
 * Gives the builder its file tests, text formatting, error boxes and small-file access. Results
 * travel as status words in strings, which callers compare literally, so a changed spelling breaks
 * them silently. The error texts all end in MELDBOX, where "#" closes a line and the pressed key
 * comes back in the answer. Text files go through the run-time system, whose errors reach the
 * installed trap; that trap in turn shows its box through BASERRMSG. The mask is read through DOS
 * handles instead, and its errors are dealt with on the spot.
 */
#include "indexbuilder/mainbib2.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "formats/text.h"
#include "indexbuilder/mainbib1.h"
#include "indexbuilder/state.h"
#include "lowlevel/dir.h"
#include "lowlevel/files.h"
#include "platform/cp437.h"
#include "platform/machine.h"

namespace indexbuilder {

using namespace platform::literals;

// DBDESCREAD and the start-up's own existence test compare against exactly these two words.
void FILEVORH(std::string_view name, std::string& status) {
    status = lowlevel::FILETEST(name) != 0 ? "VORHANDEN" : "NICHT VORHANDEN";
}

void DRIVECHK(std::string_view drive, std::string& directory, std::string& status) {
    status = "OK";
    if (lowlevel::DRVTEST(drive) == 0) {
        status = "ABBRUCH";
        return;
    }
    directory = lowlevel::DIRCUR(drive);
    // The root comes back as "\" and stays as it is; "\DIR" becomes "\DIR\", so that a file name
    // can be appended in both cases.
    if (directory.size() > 1) directory += '\\';
}

// The whole of out is filled first and the text laid over it, so blank text leaves nothing but
// fill characters and no old content survives.
void numfmt_into(std::string_view text, bool right, char fill, std::span<char> out) {
    const std::size_t first = text.find_first_not_of(' ');
    std::fill(out.begin(), out.end(), fill);
    if (first == std::string_view::npos) return;
    if (!right) {
        // Trailing blanks belong to the text here and replace fill characters: "AB " at width 5
        // with fill "0" gives "AB 00".
        const std::string_view t = text.substr(first);
        std::copy_n(t.begin(), std::min(t.size(), out.size()), out.begin());
        return;
    }
    const std::string_view t = text.substr(first, text.find_last_not_of(' ') - first + 1);
    // The end of the text is what counts: "42" at width 5 with fill "0" gives "00042", while
    // "12345" at width 3 gives "345".
    const std::size_t n = std::min(t.size(), out.size());
    std::copy_n(t.end() - static_cast<std::ptrdiff_t>(n), n, out.end() - static_cast<std::ptrdiff_t>(n));
}

// An empty fill means a blank, and a width of 0 or less counts as 0. The text must not be a view
// into result, which is overwritten before the text is read.
void NUMFMT(std::string_view text, std::string& result, std::string_view side, std::string_view fill, int width) {
    const char f = fill.empty() ? ' ' : fill[0];
    const std::size_t w = width > 0 ? static_cast<std::size_t>(width) : 0;
    result.assign(w, f);
    // Blank text has to leave here: the centring below would otherwise take substr at npos, which
    // throws.
    if (text.find_first_not_of(' ') == std::string_view::npos) return;
    if (side == "L" || side == "R") {
        numfmt_into(text, side == "R", f, result);
    } else if (side == "M") {
        const std::size_t a = text.find_first_not_of(' ');
        const std::string_view t = text.substr(a, text.find_last_not_of(' ') - a + 1);
        // Centring does not cut, unlike the other two sides, so the result can be longer than
        // width.
        if (t.size() >= w) {
            result.assign(t);
        } else {
            // An odd spare place goes to the right: "ABC" at width 6 gets (6 - 3) / 2 = 1 fill
            // character before it and two after it.
            const std::size_t pos = (w - t.size()) / 2;
            std::copy(t.begin(), t.end(), result.begin() + static_cast<std::ptrdiff_t>(pos));
        }
    }
}

std::string basic_str(double value) {
    char buf[40];
    // Whole numbers below 1e15 are written with all their digits, which file sizes in the boxes
    // rely on; others get seven significant digits, so 1234.5678 becomes " 1234.568".
    if (std::nearbyint(value) == value && std::fabs(value) < 1e15)
        std::snprintf(buf, sizeof buf, "%.0f", value);
    else
        std::snprintf(buf, sizeof buf, "%.7g", value);
    return value >= 0 ? std::string(" ") + buf : std::string(buf);
}

// Each case must end its text with "#", because the key prompt is appended as a line of its own.
// Code -1 is the one case that names a drive, the first letter of the data path.
void FILEERRTXT(int code) {
    std::string text;
    const std::string d = state().data_drive;
    switch (code) {
        case -1: text = "Lesefehler auf Laufwerk " + d + "#            oder" + "#Laufwerk " + d + " voll#"; break;
        case 2: text = "Datei nicht gefunden#"; break;
        case 3: text = "Pfad nicht gefunden#"; break;
        case 4: text = "Zu viele Dateien offen#"; break;
        case 5: text = "Zugriff verweigert#"; break;
        case 6: text = "Fehlerhafte Dateinummer#"; break;
        case 15: text = "Falsche Laufwerkangabe#"; break;
        default: text = "Allgemeiner Fehler :" + basic_str(code) + " #"; break;
    }
    std::string answer;
    MELDBOX(3, 17, 10, "@", "", "", text + " <Taste>#", answer);
}

// The box takes N, A or Esc. The error trap looks for "N" alone and ends the program on anything
// else, so a new key here would need a branch there.
void BASERRMSG(int err, int /*line*/, std::string& answer) {
    std::string first;
    switch (err) {
        case 3: case 4: case 5: case 9: case 11: case 14: case 16: case 19: case 20: case 39: case 40:
        case 50: case 51: case 52: case 53: case 54: case 55: case 56: case 58: case 59: case 62: case 63:
        case 64: case 73: case 74:
            first = "Interner Fehler Nr. : " + std::to_string(err);
            break;
        case 6: first = std::string("Überlauffehler : 6"_cp); break;
        case 7: first = "Zuwenig Speicher : 7"; break;
        case 24: first = "Device Timeout : 24"; break;
        case 25: first = "Device fault : 25"; break;
        case 27: first = "Kein Papier : 27"; break;
        case 61: first = "Diskette/Platte voll : 61"; break;
        case 67: first = "Zu viele offene Dateien : 67"; break;
        case 68: first = "Device unavailable : 68"; break;
        case 69: first = std::string("Kommunikationsbuffer übergelaufen : 69"_cp); break;
        case 70: first = "Zugriff verweigert : 70"; break;
        case 71: first = "Diskette/Platte nich bereit : 71"; break;
        case 72: first = "Disk-media Fehler : 72"; break;
        default: first = "Allgemeiner Fehler"; break;
    }
    MELDBOX(2, 17, 10, "NA", "", "", first + "#<N=Neuer Versuch> <A=Abbruch>#", answer);
}

// The name appears only in the text for 102, which is also the one number with a choice of keys.
// The function merely shows the box and returns, for 100 and 101 too; ending the program is up to
// the caller.
void IXBERRMSG(std::string_view name, int number, std::string& answer) {
    std::string text;
    switch (number) {
        case 100: text = "100 : Interner Fehler#Programm wird abgebrochen#<Taste>#"; break;
        case 101: text = "101 : Interner Fehler#Programm wird abgebrochen#<Taste>#"; break;
        case 102: text = "102 : Fehlerhafter Dateiname#" + std::string(name) + "#<K=Korrektur> <A=Abbruch>#"; break;
        case 103: text = "103 : Fehlerhafte Dateityp#<Taste>#"; break;
        case 121: text = std::string("121 : Schlüsselausdruck zu lang#<Taste>#"_cp); break;
        case 124: text = std::string("124 : Mehrfachschlüssel vorhanden#aber nicht erlaubt#<Taste>#"_cp); break;
        case 125: text = std::string("125 : Schlüssellänge fehlerhaft#<Taste>#"_cp); break;
        default: text = "F E H L E R : " + basic_str(number) + "#<Taste>#"; break;
    }
    MELDBOX(2, 17, 10, number == 102 ? "KA" : "@", "", "", text, answer);
}

// On success status stays "VORHANDEN", not "OK". An open error leaves the same word, so status
// alone does not show that reclen and mask were filled.
void DBDESCREAD(std::string_view maskpath, long& reclen, formats::MaskFile& mask, std::string& status) {
    FILEVORH(maskpath, status);
    if (status != "VORHANDEN") return;
    std::uint16_t h = 0;
    std::int16_t err = 0;
    lowlevel::HOPEN(maskpath, 0, 0, h, err);  // only read: a read-only mask serves as well
    if (err != 0) {
        BEEP();
        return;
    }
    std::string bytes(formats::kMaskReadBytes, '\0');
    std::uint16_t done = 0;
    std::int16_t st = 0;
    lowlevel::HREADSTR(h, bytes, done, st);
    lowlevel::HCLOSE(h);
    // Cut to the bytes really read, so that the zero padding is not parsed as mask text; a read
    // error leaves an empty string for the parser.
    bytes.resize(st > 0 ? 0 : done);
    mask = formats::read_mask(bytes);
    reclen = mask.record_length();
    // The mask and the record length are already stored at this point; the status word is all that
    // marks them as unusable.
    if (reclen <= 0) status = "ALTE DATEI";
}

std::vector<std::string> read_text_lines(std::string_view name) {
    platform::Runtime& rt = platform::machine().rt();
    const int ch = rt.freefile();
    std::vector<std::string> lines;
    // Returning before the open leaves no channel to close. The caller gets the same empty list as
    // for an empty file, but the user has already seen the box.
    if (refuse_too_large(name, "Datei wird nicht gelesen")) return lines;
    rt.open_input(ch, name);
    while (rt.is_open(ch) && !rt.eof(ch)) lines.push_back(rt.line_input(ch));
    rt.close(ch);
    return lines;
}

void write_text_file(std::string_view name, std::string_view bytes) {
    platform::Machine& m = platform::machine();
    // The file layer's error code is raised as a run-time error inside the guarded call, so the
    // trap's box appears and the answer "N" can run the whole write again.
    m.rt().guarded([&] {
        if (const platform::DosErr e = m.fs().write_beside(name, kTemporaryStem, bytes); e != platform::DosErr::None)
            platform::Runtime::raise(platform::runtime_error_of(e));
    });
}

bool refuse_too_large(std::string_view path, std::string_view consequence) {
    std::int64_t bytes = 0;
    if (!lowlevel::file_too_large(path, &bytes)) return false;
    // Relies on directory_of giving the leading part of path, whose length is then skipped; the
    // box shows the bare name.
    const std::string_view name = path.substr(formats::directory_of(path).size());
    std::string answer;
    MELDBOX(2, 17, 10, "@", "", "",
            std::string("Datei zu groß#Datei                : "_cp) + std::string(name) +
                std::string("#Dateigröße           :"_cp) + basic_str(static_cast<double>(bytes)) +
                std::string("#Höchstens            :"_cp) + basic_str(static_cast<double>(platform::kMaxFileBytes)) + "#" +
                std::string(consequence) + "#<Taste>#",
            answer);
    // Reached only after a key was pressed, so callers can drop the file without a message of
    // their own.
    return true;
}

}  // namespace indexbuilder
