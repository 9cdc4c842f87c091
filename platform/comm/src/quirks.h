#pragma once
// The kernel's serial quirks, read in one place.
#include <sys/sysmacros.h>
#include <sys/types.h>

#include <cerrno>

namespace comm::detail {

// Unix98 pty slaves (majors 136-143) and legacy BSD ones (3). A pseudo-terminal
// has no line: it forces CS8 and clears PARENB whatever is asked, and has no
// modem lines.
inline bool IsPseudoTerminal(dev_t rdev) {
  unsigned m = major(rdev);
  return m == 3 || (m >= 136 && m <= 143);
}

// TIOCMBIS/TIOCMBIC on a device without modem lines (a pty answers ENOTTY,
// some USB adapters EINVAL): nothing to switch, so not a failure.
inline bool NoModemLines(int err) { return err == ENOTTY || err == EINVAL; }

// A device that went away while open: the tty is hung up, read() returns 0,
// poll() reports POLLHUP, and later calls fail with these.
inline bool DeviceGone(int err) { return err == EIO || err == ENODEV || err == ENXIO; }

}  // namespace comm::detail
