#include "serial_ttys.h"

#include <fcntl.h>
#include <linux/serial.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <optional>
#include <string_view>

#include "comm/testing/os.h"
#include "list_dir.h"

namespace comm::detail {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The families that have always had COM numbers, in their order; they count
// by name alone (rfcomm ttys are virtual, with no driver behind them).
constexpr std::array<std::string_view, 4> kSerialFamilies = {"ttyS", "ttyUSB", "ttyACM", "rfcomm"};

struct SerialTty {
  size_t rank;         // index in kSerialFamilies; its size for the other families
  std::string family;  // ttyAMA
  long index;
  std::string name;  // ttyAMA0
};

// Terminals that are no port whatever sysfs says of them: virtual consoles
// (tty1), Unix98 and BSD pseudo-terminals (pty*, ttyp0).
bool IsVirtualTerminal(std::string_view family) {
  if (family == "tty" || family.starts_with("pty")) return true;
  if (family.size() != 4 || !family.starts_with("tty")) return false;
  char c = family[3];
  return (c >= 'p' && c <= 'z') || (c >= 'a' && c <= 'e');
}

bool HasDriver(const DeviceRoots& roots, const std::string& name) {
  char target[4096];
  std::string link = roots.sysfs + "/class/tty/" + name + "/device/driver";
  return readlink(link.c_str(), target, sizeof target) > 0;
}

// Name = family + index, such as ttyUSB0 or ttymxc1.
std::optional<SerialTty> ParseTtyName(const std::string& name) {
  size_t digits = name.size();
  while (digits > 0 && IsDigit(name[digits - 1])) --digits;
  if (digits == 0 || digits == name.size() || name.size() - digits > 9) return std::nullopt;
  SerialTty tty{kSerialFamilies.size(), name.substr(0, digits), std::stol(name.substr(digits)),
                name};
  auto known = std::find(kSerialFamilies.begin(), kSerialFamilies.end(), tty.family);
  tty.rank = static_cast<size_t>(known - kSerialFamilies.begin());
  return tty;
}

// Drivers of the serial core register as many ports as they were built for,
// present or not; an absent one reports PORT_UNKNOWN as its type (8250's
// legacy ttyS1..3 on most PCs). So the driver decides, not the number: sysfs
// shows the type without opening the device; TIOCGSERIAL is the fallback for
// ttyS on kernels without the attribute.
bool IsPhantomPort(const DeviceRoots& roots, const SerialTty& tty) {
  std::ifstream typeFile(roots.sysfs + "/class/tty/" + tty.name + "/type");
  int type = -1;
  if (typeFile >> type) return type == PORT_UNKNOWN;
  if (tty.family != "ttyS") return false;

  Os& os = CurrentOs();
  int fd =
      os.Open((roots.dev + "/" + tty.name).c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;  // not ours to judge; resolving will tell
  serial_struct info{};
  bool phantom = os.Ioctl(fd, TIOCGSERIAL, &info) == 0 && info.type == PORT_UNKNOWN;
  os.Close(fd);
  return phantom;
}

bool IsSerialPort(const DeviceRoots& roots, const SerialTty& tty) {
  if (tty.rank == kSerialFamilies.size() &&
      (IsVirtualTerminal(tty.family) || !HasDriver(roots, tty.name)))
    return false;
  return !IsPhantomPort(roots, tty);
}

}  // namespace

std::vector<std::string> SystemSerialTtys(const DeviceRoots& roots) {
  std::vector<SerialTty> ttys;
  for (const std::string& name : ListDir(roots.sysfs + "/class/tty"))
    if (auto tty = ParseTtyName(name); tty && IsSerialPort(roots, *tty)) ttys.push_back(*tty);
  std::sort(ttys.begin(), ttys.end(), [](const SerialTty& a, const SerialTty& b) {
    if (a.rank != b.rank) return a.rank < b.rank;
    if (a.family != b.family) return a.family < b.family;
    return a.index < b.index;
  });
  std::vector<std::string> names;
  for (SerialTty& tty : ttys) names.push_back(std::move(tty.name));
  return names;
}

}  // namespace comm::detail
