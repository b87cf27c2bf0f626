// BASIS7, the copy program's screen library on its support library: the window stack and boxes,
// the message box and the menu, the field editor with its key names, the directory list of the
// file picker, and text padding. Colours come as strings of three-digit attributes ("112078",
// "023112", "023112119"); keys are read without waiting, as strings of one character or, for an
// extended key, byte 0 and the scan code. The window stack and the menu's memory belong to the
// running program. Nothing is drawn off the screen.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "copyconv/dateien.h"

namespace copyconv {

// ---- window stack and boxes ----------------------------------------------------------------
// A box at left column x, top row y, width w, height h occupies rows y to y + h - 1 and columns
// x to x + w + 1: a fill column, the frame in columns x + 1 to x + w, a fill column. With the
// shadow flag, row y + h from column x + 2 to x + w + 3 and columns x + w + 2 and x + w + 3 of
// rows y + 1 to y + h - 1 get attribute 7 (light grey on black), their characters kept.

// Opens (mode 1, or 2 growing from the centre) or closes (mode 0) window `number` of the stack
// (0: the next one when opening, the topmost when closing). Opening saves rows y to
// y + h + sr and columns x to x + w + 2 + 2 sc (sr = 1 and sc = 2 with a shadow, else 0) and
// draws the box; closing puts the saved cells back, a grown window shrinking towards its centre
// first. Up to 10 windows: an 11th and further opens are counted but save and draw nothing,
// and their closes only count down. A close with no window open does nothing.
void FENSTSTAPEL(std::int16_t number, std::int16_t mode, std::int16_t column, std::int16_t row, std::int16_t width,
                 std::int16_t height, std::int16_t colour, std::int16_t style, std::int16_t fill,
                 std::int16_t shadow);
// Closes the topmost window.
void FENSTZU();
// Draws a box (above) without saving anything: the filled rectangle, the frame in the style of
// VIDRAHMEN, and the shadow.
void KASTEN(std::int16_t column, std::int16_t row, std::int16_t width, std::int16_t height, std::int16_t colour,
            std::int16_t style, std::int16_t fill, std::int16_t shadow);
// Number of windows open, the uncounted beyond the tenth included.
int fenster_tiefe();

// ---- message box and menu ------------------------------------------------------------------
// Shows a message in a window at the BIOS cursor. `text` holds lines each ended by byte 177
// (what follows the last one is ignored): line 1 the title, a line holding "@" a divider, the
// last line the answer prompt, centred. `mode`: its first character ("L", "R", "Z", upper or
// lower case) aligns lines 1 to n - 1, the rest are the answer keys. `colours`: the box, then
// the answer letters in the prompt. `kind` "1", "2" or "3" puts "┤ Hinweis ├", "┤ Warnung ├"
// or "┤ FEHLER ├" into the top frame line with a tone (1000 Hz for 1 tick; 1500 Hz for 2;
// 1300 Hz for 2, twice). With answer keys the answer is the key typed among them (upper case)
// or Escape; without, the box stays `seconds` seconds (0: until a key) or until a key, which is
// the answer (empty when none came). The answer goes into `kind`; the window is closed. The box
// moves left and up so that its saved rectangle stays on the screen; lines are cut to fit.
void MELDFENSTER(std::string_view colours, std::string_view text, std::string_view mode, std::int16_t seconds,
                 std::int16_t shadow, std::string& kind);

// Runs a menu over items[1] to items[n] (n = the last index; items[0] is not used) in a grid of
// `columns` x `rows` cells from the BIOS cursor, filled column by column, each column as wide as
// items[1] plus one. flags[i] -1 marks an item that cannot be chosen. `colours`: the bar,
// items, unselectable items. Keys: cursor keys, Home, End, Enter, Escape, function keys, hot keys
// (an item's first non-blank character), the marks' toggle key (marks[0], marking with
// marks[1]; a blank when no marks are given, which only moves the bar). `options` may hold "C"
// (return after each cursor and hot key) and "W" (the bar may rest on unselectable items);
// exactly "X" draws the items only. On return `options` holds the result word ("ret", "esc", a
// function key's name, with "C" "cu", "cd", "cl", "cr", "home", "end" or the key typed, or "X")
// followed by the selection as four digits ("ret0004"), and `selection` the selected item. The
// selection, bar row and column it returned with are kept for the next call with the same
// selection. With no items it waits for Escape ("esc0000") or a function key ("f20000").
void MENUWAHL(std::int16_t columns, std::int16_t rows, std::vector<std::string>& items,
              const std::vector<std::int16_t>& flags, std::int16_t& selection, std::string_view colours,
              std::string_view marks, std::string& options);

// ---- field editor and key names ------------------------------------------------------------
// Edits `text` in place at the BIOS cursor, as wide as the longer of text and mask (the text
// padded with blanks, the mask with "x"). Mask classes: "x" or blank any character, "!" any,
// stored upper case, "y" letters, "9" digits and + - * = / . , < > $ % ( ) ^, "0" digits, "■"
// locked (skipped, always its starting character), any other nothing. `options`: "K" the first
// typed key clears the field, "P" a typed "." moves the name against the field's dot, "R" or
// "L" and a fill character for a right- or left-aligned value, "C" no end past the last
// position, "I" insert mode. `allowed` (empty: all) limits what may be typed (others sound
// 1000 Hz for 2 ticks); `fkeys` lists the function keys that end the edit ("1" to "9", "0" F10,
// "ß" F11, "?" F12; "S", "C", "A" switch to Shift, Ctrl, Alt). `colours`: while editing, after.
// `cursor`: the starting position (0: the first editable one), on return the last one; a start
// beyond the field only shows it. `key`: "ret", "esc", "cu", "cd", "pup", "pdn", "cpu", "cpd",
// "ccl", "ccr", a function key's name, or empty when typing or cursor right ran past the end.
void FELDEDIT(std::string_view colours, std::string& text, std::string_view mask, std::string_view options,
              std::string_view allowed, std::string_view fkeys, std::int16_t& cursor, std::string& key);
// The name of a function key's extended code: "f1" to "f12", "sf1" .., "cf1" .., "af1" ..;
// empty for any other code.
std::string TASTNAME(std::int16_t code);
// Waits for a key among `allowed` or Escape and returns it upper-cased ("?" matches any).
std::string TASTWAHL(std::string_view allowed);

// ---- directory lists and text padding ------------------------------------------------------
// Replaces list[1..] with the lines of the file picker for the pattern in list[0]: with "U" the
// parent "          ..  UP-DIR " (not in a root) and the sub-directories (name right-aligned in
// 12, " SUB-DIR "), with "F" the matching files (name right-aligned in 12, then 9 blanks when
// "U" is given and "G" is not), each group sorted; "N" keeps only files whose name ends in a
// three-digit number. "G" (size), "D" (date), "Z" (time) and "A" (attributes) add columns in
// the order they stand in, "G" and "D" on file lines only, when "G", "D" or "Z" is given. A
// library error while counting leaves the list as it was (DOSFEHLER tells); after a listing
// the error number is 0 (names or facts that could not be read give blank or zero columns).
void VERZLISTE(NameList& list, std::string_view options);
// The text centred in `width` with the fill's first character: k = (width - length) / 2 fill
// characters on each side, a half rounded to the even neighbour, cut to the width; a longer
// text is cut.
std::string ZENTRIER(std::string_view text, std::int16_t width, std::string_view fill);
// The trimmed text right-aligned in `width`, filled on the left, cut on the left when longer.
std::string RECHTSBUND(std::string_view text, std::int16_t width, std::string_view fill);
// The trimmed text left-aligned in `width`, filled on the right, cut on the right when longer.
std::string LINKSBUND(std::string_view text, std::int16_t width, std::string_view fill);

}  // namespace copyconv
