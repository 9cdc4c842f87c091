// COM names: parsing, resolution through the ports folder and the automatic
// map, and enumeration of fake sysfs trees.
#include "comm/com_names.h"

#include <gtest/gtest.h>
#include <linux/serial.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <climits>
#include <filesystem>
#include <fstream>

#include "comm/testing/os.h"
#include "support/fake_roots.h"
#include "support/pty_fixture.h"

namespace comm::testing {
namespace {

namespace fs = std::filesystem;

TEST(ParseComName, AcceptsOnlyPositiveNumbersWithoutLeadingZeros) {
  struct Case {
    const char* name;
    std::optional<int> number;
  } cases[] = {
      {"COM3", 3},          {"\\\\.\\COM3", 3},
      {"COM10", 10},        {"com4", 4},
      {"\\\\.\\cOm12", 12}, {"COM2147483647", INT_MAX},
      {"COM0", {}},         {"COM03", {}},
      {"\\\\.\\COM03", {}}, {"\\\\.\\COM0", {}},
      {"\\\\.\\COMx", {}},  {"\\\\.\\COM", {}},
      {"COM", {}},          {"COM3x", {}},
      {"COM 3", {}},        {"COM-2", {}},
      {"COM+2", {}},        {"COM2147483648", {}},
      {"LPT1", {}},         {"\\\\.\\\\\\.\\COM3", {}},
      {"\\\\?\\COM3", {}},  {" COM3", {}},
      {"COM3 ", {}},        {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseComName(c.name), c.number) << c.name;
}

class ConfigDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Save("XDG_CONFIG_HOME", xdg_);
    Save("HOME", home_);
  }
  void TearDown() override {
    Restore("XDG_CONFIG_HOME", xdg_);
    Restore("HOME", home_);
  }

