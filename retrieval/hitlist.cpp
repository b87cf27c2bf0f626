/*
 * Shows the hits of a search page by page and prepares the search that follows. browse_hits opens
 * the result file and loops: draw_list_page shows the position, list_key names the key pressed,
 * and list_step works out the new position without touching screen or file. The loop carries out
 * the action first and only then takes over the position, loading the page again through
 * SEITELADEN when the step asks for it. Drawing and marking share one HitList, whose lines have to
 * match pos.T. follow_up_menu sets the session's source and result paths for the next search.
 */
#include "retrieval/hitlist.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "formats/datrec.h"
#include "formats/text.h"
#include "lowlevel/files.h"
#include "lowlevel/video.h"
#include "platform/cp437.h"
#include "platform/machine.h"
#include "dialog/screen.h"
#include "retrieval/dialogs.h"
#include "retrieval/feldein.h"
#include "retrieval/project.h"
#include "retrieval/rcf.h"
#include "retrieval/records.h"
#include "retrieval/session.h"
#include "retrieval/state.h"

namespace retrieval {

using namespace platform::literals;

namespace {

constexpr char kDot = '\xFA';
constexpr std::uint8_t kListAttr = 0x30, kBarAttr = 0x0F, kInfoAttr = 0x4E;
constexpr std::uint8_t kUp = 24, kDown = 25, kRight = 26, kLeft = 27;

long whole(double v) { return static_cast<long>(std::nearbyint(v)); }

void cell(int row, int column, char c, std::uint8_t attr) { dialog::put_text(row, column, std::string(1, c), attr); }

// Both directions share this arithmetic; at() turns cell i, counted from 0, into a row or a
// column. Cells 0 and n + 1 hold the arrows, cells 1 to n the track. A total that fits into the
// length gets the plain line instead.
void scroll_bar(bool vertical, std::int16_t row, std::int16_t column, std::int16_t length, std::int64_t total,
                std::uint8_t arrowattr, std::uint8_t trackattr, std::uint8_t lineattr, char thumbchar, char trackchar,
                char linechar, std::int64_t position) {
    const auto at = [&](int i) { return vertical ? std::pair{row + i, static_cast<int>(column)} : std::pair{static_cast<int>(row), column + i}; };
    if (total > length && length > 3) {
        const int n = length - 2;
        // With length 16 and total 100, n is 14 and the ratio 7.14, so the thumb is 1.96 rounded
        // to 2 cells. Position 50 divided by the rounded ratio 7 starts it at cell 7; position 100
        // would give 14 and is held at 13, so that both cells stay on the track. As total exceeds
        // length, the rounded ratio is at least 1 and can divide.
        const double ratio = static_cast<double>(total) / n;
        const long thumb = std::clamp<long>(whole(n / ratio), 1, n);
        const long start = std::clamp<long>(whole(static_cast<double>(position) / static_cast<double>(whole(ratio))), 1,
                                            n - thumb + 1);
        const auto [r0, c0] = at(0);
        cell(r0, c0, static_cast<char>(vertical ? kUp : kLeft), arrowattr);
        for (int i = 1; i <= n; ++i) {
            const auto [r, c] = at(i);
            cell(r, c, i >= start && i < start + thumb ? thumbchar : trackchar, trackattr);
        }
        const auto [r1, c1] = at(n + 1);
        cell(r1, c1, static_cast<char>(vertical ? kDown : kRight), arrowattr);
        return;
    }
    for (int i = 0; i < length; ++i) {
        const auto [r, c] = at(i);
        cell(r, c, linechar, lineattr);
    }
}

// The bars lie over rows 5 to 20 of column 80 and columns 4 to 79 of row 21, which belong to the
// frame, so they have to be drawn after it.
void draw_bars(const HitList& list, std::uint8_t lineattr) {
    const Session& s = session();
    BALKENV(kFirstRow, 80, kPageLines, list.pos.R, s.bar_arrow_attr, s.bar_track_attr, lineattr, s.bar_thumb, s.bar_track,
            s.bar_vline, list.pos.current());
    BALKENH(21, 4, kWindowWidth, list.reclen - 20, s.bar_arrow_attr, s.bar_track_attr, lineattr, s.bar_thumb, s.bar_track,
            s.bar_hline, list.pos.H);
}

std::string left_in_8(std::int64_t n) {
    std::string out;
    AUSRICHT(std::to_string(n), out, "L", " ", 8);
    return out;
}

// The film location of the current line (variant 7 with a location field and a mask ".MSK").
void show_location(const std::string& line) {
    const Session& s = session();
    if (s.variant != 7 || s.location <= 0 || !formats::ends_with_nocase(s.mask_path, "MSK")) return;
    // Positions count from 1. A piece that reaches beyond the line is filled with blanks to n
    // characters, so the labels keep their columns. With location 30 the Kassette is read from 30
    // to 33, the Fach from 34 to 35, the Bild from 36 to 38 and the MPF-Nr. from 48 to 53.
    const auto part = [&](std::int64_t from, std::size_t n) {
        const auto i = static_cast<std::size_t>(from - 1);
        std::string p = i < line.size() ? line.substr(i, n) : std::string();
        p.resize(n, ' ');
        return p;
    };
    const std::int64_t l0 = s.location;
    lowlevel::VIDPRINT(15, 22,
                       " MPF-Nr.: " + part(l0 + 18, 6) + "    Kassette: " + part(l0, 4) + "   Fach: " + part(l0 + 4, 2) +
                           "    Bild: " + part(l0 + 6, 3),
                       0x70);
}

}  // namespace

void SEITELADEN(std::int64_t /*R*/, std::int64_t T, std::uint16_t handle, std::int32_t count, std::int32_t reclen,
                std::int32_t /*width*/, std::array<std::string, kPageLines + 1>& lines, std::int32_t /*pagelines*/) {
    const auto L = static_cast<std::size_t>(std::max(reclen, 1));
    count = std::clamp(count, 0, kPageLines);
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(count) * L, static_cast<std::uint8_t>(kDot));
    const std::int64_t offset = (T - 1) * static_cast<std::int64_t>(L);
    // err stays at -1 when the offset is negative or does not fit 32 signed bits; the read loop is
    // then skipped and the records appear as bytes 250.
    std::int16_t err = -1;
    if (offset >= 0 && offset <= std::numeric_limits<std::int32_t>::max())
        lowlevel::HSEEKABS(handle, static_cast<std::int32_t>(offset), err);
    // A transfer moves at most 65,535 bytes: the page is read in as many as it needs, each of
    // whole records where one fits, until it is in or a transfer fails or brings nothing.
    constexpr std::size_t kMaxTransfer = 65535;
    // With records of 5000 bytes a transfer takes 65000 bytes, which is 13 records, and a full
    // page of 80000 bytes needs a second one for the remaining 15000.
    const std::size_t chunk = kMaxTransfer / L > 0 ? kMaxTransfer / L * L : kMaxTransfer;
    std::size_t got = 0;
    while (err == 0 && got < buffer.size()) {
        std::uint16_t done = 0;
        std::int16_t status = 0;
        const auto want = static_cast<std::uint16_t>(std::min(buffer.size() - got, chunk));
        lowlevel::HREADBUF(handle, std::span(buffer).subspan(got), want, done, status);
        // Bytes of a failed transfer are not added to got, so the fill below replaces them too.
        if (status > 0 || done == 0) break;
        got += done;
    }
    // A record not read whole is never shown as one: its line cannot be marked, so that a mark
    // never writes bytes that did not come from the file.
    std::fill(buffer.begin() + static_cast<std::ptrdiff_t>(got / L * L), buffer.end(), static_cast<std::uint8_t>(kDot));
    for (int i = 1; i <= count; ++i) {
        std::string& line = lines[static_cast<std::size_t>(i)];
        // A line is lengthened here but not cut: characters beyond L stay, which keeps the padding
        // that browse_hits puts behind records shorter than the window.
        if (line.size() < L) line.resize(L, kDot);
        std::copy_n(buffer.begin() + static_cast<std::ptrdiff_t>((static_cast<std::size_t>(i) - 1) * L), L, line.begin());
    }
    for (int i = count + 1; i <= kPageLines; ++i) lines[static_cast<std::size_t>(i)] = ' ' + std::string(L - 1, kDot);
}

