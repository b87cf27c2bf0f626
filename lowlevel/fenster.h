// The window stack: opening a window saves the screen rectangle it will cover and, by style,
// draws a filled box with a frame and an optional shadow; closing the top window writes the
// saved rectangle back. Up to 10 windows nest; the stack belongs to the running program.
#pragma once

#include <cstdint>

namespace lowlevel {

// level: 0, the window on top of the stack (the only value in use). mode: 1 open, 0 close.
// style: 0 save only, 1 box, 2 box with a shadow (the saved rectangle one row taller and two
// columns wider). top..right: the window's outer rectangle, frame included (all 0 on a close).
// fillattr and frameattr 0 mean 48 (black on cyan), framestyle 0 means 201 (double line, a
// BOXDRAW style), fillchar 0 a blank. An open beyond the 10th level is counted but saves and
// draws nothing, and its close only counts down. A close with no window open does nothing.
void FENSTER(std::int16_t level, std::int16_t mode, std::int16_t style, std::int16_t top, std::int16_t left,
             std::int16_t bottom, std::int16_t right, std::int16_t fillattr, std::int16_t frameattr,
             std::int16_t framestyle, std::int16_t fillchar);

// Number of windows open (levels counted, the uncounted beyond 10 included).
int fenster_depth();

}  // namespace lowlevel
