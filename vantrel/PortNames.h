#pragma once
// PORT as the user gives it (COMn or a device path), resolved once.
#include <string>
#include <vector>

#include "comm/resolved_port.h"

namespace vantrel {

std::vector<comm::ResolvedPort> ResolvePorts(
    const std::vector<std::string>& names,
    const comm::DeviceRoots& roots = comm::DeviceRoots::System());

// Every port the map resolves, ascending by COM number.
std::vector<comm::ResolvedPort> AllComPorts(
    const comm::DeviceRoots& roots = comm::DeviceRoots::System());

}  // namespace vantrel
