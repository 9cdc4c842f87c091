#pragma once
// Where the port layer looks: $CONFIG (the ports folder, the COM numbers,
// the hive), sysfs (the system's serial devices) and /dev. Every lookup that
// is not handed roots of its own asks DeviceRoots::System(), so there is one
// way to point them elsewhere: ScopedDeviceRoots in a process, VANTREL_SYSFS
// from outside (./run points it at an empty folder, so that a scan finds the
// emulators' ports alone).
#include <string>

namespace comm {

struct DeviceRoots {
  std::string config;  // $CONFIG (holds ports/COMn links)
  std::string sysfs = "/sys";
  std::string dev = "/dev";
  // The newest installed ScopedDeviceRoots, else as of now
  // ${XDG_CONFIG_HOME:-$HOME/.config}/vantrel, ${VANTREL_SYSFS:-/sys}, /dev.
  static DeviceRoots System();
  bool operator==(const DeviceRoots&) const = default;
};

std::string ConfigDir();  // ${XDG_CONFIG_HOME:-$HOME/.config}/vantrel

// Installs `roots` as DeviceRoots::System() until the scope ends (tests,
// fuzz targets); safe while other threads ask. The newest installed wins, and
// each scope takes out only its own, in whatever order they end.
class ScopedDeviceRoots {
 public:
  explicit ScopedDeviceRoots(DeviceRoots roots);
  ~ScopedDeviceRoots();
  ScopedDeviceRoots(const ScopedDeviceRoots&) = delete;
  ScopedDeviceRoots& operator=(const ScopedDeviceRoots&) = delete;

 private:
  DeviceRoots roots_;
};

}  // namespace comm
