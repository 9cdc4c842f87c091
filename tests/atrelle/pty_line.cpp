/*
 * Fetches the descriptor's termios2 with TCGETS2 and reduces it to three fields; a failed ioctl
 * leaves the caller's struct untouched.
 */
#include "pty_line.h"

#include <asm/ioctls.h>
#include <asm/termbits.h>
#include <sys/ioctl.h>

namespace atrelle::testing {

bool ReadPtyLine(int masterFd, PtyLine& line) {
  struct termios2 t {};
  if (ioctl(masterFd, TCGETS2, &t) != 0) return false;
  line.speed = t.c_ospeed;
  line.eightBits = (t.c_cflag & CSIZE) == CS8;
  line.twoStopBits = (t.c_cflag & CSTOPB) != 0;
  return true;
}

}  // namespace atrelle::testing
