/*
 * Prints the records of a data file as a paged listing laid out by its mask, while showing them on
 * the screen. DRUCKEN checks the printer, gets the control codes from the driver file or the
 * built-in table, opens the window and runs LISTDRUCK. That reads the mask, opens the file, asks
 * for the range unless in mode -1, and then sends record after record. Control depends on the
 * shared status word: file and printer errors show up there, and once it is not "OK" nothing more
 * is sent and the record loop ends. It must therefore be reset to "OK" before a listing starts.
 */
#include "retrieval/druck.h"

#include <algorithm>
#include <array>

#include "formats/datrec.h"
#include "formats/text.h"
#include "lowlevel/fenster.h"
#include "lowlevel/keyboard.h"
#include "lowlevel/video.h"
#include "platform/cp437.h"
#include "platform/machine.h"
#include "retrieval/checks.h"
#include "dialog/screen.h"
#include "retrieval/dialogs.h"
#include "retrieval/feldein.h"
#include "retrieval/frame.h"
#include "retrieval/hitlist.h"
#include "retrieval/project.h"
#include "retrieval/records.h"
#include "retrieval/session.h"
#include "retrieval/state.h"
#include "retrieval/traps.h"

namespace retrieval {

using namespace platform::literals;

namespace {

constexpr std::int16_t kChannel = 19;
constexpr std::uint8_t kWindowAttr = 48, kInfoAttr = 0x4E;
constexpr std::string_view kNoFile = "-:--------.---";
constexpr char kDot = '\xFA';

// ---- output under the traps -----------------------------------------------------------------

bool going_on() { return state().status == "OK"; }

// Printer output: skipped once the status word is not "OK".
void send(std::string_view bytes, bool newline) {
    if (!going_on()) return;
    // File access and printing take turns, and each installs its own trap first, so that an error
    // is handled as the right kind.
    install_printer_trap();
    platform::machine().rt().lprint(bytes, newline);
}

void send_slot(const std::vector<std::string>& codes, std::size_t n) {
    // A code number beyond the table sends nothing, and an empty slot sends no bytes, so a driver
    // may leave functions undefined.
    if (n < codes.size()) send(codes[n], false);
}

// The job ends after its last form feed; one given up is closed without a word.
void end_job() {
    platform::Printer* p = platform::machine().printer(1);
    if (!p || !p->job_open()) return;
    if (going_on()) {
        // Closing the job can itself fail at the printer, so it goes through the runtime under the
        // trap. After an earlier failure the job is closed directly instead, without going through
        // the runtime again.
        install_printer_trap();
        platform::machine().rt().lprint_end();
    } else {
        p->end_job();
    }
}

// ---- the range form --------------------------------------------------------------------------

struct Range {
    std::int64_t first = 1, last = 0;
    std::int64_t page = 1, line = 1;
    std::string date;  // empty: no date line
};

std::string today() {
    const platform::DateTime t = platform::machine().clock().now();
    const auto two = [](int n) { return formats::right_aligned(std::to_string(n), 2, '0'); };
    return two(t.day) + "-" + two(t.month) + "-" + formats::right_aligned(std::to_string(t.year), 4, '0');
}

// A check's message on row 22 with a beep, shown for `seconds`, then cleared.
void form_message(int column, std::string_view text, float seconds, int clear_from, int clear_length) {
    dialog::put_text(22, column, text, kInfoAttr);
    PIEPS(1);
    WARTEZEIT(seconds);
    // Only the part of row 22 given by clear_from and clear_length is blanked, so it must cover
    // the whole message, which may start at another column.
    dialog::put_repeat(22, clear_from, ' ', clear_length, kWindowAttr);
}

struct FormField {
    std::int16_t row, column;
    std::string value;
    std::string_view format;
    std::string templ;
};

// Asks the range, the first page and line numbers and the date. false when the listing was
// abandoned (Escape or F5).
bool ask_range(std::int64_t N, Range& r) {
    dialog::put_text(5, 18, "l'édition est souhaitée :"_cp, kWindowAttr);
    dialog::put_text(7, 18, "depuis bloc N°:"_cp, kWindowAttr);
    dialog::put_text(9, 18, "jusque bloc N░:"_cp, kWindowAttr);
    dialog::put_text(11, 20, "     N° pages :"_cp, kWindowAttr);
    dialog::put_text(13, 20, "    N° lignes :"_cp, kWindowAttr);
    const std::string date = today();
    dialog::put_text(15, 20, "Date  : " + date + "  (JJ-MM-AAAA)", kWindowAttr);
    dialog::put_text(17, 20, "Impression listing sans date: F4  Return ", kInfoAttr);
    dialog::put_text(21, 18, "RETURN = éditer totalité    "_cp, kInfoAttr);

    const std::string digits = "1234567890";
    std::array<FormField, 5> f = {{
        {7, 34, std::string(8, ' '), "RBN", ""},
        {9, 34, std::string(8, ' '), "RBN", ""},
        {11, 35, "     1", "RBN", ""},
        {13, 35, "       1", "RBN", ""},
        {15, 28, date, "NBN", std::string("■■-■■-■■■■"_cp)},
    }};
    // Runs once through all five fields before any answer is taken; the keys returned here are
    // ignored, and only the loop below acts on them.
    for (FormField& x : f) {
        std::int16_t cursor = 255;
        std::string allowed = digits, key, change;
        FELDEINGABE(x.row, x.column, cursor, x.format, 0, x.value, x.templ, allowed, "45678", "", "", key, change);
    }
    const std::string no_date = "  -  -    ";
    std::size_t i = 0;
    while (i < f.size()) {
        FormField& x = f[i];
        std::int16_t cursor = 0;
        std::string allowed = i == 4 ? "0123456789" : digits, key, change;
        FELDEINGABE(x.row, x.column, cursor, x.format, 0, x.value, x.templ, allowed, "45678", "", "", key, change);
        if (key == "f5") return false;
        // Going back skips the check of the current field, but every field passed on the way down
        // again is checked anew. A changed first block is thus always compared with the last block
        // before the form ends. On the first field the key just asks it again.
        if (key == "f6" || key == "cu") {
            if (i > 0) --i;
            continue;
        }
        const long v = dialog::number_of(x.value);
        // Returns false so that it can stand on the right of ||: the message appears only when the
        // test before it fails, and ok then becomes false, which keeps i on the same field.
        const auto refuse = [](std::string_view text) {
            form_message(20, text, 2, 10, 69);
            return false;
        };
        const std::string only = "il n'existe que les blocs " + dialog::number_text(N);
        bool ok = true;
        switch (i) {
        case 0:
            // An answer of 0 stands for the default end of the range. In a file of 250 blocks, 0
            // in both fields gives 1 to 250.
            r.first = v == 0 ? 1 : v;
            ok = r.first <= N || refuse(only);
            break;
        case 1:
            // Tested against N first and then against the first block: with N 250 and a first
            // block of 40, 251 and 39 are refused, while 40 prints a single block.
            r.last = v == 0 ? N : v;
            ok = r.last > N ? refuse(only)
                 : r.last < r.first ? refuse("introduire au minimum " + dialog::number_text(r.first))
                                    : true;
            break;
        case 2:
            r.page = v;
            ok = v != 0 || refuse(" N° pages minimal 1 "_cp);
            break;
        case 3:
            r.line = v;
            ok = v != 0 || refuse("    N° lignes minimal 1 "_cp);
            break;
        default:
            // A date field with only its two hyphens left means a listing without a date line.
            // This must be tested before DATUMTEST, which would refuse it.
            if (x.value == no_date) {
                r.date.clear();
                break;
            }
            std::int16_t valid = 0;
            DATUMTEST(x.value, valid);
            if (valid != -1) {
                constexpr std::string_view wrong = "Datum falsch oder nicht korrekt eingegeben (z.B. 02-03-1986)";
                form_message(5, wrong, 1, 5, static_cast<int>(wrong.size()));
                ok = false;
            }
            r.date = x.value;
            break;
        }
        if (ok) ++i;
    }
    return true;
}

// ---- the listing's screen --------------------------------------------------------------------

std::string ruler(std::string_view first, std::string_view tick, std::string_view joint, std::string_view last) {
    // The joints fall on columns 10, 20 and so on to 70. The length is 1 + 8 + 7 * 10 + 1 = 80,
    // the full width of the window.
    std::string s(first);
    for (int i = 0; i < 8; ++i) s += tick;
    for (int j = 0; j < 7; ++j) {
        s += joint;
        for (int i = 0; i < 9; ++i) s += tick;
    }
    return s + std::string(last);
}

void listing_screen(std::string_view title) {
    for (int row = 2; row <= 24; ++row) dialog::put_repeat(row, 2, ' ', 78, kWindowAttr);
    std::int16_t column = 0;
    ZENTRDRUCK(2, 14, 4, title, column);
    dialog::put_text(6, 1, ruler("╠"_cp, "╤"_cp, "╬"_cp, "╣"_cp), kWindowAttr);
    dialog::put_text(19, 1, ruler("╠"_cp, "╧"_cp, "╬"_cp, "╣"_cp), kWindowAttr);
    dialog::put_text(4, 31, "*** Attendre, vérif. fichier en cours *** "_cp, kWindowAttr);
    dialog::put_text(25, 2, "  Stop ------> Return                          ESC= Fin  ", kInfoAttr);
}

void progress_bar(std::int64_t N, std::int64_t block) {
    // The bar is scaled to all N blocks of the file, not to the chosen range, so a listing from
    // block 200 of 250 starts near the bottom.
    const Session& s = session();
    BALKENV(7, 80, 12, N, s.bar_arrow_attr, s.bar_track_attr, s.bar_line_attr, s.bar_thumb, s.bar_track, s.bar_vline, block);
}

// The record's data part on the next row of rows 7 to 18; beyond row 18 they scroll up.
void show_record(std::string_view record, int& row) {
    // The first 20 bytes are the record's head and are not shown. Padding to 79 columns wipes what
    // a longer record left on the same row.
    std::string shown(record.size() > 20 ? record.substr(20, 79) : std::string_view());
    shown.resize(79, ' ');
    // The caller starts with row 6, so the first record lands on row 7. From row 18 on, the area
    // scrolls by one line and row stays at 18.
    if (row < 18) {
        ++row;
    } else {
        lowlevel::SCROLLUP(7, 1, 18, 79, 1, 255);
    }
    dialog::put_text(row, 1, shown, kWindowAttr);
}

enum class KeyAfter { Go, Stop };

// Escape stops after this record; Return pauses until the next Return.
KeyAfter keys_after_record() {
    std::int16_t ascii = 0, scan = 0, left = 0, right = 0;
    lowlevel::KEYPOLL(0, ascii, scan, left, right);
    if (ascii == 27) return KeyAfter::Stop;
    if (ascii != 13) return KeyAfter::Go;
    static constexpr auto paused = "sortie données interrompue"_cp;
    std::int16_t attr = 0;
    FARBATTR(14, 12, attr);
    dialog::put_text(25, 45, paused, static_cast<std::uint8_t>(attr));
    // Other keys are swallowed here, Escape included; to stop a paused listing, Return must be
    // pressed first and Escape afterwards.
    while (dialog::poll_key().ascii != 13) {
    }
    dialog::put_repeat(25, 45, ' ', static_cast<int>(paused.size()), static_cast<std::uint8_t>(attr));
    return KeyAfter::Go;
}

// A hexadecimal number as the system reads "&H" + text: digits up to the first other byte.
long hex_value(std::string_view text) {
    long v = 0;
    for (char c : text) {
        int d;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
        else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else break;
        v = v * 16 + d;
    }
    return v;
}

std::string right_blank(std::int64_t n, std::int16_t width) {
    std::string out;
    AUSRICHT(std::to_string(n), out, "R", " ", width);
    return out;
}

}  // namespace

void DRUCKCODE(std::vector<std::string>& codes) {
    // Slots not set below stay empty and send nothing. The index is the slot number that DRUCKINIT
    // and LISTDRUCK use, so the order must agree with the slot constants.
    codes.assign(kCodeSlots, std::string());
    codes[1] = "\x1B<";
    codes[2] = "\n";
    codes[3] = "\f";
    // The literal is split because C is a hexadecimal digit and would otherwise be read as part of
    // the \x escape. The same holds for E and F below.
    codes[4] = "\x1B" "CH";
    codes[5] = "\r";
    codes[6] = "\x0F";
    codes[7] = "\x12";
    codes[8] = std::string("\x1BW\x01", 3);
    // The explicit length of 3 keeps the closing zero byte, at which a plain literal would end.
    codes[9] = std::string("\x1BW\x00", 3);
    codes[10] = "\x1B" "E";
    codes[11] = "\x1B" "F";
    codes[12] = "\x1B" "G";
    codes[13] = "\x1B" "H";
}

void TRBLESEN(std::string_view path, std::vector<std::string>& lines, std::string& status) {
    lines.clear();
    platform::Runtime& rt = platform::machine().rt();
    const int ch = rt.freefile();
    if (ch == 0) {
        status = "ABBRUCH";
    } else {
        TEXTOPEN(static_cast<std::int16_t>(ch), path, status);
        if (status == "VORHANDEN" && rt.is_open(ch)) {
            while (!rt.eof(ch)) {
                lines.push_back(rt.line_input(ch));
                // The first line without a colon ends the driver table. It is already in the list
                // at that point; TRBCODES turns it into an empty code, since it holds no ": ".
                if (lines.back().find(':') == std::string::npos) break;
            }
        }
        // Runs whether or not the file was opened, which is harmless because closing a channel
        // that is not open is no error.
        DATEIFREI(static_cast<std::int16_t>(ch));
    }
    // Fills a short table with empty lines, so that the known slots can be indexed after a missing
    // or incomplete file too.
    if (lines.size() < kCodeSlots) lines.resize(kCodeSlots);
}

void TRBCODES(std::vector<std::string>& lines) {
    const std::string end_group(3, kDot);
    for (std::size_t i = 1; i < lines.size() && !lines[i].empty(); ++i) {
        const std::size_t at = lines[i].find(": ");
        const std::string text = at == std::string::npos ? std::string() : lines[i].substr(at + 2);
        std::string codes;
        // Each byte is written as three decimal digits: "027067072" after the colon becomes the
        // bytes 27, 67 and 72. A blank group, the group of three dots or a value outside 0 to 255
        // ends the code, and the bytes found before it are kept.
        for (std::size_t g = 0; g < text.size(); g += 3) {
            const std::string group = text.substr(g, 3);
            if (group.empty() || group == "   " || group == end_group) break;
            const long v = dialog::number_of(group);
            if (v < 0 || v > 255) break;
            codes.push_back(static_cast<char>(v));
        }
        lines[i] = codes;
    }
}

void DRUCKINIT(std::int16_t mode, const std::vector<std::string>& codes, std::int16_t ready, std::int16_t /*reserved*/,
               std::string_view condensed) {
    // Only -1 means that the printer is ready. In mode -1 just the page length is sent, and the
    // mask's choice of condensed type plays no part.
    if (ready != -1) return;
    send_slot(codes, slot::PageLength);
    if (mode == -1) return;
    send_slot(codes, condensed.find('J') != std::string_view::npos ? slot::CondensedOn : slot::CondensedOff);
}

std::string printable(std::string_view text) {
    std::string s(text);
    // Control bytes in a record would act as printer commands or break the line. Each becomes one
    // blank, so the columns stay in place.
    for (char& c : s)
        if (static_cast<unsigned char>(c) < 32) c = ' ';
    return s;
}

std::string listed_record_number(std::string_view number6, int variant) {
    std::string out;
    if (variant >= 1 && variant <= 7) {
        const std::string_view n = number6.substr(0, 6);
        // Variants 1 to 7 hold the number as two groups of three hexadecimal digits, the first
        // weighing 4096. "00A01F" gives 10 * 4096 + 31 = 40991. The other variants print the six
        // characters as they are, filled up with zeros.
        const long value = hex_value(n.substr(0, 3)) * 4096 + (n.size() > 3 ? hex_value(n.substr(3)) : 0);
        AUSRICHT(std::to_string(value), out, "R", "0", 8);
    } else {
        AUSRICHT(number6, out, "R", "0", 8);
    }
    return out;
}

std::string listing_line(std::string_view record, const FieldTables& tables, std::int16_t fieldcount,
                         const MaskSettings& settings, int variant, std::int64_t line_number) {
    const std::string_view data = record.size() > 20 ? record.substr(20) : std::string_view();
    const long width = settings.print.width;
    // As long as the wider of print width and data, so the 132-column cuts below always find
    // enough characters.
    std::string line(static_cast<std::size_t>(std::max<long>(width, static_cast<long>(data.size()))), ' ');
    // Fields count from 1, so the highest usable index is one less than the table's size, whatever
    // count the mask gives.
    const auto n = static_cast<std::size_t>(std::clamp<int>(fieldcount, 0, static_cast<int>(tables.field.size()) - 1));
    for (std::size_t i = 1; i <= n; ++i) {
        const formats::MaskField& f = tables.field[i];
        // Print column 255, like 0 or less, means that the field is not printed. Positions count
        // from 1: a field with first 6, length 4 and print column 11 copies data bytes 5 to 8 to
        // line positions 10 to 13. Where fields overlap, the later one wins.
        if (f.print_column <= 0 || f.print_column == 255 || f.first < 1 || f.length < 1) continue;
        const auto from = static_cast<std::size_t>(f.first - 1);
        if (from >= data.size()) continue;
        const std::string text = printable(data.substr(from, static_cast<std::size_t>(f.length)));
        for (std::size_t k = 0, at = static_cast<std::size_t>(f.print_column - 1); k < text.size() && at < line.size(); ++k, ++at)
            line[at] = text[k];
    }
    if (width != 132) return line.substr(0, 80);
    const bool numbers = settings.print.record_numbers == 'J', lines = settings.print.line_numbers == 'J';
    if (!numbers && !lines) return line.substr(0, 130);
    const std::string recno = numbers ? listed_record_number(record.size() > 2 ? record.substr(2, 6) : "", variant)
                                      : std::string(8, ' ');
    // Fixed columns: 110 of data, 2 blanks and 8 for the record number make 120, and a line number
    // adds 2 + 8 for 130 in all. When only line numbers are wanted, 8 blanks hold the place of the
    // record number, so they stay in the same column.
    std::string out = line.substr(0, 110) + "  " + recno;
    if (lines) out += "  " + right_blank(line_number, 8);
    return out;
}

void LISTDRUCK(std::int16_t mode, std::string_view heading, std::string_view maskpath, std::string_view filepath,
               const FieldTables& /*fieldtables*/, std::string_view title, const std::vector<std::string>& codes,
               std::int16_t ready, std::string& status) {
    platform::Runtime& rt = platform::machine().rt();
    const Session& s = session();

    // 1. The mask's tables and print settings; the file record by record on channel 19.
    FieldTables tables;
    MaskSettings settings;
    std::int16_t fieldcount = 0;
    std::int32_t L = 0, location = 0;
    std::string mask_status;
    MSKREAD(maskpath, L, tables, fieldcount, settings, location, mask_status);
    // A record length of 20 or less would leave no data behind the record head, so such a mask
    // ends the listing before the data file is opened.
    if (mask_status != "VORHANDEN" || L <= 20) {
        status = "ABBRUCH";
        return;
    }
    install_file_trap();
    DATEIFREI(kChannel);
    std::string open_status;
    DATOPEN(kChannel, filepath, L, open_status);
    if (open_status == "ABBRUCH" || !rt.is_open(kChannel)) {
        dialog::put_text(2, 33, kNoFile, kWindowAttr);
        status = "ABBRUCH";
        DATEIFREI(kChannel);
        return;
    }
    const std::int64_t N = formats::record_count(static_cast<std::uint64_t>(std::max<std::int64_t>(rt.lof(kChannel), 0)),
                                                 static_cast<std::uint32_t>(L));

    // 2. The range and the numbers.
    Range r;
    // These defaults are the whole range for mode -1, which shows no form: every block is visited
    // and today's date is printed.
    r.last = N;
    r.date = today();
    if (mode != -1 && !ask_range(N, r)) {
        // The form comes before DRUCKINIT, so when it is given up the printer has received nothing
        // and only the channel has to be closed.
        DATEIFREI(kChannel);
        status = state().status;
        return;
    }

    // 3. The printer and the screen.
    DRUCKINIT(mode, codes, ready, 0, std::string(1, settings.print.condensed));
    listing_screen(title);
    const bool double_strike = settings.print.double_strike == 'J';
    const std::int64_t per_page = settings.lines_per_page;

    // 4. The records.
    std::int64_t page = r.page, line = r.line, on_page = 1;
    bool page_start = true;
    int row = 6;
    for (std::int64_t block = r.first; block <= r.last && going_on(); ++block) {
        // Must be repeated for every record, because send() has installed the printer trap in the
        // meantime.
        install_file_trap();
        SATZHOLEN(kChannel, static_cast<std::int32_t>(block));
        if (!going_on()) break;
        const std::string record = rt.record(kChannel);
        progress_bar(N, block);
        // Records starting with 'L' are passed over in every mode, and mode -1 takes the marked
        // ones only. Skipped records move the progress bar but use up neither a line number nor a
        // place on the page.
        const bool skipped = record.empty() || record[0] == 'L' || (mode == -1 && record[0] != formats::mark::Marked);
        if (!skipped) {
            dialog::put_text(13, 1, std::string(" bloc N░: "_cp) + dialog::number_text(block), kInfoAttr);
            if (page_start) {
                if (mode == 0 && double_strike) send_slot(codes, slot::DoubleStrikeOn);
                if (mode == -1) send(printable(heading), true);
                // The page number stands on the date line, so a listing without a date shows none
                // either, though the count goes on.
                if (!r.date.empty())
                    send("Date : " + r.date + std::string(99, ' ') + " Page: " + right_blank(page, 6), true);
                send_slot(codes, slot::LineFeed);
                send_slot(codes, slot::LineFeed);
                for (const std::string& text : settings.texts)
                    send(settings.print.headers_every_page == 'J' ? printable(text) : std::string(), true);
                if (double_strike) send_slot(codes, slot::DoubleStrikeOff);
                page = page >= 9999999 ? 1 : page + 1;
                page_start = false;
            }
            send(listing_line(record, tables, fieldcount, settings, s.variant, line), true);
            line = line >= 99999999 ? 1 : line + 1;
            // on_page starts at 1 and is raised first: with 60 lines per page it reaches 61 after
            // the 60th record, and the form feed follows. The next head is printed only when
            // another record comes, because page_start is looked at just before printing one.
            if (++on_page > per_page) {
                send_slot(codes, slot::FormFeed);
                on_page = 1;
                page_start = true;
            }
            show_record(record, row);
        }
        // Asked after skipped records as well, so a long stretch without output can still be
        // stopped. Stopping leaves the status word at "OK", and the job is therefore ended in the
        // regular way below.
        if (keys_after_record() == KeyAfter::Stop) break;
    }

    // 5. The last form feed ends the job.
    send_slot(codes, slot::FormFeed);
    end_job();
    DATEIFREI(kChannel);
    // Picks up an error that a trap recorded during printing. After a stop with Escape the word is
    // still "OK", so the caller can't tell a stopped listing from a complete one.
    status = state().status;
}

void DRUCKEN(std::int16_t mode, std::string_view heading, std::string_view maskpath, std::string_view filepath,
             const FieldTables& fieldtables, std::string& status) {
    const Session& s = session();
    status = "OK";
    // Cleared here for the printer test and again after the driver file has been read, so that
    // nothing left over from either step makes send() drop the listing.
    state().status = "OK";
    std::string ready_text;
    std::int16_t ready = 0;
    DRUCKBEREIT(ready_text, ready);
    std::string answer;
    if (ready != -1) {
        HINWEISBOX(1, 17, 10, "@", "", "", "Imprim. erreur#<Return>#", answer);
        status = "!DRUCKER";
        return;
    }

    std::vector<std::string> codes;
    std::string found;
    TRBLESEN(std::string(1, s.program_drive) + ":" + s.program_dir + std::string(kDriverFile), codes, found);
    if (found == "VORHANDEN") {
        TRBCODES(codes);
    } else {
        // Only a missing driver file is announced; after any other failure the built-in codes are
        // taken without a word.
        if (found == "NICHT VORHANDEN")
            HINWEISBOX(1, 17, 10, "", "", "", "Absence fichier avec printer driver d'actualis#", answer);
        DRUCKCODE(codes);
    }
    state().status = "OK";

    lowlevel::FENSTER(0, 1, 1, 1, 1, 25, 80, kWindowAttr, kWindowAttr, 201, 0);
    // LISTDRUCK returns normally on each of its paths, so the window opened above is closed here
    // in one place, also when the mask or the file could not be read.
    LISTDRUCK(mode, heading, maskpath, filepath, fieldtables, " Imprimer ", codes, ready, status);
    FENSTERZU();
}

}  // namespace retrieval
