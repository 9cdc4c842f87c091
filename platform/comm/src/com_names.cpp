// COM names: the ports folder first, then the automatic map of the system's
// serial devices (Wine mount manager style, minus phantom ttyS ports).
#include "comm/com_names.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/serial.h>
#include <pwd.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string_view>

#include "list_dir.h"
#include "quirks.h"

namespace comm {
namespace {

constexpr std::string_view kDevicePrefix = "\\\\.\\";  // \\.\ (Win32 device namespace)

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A positive decimal without leading zeros that fits an int.
std::optional<int> ParsePositive(std::string_view digits) {
  if (digits.empty() || digits[0] == '0' || digits.size() > 10) return std::nullopt;
  long long n = 0;
  for (char c : digits) {
    if (!IsDigit(c)) return std::nullopt;
    n = n * 10 + (c - '0');
  }
  if (n > INT_MAX) return std::nullopt;
  return static_cast<int>(n);
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) ==
                  std::toupper(static_cast<unsigned char>(y));
         });
}

std::string PortsLink(const DeviceRoots& roots, int n) {
  return roots.config + "/ports/COM" + std::to_string(n);
}

// A ports folder entry claims its number unless it is a link whose target
// is gone (its emulator was killed before it could clean up).
bool ClaimsNumber(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return false;
  return !S_ISLNK(st.st_mode) || stat(path.c_str(), &st) == 0;
}

// Majors that are terminals on every Linux: pty slaves (devpts never shows
// them in sysfs), ttyS and virtual consoles, /dev/tty and ptmx, ttyACM,
// ttyUSB, ttyAMA, rfcomm.
bool IsKnownTtyMajor(dev_t rdev) {
  unsigned m = major(rdev);
  return detail::IsPseudoTerminal(rdev) || m == 4 || m == 5 || m == 166 || m == 188 || m == 204 ||
         m == 216;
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

// A terminal device is a character device of a tty driver. Decided from the
// device number, never by opening it: opening a serial port raises DTR (some
// boards reset on that) and fails on a port someone else holds exclusively.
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

// What the ports folder maps COMn to, if it has an entry for n. An entry
// that is not a link to a terminal device claims n but resolves to nothing.
struct PortsEntry {
  bool present = false;
  std::optional<std::string> device;
  std::string link;
};

PortsEntry LookUpPortsFolder(const DeviceRoots& roots, int n) {
  if (roots.config.empty()) return {};  // no folder, not "/ports"
  std::string link = PortsLink(roots, n);
  if (!ClaimsNumber(link)) return {};
  if (!IsTerminalDevice(link, roots)) return {true, std::nullopt, {}};
  return {true, Canonical(link), link};
}

std::set<int> ClaimedNumbers(const DeviceRoots& roots) {
  std::set<int> claimed;
  if (roots.config.empty()) return claimed;
  for (const std::string& name : detail::ListDir(roots.config + "/ports")) {
    // Only the exact name that LookUpPortsFolder would find.
    if (name.size() > 3 && name.compare(0, 3, "COM") == 0)
      if (auto n = ParsePositive(std::string_view(name).substr(3)))
        if (ClaimsNumber(PortsLink(roots, *n))) claimed.insert(*n);
  }
  return claimed;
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

  int fd = open((roots.dev + "/" + name).c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;  // not ours to judge; resolving will tell
  serial_struct info{};
  bool phantom = ioctl(fd, TIOCGSERIAL, &info) == 0 && info.type == PORT_UNKNOWN;
  close(fd);
  return phantom;
}

std::vector<SerialDevice> SystemSerialDevices(const DeviceRoots& roots) {
  std::vector<SerialDevice> devices;
  for (const std::string& name : detail::ListDir(roots.sysfs + "/class/tty")) {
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

// The automatic map: COM number → device node, numbers from the sysfs list.
// A device whose node is missing or no terminal keeps its number (so the
// other ports do not move) but resolves to nothing. `claimed`: the numbers
// the ports folder holds.
std::vector<ComPort> AutomaticMap(const DeviceRoots& roots, const std::set<int>& claimed) {
  std::vector<ComPort> map;
  int next = 1;
  for (const SerialDevice& dev : SystemSerialDevices(roots)) {
    while (claimed.count(next)) ++next;
    map.push_back({next++, roots.dev + "/" + dev.name, {}});
  }
  return map;
}

}  // namespace

std::vector<std::string> detail::ListDir(const std::string& path) {
  std::vector<std::string> names;
  DIR* dir = opendir(path.c_str());
  if (!dir) return names;
  while (dirent* e = readdir(dir)) names.emplace_back(e->d_name);
  closedir(dir);
  return names;
}

std::string ConfigDir() {
  // Relative values are ignored, as the XDG base directory rules ask.
  const char* xdg = getenv("XDG_CONFIG_HOME");
  if (xdg && xdg[0] == '/') return std::string(xdg) + "/vantrel";
  const char* home = getenv("HOME");
  std::string base;
  if (home && home[0] == '/') {
    base = home;
  } else if (passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) {
    base = pw->pw_dir;
  }
  return base + "/.config/vantrel";
}

DeviceRoots DeviceRoots::System() {
  DeviceRoots roots;
  roots.config = ConfigDir();
  return roots;
}

std::optional<int> ParseComName(const std::string& name) {
  std::string_view rest = name;
  if (rest.substr(0, kDevicePrefix.size()) == kDevicePrefix)
    rest.remove_prefix(kDevicePrefix.size());
  // Device names are case-insensitive on Windows: \\.\com3 opens COM3 there.
  if (rest.size() < 4 || !EqualsNoCase(rest.substr(0, 3), "COM")) return std::nullopt;
  return ParsePositive(rest.substr(3));
}

std::vector<ComPort> ListComPorts(const DeviceRoots& roots) {
  std::vector<ComPort> ports;
  const std::set<int> claimed = ClaimedNumbers(roots);
  for (int n : claimed) {
    PortsEntry entry = LookUpPortsFolder(roots, n);
    if (entry.device) ports.push_back({n, *entry.device, entry.link});
  }
  for (ComPort& port : AutomaticMap(roots, claimed))
    if (IsTerminalDevice(port.device, roots)) ports.push_back(std::move(port));
  std::sort(ports.begin(), ports.end(),
            [](const ComPort& a, const ComPort& b) { return a.number < b.number; });
  return ports;
}

std::optional<std::string> ResolvePortName(const std::string& name, const DeviceRoots& roots) {
  if (auto n = ParseComName(name)) {
    PortsEntry entry = LookUpPortsFolder(roots, *n);
    if (entry.present) return entry.device;
    for (const ComPort& port : AutomaticMap(roots, ClaimedNumbers(roots)))
      if (port.number == *n)
        return IsTerminalDevice(port.device, roots) ? std::optional(port.device) : std::nullopt;
    return std::nullopt;
  }
  // Anything else must be a device the user typed: an absolute tty path.
  if (name.empty() || name[0] != '/' || !IsTerminalDevice(name, roots)) return std::nullopt;
  return name;
}

}  // namespace comm
