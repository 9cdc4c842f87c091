/*
 * Finds the sysfs folders behind a tty and reads from them what a USB adapter says of itself. A
 * device path goes through TtyPlaceOf to its tty name, then TtyPlaceOfTty climbs from the tty's
 * sysfs folder to the USB device, whose attribute files UsbInfoOf reads and DescribePort puts into
 * one line of text. Nothing here opens the port itself, and a missing file or folder yields empty
 * text, not an error.
 */
#include "comm/device_info.h"

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>

#include "sysfs_usb.h"

namespace comm {
namespace detail {
namespace {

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

}  // namespace

// Only the first 128 bytes of the first line count, and control characters are dropped, because
// the text comes from the adapter and ends up in one-line descriptions. Bytes of 0x80 and above
// stay, so UTF-8 names survive.
std::string SysfsAttribute(const std::string& path) {
  std::string line;
  std::getline(std::ifstream(path), line);
  std::string clean;
  for (unsigned char c : line.substr(0, 128))
    if (c >= 0x20 && c != 0x7f) clean += static_cast<char>(c);
  while (!clean.empty() && clean.back() == ' ') clean.pop_back();
  return clean;
}

std::string BaseName(const std::string& path) {
  auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

TtyPlace TtyPlaceOfTty(const std::string& tty, const DeviceRoots& roots) {
  TtyPlace place;
  place.deviceDir = RealPath(roots.sysfs + "/class/tty/" + tty + "/device");
  // Up from the tty's device (a USB serial port or an interface) to the
  // nearest folder that names a vendor: the USB device itself. Nothing
  // outside the sysfs root counts.
  const std::string top = RealPath(roots.sysfs);
  if (top.empty()) return place;
  // Comparing with top plus "/" keeps a sibling such as /sys2 from passing for /sys. From
  // .../1-2/1-2:1.0/ttyUSB0 the climb passes 1-2:1.0 and stops at 1-2, which has idVendor.
  for (std::string dir = place.deviceDir;
       dir.size() > top.size() && dir.compare(0, top.size() + 1, top + "/") == 0;
       dir.resize(dir.rfind('/'))) {
    if (IsFile(dir + "/idVendor")) {
      place.usbDir = dir;
      break;
    }
  }
  return place;
}

TtyPlace TtyPlaceOf(const std::string& device, const DeviceRoots& roots) {
  TtyPlace place;
  // The name as given comes first, then the link's target: /dev/serial/by-id/x has no tty called
  // x, so its target /dev/ttyUSB0 is tried.
  for (const std::string& node : {device, RealPath(device)}) {
    if (node.empty()) continue;
    place = TtyPlaceOfTty(BaseName(node), roots);
    if (!place.deviceDir.empty()) break;
  }
  return place;
}

}  // namespace detail

UsbInfo UsbInfoOf(const std::string& device, const DeviceRoots& roots) {
  UsbInfo info;
  const std::string dir = detail::TtyPlaceOf(device, roots).usbDir;
  if (dir.empty()) return info;
  info.vendorId = detail::SysfsAttribute(dir + "/idVendor");
  info.productId = detail::SysfsAttribute(dir + "/idProduct");
  info.manufacturer = detail::SysfsAttribute(dir + "/manufacturer");
  info.product = detail::SysfsAttribute(dir + "/product");
  info.serial = detail::SysfsAttribute(dir + "/serial");
  return info;
}

std::string DescribePort(const ComPort& port, const DeviceRoots& roots) {
  std::string text = ComName(port.number) + ": " + port.device;
  if (!port.link.empty()) text += " (through " + port.link + ")";
  UsbInfo usb = UsbInfoOf(port.device, roots);
  // Without USB details the line ends after the device and its link; with them it reads like
  // "COM3: /dev/ttyUSB0, Maker, Adapter, serial A1, 1234:5678".
  if (!usb.present()) return text;
  for (const std::string* part : {&usb.manufacturer, &usb.product})
    if (!part->empty()) text += ", " + *part;
  if (!usb.serial.empty()) text += ", serial " + usb.serial;
  return text + ", " + usb.vendorId + ":" + usb.productId;
}

}  // namespace comm
