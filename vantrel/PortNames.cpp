#include "PortNames.h"

#include <cstdlib>

#include "comm/com_names.h"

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
}  // namespace

NamedPort NamePort(const std::string& given) {
  NamedPort named{given, given, comm::ResolvePortName(given).value_or("")};
  if (std::optional<int> n = comm::ParseComName(given)) {
    named.port = "COM" + std::to_string(*n);
    return named;
  }
  if (named.device.empty()) return named;
  named.device = RealPath(named.device);
  for (const comm::ComPort& p : comm::ListComPorts())
    if (RealPath(p.device) == named.device) {
      named.port = "COM" + std::to_string(p.number);
      break;
    }
  return named;
}

std::vector<std::string> AllComNames() {
  std::vector<std::string> names;
  for (const comm::ComPort& p : comm::ListComPorts())
    names.push_back("COM" + std::to_string(p.number));
  return names;
}

}  // namespace vantrel
