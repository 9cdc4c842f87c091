#include "PortNames.h"

#include <cstdlib>
#include <fstream>

namespace vantrel {

namespace {
// The device behind a path, so a link such as /dev/serial/by-id/... meets
// the COM name of the device it points to.
std::string RealPath(const std::string& path) {
  char* real = ::realpath(path.c_str(), nullptr);
  if (!real) return path;
  std::string out(real);
  std::free(real);
  return out;
}

std::string BaseName(const std::string& path) { return path.substr(path.rfind('/') + 1); }
}  // namespace

NamedPort NamePort(const std::string& given, const comm::DeviceRoots& roots) {
  NamedPort named{given, given, {}, comm::ResolvePortName(given, roots).value_or("")};
  if (!named.mapped.empty()) named.device = RealPath(named.mapped);
  if (std::optional<int> n = comm::ParseComName(given)) {
    named.port = "COM" + std::to_string(*n);
    return named;
  }
  if (named.device.empty()) return named;
  for (const comm::ComPort& p : comm::ListComPorts(roots))
    if (RealPath(p.device) == named.device) {
      named.port = "COM" + std::to_string(p.number);
      break;
    }
  return named;
}

std::vector<std::string> AllComNames(const comm::DeviceRoots& roots) {
  std::vector<std::string> names;
  for (const comm::ComPort& p : comm::ListComPorts(roots))
    names.push_back("COM" + std::to_string(p.number));
  return names;
}

std::set<std::string> KernelConsoles(const comm::DeviceRoots& roots) {
  std::set<std::string> names;
  std::ifstream active(roots.sysfs + "/class/tty/console/active");
  for (std::string name; active >> name;) names.insert(name);
  return names;
}

bool IsKernelConsole(const NamedPort& port, const std::set<std::string>& consoles) {
  if (port.device.empty()) return false;
  return consoles.count(BaseName(port.mapped)) > 0 || consoles.count(BaseName(port.device)) > 0;
}

}  // namespace vantrel
