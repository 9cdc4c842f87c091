#pragma once
// Where a tty sits in sysfs: its device folder and, for a USB adapter, the
// USB device above it (the folder that names a vendor).
#include <string>

#include "comm/com_names.h"

namespace comm::detail {

struct TtyPlace {
  std::string deviceDir;  // real path of class/tty/<tty>/device; empty when none
  std::string usbDir;     // the USB device's folder; empty when not on USB
};

TtyPlace TtyPlaceOfTty(const std::string& tty, const DeviceRoots& roots);  // tty: ttyUSB0
// A device path's tty by the node's own name, or by the name of the node it
// leads to (/dev/serial/by-id/... → ttyUSB0).
TtyPlace TtyPlaceOf(const std::string& device, const DeviceRoots& roots);

// One printable line of sane length of a sysfs attribute: a USB string
// descriptor is whatever the device says.
std::string SysfsAttribute(const std::string& path);

std::string BaseName(const std::string& path);

}  // namespace comm::detail
