// Unit RCF (hit list): the result file shown 16 records at a time in a 76-column window that
// scrolls sideways over the data part (SEITELADEN, the scroll bars BALKENV and BALKENH), the
// paging rules as a pure step from one list position to the next, the mark toggle through the
// open result file, and the follow-up menu that chooses the file the next search scans.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/keys.h"

namespace retrieval {

inline constexpr int kPageLines = 16;
inline constexpr int kFirstRow = 5, kLastRow = 20;
inline constexpr int kWindowWidth = 76;

// Loads a page: count x reclen bytes from byte (T - 1) x reclen of the handle (in as many
// transfers as that takes) into a buffer preset to bytes 250; record i goes into line i from
// character 1 (i = 1 to count), and lines count + 1 to 16 become a blank followed by reclen - 1
// bytes 250. A record that could not be read whole leaves its line all bytes 250, a line that
// cannot be marked. lines[0] is not used; `width` and `pagelines` are not read.
void SEITELADEN(std::int64_t R, std::int64_t T, std::uint16_t handle, std::int32_t count, std::int32_t reclen,
                std::int32_t width, std::array<std::string, kPageLines + 1>& lines, std::int32_t pagelines);

// Scroll bars. With total > length > 3: a track of length - 2 cells between two arrows (24 and
// 25 for the vertical bar, downwards; 27 and 26 for the horizontal one, to the right), the thumb
// over it by the ratio of total to the track; otherwise a plain line of `length` linechar.
void BALKENV(std::int16_t row, std::int16_t column, std::int16_t length, std::int64_t total, std::uint8_t arrowattr,
             std::uint8_t trackattr, std::uint8_t lineattr, char thumbchar, char trackchar, char linechar,
             std::int64_t position);
void BALKENH(std::int16_t row, std::int16_t column, std::int16_t length, std::int64_t total, std::uint8_t arrowattr,
             std::uint8_t trackattr, std::uint8_t lineattr, char thumbchar, char trackchar, char linechar,
             std::int64_t position);

// Where the list stands: records R, first record of the page T (from 1), cursor row r (5 to 20),
// horizontal start h (the record position in window column 1, from 21) and indicator H (1 to
// the data length).
struct ListPos {
    std::int64_t R = 0, T = 1;
    int r = kFirstRow;
    int h = 21, H = 1;
    std::int64_t current() const { return T + r - kFirstRow; }  // C
    std::int64_t page_count() const { return R < kPageLines ? R : kPageLines; }  // Q
    friend bool operator==(const ListPos&, const ListPos&) = default;
};

enum class ListKey { Esc, F1, F2, F3, F7, F8, F9, F10, Up, Down, Left, Right, CtrlHome, CtrlEnd, PgUp, PgDn, Home, End, Other };
ListKey list_key(platform::Key k);

enum class ListAction { None, Leave, FollowUp, Help, Annex, Mark, FilmSend, FilmQuery };

struct ListStep {
    ListPos pos;
    bool reload = false;  // the page is loaded again from T
    ListAction action = ListAction::None;
};

// The list's answer to a key: the new position, whether the page is reloaded, and what the list
// does besides (F9 marks the current record, then moves as Down).
ListStep list_step(const ListPos& p, ListKey key, std::int32_t reclen);

// How the list ended.
enum class ListEnd {
    Leave,     // Escape: a new keyword form (or the main cycle again after a follow-up " FIN  ")
    FollowUp,  // F3: the follow-up menu
    Failed,    // the result file could not be opened: "Traitement interrompu." shown
};

// The list while it runs, for the features that plug into it (the annex menu, the film reader).
struct HitList {
    std::uint16_t handle = 0;  // the result file, open read/write
    std::int32_t reclen = 0;
    ListPos pos;
    std::array<std::string, kPageLines + 1> lines;  // lines 1 to 16
    // Set by a feature that ends the list (its result file already closed): a deletion that left
    // no record opens the follow-up menu, a result file that cannot be opened again fails.
    std::optional<ListEnd> end;
    // Loads the page from T.
    void reload();
    // The record line of the cursor.
    std::string& current_line() { return lines[static_cast<std::size_t>(pos.r - kFirstRow + 1)]; }
};

// The list's frame, the file size, the scroll bars and the status line.
void draw_list_frame(HitList& list, std::int64_t size);
// The file size, right-aligned in 7, at column 70 of row 4.
void draw_list_size(std::int64_t size);
// The status line at column 2 of row 24 (F2 and F10 only with a location field).
void draw_list_status();
// One pass's drawing: counts, the 16 lines, the scroll bars and the highlight bar.
void draw_list_page(HitList& list);

// Toggles the current record's mark in the result file: "√" unmarks, "·" does nothing, anything
// else marks. A write that fails is shown and the line keeps its old mark.
void toggle_mark(HitList& list);

// Runs the hit list over the session's result path.
ListEnd browse_hits();

// The follow-up menu: " Poursuiv.rech. ", " Fichier départ " (the next search scans the start
// data file), " Fichier   " (the hits, written into the result file numbered one more), " FIN  ".
// true when the main cycle starts over (" FIN  " or Escape), false for a new keyword form with
// the frame drawn again.
bool follow_up_menu();

// The result path with its number (the 7th to 5th characters from its end) one more, 3 digits
// with leading zeros (after 999 comes 000).
std::string next_result_path(std::string_view result_path);

}  // namespace retrieval
