// Where the registry looks: the roots a test installs, and what comes back
// when its scope ends, in any order and while other threads ask.
#include "registry/locations.h"

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <thread>

namespace registry::testing {
namespace {

comm::DeviceRoots Roots(const std::string& name) {
  return {"/" + name + "/config", "/" + name + "/sys", "/" + name + "/dev"};
}

TEST(ScopedRoots, NewestWinsAndEachScopeTakesOutOnlyItsOwn) {
  const std::string system = CurrentRoots().sysfs;
  std::optional<ScopedRoots> outer(Roots("outer"));
  std::optional<ScopedRoots> inner(Roots("inner"));
  EXPECT_EQ(CurrentRoots().config, "/inner/config");
  outer.reset();  // ends first, though installed first
  EXPECT_EQ(CurrentRoots().config, "/inner/config");
  inner.reset();
  EXPECT_EQ(CurrentRoots().sysfs, system);
}

TEST(ScopedRoots, ReadersOnOtherThreadsSeeWholeRoots) {
  std::atomic<bool> stop{false};
  std::atomic<int> torn{0};
  std::thread reader([&] {
    while (!stop) {
      comm::DeviceRoots r = CurrentRoots();
      // Each installed set is one name throughout; a mix would be torn.
      if (r.config.rfind("/a/", 0) == 0 && r.dev != "/a/dev") ++torn;
      if (r.config.rfind("/b/", 0) == 0 && r.dev != "/b/dev") ++torn;
    }
  });
  for (int i = 0; i < 2000; ++i) {
    ScopedRoots a(Roots("a"));
    ScopedRoots b(Roots("b"));
  }
  stop = true;
  reader.join();
  EXPECT_EQ(torn, 0);
}

}  // namespace
}  // namespace registry::testing
