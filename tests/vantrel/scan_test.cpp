// Which ports a scan passes over: the kernel console as sysfs names it,
// found by the name the device is mapped under or by the device itself.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "PortNames.h"
#include "support/fake_roots.h"
#include "support/pty_fixture.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;

class KernelConsole : public comm::testing::PtyTest {
 protected:
  void Console(const std::string& text) {
    fs::create_directories(fake_.roots().sysfs + "/class/tty/console");
    std::ofstream(fake_.roots().sysfs + "/class/tty/console/active") << text;
  }
  // A device node of the fake /dev that is the pseudo-terminal.
  std::string Node(const std::string& name) {
    const std::string path = fake_.roots().dev + "/" + name;
    fs::create_symlink(pty.slavePath(), path);
    return path;
  }
  comm::testing::FakeRoots fake_{"vantrel_scan_"};
};

TEST_F(KernelConsole, IsNamedByTheSysfsList) {
  Console("tty0 ttyS0\n");
  EXPECT_EQ(KernelConsoles(fake_.roots()), (std::set<std::string>{"tty0", "ttyS0"}));
  const std::set<std::string> consoles = KernelConsoles(fake_.roots());
  EXPECT_TRUE(IsKernelConsole(NamePort(Node("ttyS0"), fake_.roots()), consoles));
  EXPECT_FALSE(IsKernelConsole(NamePort(Node("ttyUSB0"), fake_.roots()), consoles));
  // The device itself, whatever it is reached through.
  const std::string pts = pty.slavePath().substr(pty.slavePath().rfind('/') + 1);
  EXPECT_TRUE(IsKernelConsole(NamePort(Node("ttyUSB1"), fake_.roots()), {pts}));
  // A name that resolves to nothing is no console.
  EXPECT_FALSE(IsKernelConsole(NamePort(fake_.roots().dev + "/ttyS9", fake_.roots()), consoles));
}

TEST_F(KernelConsole, NoneWhenSysfsTellsNothing) {
  EXPECT_TRUE(KernelConsoles(fake_.roots()).empty());
  Console("");
  EXPECT_TRUE(KernelConsoles(fake_.roots()).empty());
  EXPECT_FALSE(IsKernelConsole(NamePort(Node("ttyS0"), fake_.roots()), {}));
}

}  // namespace
}  // namespace vantrel
