#pragma once
// The ports folder ($CONFIG/ports/COMn links): the user's or an emulator's
// own COM numbers, which the automatic map leaves alone.
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "comm/com_names.h"

namespace comm::detail {

// A positive decimal without leading zeros that fits an int.
std::optional<int> ParsePositive(std::string_view digits);

// What the folder maps COMn to, if it has an entry for n. An entry that is
// not a link to a terminal device claims n but resolves to nothing.
struct PortsEntry {
  bool present = false;
  std::optional<std::string> device;
  std::string link;
};
PortsEntry LookUpPortsFolder(const DeviceRoots& roots, int n);

// The numbers the folder holds.
std::set<int> ClaimedNumbers(const DeviceRoots& roots);

}  // namespace comm::detail
