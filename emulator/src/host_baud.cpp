/*
 * Asks the kernel through TCGETS2 for the output speed as a plain number.
 */
#include "host_baud.h"

#include <asm/ioctls.h>
#include <asm/termbits.h>
#include <sys/ioctl.h>

namespace emulator {

int HostBaudRate(int masterFd) {
  termios2 t{};
  if (::ioctl(masterFd, TCGETS2, &t) != 0) return 0;
  return static_cast<int>(t.c_ospeed);
}

}  // namespace emulator
