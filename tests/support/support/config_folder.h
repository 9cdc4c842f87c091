#pragma once
// A private configuration folder for one test: $XDG_CONFIG_HOME points into
// a fresh temporary folder (the old value comes back afterwards) that holds
// vantrel/ports, and an empty fake /sys and /dev are installed as the device
// roots, so no serial device of this machine shows up in a list.
#include <optional>
#include <string>

#include "comm/com_names.h"
#include "registry/locations.h"

namespace registry::testing {

class ConfigFolder {
 public:
  ConfigFolder();  // throws std::system_error when the folder cannot be made
  ~ConfigFolder();
  ConfigFolder(const ConfigFolder&) = delete;
  ConfigFolder& operator=(const ConfigFolder&) = delete;

  const std::string& home() const { return home_; }            // $XDG_CONFIG_HOME
  const std::string& config() const { return roots_.config; }  // $CONFIG
  const comm::DeviceRoots& roots() const { return roots_; }

 private:
  std::string home_;
  std::optional<std::string> savedXdg_;
  comm::DeviceRoots roots_;
  std::optional<comm::ScopedDeviceRoots> installed_;
};

}  // namespace registry::testing
