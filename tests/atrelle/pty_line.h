#pragma once
// The line a pseudo-terminal's slave holds, read through its master with
// termios2 (any rate). Its own file: <asm/termbits.h> clashes with <termios.h>.
namespace atrelle::testing {

struct PtyLine {
  unsigned speed = 0;  // bit/s
  bool eightBits = false, twoStopBits = false;
};

// False with errno set when the ioctl fails.
bool ReadPtyLine(int masterFd, PtyLine& line);

}  // namespace atrelle::testing
