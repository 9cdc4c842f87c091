#pragma once
// Where the registry lives: the user's hive under $CONFIG, the serial map from
// the system's devices. Tests point both elsewhere with ScopedRoots.
#include <string>
#include <string_view>

#include "comm/com_names.h"

namespace registry {

constexpr std::string_view kCurrentUserRoot = "HKEY_CURRENT_USER";
constexpr std::string_view kLocalMachineRoot = "HKEY_LOCAL_MACHINE";

// The installed roots, else comm::DeviceRoots::System() as of now (so a
// changed XDG_CONFIG_HOME takes effect).
comm::DeviceRoots CurrentRoots();

std::string UserHivePath(const comm::DeviceRoots& roots);  // $CONFIG/HKCU.reg

// Installs `roots` until the scope ends; safe to use while other threads
// ask for CurrentRoots().
class ScopedRoots {
 public:
  explicit ScopedRoots(comm::DeviceRoots roots);
  ~ScopedRoots();
  ScopedRoots(const ScopedRoots&) = delete;
  ScopedRoots& operator=(const ScopedRoots&) = delete;

 private:
  comm::DeviceRoots roots_;
};

}  // namespace registry
