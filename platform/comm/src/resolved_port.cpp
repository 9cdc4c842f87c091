#include "comm/resolved_port.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <set>

namespace comm {
namespace {

std::string RealPath(const std::string& path) {
  char* real = ::realpath(path.c_str(), nullptr);
  if (!real) return path;
  std::string out(real);
  std::free(real);
  return out;
}

std::string BaseName(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// Why a name resolved to no terminal: what it points at (the path, or the
// ports folder's COMn link) may exist and be something else, /dev/null or a
// file, which is no missing device.
int UnresolvedErrno(const std::string& name, const DeviceRoots& roots) {
  struct stat st;
  if (auto n = ParseComName(name)) {
    const std::string link = roots.config + "/ports/" + ComName(*n);
    if (lstat(link.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return ENOENT;
    return stat(link.c_str(), &st) == 0 ? ENOTTY : ENOENT;
  }
  if (name.empty() || name[0] != '/') return ENOENT;
  return stat(name.c_str(), &st) == 0 ? ENOTTY : ENOENT;
}

// The kernel's consoles by device name ("tty0", "ttyS0").
bool IsKernelConsole(const ResolvedPort& port, const DeviceRoots& roots) {
  if (port.device.empty()) return false;
  std::set<std::string> consoles;
  std::ifstream active(roots.sysfs + "/class/tty/console/active");
  for (std::string name; active >> name;) consoles.insert(name);
  return consoles.count(BaseName(port.device)) > 0 || consoles.count(BaseName(port.identity)) > 0;
}

}  // namespace

std::string ResolvedPort::Shown() const { return number ? ComName(*number) : name; }

ResolvedPort ResolvePort(const std::string& name, const DeviceRoots& roots) {
  ResolvedPort port;
  port.name = name;
  port.number = ParseComName(name);
  std::optional<std::string> device = ResolvePortName(name, roots);
  if (!device) {
    port.unusable = Status::FromErrno(UnresolvedErrno(name, roots));
    return port;
  }
  port.device = *device;
  port.identity = RealPath(port.device);
  // A path the user typed takes the COM number of its device, if the map has one.
  if (!port.number)
    for (const ComPort& p : ListComPorts(roots))
      if (RealPath(p.device) == port.identity) {
        port.number = p.number;
        break;
      }
  port.kernelConsole = IsKernelConsole(port, roots);
  return port;
}

ResolvedPort ResolvedFromList(const ComPort& listed, const DeviceRoots& roots) {
  ResolvedPort port;
  port.name = ComName(listed.number);
  port.number = listed.number;
  port.device = listed.device;
  port.identity = RealPath(listed.device);
  port.kernelConsole = IsKernelConsole(port, roots);
  return port;
}

}  // namespace comm
