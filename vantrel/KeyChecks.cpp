#include "vantrel/KeyChecks.h"

#include <optional>

#include "protocol/Frames.h"

namespace vantrel {

namespace {

std::optional<std::string> ValueOf(const std::vector<Assignment>& assignments, const char* key) {
  for (const Assignment& a : assignments)
    if (a.key == key) return a.value;
  return std::nullopt;
}

}  // namespace

std::string CheckTogether(const std::vector<Assignment>& assignments) {
  const auto role = ValueOf(assignments, "role");
  const auto remote = ValueOf(assignments, "remote");
  const auto remoteSet = ValueOf(assignments, "remote_set");
  const bool master = role == "master";
  if (master)
    for (const char* option : {"discoverable", "remote_set"})
      if (ValueOf(assignments, option) == "true")
        return std::string(option) + ": applies to a slave only, and role=master is asked";
  if ((master || remoteSet == "true") && remote && remote->size() != protocol::kAddressLength)
    return std::string("remote: ") + (master ? "a master" : "remote_set") +
           " needs a remote address of exactly 12 characters, not " +
           std::to_string(remote->size()) + " (BD_Address Format Wrong)";
  return {};
}

}  // namespace vantrel
