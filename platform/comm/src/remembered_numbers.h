#pragma once
// $CONFIG/com-numbers: the COM number the automatic map gave each device,
// kept by the device's identity, one "COMn identity" line each. Numbers are
// only ever added; a user frees one by deleting its line.
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "files/file_ops.h"

namespace comm::detail {

struct RememberedNumbers {
  std::map<std::string, int> byIdentity;
  std::set<int> numbers;
};

// Lines that are no entry, and an entry whose number or identity an earlier
// line holds, are passed over (and kept in the file).
RememberedNumbers ParseRememberedNumbers(std::string_view text);

// What the file holds; nothing when it is missing or cannot be read.
RememberedNumbers LoadRememberedNumbers(const std::string& config);

// Gives each of `identities` that `known` lacks the lowest number that is
// neither remembered nor in `claimed`, in the order given; the lines to add.
std::string NumberNewDevices(RememberedNumbers& known, const std::vector<std::string>& identities,
                             const std::set<int>& claimed);

// NumberNewDevices on what the file holds now, under its lock (another
// process may be numbering its devices at the same moment), and the file
// replaced whole with the new lines added. `known` is what the numbers are
// afterwards, also when the file could not be written.
files::IoResult RememberNewDevices(const std::string& config,
                                   const std::vector<std::string>& identities,
                                   const std::set<int>& claimed, RememberedNumbers& known,
                                   files::FileOps& ops = files::DefaultFileOps());

}  // namespace comm::detail
