// Where the port layer and the registry look: the roots a test installs, and
// what comes back when its scope ends, in any order and while other threads
// ask; from outside, VANTREL_SYSFS.
#include "comm/device_roots.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <optional>
#include <thread>

namespace comm::testing {
namespace {

DeviceRoots Roots(const std::string& name) {
  return {"/" + name + "/config", "/" + name + "/sys", "/" + name + "/dev"};
}

TEST(ScopedDeviceRoots, NewestWinsAndEachScopeTakesOutOnlyItsOwn) {
  const std::string system = DeviceRoots::System().sysfs;
  std::optional<ScopedDeviceRoots> outer(Roots("outer"));
  std::optional<ScopedDeviceRoots> inner(Roots("inner"));
  EXPECT_EQ(DeviceRoots::System().config, "/inner/config");
  outer.reset();  // ends first, though installed first
  EXPECT_EQ(DeviceRoots::System().config, "/inner/config");
  inner.reset();
  EXPECT_EQ(DeviceRoots::System().sysfs, system);
}

TEST(ScopedDeviceRoots, ReadersOnOtherThreadsSeeWholeRoots) {
  std::atomic<bool> stop{false};
  std::atomic<int> torn{0};
  std::thread reader([&] {
    while (!stop) {
      DeviceRoots r = DeviceRoots::System();
      // Each installed set is one name throughout; a mix would be torn.
      if (r.config.rfind("/a/", 0) == 0 && r.dev != "/a/dev") ++torn;
      if (r.config.rfind("/b/", 0) == 0 && r.dev != "/b/dev") ++torn;
    }
  });
  for (int i = 0; i < 2000; ++i) {
    ScopedDeviceRoots a(Roots("a"));
    ScopedDeviceRoots b(Roots("b"));
  }
  stop = true;
  reader.join();
  EXPECT_EQ(torn, 0);
}

TEST(DeviceRoots, SysfsFromTheEnvironmentWhenAbsolute) {
  const char* saved = getenv("VANTREL_SYSFS");
  const std::string old = saved ? saved : "";
  setenv("VANTREL_SYSFS", "/tmp/no-serial-ports", 1);
  EXPECT_EQ(DeviceRoots::System().sysfs, "/tmp/no-serial-ports");
  EXPECT_EQ(DeviceRoots::System().dev, "/dev");
  setenv("VANTREL_SYSFS", "relative", 1);  // ignored, as XDG_CONFIG_HOME's would be
  EXPECT_EQ(DeviceRoots::System().sysfs, "/sys");
  {
    ScopedDeviceRoots installed(Roots("t"));  // what a process installs wins
    EXPECT_EQ(DeviceRoots::System().sysfs, "/t/sys");
  }
  if (saved)
    setenv("VANTREL_SYSFS", old.c_str(), 1);
  else
    unsetenv("VANTREL_SYSFS");
}

}  // namespace
}  // namespace comm::testing
