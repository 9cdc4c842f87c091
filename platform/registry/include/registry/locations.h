#pragma once
// Where the registry lives: the user's hive under $CONFIG, the serial map from
// the system's devices, both under comm::DeviceRoots::System() (which tests
// point elsewhere with comm::ScopedDeviceRoots).
#include <string>
#include <string_view>

#include "comm/device_roots.h"

namespace registry {

constexpr std::string_view kCurrentUserRoot = "HKEY_CURRENT_USER";
constexpr std::string_view kLocalMachineRoot = "HKEY_LOCAL_MACHINE";

std::string UserHivePath(const comm::DeviceRoots& roots);  // $CONFIG/HKCU.reg

}  // namespace registry
