#pragma once
// A private $CONFIG (with its ports folder), /sys (with class/tty) and /dev
// in a fresh temporary folder, removed with everything in it: the device
// roots a test hands straight to the code it checks. Unlike ConfigFolder it
// installs nothing process-wide.
#include <string>

#include "comm/com_names.h"

namespace comm::testing {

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

 private:
  std::string root_;
  DeviceRoots roots_;
};

}  // namespace comm::testing
