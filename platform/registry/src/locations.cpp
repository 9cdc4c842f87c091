#include "registry/locations.h"

namespace registry {
namespace {
const comm::DeviceRoots* installed = nullptr;
}

comm::DeviceRoots CurrentRoots() { return installed ? *installed : comm::DeviceRoots::System(); }

std::string UserHivePath(const comm::DeviceRoots& roots) { return roots.config + "/HKCU.reg"; }

ScopedRoots::ScopedRoots(comm::DeviceRoots roots) : previous_(installed), roots_(std::move(roots)) {
  installed = &roots_;
}

ScopedRoots::~ScopedRoots() { installed = previous_; }

}  // namespace registry
