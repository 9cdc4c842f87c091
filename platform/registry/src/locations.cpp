#include "registry/locations.h"

namespace registry {

std::string UserHivePath(const comm::DeviceRoots& roots) { return roots.config + "/HKCU.reg"; }

}  // namespace registry
