#pragma once
// What stands behind a COM number, for a user choosing among ports: the
// device node and, for USB adapters, what the device says of itself.
#include <string>

#include "comm/com_names.h"

namespace comm {

struct UsbInfo {
  std::string manufacturer, product, serial;
  std::string vendorId, productId;  // four hex digits each
  bool present() const { return !vendorId.empty(); }
};

// Read from sysfs (the tty's device and its USB parents); empty for a port
// that is not on USB.
UsbInfo UsbInfoOf(const std::string& device, const DeviceRoots& roots = DeviceRoots::System());

// "COM2: /dev/ttyUSB0, FTDI FT232R USB UART, serial A10K3R, 0403:6001".
std::string DescribePort(const ComPort& port, const DeviceRoots& roots = DeviceRoots::System());

}  // namespace comm