void BALKENV(std::int16_t row, std::int16_t column, std::int16_t length, std::int64_t total, std::uint8_t arrowattr,
             std::uint8_t trackattr, std::uint8_t lineattr, char thumbchar, char trackchar, char linechar,
             std::int64_t position) {
    scroll_bar(true, row, column, length, total, arrowattr, trackattr, lineattr, thumbchar, trackchar, linechar, position);
}

void BALKENH(std::int16_t row, std::int16_t column, std::int16_t length, std::int64_t total, std::uint8_t arrowattr,
             std::uint8_t trackattr, std::uint8_t lineattr, char thumbchar, char trackchar, char linechar,
             std::int64_t position) {
    scroll_bar(false, row, column, length, total, arrowattr, trackattr, lineattr, thumbchar, trackchar, linechar, position);
}

// The scan code counts only for an extended key; of the ordinary keys just Escape has a meaning
// here. What is not listed becomes Other, which list_step answers with an unchanged position and
// no action.
ListKey list_key(platform::Key k) {
    if (!k.extended()) return k.ascii == 27 ? ListKey::Esc : ListKey::Other;
    switch (k.scan) {
    case 59: return ListKey::F1;
    case 60: return ListKey::F2;
    case 61: return ListKey::F3;
    case 65: return ListKey::F7;
    case 66: return ListKey::F8;
    case 67: return ListKey::F9;
    case 68: return ListKey::F10;
    case 72: return ListKey::Up;
    case 80: return ListKey::Down;
    case 75: return ListKey::Left;
    case 77: return ListKey::Right;
    case 119: return ListKey::CtrlHome;
    case 117: return ListKey::CtrlEnd;
    case 73: return ListKey::PgUp;
    case 81: return ListKey::PgDn;
    case 71: return ListKey::Home;
    case 79: return ListKey::End;
    default: return ListKey::Other;
    }
}

