// COM numbers that stay with their device: the automatic map remembers in
// $CONFIG/com-numbers which device each number was first given to, by the
// device's identity, so replugs, renumbered ttyUSB names and ports links
// that come and go move no number.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <latch>
#include <set>
#include <sstream>
#include <thread>

#include "comm/com_names.h"
#include "support/fake_system.h"

namespace comm::testing {
namespace {

namespace fs = std::filesystem;

std::string Read(const std::string& path) {
  std::ostringstream text;
  text << std::ifstream(path).rdbuf();
  return text.str();
}

class ComNumbers : public FakeSystem {
 protected:
  // A USB device in socket `socket` of the first root hub.
  std::string Adapter(const std::string& socket, const Attributes& attributes) {
    return fake_.UsbDevice("usb1/" + socket, attributes);
  }
  // Its first interface shows up as `tty`: a usb-serial port below the
  // interface (ttyUSB), or the interface itself (ttyACM).
  void Plug(const std::string& tty, const std::string& usbDir) {
    std::string interface = usbDir + "/" + fs::path(usbDir).filename().string() + ":1.0";
    fake_.Tty(tty, tty.starts_with("ttyUSB") ? interface + "/" + tty : interface);
    if (!fs::exists(fs::symlink_status(Dev(tty)))) Node(tty);
  }
  void Unplug(const std::string& tty) {
    fake_.RemoveTty(tty);
    fs::remove(Dev(tty));
  }
  // COM number → device, as a user sees the list.
  std::map<int, std::string> Numbers() const {
    std::map<int, std::string> numbers;
    for (const ComPort& port : ListComPorts(roots_)) numbers[port.number] = port.device;
    return numbers;
  }
  std::string KeptBy(int number) const {
    for (const ComPort& port : ListComPorts(roots_))
      if (port.number == number) return port.keptBy;
    return "(not listed)";
  }
  std::string NumbersFile() const { return roots_.config + "/com-numbers"; }
};

Attributes Ftdi(const std::string& serial) {
  Attributes a = {{"idVendor", "0403"}, {"idProduct", "6001"}, {"product", "FT232R USB UART"}};
  if (!serial.empty()) a.push_back({"serial", serial});
  return a;
}

// Swapped ttyUSB names (another enumeration order after a reboot) and
// replugs: each adapter keeps its number, by serial number where it has
// one, else by the socket it is plugged into.
TEST_F(ComNumbers, UsbAdaptersKeepTheirNumbersWhenTheirTtyNamesSwap) {
  struct Case {
    const char* what;
    std::string serialA, serialB;
    std::string keptByA, keptByB;
  } cases[] = {
      {"by serial number", "A10K3R", "B77Q2X", "usb 0403:6001 serial A10K3R, interface 1.0",
       "usb 0403:6001 serial B77Q2X, interface 1.0"},
      {"by socket", "", "", "usb 0403:6001 at 1-1, interface 1.0",
       "usb 0403:6001 at 1-2, interface 1.0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(NumbersFile());
    for (const char* tty : {"ttyS0", "ttyUSB0", "ttyUSB1"})
      if (fs::exists(roots_.sysfs + "/class/tty/" + tty)) Unplug(tty);
    fs::remove_all(roots_.sysfs + "/devices");
    AddDevice("ttyS0", 4);
    const std::string a = Adapter("1-1", Ftdi(c.serialA));
    const std::string b = Adapter("1-2", Ftdi(c.serialB));
    Plug("ttyUSB0", a);
    Plug("ttyUSB1", b);
    using Map = std::map<int, std::string>;
    ASSERT_EQ(Numbers(), (Map{{1, Dev("ttyS0")}, {2, Dev("ttyUSB0")}, {3, Dev("ttyUSB1")}}));
    EXPECT_EQ(KeptBy(1), "tty ttyS0");
    EXPECT_EQ(KeptBy(2), c.keptByA);
    EXPECT_EQ(KeptBy(3), c.keptByB);

    // The next boot enumerates B first.
    Unplug("ttyUSB0");
    Unplug("ttyUSB1");
    Plug("ttyUSB0", b);
    Plug("ttyUSB1", a);
    EXPECT_EQ(Numbers(), (Map{{1, Dev("ttyS0")}, {2, Dev("ttyUSB1")}, {3, Dev("ttyUSB0")}}));
    EXPECT_EQ(ResolvePortName("COM2", roots_), Dev("ttyUSB1"));
    EXPECT_EQ(KeptBy(2), c.keptByA);

    // A is pulled: its number stays free for it; a new adapter gets the
    // next one, and A comes back to its own.
    Unplug("ttyUSB1");
    EXPECT_EQ(Numbers(), (Map{{1, Dev("ttyS0")}, {3, Dev("ttyUSB0")}}));
    EXPECT_EQ(ResolvePortName("COM2", roots_), std::nullopt);
    Plug("ttyACM0", Adapter("1-3", {{"idVendor", "2341"}, {"idProduct", "0043"}}));
    EXPECT_EQ(Numbers(), (Map{{1, Dev("ttyS0")}, {3, Dev("ttyUSB0")}, {4, Dev("ttyACM0")}}));
    Plug("ttyUSB1", a);
    EXPECT_EQ(
        Numbers(),
        (Map{{1, Dev("ttyS0")}, {2, Dev("ttyUSB1")}, {3, Dev("ttyUSB0")}, {4, Dev("ttyACM0")}}));
    Unplug("ttyACM0");
  }
}

TEST_F(ComNumbers, AnAdapterWithASerialNumberKeepsItsNumberInAnotherSocket) {
  Plug("ttyUSB0", Adapter("1-1", Ftdi("A10K3R")));
  Plug("ttyUSB1", Adapter("1-2", Ftdi("B77Q2X")));
  ASSERT_EQ(ResolvePortName("COM1", roots_), Dev("ttyUSB0"));
  Unplug("ttyUSB0");
  fs::remove_all(roots_.sysfs + "/devices/pci0000:00/0000:00:14.0/usb1/1-1");
  Plug("ttyUSB0", Adapter("1-4", Ftdi("A10K3R")));
  EXPECT_EQ(ResolvePortName("COM1", roots_), Dev("ttyUSB0"));
  EXPECT_EQ(ResolvePortName("COM2", roots_), Dev("ttyUSB1"));
}

// Clones often share one serial number: the first is known by it, the
// others by their sockets, so no two share a number.
TEST_F(ComNumbers, AdaptersSharingASerialNumberAreToldApartBySocket) {
  Plug("ttyUSB0", Adapter("1-1", Ftdi("A50285BI")));
  Plug("ttyUSB1", Adapter("1-2", Ftdi("A50285BI")));
  EXPECT_EQ(Numbers(), (std::map<int, std::string>{{1, Dev("ttyUSB0")}, {2, Dev("ttyUSB1")}}));
  EXPECT_EQ(KeptBy(1), "usb 0403:6001 serial A50285BI, interface 1.0");
  EXPECT_EQ(KeptBy(2), "usb 0403:6001 at 1-2, interface 1.0");
}

// Several ports of one usb-serial interface differ by their port number.
TEST_F(ComNumbers, PortsOfOneInterfaceAreKeptApart) {
  const std::string quad = Adapter("1-1", Ftdi("FT4ABC"));
  for (int port = 0; port < 2; ++port) {
    const std::string tty = "ttyUSB" + std::to_string(port);
    const std::string dir = quad + "/1-1:1.0/" + tty;
    fake_.Device(dir.substr(roots_.sysfs.size() + 9), {{"port_number", std::to_string(port)}});
    fake_.Tty(tty, dir);
    Node(tty);
  }
  EXPECT_EQ(KeptBy(1), "usb 0403:6001 serial FT4ABC, interface 1.0");
  EXPECT_EQ(KeptBy(2), "usb 0403:6001 serial FT4ABC, interface 1.0, port 1");
}

// Starting an emulator on COM1 used to push the machine's ttyS0 to COM2, so
// a program that remembered COM2 opened another device later.
TEST_F(ComNumbers, APortsLinkComingAndGoingLeavesTtyS0Alone) {
  AddDevice("ttyS0", 4);
  AddDevice("ttyUSB0");
  using Map = std::map<int, std::string>;
  const Map before = {{1, Dev("ttyS0")}, {2, Dev("ttyUSB0")}};
  ASSERT_EQ(Numbers(), before);

  // The link wins while it is there; ttyS0 has no number meanwhile rather
  // than another one.
  Link("COM1", tty_);
  EXPECT_EQ(Numbers(), (Map{{1, tty_}, {2, Dev("ttyUSB0")}}));
  EXPECT_EQ(ResolvePortName("COM1", roots_), tty_);
  EXPECT_EQ(ResolvePortName("COM3", roots_), std::nullopt);
  fs::remove(PortsEntry("COM1"));
  EXPECT_EQ(Numbers(), before);

  // A device first seen while a link holds COM3 takes the next free number
  // and keeps it when the link goes.
  Link("COM3", tty_);
  AddDevice("ttyACM0");
  EXPECT_EQ(Numbers(),
            (Map{{1, Dev("ttyS0")}, {2, Dev("ttyUSB0")}, {3, tty_}, {4, Dev("ttyACM0")}}));
  fs::remove(PortsEntry("COM3"));
  EXPECT_EQ(Numbers(), (Map{{1, Dev("ttyS0")}, {2, Dev("ttyUSB0")}, {4, Dev("ttyACM0")}}));
}

TEST_F(ComNumbers, FirstSeenWhileAnEmulatorHoldsCom1) {
  Link("COM1", tty_);
  AddDevice("ttyS0", 4);
  EXPECT_EQ(ResolvePortName("COM2", roots_), Dev("ttyS0"));
  fs::remove(PortsEntry("COM1"));
  EXPECT_EQ(ResolvePortName("COM1", roots_), std::nullopt);
  EXPECT_EQ(ResolvePortName("COM2", roots_), Dev("ttyS0"));
}

TEST_F(ComNumbers, TheFileIsPrivateWholeAndOnlyEverGrows) {
  fs::remove_all(roots_.config);  // a first start: no $CONFIG yet
  AddDevice("ttyS0", 4);
  AddDevice("ttyUSB0");
  ASSERT_EQ(Numbers().size(), 2u);
  struct stat st;
  ASSERT_EQ(stat(NumbersFile().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(stat(roots_.config.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  const std::string first = Read(NumbersFile());
  EXPECT_NE(first.find("\nCOM1 tty ttyS0\nCOM2 tty ttyUSB0\n"), std::string::npos) << first;

  // Known devices write nothing; no temporary file is left behind.
  const auto written = fs::last_write_time(NumbersFile());
  ASSERT_EQ(Numbers().size(), 2u);
  EXPECT_EQ(fs::last_write_time(NumbersFile()), written);
  for (const auto& entry : fs::directory_iterator(roots_.config))
    EXPECT_EQ(entry.path().filename().string().find(".tmp."), std::string::npos) << entry.path();

  AddDevice("ttyACM0");
  ASSERT_EQ(Numbers().size(), 3u);
  EXPECT_EQ(Read(NumbersFile()), first + "COM3 tty ttyACM0\n");
}

// A file edited by hand: what is no entry, or repeats a number or a device
// an earlier line holds, counts for nothing and is kept.
TEST_F(ComNumbers, LinesOfAnEditedFileAreKeptAndConflictsGoToTheFirst) {
  const std::string edited =
      "# mine\n"
      "COM2 tty ttyS0\n"
      "COM2 tty ttyUSB0\n"   // number taken
      "COM5 tty ttyS0\n"     // device taken
      "COM0 tty ttyACM0\n"   // no COM number
      "COM07 tty ttyACM0\n"  // nor this
      "COM6\n"
      "some text\r\n"
      "COM9   tty rfcomm0  ";  // spaces around, no newline at the end
  std::ofstream(NumbersFile()) << edited;
  for (const char* tty : {"ttyS0", "ttyUSB0", "ttyACM0", "rfcomm0"}) AddDevice(tty);
  EXPECT_EQ(Numbers(),
            (std::map<int, std::string>{
                {1, Dev("ttyUSB0")}, {2, Dev("ttyS0")}, {3, Dev("ttyACM0")}, {9, Dev("rfcomm0")}}));
  EXPECT_EQ(Read(NumbersFile()), edited + "\nCOM1 tty ttyUSB0\nCOM3 tty ttyACM0\n");

  // Deleting a device's line frees its number for the next one.
  std::ofstream(NumbersFile()) << "COM9 tty rfcomm0\n";
  EXPECT_EQ(ResolvePortName("COM1", roots_), Dev("ttyS0"));
}

// Without a writable $CONFIG the numbers are the same, just not kept.
TEST_F(ComNumbers, AConfigThatCannotBeWrittenStillNumbersTheDevices) {
  AddDevice("ttyS0", 4);
  AddDevice("ttyUSB0");
  DeviceRoots blocked = roots_;
  blocked.config = File("a-file") + "/vantrel";
  std::vector<ComPort> ports = ListComPorts(blocked);
  ASSERT_EQ(ports.size(), 2u);
  EXPECT_EQ(ports[0], Named(1, "ttyS0"));
  EXPECT_EQ(ports[1], Named(2, "ttyUSB0"));
  EXPECT_EQ(ResolvePortName("COM2", blocked), Dev("ttyUSB0"));
  // Nor does a file we cannot read get replaced.
  fs::create_directory(NumbersFile());
  EXPECT_EQ(ListComPorts(roots_).size(), 2u);
  EXPECT_TRUE(fs::is_directory(NumbersFile()));
}

// Programs that see their new devices at the same moment each take the
// file's lock: no number is handed out twice and none is lost.
TEST_F(ComNumbers, ConcurrentListingsNeitherShareNorLoseANumber) {
  constexpr int kMachines = 8;
  for (int round = 0; round < 5; ++round) {
    fs::remove(NumbersFile());
    std::vector<std::unique_ptr<FakeRoots>> machines;
    std::vector<DeviceRoots> roots;
    for (int m = 0; m < kMachines; ++m) {
      machines.push_back(std::make_unique<FakeRoots>("com_numbers_machine_"));
      roots.push_back(machines.back()->roots());
      roots.back().config = roots_.config;  // one user, one $CONFIG
      const std::string tty = "ttyS" + std::to_string(m);
      machines.back()->Tty(tty);
      fs::create_symlink(tty_, roots.back().dev + "/" + tty);
    }
    std::vector<int> numbers(kMachines, 0);
    std::latch start(kMachines);
    std::vector<std::thread> threads;
    for (int m = 0; m < kMachines; ++m)
      threads.emplace_back([&, m] {
        start.arrive_and_wait();
        std::vector<ComPort> ports = ListComPorts(roots[m]);
        if (ports.size() == 1) numbers[m] = ports[0].number;
      });
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(std::set<int>(numbers.begin(), numbers.end()).size(), size_t{kMachines})
        << "round " << round;
    const std::string file = Read(NumbersFile());
    for (int m = 0; m < kMachines; ++m)
      EXPECT_NE(
          file.find("COM" + std::to_string(numbers[m]) + " tty ttyS" + std::to_string(m) + "\n"),
          std::string::npos)
          << file;
  }
}

}  // namespace
}  // namespace comm::testing
