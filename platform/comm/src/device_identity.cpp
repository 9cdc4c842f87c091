#include "device_identity.h"

#include "sysfs_usb.h"

namespace comm::detail {

std::vector<std::string> IdentitiesOf(const std::string& tty, const DeviceRoots& roots) {
  std::vector<std::string> ids;
  const TtyPlace place = TtyPlaceOfTty(tty, roots);
  if (!place.usbDir.empty() && place.deviceDir.size() > place.usbDir.size()) {
    // Which of the device's serial ports: its interface ("1-2:1.0" gives
    // 1.0), and for a usb-serial driver with several ports on one interface
    // the port's number there.
    std::string below = place.deviceDir.substr(place.usbDir.size() + 1);
    std::string where = below.substr(0, below.find('/'));
    if (auto colon = where.find(':'); colon != std::string::npos) where.erase(0, colon + 1);
    where = ", interface " + where;
    if (BaseName(place.deviceDir) == tty) {
      std::string port = SysfsAttribute(place.deviceDir + "/port_number");
      if (!port.empty() && port != "0") where += ", port " + port;
    }
    const std::string usb = "usb " + SysfsAttribute(place.usbDir + "/idVendor") + ":" +
                            SysfsAttribute(place.usbDir + "/idProduct");
    if (std::string serial = SysfsAttribute(place.usbDir + "/serial"); !serial.empty())
      ids.push_back(usb + " serial " + serial + where);
    ids.push_back(usb + " at " + BaseName(place.usbDir) + where);
  }
  ids.push_back("tty " + tty);
  return ids;
}

}  // namespace comm::detail