ListStep list_step(const ListPos& p, ListKey key, std::int32_t reclen) {
    ListStep s{p, false, ListAction::None};
    ListPos& n = s.pos;
    const std::int64_t Q = p.page_count();
    const int data_length = reclen - 20;
    // Shared by Down and F9. The cursor moves first, then the page under it, and at the last
    // record neither does. With 40 records, T = 1 and r = 20 stand on record 16; the next step
    // gives T = 2 and keeps the row.
    const auto down = [&] {
        if (n.r < kLastRow && n.current() < n.R) {
            ++n.r;
        } else if (n.current() < n.R) {
            ++n.T;
            s.reload = true;
        }
    };
    switch (key) {
    case ListKey::Esc: s.action = ListAction::Leave; break;
    case ListKey::F3: s.action = ListAction::FollowUp; break;
    case ListKey::F1: s.action = ListAction::Help; break;
    case ListKey::F7: s.action = ListAction::Annex; break;
    case ListKey::F2: s.action = ListAction::FilmSend; break;
    case ListKey::F10: s.action = ListAction::FilmQuery; break;
    case ListKey::F9:
        // The position returned is already the next record, so the caller has to set the mark
        // before taking it over.
        s.action = ListAction::Mark;
        down();
        break;
    case ListKey::Up:
        if (n.r > kFirstRow) {
            --n.r;
        } else if (n.T > 1) {
            --n.T;
            s.reload = true;
        }
        break;
    case ListKey::Down: down(); break;
    case ListKey::Right:
        n.H = std::min(n.H + 1, std::max(data_length, 1));
        // h stops where the window's last column shows the record's last character: with reclen
        // 120 it goes up to 45, and 45 + 75 is 120. H goes on alone up to the data length, here
        // 100.
        if (n.h <= reclen - kWindowWidth) ++n.h;
        break;
    case ListKey::Left:
        n.H = std::max(n.H - 1, 1);
        if (n.h > 21) --n.h;
        break;
    case ListKey::CtrlHome:
        n.h = 21;
        n.H = 1;
        break;
    case ListKey::CtrlEnd:
        if (data_length < kWindowWidth) {
            n.h = 21;
            n.H = 1;
        } else {
            n.h = reclen - kWindowWidth + 1;
            n.H = data_length;
        }
        break;
    case ListKey::PgDn:
        // The screen row (5 to 20) plus the page count is compared with the records.
        if (n.r + Q < n.R) {
            n.T += Q;
            // With 40 records T goes from 1 to 17 and then to 33, where less than a full page is
            // left. T is therefore drawn back to 25 and the cursor put on row 20, which is record
            // 40.
            if (n.R - n.T <= Q) {
                n.T = n.R - Q + 1;
                n.r = kLastRow;
            }
            s.reload = true;
        }
        break;
    case ListKey::PgUp:
        // The cursor keeps its row as long as a whole page lies above T; otherwise the list goes
        // to its first record. T = 25 gives 9, and T = 9 gives 1 with row 5.
        if (Q < n.T) {
            n.T -= Q;
        } else {
            n.T = 1;
            n.r = kFirstRow;
        }
        s.reload = true;
        break;
    case ListKey::Home:
        n.T = 1;
        n.r = kFirstRow;
        s.reload = true;
        break;
    case ListKey::End:
        if (Q < n.R) {
            n.T = n.R - Q + 1;
            n.r = kLastRow;
            s.reload = true;
        }
        break;
    case ListKey::F8:
    case ListKey::Other: break;
    }
    return s;
}

