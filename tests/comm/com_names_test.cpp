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
#include "support/fake_system.h"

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

// Binvane's form: the number as atol reads it after "COM".
TEST(ParseComName, LeadingFormReadsTheNumberAsAtolDoes) {
  struct Case {
    const char* name;
    std::optional<int> number;
  } cases[] = {
      {"COM3", 3},
      {"com12", 12},
      {"COM 7", 7},
      {"COM\t+7", 7},
      {"COM7x", 7},
      {"COM03", 3},
      {"COM99999999999", INT_MAX},
      {"COM0", {}},
      {"COM-2", {}},
      {"COM", {}},
      {"COMX", {}},
      {"CO", {}},
      {"\\\\.\\COM3", {}},
      {" COM3", {}},
      {"LPT1", {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ParseComName(c.name, ComNameForm::Leading), c.number) << c.name;
  EXPECT_EQ(ComName(12), "COM12");
}

// Names in the ports folder and the COM numbers file, as we write them.
TEST(ParseComName, EntryFormTakesOnlyTheNameAsWritten) {
  struct Case {
    const char* name;
    std::optional<int> number;
  } cases[] = {
      {"COM3", 3}, {"COM12", 12}, {"com3", {}},  {"COM03", {}},       {"COM0", {}},
      {"COM", {}}, {"COM3x", {}}, {"COM 3", {}}, {"\\\\.\\COM3", {}}, {"COM3.tmp.1.0", {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ParseComName(c.name, ComNameForm::Entry), c.number) << c.name;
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
  // The 8250 driver's legacy ports: ttyS0 and ttyS2 have a UART behind
  // them, ttyS1 is a phantom the driver reports as PORT_UNKNOWN.
  const std::string legacy = fake_.Device("platform/serial8250");
  fake_.BindDriver(legacy, "platform", "serial8250");
  for (auto [tty, type] : {std::pair{"ttyS0", 4}, {"ttyS1", 0}, {"ttyS2", 4}}) {
    fake_.Tty(tty, legacy + "/tty/" + tty, type);
    Node(tty);
  }
  // A PCI card's port after the phantom: its number in the list says nothing.
  const std::string card = fake_.Device("pci0000:00/0000:00:1c.0/0000:02:00.0");
  fake_.BindDriver(card, "pci", "serial");
  fake_.Tty("ttyS10", card + "/tty/ttyS10", 4);
  Node("ttyS10");
  AddDevice("ttyS3");  // no type attribute, the ioctl cannot tell: kept
  AddDevice("rfcomm0");
  AddDevice("ttyACM0");
  AddDevice("ttyUSB1");
  AddDevice("ttyUSB0");
  // Board UARTs of the other families: each with its driver, sorted by
  // family and number after the four.
  for (auto [tty, driver] : {std::pair{"ttymxc1", "imx-uart"},
                             {"ttyAMA0", "uart-pl011"},
                             {"ttyAMA1", "uart-pl011"},
                             {"ttySC0", "sc16is7xx"}}) {
    const std::string uart = fake_.Device(std::string("platform/soc/") + tty);
    fake_.BindDriver(uart, "platform", driver);
    fake_.Tty(tty, uart, 4);
    Node(tty);
  }
  // A driver's tty that reports no UART, like a phantom ttyS.
  const std::string absent = fake_.Device("platform/soc/ttyAMA2");
  fake_.BindDriver(absent, "platform", "uart-pl011");
  fake_.Tty("ttyAMA2", absent, 0);
  Node("ttyAMA2");
  // No serial ports: virtual consoles, pseudo-terminals, and ttys without a
  // driver (a device without one, or no device at all).
  for (const char* tty : {"tty0", "tty7", "ptyp0", "ttyp0", "console", "ttyUSBx"}) {
    const std::string dir = fake_.Device(std::string("virtual/") + tty);
    fake_.BindDriver(dir, "platform", "vt");
    fake_.Tty(tty, dir);
    Node(tty);
  }
  fake_.Tty("ttyGS0", fake_.Device("platform/gadget"));
  Node("ttyGS0");
  AddDevice("ttyprintk0");

  std::vector<ComPort> expected = {
      Named(1, "ttyS0"),   Named(2, "ttyS2"),    Named(3, "ttyS3"),   Named(4, "ttyS10"),
      Named(5, "ttyUSB0"), Named(6, "ttyUSB1"),  Named(7, "ttyACM0"), Named(8, "rfcomm0"),
      Named(9, "ttyAMA0"), Named(10, "ttyAMA1"), Named(11, "ttySC0"), Named(12, "ttymxc1"),
  };
  EXPECT_EQ(ListComPorts(roots_), expected);
  for (const ComPort& port : expected)
    EXPECT_EQ(ResolvePortName("COM" + std::to_string(port.number), roots_), port.device);
  EXPECT_EQ(ResolvePortName("COM13", roots_), std::nullopt);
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
      {1, tty_, PortsEntry("COM1"), {}},
      Named(2, "ttyUSB0"),
      Named(3, "ttyUSB1"),
      Named(5, "ttyACM0"),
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
  EXPECT_EQ(ListComPorts(roots_), (std::vector<ComPort>{Named(2, "ttyUSB1")}));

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
  EXPECT_EQ(ListComPorts(roots_), (std::vector<ComPort>{Named(3, "ttyUSB2")}));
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
    fs::remove(roots_.config + "/com-numbers");  // each round a machine of its own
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
