// The rearrangement program's screen and text helpers: the base frame of the main screen with its
// top text line and status line, vertical separators, centring and aligning of texts, waiting,
// the function-key labels and scrolling a screen window. Centring, aligning, waiting and the
// key labels are the dialog core's (dialog/screen.h). RAHMSPEC (four rule styles and any other
// character repeated), VERTLINE (clamped, four joint sets, the previous call's pieces for an
// unknown joint) and the frame texts are this program's own and stay apart from the retrieval
// program's RAHMENBOX and TRENNLINIE; SHOWCENT and SHC have column rules of their own (a text of
// 78 at column 2, never column 0), unlike ZENTRDRUCK; SCRUP and SCRDOWN are the BIOS scroll, which
// fills new rows with an attribute and scrolls both ways (the routine library's SCROLLUP keeps
// attributes and scrolls only up). Text goes through COLPRINT (attribute bg * 16 + fg).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace rearrange {

// The main screen's frame description "┌:02:02:24:79: :├03:├23".
std::string_view main_frame();

// A frame from its description: character 1 the corner (its code the BOXDRAW style), characters 3-4,
// 6-7, 9-10, 12-13 the inner area's top, left, bottom and right, character 15 the fill, then
// groups of four from character 17: a separator character and its row in two digits (and ":").
// Frame and fill in COLTAB entries 0 and 1. Separators "├", "╞", "╟", "╠" draw a rule with
// their joints from the frame column left of the inner area; any other character is repeated
// across the inner width.
void RAHMSPEC(std::string_view description);

// A vertical separator with its joints, in (fg, bg): top row clamped to 1..24, bottom to 2..25,
// column to 2..79. Joints "╦" (╦ ║ ╩), "╤" (╤ │ ╧), "┬" (┬ │ ┴), "╥" (╥ ║ ╨); any other joint
// draws with the previous call's pieces (nothing before the first call).
void VERTLINE(std::int16_t top, std::int16_t bottom, std::int16_t column, std::string_view joint, std::int16_t fg,
              std::int16_t bg);

// The top text line: the centre text centred on row 2 in yellow on red; at columns 2 and 65 the
// first 2 characters of the left and right texts, "│" and their last 12 characters, black on
// cyan.
void RAHMTEXT(std::string_view left, std::string_view right, std::string_view centre);

// The main screen's base frame: its frame description, the separators at columns 4, 17, 64 and 67, the
// top text line and the status field.
void NULRAHM(std::string_view left, std::string_view right, std::string_view centre, std::int16_t datalength);

// "Data length:" on row 24 at column 30 and the length at column 44 (right-aligned in 4 columns,
// its last 4 digits, in yellow on red), " ???" for a length of 0 or less.
void NULSTAT(std::int16_t datalength);

// The printer test: "JA" and ready -1 when LPT1 reports 90h, else "NEIN" and 0.
void ISPRINT(std::string& answer, std::int16_t& ready);
// The full status line on row 24: "Drucker:" with the printer answer at column 2, "Stanzer:" with
// the punch text at column 16 when mode is "NORMAL", and the data length as NULSTAT writes it.
void STATLINE(std::string& printer, std::string_view punch, std::int16_t datalength, std::string_view mode);
// NULRAHM with the full status line in place of the status field.
void STARAHM(std::string_view left, std::string_view right, std::string_view centre, std::string& printer,
             std::string_view punch, std::int16_t datalength, std::string_view mode);

// The text centred on the 80-column screen: column (80 - length) \ 2, 2 for a text of 78
// characters, never below 1; column receives it.
void SHOWCENT(std::int16_t row, std::int16_t fg, std::int16_t bg, std::string_view text, std::int16_t& column);
// The text centred in `width` columns from `left`: d = width - length (2 when below 1), column
// left + d \ 2, column 1 for a text of 80 characters or more.
void SHC(std::int16_t left, std::int16_t row, std::int16_t fg, std::int16_t bg, std::int16_t width,
         std::string_view text);

// result = the text centred in `width` blanks (dialog::centred).
void CENTSTR(std::string_view text, std::int16_t width, std::string& result);
// result = the text aligned in `width` fill characters (dialog::aligned); a width of 0 becomes
// the text's length, in the caller's argument too.
void TRIM(std::string_view text, std::string& result, std::string_view alignment, std::string_view fill,
          std::int16_t& width);

// Waits the seconds of elapsed time (none for zero or less); a wait across midnight ends on time.
void DELAY(float seconds);
// Clears the labels of function keys 1 to 10 and hides the label line.
void DELKEYS();

// The BIOS scroll of a window up (SCRUP) or down (SCRDOWN) by `count` rows (0 clears it), the new
// rows blank in `attribute`. The values go to the BIOS unchanged: rows and columns count from 0.
void SCRUP(std::int16_t top, std::int16_t left, std::int16_t bottom, std::int16_t right, std::int16_t count,
           std::int16_t attribute);
void SCRDOWN(std::int16_t top, std::int16_t left, std::int16_t bottom, std::int16_t right, std::int16_t count,
             std::int16_t attribute);

}  // namespace rearrange
