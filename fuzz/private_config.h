#pragma once
#include <stdlib.h>

#include <string>

#include "comm/device_roots.h"
#include "fuzz_input.h"

namespace fuzz {

// For a target that runs a program's window: $XDG_CONFIG_HOME and the
// device roots point into the scratch folder, so no port of this machine is
// listed and nothing of the user's is read or written.
inline void UsePrivateConfig() {
  const std::string& dir = ScratchDir();
  setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
  static comm::ScopedDeviceRoots roots(comm::DeviceRoots{dir + "/vantrel", dir, dir});
}

}  // namespace fuzz
