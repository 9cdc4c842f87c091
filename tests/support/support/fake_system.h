#pragma once
// A machine for the port map: private $CONFIG, /sys and /dev (FakeRoots)
// whose device nodes are links to a real pseudo-terminal slave, the one
// kind of terminal a test can make.
#include <filesystem>
#include <fstream>
#include <string>

#include "support/fake_roots.h"
#include "support/pty_fixture.h"

namespace comm::testing {

class FakeSystem : public PtyTest {
 protected:
  void SetUp() override {
    PtyTest::SetUp();
    if (IsSkipped()) return;
    tty_ = std::filesystem::canonical(pty.slavePath());
  }

  // A /sys/class/tty entry with its /dev node; `type` is the serial port
  // type attribute (0 = PORT_UNKNOWN), -1 for none.
  void AddDevice(const std::string& name, int type = -1, bool withNode = true) {
    fake_.Tty(name, {}, type);
    if (withNode) Node(name);
  }
  void Node(const std::string& name) { std::filesystem::create_symlink(tty_, Dev(name)); }
  void Link(const std::string& comName, const std::string& target) {
    std::filesystem::create_symlink(target, PortsEntry(comName));
  }
  std::string File(const std::string& name) {
    std::string path = root_ + "/" + name;
    std::ofstream(path) << "not a device\n";
    return path;
  }
  std::string Dev(const std::string& name) const { return roots_.dev + "/" + name; }
  std::string PortsEntry(const std::string& comName) const {
    return roots_.config + "/ports/" + comName;
  }
  // A port of the automatic map kept by the tty's name.
  ComPort Named(int number, const std::string& tty) const {
    return {number, Dev(tty), {}, "tty " + tty};
  }

  FakeRoots fake_{"com_names_"};
  const std::string& root_ = fake_.root();
  const DeviceRoots& roots_ = fake_.roots();
  std::string tty_;
};

}  // namespace comm::testing
