#pragma once
// Ports folder entries that claim no number: links left behind by a program
// that ended without removing them.
#include <optional>
#include <string>
#include <vector>

#include "comm/device_roots.h"

namespace comm {

// Why the ports folder entry `link` is stale, if it is: its target is gone,
// or its target is a pseudo-terminal younger than the link (the terminal it
// was made for is gone and its number went to another, which another
// program uses). nullopt for anything else.
std::optional<std::string> StaleReason(const std::string& link);

struct StaleLink {
  int number;
  std::string link, target, why;
};

// Every stale COMn entry of the ports folder, ascending by number.
std::vector<StaleLink> StalePortsLinks(const DeviceRoots& roots = DeviceRoots::System());

}  // namespace comm
