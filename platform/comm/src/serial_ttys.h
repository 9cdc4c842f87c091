#pragma once
// Which ttys of sysfs are serial ports, in the order they first take COM
// numbers: ttyS, ttyUSB, ttyACM, rfcomm (each by its index), then every
// other tty that has a driver (board UARTs: ttyAMA, ttymxc, ttySC, ...).
#include <string>
#include <vector>

#include "comm/com_names.h"

namespace comm::detail {

std::vector<std::string> SystemSerialTtys(const DeviceRoots& roots);

}  // namespace comm::detail