void HitList::reload() {
    SEITELADEN(pos.R, pos.T, handle, static_cast<std::int32_t>(pos.page_count()), reclen, kWindowWidth, lines, kPageLines);
}

void draw_list_frame(HitList& list, std::int64_t size) {
    const Session& s = session();
    lowlevel::FRAMEDRAW(4, 1, 25, 80, 1, kListAttr);
    const std::string rule = std::string("├"_cp) + std::string(78, '\xC4') + std::string("┤"_cp);
    dialog::put_text(21, 1, rule, kListAttr);
    dialog::put_text(23, 1, rule, kListAttr);
    dialog::put_text(4, 3, "┬"_cp, kListAttr);
    for (int r = kFirstRow; r <= kLastRow; ++r) dialog::put_text(r, 3, "│"_cp, kListAttr);
    // The junction replaces a character of the rule in row 21, so it has to come after it. Column
    // 3 parts the mark in column 2 from the window, which starts in column 4.
    dialog::put_text(21, 3, "┴"_cp, kListAttr);
    draw_list_size(size);
    draw_bars(list, s.bar_line_attr_first);
    draw_list_status();
}

void draw_list_size(std::int64_t size) {
    std::string bytes;
    // A size of more than 7 digits loses its leading ones: 12345678 shows as 2345678.
    AUSRICHT(std::to_string(size), bytes, "R", " ", 7);
    dialog::put_text(4, 70, bytes, kListAttr);
}

void draw_list_status() {
    std::string status = session().location != 0
                             ? "ESC=Fin F1=Auxiliaire F2=Afficher F3=Recherche F7=Annexe F9=Marque F10=Print"
                             : "ESC=Fin F1=Auxiliaire F3=Recherche F7=Annexe F9=Marque ";
    status.resize(78, ' ');
    dialog::put_text(24, 2, status, kInfoAttr);
}

void draw_list_page(HitList& list) {
    const Session& s = session();
    dialog::put_text(2, 22, " Nombre: " + left_in_8(list.pos.R) + "   Afficher: " + left_in_8(list.pos.current()), kInfoAttr);
    for (int i = 1; i <= kPageLines; ++i) {
        const std::string& line = list.lines[static_cast<std::size_t>(i)];
        cell(kFirstRow + i - 1, 2, line.empty() ? ' ' : line[0], kListAttr);
    }
    // ARRWRITE is given no screen position, so the cursor is placed first; counted from 0, this is
    // row 5, column 4. subspan(1) passes over the unused lines[0].
    platform::machine().video().set_cursor(0, kFirstRow - 1, 3);
    lowlevel::ARRWRITE(std::span<const std::string>(list.lines).subspan(1), kPageLines, static_cast<std::int16_t>(list.pos.h),
                       kWindowWidth, kListAttr);
    draw_bars(list, s.bar_line_attr);
    // Has to follow ARRWRITE, which writes the whole window in kListAttr and would remove the
    // highlight.
    lowlevel::ATTRRECT(static_cast<std::int16_t>(list.pos.r), 4, static_cast<std::int16_t>(list.pos.r), 79, kBarAttr);
    show_location(list.current_line());
}

