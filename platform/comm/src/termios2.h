#pragma once
// Line settings through TCGETS2/TCSETS2, which take any baud rate (BOTHER).
// Kept to termios2.cpp because <asm/termbits.h> clashes with <termios.h>.
#include "comm/port.h"

namespace comm::detail {

// Raw mode (no line discipline processing, no software flow control),
// CLOCAL|CREAD, VMIN = VTIME = 0; speed and framing stay as they are.
Status MakeRaw(int fd);

// Sets the line and reads it back (a standard rate in its Bxxx form, so that
// stty and other termios users read it; any other as BOTHER): a setting the device silently dropped
// is Unsupported, and the previous settings are put back. On a pseudo-terminal data bits and parity
// are not compared (see IsPseudoTerminal).
Status WriteLine(int fd, const LineSettings& settings, bool pseudoTerminal);

// What the device holds now.
Status ReadLine(int fd, LineSettings& settings);

// The line exactly as the device held it (every flag, the control characters
// and the speed in the form it was set: a standard rate as its Bxxx code, a
// custom one as BOTHER), kept to be put back unchanged. Opaque here, since
// termios2 cannot be named beside <termios.h>.
struct FoundLine {
  alignas(8) unsigned char raw[64];
  bool valid = false;
};
Status SaveLine(int fd, FoundLine& found);
Status RestoreLine(int fd, const FoundLine& found);

}  // namespace comm::detail
