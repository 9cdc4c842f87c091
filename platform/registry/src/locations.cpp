#include "registry/locations.h"

#include <atomic>

namespace registry {
namespace {
// Read by any thread that opens the registry; set by tests only.
std::atomic<const comm::DeviceRoots*> installed{nullptr};
}  // namespace

comm::DeviceRoots CurrentRoots() {
  const comm::DeviceRoots* roots = installed.load();
  return roots ? *roots : comm::DeviceRoots::System();
}

std::string UserHivePath(const comm::DeviceRoots& roots) { return roots.config + "/HKCU.reg"; }

ScopedRoots::ScopedRoots(comm::DeviceRoots roots) : roots_(std::move(roots)) {
  previous_ = installed.exchange(&roots_);
}

ScopedRoots::~ScopedRoots() { installed.store(previous_); }

}  // namespace registry
