#include "comm/device_info.h"

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>

namespace comm {
namespace {

// A USB string descriptor is whatever the device says; keep it to one
// printable line of sane length before it reaches a tooltip or a terminal.
std::string Attribute(const std::string& path) {
  std::string line;
  std::getline(std::ifstream(path), line);
  std::string clean;
  for (unsigned char c : line.substr(0, 128))
    if (c >= 0x20 && c != 0x7f) clean += static_cast<char>(c);
  while (!clean.empty() && clean.back() == ' ') clean.pop_back();
  return clean;
}

bool IsFile(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string RealPath(const std::string& path) {
  char* real = realpath(path.c_str(), nullptr);
  if (!real) return {};
  std::string out(real);
  free(real);
  return out;
}

std::string BaseName(const std::string& path) {
  auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The sysfs folder of the tty's device: by the node's own name, else by the
// name of what it links to (/dev/serial/by-id/... → ttyUSB0).
std::string TtyDeviceDir(const std::string& device, const DeviceRoots& roots) {
  for (const std::string& node : {device, RealPath(device)}) {
    if (node.empty()) continue;
    std::string dir = RealPath(roots.sysfs + "/class/tty/" + BaseName(node) + "/device");
    if (!dir.empty()) return dir;
  }
  return {};
}

}  // namespace

UsbInfo UsbInfoOf(const std::string& device, const DeviceRoots& roots) {
  // Up from the tty's device (a USB serial port or an interface) to the
  // nearest folder that names a vendor: the USB device itself.
  const std::string top = RealPath(roots.sysfs);
  UsbInfo info;
  if (top.empty()) return info;
  for (std::string dir = TtyDeviceDir(device, roots);
       dir.size() > top.size() && dir.compare(0, top.size() + 1, top + "/") == 0;
       dir.resize(dir.rfind('/'))) {
    if (!IsFile(dir + "/idVendor")) continue;
    info.vendorId = Attribute(dir + "/idVendor");
    info.productId = Attribute(dir + "/idProduct");
    info.manufacturer = Attribute(dir + "/manufacturer");
    info.product = Attribute(dir + "/product");
    info.serial = Attribute(dir + "/serial");
    break;
  }
  return info;
}

std::string DescribePort(const ComPort& port, const DeviceRoots& roots) {
  std::string text = "COM" + std::to_string(port.number) + ": " + port.device;
  if (!port.link.empty()) text += " (through " + port.link + ")";
  UsbInfo usb = UsbInfoOf(port.device, roots);
  if (!usb.present()) return text;
  for (const std::string* part : {&usb.manufacturer, &usb.product})
    if (!part->empty()) text += ", " + *part;
  if (!usb.serial.empty()) text += ", serial " + usb.serial;
  return text + ", " + usb.vendorId + ":" + usb.productId;
}

}  // namespace comm
