// The automatic map: the system's serial devices found in sysfs (Wine mount
// manager style, minus phantom ttyS ports).
#include "device_map.h"

#include <fcntl.h>
#include <linux/serial.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <string_view>

#include "comm/testing/os.h"
#include "list_dir.h"
#include "quirks.h"

namespace comm::detail {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Majors that are terminals on every Linux: pty slaves (devpts never shows
// them in sysfs), ttyS and virtual consoles, /dev/tty and ptmx, ttyACM,
// ttyUSB, ttyAMA, rfcomm.
bool IsKnownTtyMajor(dev_t rdev) {
  unsigned m = major(rdev);
  return IsPseudoTerminal(rdev) || m == 4 || m == 5 || m == 166 || m == 188 || m == 204 || m == 216;
}

// Drivers with dynamic majors show up in sysfs under the tty class.
bool SysfsSaysTty(const DeviceRoots& roots, dev_t rdev) {
  std::string link = roots.sysfs + "/dev/char/" + std::to_string(major(rdev)) + ":" +
                     std::to_string(minor(rdev)) + "/subsystem";
  char target[PATH_MAX];
  ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
  if (n <= 0) return false;
  std::string_view t(target, static_cast<size_t>(n));
  auto slash = t.rfind('/');
  return t.substr(slash == std::string_view::npos ? 0 : slash + 1) == "tty";
}

// Serial drivers in the order they take COM numbers.
constexpr std::array<std::string_view, 4> kSerialFamilies = {"ttyS", "ttyUSB", "ttyACM", "rfcomm"};

struct SerialDevice {
  size_t family;
  long index;
  std::string name;  // ttyUSB0
};

std::optional<SerialDevice> ParseTtyName(const std::string& name) {
  for (size_t f = 0; f < kSerialFamilies.size(); ++f) {
    std::string_view family = kSerialFamilies[f];
    if (name.size() <= family.size() || name.compare(0, family.size(), family) != 0) continue;
    std::string_view digits = std::string_view(name).substr(family.size());
    if (digits.size() > 9 || !std::all_of(digits.begin(), digits.end(), IsDigit)) continue;
    return SerialDevice{f, std::stol(std::string(digits)), name};
  }
  return std::nullopt;
}

// The 8250 driver registers as many ttyS ports as it was built for, present
// or not; the absent ones report PORT_UNKNOWN. sysfs shows the type without
// opening the device; TIOCGSERIAL is the fallback on kernels without it.
bool IsPhantomSerialPort(const DeviceRoots& roots, const std::string& name) {
  std::ifstream typeFile(roots.sysfs + "/class/tty/" + name + "/type");
  int type = -1;
  if (typeFile >> type) return type == PORT_UNKNOWN;

  Os& os = CurrentOs();
  int fd = os.Open((roots.dev + "/" + name).c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;  // not ours to judge; resolving will tell
  serial_struct info{};
  bool phantom = os.Ioctl(fd, TIOCGSERIAL, &info) == 0 && info.type == PORT_UNKNOWN;
  os.Close(fd);
  return phantom;
}

std::vector<SerialDevice> SystemSerialDevices(const DeviceRoots& roots) {
  std::vector<SerialDevice> devices;
  for (const std::string& name : ListDir(roots.sysfs + "/class/tty")) {
    auto dev = ParseTtyName(name);
    if (!dev) continue;
    if (dev->family == 0 && IsPhantomSerialPort(roots, name)) continue;
    devices.push_back(*dev);
  }
  std::sort(devices.begin(), devices.end(), [](const SerialDevice& a, const SerialDevice& b) {
    return a.family != b.family ? a.family < b.family : a.index < b.index;
  });
  return devices;
}

}  // namespace

// Decided from the device number, never by opening it: opening a serial
// port raises DTR (some boards reset on that) and fails on a port someone
// else holds exclusively.
bool IsTerminalDevice(const std::string& path, const DeviceRoots& roots) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0 || !S_ISCHR(st.st_mode)) return false;
  return IsKnownTtyMajor(st.st_rdev) || SysfsSaysTty(roots, st.st_rdev);
}

std::optional<std::string> Canonical(const std::string& path) {
  char* real = realpath(path.c_str(), nullptr);
  if (!real) return std::nullopt;
  std::string out(real);
  free(real);
  return out;
}

std::vector<ComPort> AutomaticMap(const DeviceRoots& roots, const std::set<int>& claimed) {
  std::vector<ComPort> map;
  int next = 1;
  for (const SerialDevice& dev : SystemSerialDevices(roots)) {
    while (claimed.count(next)) ++next;
    map.push_back({next++, roots.dev + "/" + dev.name, {}});
  }
  return map;
}

}  // namespace comm::detail
