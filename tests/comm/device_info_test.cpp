// What a COM number stands for: USB descriptions found by walking up a fake
// sysfs tree from the tty to its USB device.
#include "comm/device_info.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "support/fake_roots.h"

namespace comm::testing {
namespace {

namespace fs = std::filesystem;

class FakeSysfs : public ::testing::Test {
 protected:
  void SetUp() override {
    // The root hub names a vendor too; the walk must stop at the nearer device.
    fake_.UsbDevice("usb1",
                    {{"idVendor", "1d6b"}, {"idProduct", "0002"}, {"product", "xHCI Host"}});
  }

  FakeRoots fake_{"device_info_"};
  const std::string& root_ = fake_.root();
  const DeviceRoots& roots_ = fake_.roots();
};

const Attributes kFtdi = {{"idVendor", "0403"},
                          {"idProduct", "6001"},
                          {"manufacturer", "FTDI"},
                          {"product", "FT232R USB UART"},
                          {"serial", "A10K3R"}};

TEST_F(FakeSysfs, ReadsTheNearestUsbDeviceAboveTheTty) {
  // ttyUSB: the tty's device is the usb-serial port below the interface.
  std::string ftdi = fake_.UsbDevice("usb1/1-1", kFtdi);
  fake_.Tty("ttyUSB0", ftdi + "/1-1:1.0/ttyUSB0");
  // ttyACM: the tty's device is the interface itself; no serial number.
  std::string acm = fake_.UsbDevice(
      "usb1/1-2",
      {{"idVendor", "2341"}, {"idProduct", "0043"}, {"manufacturer", "Arduino (www.arduino.cc)"}});
  fake_.Tty("ttyACM0", acm + "/1-2:1.0");
  // A built-in UART sits on the platform bus, not on USB.
  fake_.Tty("ttyS0", roots_.sysfs + "/devices/platform/serial8250/tty/ttyS0");

  UsbInfo usb = UsbInfoOf(roots_.dev + "/ttyUSB0", roots_);
  EXPECT_EQ(usb.vendorId, "0403");
  EXPECT_EQ(usb.productId, "6001");
  EXPECT_EQ(usb.manufacturer, "FTDI");
  EXPECT_EQ(usb.product, "FT232R USB UART");
  EXPECT_EQ(usb.serial, "A10K3R");

  struct Case {
    ComPort port;
    std::string text;
  } cases[] = {
      {{2, "/dev/ttyUSB0", {}, "usb 0403:6001 serial A10K3R, interface 1.0"},
       "COM2: /dev/ttyUSB0, FTDI, FT232R USB UART, serial A10K3R, 0403:6001"},
      {{3, "/dev/ttyACM0", "/cfg/ports/COM3", {}},
       "COM3: /dev/ttyACM0 (through /cfg/ports/COM3), Arduino (www.arduino.cc), 2341:0043"},
      {{1, "/dev/ttyS0", {}, "tty ttyS0"}, "COM1: /dev/ttyS0"},
      {{4, "/dev/pts/7", {}, {}}, "COM4: /dev/pts/7"},  // no sysfs entry at all
  };
  for (const Case& c : cases) EXPECT_EQ(DescribePort(c.port, roots_), c.text) << c.port.device;
}

TEST_F(FakeSysfs, FollowsALinkToTheNodeForItsName) {
  fake_.Tty("ttyUSB1", fake_.UsbDevice("usb1/1-3", kFtdi) + "/1-3:1.0/ttyUSB1");
  std::ofstream(roots_.dev + "/ttyUSB1") << "";
  fs::create_directories(roots_.dev + "/serial/by-id");
  std::string byId = roots_.dev + "/serial/by-id/usb-FTDI_FT232R_USB_UART_A10K3R-if00-port0";
  fs::create_symlink("../../ttyUSB1", byId);
  EXPECT_EQ(UsbInfoOf(byId, roots_).serial, "A10K3R");
}

TEST_F(FakeSysfs, KeepsDescriptorsToOnePrintableLine) {
  fake_.Tty("ttyUSB0", fake_.UsbDevice("usb1/1-1", {{"idVendor", "0403"},
                                                    {"idProduct", "6001"},
                                                    {"product", "Evil\tUART\x1b[31m  "},
                                                    {"manufacturer", std::string(300, 'M')}}) +
                           "/1-1:1.0/ttyUSB0");
  UsbInfo usb = UsbInfoOf("/dev/ttyUSB0", roots_);
  EXPECT_EQ(usb.product, "EvilUART[31m");
  EXPECT_EQ(usb.manufacturer, std::string(128, 'M'));
}

TEST_F(FakeSysfs, NothingAboveTheSysfsRootCounts) {
  // A device link that leaves the tree must not pick up a vendor outside it.
  fs::create_directories(root_ + "/elsewhere");
  std::ofstream(root_ + "/elsewhere/idVendor") << "dead\n";
  fake_.Tty("ttyUSB0", root_ + "/elsewhere/ttyUSB0");
  EXPECT_FALSE(UsbInfoOf("/dev/ttyUSB0", roots_).present());
  DeviceRoots missing = roots_;
  missing.sysfs = root_ + "/no-sys";
  EXPECT_FALSE(UsbInfoOf("/dev/ttyUSB0", missing).present());
}

}  // namespace
}  // namespace comm::testing
