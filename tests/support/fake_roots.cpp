#include "support/fake_roots.h"

#include <stdlib.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

namespace comm::testing {

FakeRoots::FakeRoots(const char* prefix) {
  std::string pattern = std::string("/tmp/") + prefix + "XXXXXX";
  if (!mkdtemp(pattern.data())) throw std::system_error(errno, std::generic_category(), "mkdtemp");
  root_ = pattern;
  roots_ = {root_ + "/config", root_ + "/sys", root_ + "/dev"};
  std::filesystem::create_directories(roots_.config + "/ports");
  std::filesystem::create_directories(roots_.sysfs + "/class/tty");
  std::filesystem::create_directories(roots_.dev);
}

FakeRoots::~FakeRoots() {
  std::error_code ignored;
  std::filesystem::remove_all(root_, ignored);
}

}  // namespace comm::testing
