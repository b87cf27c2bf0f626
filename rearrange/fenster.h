// The rearrangement program's window stack FENSTER and its titled window SHEET. Every box the
// program puts over other text is opened and closed through FENSTER: opening saves the screen
// area the window and its shadow cover and draws a framed, filled box; closing puts the area
// back. Up to 10 windows nest. It is kept apart from the retrieval program's stack
// (lowlevel/fenster.h) because it takes explicit levels, has a restore-only mode, can close onto
// a given rectangle and has no frame or fill defaults.
#pragma once

#include <cstdint>
#include <string_view>

#include "lowlevel/segment.h"

namespace rearrange {

// level: 1 to 10, or 0 for the next level on opening and the top-most open level otherwise.
// mode: 1 opens, 0 closes, any other value puts the level's saved area back and keeps it open.
// style (opening): 1 frame, 2 frame and shadow (the saved area one row taller and two columns
// wider), any other saves the area and draws nothing. top..right: the frame's corners; closing
// with any of them 0 restores the rectangle saved at the open, else the given rectangle is
// written from the save area. fillattr, frameattr: 0 means 48 (black on cyan). framechar: the
// BOXDRAW frame style (218 single, 32 blank, 176-178 shading, any other double). fillchar: the
// byte that fills the inside (0 included).
// Rectangles are cut to the screen, and the save area is sized from the cut rectangle, so a box
// that grows with a long text stays on the screen. An open beyond level 10 counts but saves and
// draws nothing, and its close only counts down; a close with no window open does nothing.
void FENSTER(std::int16_t level, std::int16_t mode, std::int16_t style, std::int16_t top, std::int16_t left,
             std::int16_t bottom, std::int16_t right, std::int16_t fillattr, std::int16_t frameattr,
             std::int16_t framechar, std::int16_t fillchar);

// The number of the top-most open level (levels beyond 10 counted).
int window_depth();

// Where a level's save area lies: the program's data segment (GETDSEG) and the offset of its
// first cell.
void BUFADDR(std::int16_t level, lowlevel::Segment& segment, std::uint16_t& offset);

// Opens a shadowed, double-framed window from layout (first inner row, first inner column, inner
// width, inner height: two digits each; a pair that is no number counts 0), the width widened
// to the title's and the footer's length, with the title centred on the first inner row and the
// footer on the last, each set off by a rule. The caller closes it (FENSTER level 0).
void SHEET(std::string_view layout, std::string_view title, std::string_view footer);

}  // namespace rearrange
