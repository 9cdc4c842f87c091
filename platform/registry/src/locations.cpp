#include "registry/locations.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace registry {
namespace {
// Installed by tests while other threads may ask; the lock keeps a reader
// from copying roots that are being replaced. The newest installed wins, and
// each scope takes out only its own, in whatever order they end.
std::mutex installedMutex;
std::vector<const comm::DeviceRoots*> installed;
}  // namespace

comm::DeviceRoots CurrentRoots() {
  {
    std::lock_guard lock(installedMutex);
    if (!installed.empty()) return *installed.back();
  }
  return comm::DeviceRoots::System();
}

std::string UserHivePath(const comm::DeviceRoots& roots) { return roots.config + "/HKCU.reg"; }

ScopedRoots::ScopedRoots(comm::DeviceRoots roots) : roots_(std::move(roots)) {
  std::lock_guard lock(installedMutex);
  installed.push_back(&roots_);
}

ScopedRoots::~ScopedRoots() {
  std::lock_guard lock(installedMutex);
  installed.erase(std::find(installed.begin(), installed.end(), &roots_));
}

}  // namespace registry
