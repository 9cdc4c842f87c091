// Which ports a scan passes over: the kernel console as sysfs names it,
// found by the name the device is mapped under or by the device itself.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "comm/resolved_port.h"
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

bool IsConsole(const std::string& path, const comm::DeviceRoots& roots) {
  return comm::ResolvePort(path, roots).kernelConsole;
}

TEST_F(KernelConsole, IsNamedByTheSysfsList) {
  Console("tty0 ttyS0\n");
  EXPECT_TRUE(IsConsole(Node("ttyS0"), fake_.roots()));
  EXPECT_FALSE(IsConsole(Node("ttyUSB0"), fake_.roots()));
  // The device itself, whatever it is reached through.
  const std::string pts = pty.slavePath().substr(pty.slavePath().rfind('/') + 1);
  Console(pts + "\n");
  EXPECT_TRUE(IsConsole(Node("ttyUSB1"), fake_.roots()));
  // A name that resolves to nothing is no console.
  Console("tty0 ttyS9\n");
  EXPECT_FALSE(IsConsole(fake_.roots().dev + "/ttyS9", fake_.roots()));
}

TEST_F(KernelConsole, NoneWhenSysfsTellsNothing) {
  EXPECT_FALSE(IsConsole(Node("ttyS0"), fake_.roots()));
  Console("");
  EXPECT_FALSE(IsConsole(Node("ttyS1"), fake_.roots()));
}

}  // namespace
}  // namespace vantrel
