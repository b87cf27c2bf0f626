// The terminal settings of a serial port from its settings line: raw mode (no output
// processing, no flow control), speed, parity, data and stop bits. Used by the serial ports
// and checked by their tests.
#pragma once

#include <termios.h>

#include "platform/devices.h"

namespace platform {

// Sets `t` for the settings; false (t unchanged) for a speed or a size that termios lacks.
bool apply_com_settings(termios& t, const ComSettings& cs);

}  // namespace platform
