// The automatic map: the system's serial devices found in sysfs (Wine mount
// manager style, minus phantom ports), each with the number it was given
// the first time it was seen.
#include "device_map.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "device_identity.h"
#include "quirks.h"
#include "remembered_numbers.h"
#include "serial_ttys.h"
#include "trace.h"

namespace comm::detail {

namespace {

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
  // Each tty by the best of its identities that no tty before it took: two
  // adapters with one serial number (clones often share one) are told apart
  // by where they are plugged.
  const std::vector<std::string> ttys = SystemSerialTtys(roots);
  std::vector<std::string> identities;
  std::set<std::string> taken;
  for (const std::string& tty : ttys)
    for (std::string& id : IdentitiesOf(tty, roots))
      if (taken.insert(id).second) {
        identities.push_back(std::move(id));
        break;
      }

  RememberedNumbers known;
  if (!roots.config.empty()) known = LoadRememberedNumbers(roots.config);
  const bool allKnown = std::all_of(identities.begin(), identities.end(), [&](const auto& id) {
    return known.byIdentity.count(id) != 0;
  });
  if (roots.config.empty()) {
    NumberNewDevices(known, identities, claimed);
  } else if (!allKnown) {
    files::IoResult saved = RememberNewDevices(roots.config, identities, claimed, known);
    if (!saved.ok() && TraceOn())
      Trace("COM numbers of new devices not remembered: " + saved.Message());
  }

  std::vector<ComPort> map;
  for (size_t i = 0; i < ttys.size(); ++i) {
    // A ports link on a device's number wins; the device has no number
    // while the link is there, and its own again once the link goes.
    const int n = known.byIdentity.at(identities[i]);
    if (!claimed.count(n)) map.push_back({n, roots.dev + "/" + ttys[i], {}, identities[i]});
  }
  return map;
}

}  // namespace comm::detail