 private:
  static void Save(const char* name, std::optional<std::string>& slot) {
    if (const char* v = getenv(name)) slot = v;
  }
  static void Restore(const char* name, const std::optional<std::string>& slot) {
    if (slot) {
      setenv(name, slot->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }
  std::optional<std::string> xdg_, home_;
};

TEST_F(ConfigDirTest, FollowsXdgConfigHomeThenHome) {
  setenv("HOME", "/home/ann", 1);
  setenv("XDG_CONFIG_HOME", "/cfg", 1);
  EXPECT_EQ(ConfigDir(), "/cfg/vantrel");
  EXPECT_EQ(DeviceRoots::System().config, "/cfg/vantrel");
  setenv("XDG_CONFIG_HOME", "", 1);
  EXPECT_EQ(ConfigDir(), "/home/ann/.config/vantrel");
  // A relative value would make the folder depend on the working directory.
  setenv("XDG_CONFIG_HOME", "cfg", 1);
  EXPECT_EQ(ConfigDir(), "/home/ann/.config/vantrel");
  unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(ConfigDir(), "/home/ann/.config/vantrel");
}

TEST_F(ConfigDirTest, WithoutHomeUsesThePasswordEntry) {
  unsetenv("XDG_CONFIG_HOME");
  unsetenv("HOME");
  std::string dir = ConfigDir();
  EXPECT_EQ(dir.front(), '/') << dir;
  EXPECT_TRUE(dir.ends_with("/.config/vantrel")) << dir;
}

// A private $CONFIG, /sys and /dev. Nodes in the fake /dev are links to a
// real pseudo-terminal slave, the one kind of terminal a test can make.
class FakeSystem : public testing::PtyTest {
 protected:
  void SetUp() override {
    PtyTest::SetUp();
    if (IsSkipped()) return;
    tty_ = fs::canonical(pty.slavePath());
  }

  // A /sys/class/tty entry with its /dev node; `type` is the serial port
  // type attribute (0 = PORT_UNKNOWN), -1 for none.
  void AddDevice(const std::string& name, int type = -1, bool withNode = true) {
    fs::create_directories(roots_.sysfs + "/class/tty/" + name);
    if (type >= 0) std::ofstream(roots_.sysfs + "/class/tty/" + name + "/type") << type << "\n";
    if (withNode) fs::create_symlink(tty_, roots_.dev + "/" + name);
  }
  void Link(const std::string& comName, const std::string& target) {
    fs::create_symlink(target, roots_.config + "/ports/" + comName);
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

  FakeRoots fake_{"com_names_"};
  const std::string& root_ = fake_.root();
  const DeviceRoots& roots_ = fake_.roots();
  std::string tty_;
};

TEST_F(FakeSystem, ResolvesNamesAndTypedPaths) {
  Link("COM3", tty_);
  Link("COM4", File("plain"));
  Link("COM5", root_ + "/gone");
  Link("COM6", "/dev/null");
  struct Case {
    std::string name;
    std::optional<std::string> device;
  } cases[] = {
      {"COM3", tty_},
      {"\\\\.\\COM3", tty_},
      {"\\\\.\\COM03", {}},
      {"COM0", {}},
      {"COM4", {}},       // link to a regular file
      {"COM5", {}},       // dangling link
      {"COM6", {}},       // a character device that is no terminal
      {"COM7", {}},       // nothing anywhere
      {tty_, tty_},       // typed terminal path
      {"/dev/null", {}},  // character device, not a tty
      {File("regular"), {}},
      {root_ + "/missing", {}},
      {"dev/null", {}},  // relative: would depend
                         // on the working
                         // directory
      {"\\\\.\\" + tty_, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(ResolvePortName(c.name, roots_), c.device) << c.name;
}

TEST_F(FakeSystem, EnumeratesSerialFamiliesInOrderWithoutPhantoms) {
  AddDevice("ttyS10", 4);
  AddDevice("ttyS2", 4);
  AddDevice("ttyS0", 4);
  AddDevice("ttyS1", 0);  // PORT_UNKNOWN: a phantom 8250 port
  AddDevice("ttyS3");     // no type attribute, the ioctl cannot tell: kept
  AddDevice("rfcomm0");
  AddDevice("ttyACM0");
  AddDevice("ttyUSB1");
  AddDevice("ttyUSB0");
  AddDevice("tty0");  // virtual consoles and the like are no serial ports
  AddDevice("console");
  AddDevice("ttyUSBx");

  std::vector<ComPort> expected = {
      {1, Dev("ttyS0"), {}},   {2, Dev("ttyS2"), {}},   {3, Dev("ttyS3"), {}},
      {4, Dev("ttyS10"), {}},  {5, Dev("ttyUSB0"), {}}, {6, Dev("ttyUSB1"), {}},
      {7, Dev("ttyACM0"), {}}, {8, Dev("rfcomm0"), {}},
  };
  EXPECT_EQ(ListComPorts(roots_), expected);
  for (const ComPort& port : expected)
    EXPECT_EQ(ResolvePortName("COM" + std::to_string(port.number), roots_), port.device);
  EXPECT_EQ(ResolvePortName("COM9", roots_), std::nullopt);
}

TEST_F(FakeSystem, PortsFolderClaimsNumbersUnlessItsLinkDangles) {
  AddDevice("ttyUSB0");
  AddDevice("ttyUSB1");
  AddDevice("ttyACM0");
  Link("COM1", tty_);
  Link("COM3", root_ + "/gone");  // its emulator was killed: the number is free again
  std::ofstream(roots_.config + "/ports/COM4") << "not a link\n";  // claims, resolves to nothing
  Link("com2", tty_);  // not the name the folder is looked up by

  std::vector<ComPort> expected = {
      {1, tty_, PortsEntry("COM1")},
      {2, Dev("ttyUSB0"), {}},
      {3, Dev("ttyUSB1"), {}},
      {5, Dev("ttyACM0"), {}},
  };
  EXPECT_EQ(ListComPorts(roots_), expected);
  EXPECT_EQ(ResolvePortName("COM3", roots_), Dev("ttyUSB1"));
  EXPECT_EQ(ResolvePortName("COM4", roots_), std::nullopt);
}

TEST_F(FakeSystem, DeviceThatVanishesBetweenListingAndUse) {
  AddDevice("ttyUSB0");
  AddDevice("ttyUSB1");
  ASSERT_EQ(ListComPorts(roots_).size(), 2u);

  // The node goes first (udev), the sysfs entry may linger: COM1 resolves to
  // nothing and the other port keeps its number.
  fs::remove(Dev("ttyUSB0"));
  EXPECT_EQ(ResolvePortName("COM1", roots_), std::nullopt);
  EXPECT_EQ(ResolvePortName("COM2", roots_), Dev("ttyUSB1"));
  EXPECT_EQ(ListComPorts(roots_), (std::vector<ComPort>{{2, Dev("ttyUSB1"), {}}}));

  // Then the whole device is gone.
  fs::remove_all(roots_.sysfs + "/class/tty/ttyUSB0");
  fs::remove(Dev("ttyUSB1"));
  EXPECT_EQ(ResolvePortName("COM1", roots_), std::nullopt);
  EXPECT_EQ(ResolvePortName("COM2", roots_), std::nullopt);
  EXPECT_TRUE(ListComPorts(roots_).empty());
}

TEST_F(FakeSystem, NodeThatIsNoTerminalIsNotListed) {
  AddDevice("ttyUSB0", -1, false);
  fs::create_symlink("/dev/null", Dev("ttyUSB0"));
  AddDevice("ttyUSB1", -1, false);
  std::ofstream(Dev("ttyUSB1")) << "x";
  AddDevice("ttyUSB2");
  EXPECT_EQ(ListComPorts(roots_), (std::vector<ComPort>{{3, Dev("ttyUSB2"), {}}}));
}

// A driver with a dynamic major is recognised by its sysfs tty class entry.
TEST_F(FakeSystem, SysfsTtyClassMakesADeviceATerminal) {
  struct stat st;
  ASSERT_EQ(stat("/dev/null", &st), 0);
  std::string entry = roots_.sysfs + "/dev/char/" + std::to_string(major(st.st_rdev)) + ":" +
                      std::to_string(minor(st.st_rdev));
  fs::create_directories(entry);
  fs::create_symlink("../../class/tty", entry + "/subsystem");
  EXPECT_EQ(ResolvePortName("/dev/null", roots_), "/dev/null");

  fs::remove(entry + "/subsystem");
  fs::create_symlink("../../class/mem", entry + "/subsystem");
  EXPECT_EQ(ResolvePortName("/dev/null", roots_), std::nullopt);
}

// Without a type attribute the 8250 driver is asked, through the OS seam
// like every other call on a device.
class SerialTypeOs : public Os {
 public:
  explicit SerialTypeOs(int type) : type_(type) {}
  int Open(const char* path, int flags) override {
    opened.push_back(path);
    return Os::Open(path, flags);
  }
  int Ioctl(int fd, unsigned long request, void* arg) override {
    if (request != TIOCGSERIAL) return Os::Ioctl(fd, request, arg);
    static_cast<serial_struct*>(arg)->type = type_;
    return 0;
  }
  std::vector<std::string> opened;

 private:
  int type_;
};

TEST_F(FakeSystem, PhantomCheckWithoutSysfsTypeAsksTheDriverThroughTheOsSeam) {
  AddDevice("ttyS0");  // no type attribute
  AddDevice("ttyUSB0");
  for (int type : {PORT_UNKNOWN, PORT_16550A}) {
    SerialTypeOs os(type);
    ScopedOs scoped(os);
    std::vector<ComPort> ports = ListComPorts(roots_);
    EXPECT_EQ(os.opened, std::vector<std::string>{Dev("ttyS0")}) << type;
    ASSERT_FALSE(ports.empty());
    EXPECT_EQ(ports[0].device, type == PORT_UNKNOWN ? Dev("ttyUSB0") : Dev("ttyS0")) << type;
  }
}

TEST_F(FakeSystem, MissingFoldersGiveAnEmptyList) {
  DeviceRoots nowhere{root_ + "/none", root_ + "/none", root_ + "/none"};
  EXPECT_TRUE(ListComPorts(nowhere).empty());
  EXPECT_EQ(ResolvePortName("COM1", nowhere), std::nullopt);
}

}  // namespace
}  // namespace comm::testing