void toggle_mark(HitList& list) {
    std::string& line = list.current_line();
    if (line.empty()) return;
    const char old = line[0];
    if (old == formats::mark::NotMarkable) return;
    const std::int64_t C = list.pos.current();
    const std::int16_t err = old == formats::mark::Marked
                                 ? MARKLOESCH(static_cast<std::int32_t>(C), list.handle, list.reclen, line)
                                 : MARKSATZ(static_cast<std::int32_t>(C), list.handle, list.reclen, line);
    if (err != 0) {
        line[0] = old;
        tell(" Marque non écrite #<Return>#"_cp);
    }
}

ListEnd browse_hits() {
    Session& s = session();
    HitList list;
    list.reclen = s.reclen;
    std::int16_t err = 0;
    lowlevel::HOPEN(s.result_path + '\0', 2, 0, list.handle, err);
    if (err != 0) {
        lowlevel::HCLOSE(list.handle);
        tell("Traitement interrompu. #<Return>#");
        return ListEnd::Failed;
    }
    const std::int64_t size = platform::machine().fs().size(list.handle).offset;
    list.pos.R = formats::record_count(static_cast<std::uint64_t>(size), static_cast<std::uint32_t>(s.reclen));
    // Shorter records get lines of 96 characters, because the window's last column shows position
    // 21 + 75. The lines have to be preset before reload, which overwrites just the first reclen
    // characters of a record's line and leaves the padding behind them.
    const std::size_t preset = s.data_length() >= kWindowWidth ? static_cast<std::size_t>(s.reclen) : 96;
    for (std::size_t i = 1; i <= kPageLines; ++i) list.lines[i] = ' ' + std::string(preset - 1, kDot);
    list.reload();
    draw_list_frame(list, size);

    for (;;) {
        state().status = "OK";
        draw_list_page(list);
        const ListStep step = list_step(list.pos, list_key(dialog::poll_key()), s.reclen);
        switch (step.action) {
        case ListAction::Leave:
            lowlevel::HCLOSE(list.handle);
            return ListEnd::Leave;
        case ListAction::FollowUp:
            lowlevel::HCLOSE(list.handle);
            return ListEnd::FollowUp;
        case ListAction::Help:
            TASTHILFE(s.location != 0 ? -1 : 0, s.mode_word);
            continue;
        case ListAction::Annex:
            // The callback gets the list itself and can move its position, so step.pos, worked out
            // before the call, is not copied over it.
            if (s.annex) s.annex(list);
            // When end is set the result file is already closed, so there is no HCLOSE on this way
            // out.
            if (list.end) return *list.end;
            continue;
        case ListAction::FilmSend:
            if (s.location != 0 && s.device_active && s.film_send) s.film_send(list);
            continue;
        case ListAction::FilmQuery:
            if (s.location != 0 && s.device_active && s.mode_word == "FI" && s.device_type == "MAP" && s.film_query)
                s.film_query(list);
            continue;
        case ListAction::Mark: toggle_mark(list); break;
        case ListAction::None: break;
        }
        list.pos = step.pos;
        if (step.reload) list.reload();
    }
}

std::string next_result_path(std::string_view result_path) {
    std::string p(result_path);
    // The 7 characters are three digits, a dot and an extension of three: ABCDE009.SUC becomes
    // ABCDE010.SUC. A path too short for them comes back unchanged.
    if (p.size() < 7) return p;
    const std::size_t at = p.size() - 7;
    const long n = formats::read_decimal(std::string_view(p).substr(at, 3));
    p.replace(at, 3, formats::right_aligned(std::to_string((n + 1) % 1000), 3, '0'));
    return p;
}

bool follow_up_menu() {
    Session& s = session();
    std::vector<std::string> items = {"", " Poursuiv.rech. ", std::string(" Fichier départ "_cp), " Fichier   ", " FIN  ", ""};
    std::string choice = "1";
    WAHLMENU(items, 40, 15, choice, "1", "-1", "1", "1");
    s.last_follow_up = choice;
    if (choice == items[2]) {
        s.source_path = s.start_data_path;
    } else if (choice == items[3] && s.last_hits > 0) {
        // The hits become the source before the result path moves on: after result number 001 the
        // next search reads 001 and writes 002, not the file it is reading.
        s.source_path = s.result_path;
        s.result_path = next_result_path(s.result_path);
    }
    if (choice == items[4] || choice == "f5") return true;
    draw_main_frame("--------.---");
    return false;
}

}  // namespace retrieval
