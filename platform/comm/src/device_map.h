#pragma once
// The system's serial devices from sysfs: what is a terminal device, and
// the automatic map of COM numbers onto them, each number kept by the
// device it was first given to ($CONFIG/com-numbers).
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "comm/com_names.h"

namespace comm::detail {

// A character device of a tty driver, judged without opening it.
bool IsTerminalDevice(const std::string& path, const DeviceRoots& roots);
std::optional<std::string> Canonical(const std::string& path);

// COM number → device node. A device seen for the first time gets the
// lowest number that is neither remembered for another device nor in
// `claimed` (the ports folder's), and keeps it; a device whose number is
// claimed is left out. A device whose node is missing or no terminal keeps
// its number but resolves to nothing.
std::vector<ComPort> AutomaticMap(const DeviceRoots& roots, const std::set<int>& claimed);

}  // namespace comm::detail
