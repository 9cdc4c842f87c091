#include <map>
#include <mutex>

#include "comm/com_names.h"
#include "comm/testing/backend.h"

namespace comm {

namespace {

std::mutex registryMutex;
std::map<std::string, InProcessFactory>& Registry() {
  static std::map<std::string, InProcessFactory> devices;
  return devices;
}

// "COM3" and "\\.\COM3" are one device; other text is kept as given.
std::string Key(const std::string& name) {
  if (auto n = ParseComName(name)) return ComName(*n);
  return name;
}

}  // namespace

namespace detail {

InProcessFactory FindInProcessDevice(const std::string& name) {
  std::lock_guard lock(registryMutex);
  auto it = Registry().find(Key(name));
  return it == Registry().end() ? InProcessFactory{} : it->second;
}

}  // namespace detail

void RegisterInProcessDevice(const std::string& comName, InProcessFactory factory) {
  // From the first registration on, Port::Open asks the registry first.
  detail::InstallDeviceOverride(&detail::FindInProcessDevice);
  std::lock_guard lock(registryMutex);
  Registry()[Key(comName)] = std::move(factory);
}

void UnregisterInProcessDevice(const std::string& comName) {
  std::lock_guard lock(registryMutex);
  Registry().erase(Key(comName));
}

}  // namespace comm
