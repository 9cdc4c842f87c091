#pragma once
// Line settings through TCGETS2/TCSETS2, which take any baud rate (BOTHER).
// Kept to termios2.cpp because <asm/termbits.h> clashes with <termios.h>.
#include "comm/port.h"

namespace comm::detail {

// Raw mode (no line discipline processing, no software flow control),
// CLOCAL|CREAD, VMIN = VTIME = 0; speed and framing stay as they are.
Status MakeRaw(int fd);

// Sets the line and reads it back: a setting the device silently dropped is
// Unsupported, and the previous settings are put back. On a pseudo-terminal
// data bits and parity are not compared (see IsPseudoTerminal).
Status WriteLine(int fd, const LineSettings& settings, bool pseudoTerminal);

// What the device holds now.
Status ReadLine(int fd, LineSettings& settings);

}  // namespace comm::detail
