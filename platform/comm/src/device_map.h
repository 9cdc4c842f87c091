#pragma once
// The system's serial devices from sysfs: what is a terminal device, and
// the automatic map of COM numbers onto ttyS, ttyUSB, ttyACM and rfcomm.
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "comm/com_names.h"

namespace comm::detail {

// A character device of a tty driver, judged without opening it.
bool IsTerminalDevice(const std::string& path, const DeviceRoots& roots);
std::optional<std::string> Canonical(const std::string& path);

// COM number → device node, skipping `claimed` (the ports folder's). A
// device whose node is missing or no terminal keeps its number (so the
// other ports do not move) but resolves to nothing.
std::vector<ComPort> AutomaticMap(const DeviceRoots& roots, const std::set<int>& claimed);

}  // namespace comm::detail
