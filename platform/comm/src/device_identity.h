#pragma once
// What a COM number of the automatic map is kept by: the device's identity,
// which outlives its tty name (ttyUSB0 today may be ttyUSB1 after a replug).
#include <string>
#include <vector>

#include "comm/com_names.h"

namespace comm::detail {

// Ways to know one tty again, best first: a USB adapter by its serial
// number (none when it has none), by where it is plugged, and any tty by its
// name (a board UART: ttyS0, ttyAMA0).
std::vector<std::string> IdentitiesOf(const std::string& tty, const DeviceRoots& roots);

}  // namespace comm::detail
