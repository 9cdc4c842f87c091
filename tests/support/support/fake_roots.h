#pragma once
// A private $CONFIG (with its ports folder), /sys (with class/tty) and /dev
// in a fresh temporary folder, removed with everything in it: the device
// roots a test hands straight to the code it checks. Unlike ConfigFolder it
// installs nothing process-wide. It builds the sysfs of a machine the way
// the kernel lays it out: tty entries with their device and driver links,
// USB devices with their attributes.
#include <string>
#include <utility>
#include <vector>

#include "comm/com_names.h"

namespace comm::testing {

using Attributes = std::vector<std::pair<std::string, std::string>>;

class FakeRoots {
 public:
  // The folder is /tmp/<prefix>XXXXXX; throws std::system_error when it
  // cannot be made.
  explicit FakeRoots(const char* prefix);
  ~FakeRoots();
  FakeRoots(const FakeRoots&) = delete;
  FakeRoots& operator=(const FakeRoots&) = delete;

  const std::string& root() const { return root_; }
  const DeviceRoots& roots() const { return roots_; }

  // <sysfs>/devices/<path> with one file per attribute; its full path.
  std::string Device(const std::string& path, const Attributes& attributes = {}) const;
  // A USB device below the first root hub (path "usb1/1-1" and so on).
  std::string UsbDevice(const std::string& path, const Attributes& attributes) const;
  // The device is bound to <sysfs>/bus/<bus>/drivers/<driver>.
  void BindDriver(const std::string& deviceDir, const std::string& bus,
                  const std::string& driver) const;
  // /sys/class/tty/<tty>, its device link to `deviceDir` when one is given,
  // and its type attribute (the serial core's port type) when not negative.
  void Tty(const std::string& tty, const std::string& deviceDir = {}, int type = -1) const;
  // Removes /sys/class/tty/<tty> (not its device).
  void RemoveTty(const std::string& tty) const;

 private:
  std::string root_;
  DeviceRoots roots_;
};

}  // namespace comm::testing
