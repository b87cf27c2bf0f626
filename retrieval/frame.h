// Unit RBIB (screen half): the retrieval program's fixed screen and its text helpers: the colour
// table, the main frame with its header and status rows, framed windows from a layout, vertical
// separators, centring, tones, the timed wait, and the printer state shown on the status row.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace retrieval {

// The main screen's frame descriptor.
std::string_view main_descriptor();

// Fills the colour table of the program state.
void FARBTAB();
// attr = bg * 16 + (fg AND 15) + (fg AND 16) * 8.
void FARBATTR(std::int16_t fg, std::int16_t bg, std::int16_t& attr);

// The whole main screen: the frame with rules across rows 3 and 23, the separators of the
// header row, the header (KOPFLEISTE) and the status row (STATUSZEILE). The last argument is
// not read.
void BILDRAHMEN(std::string_view maskpath, std::string_view datapath, std::string_view title, std::string& printerstate,
                std::int16_t reclen, std::int16_t unused = 0);
// A frame and its rules from a frame descriptor: character 1 the frame style, characters 3-4,
// 6-7, 9-10, 12-13 the inner rectangle's top, left, bottom, right, character 15 the fill, then
// groups "├03:" of a rule character and its row.
void RAHMENBOX(std::string_view descriptor);
// Header row 2: the title centred in yellow on red, the mask and data file names at columns 2
// and 65.
void KOPFLEISTE(std::string_view maskpath, std::string_view datapath, std::string_view title);
// Status row 24: the printer state (also into printerstate) and the record length (" ???" for
// none). The last argument is not read.
void STATUSZEILE(std::string& printerstate, std::int16_t reclen, std::int16_t unused = 0);
// A vertical separator in a column from top to bottom with its joints: style "┬" (┬ │ ┴) or
// "╥" (╥ ║ ╨); another style draws nothing.
void TRENNLINIE(std::int16_t top, std::int16_t bottom, std::int16_t column, std::string_view style, std::int16_t fg,
                std::int16_t bg);
// Opens a shadowed window from a layout (first inner row, first inner column, inner width, inner
// height: two digits each) with a centred title and footer; it stays on the screen (a width or
// height reaching past it is cut).
void FENSTERBLATT(std::string_view layout, std::string_view title, std::string_view footer);
// Closes the top window.
void FENSTERZU();
// The text centred on an 80-column row ((80 - length) \ 2); column receives where it starts.
void ZENTRDRUCK(std::int16_t row, std::int16_t fg, std::int16_t bg, std::string_view text, std::int16_t& column);
// out = the text centred in a field of `width` blanks.
void ZENTRFELD(std::string_view text, std::int16_t width, std::string& out);
// Tone by code: 1 a short low tone (message boxes), 3 two high tones (the run-time error box);
// other codes are silent.
void PIEPS(std::int16_t code);
// Waits the seconds (none for zero or less), measured on the monotonic clock: a wait across
// midnight ends on time.
void WARTEZEIT(float seconds);
// Clears the function-key labels and switches their line off.
void TASTENAUS();
// -1 when the text is empty once the blanks at both ends are removed, else 0.
std::int16_t LEERTEST(std::string_view text);
// The length of the longest element.
void MAXLAENGE(std::span<const std::string> texts, std::int16_t& maxlen);

// Printer state of LPT1: "Oui " and ready -1, or "Non " and 0. (A printing routine, kept here
// with the status row that shows it.)
void DRUCKBEREIT(std::string& state, std::int16_t& ready);

}  // namespace retrieval
