#include "PortNames.h"

#include "comm/com_names.h"

namespace vantrel {

NamedPort NamePort(const std::string& given) {
  NamedPort named{given, given, comm::ResolvePortName(given).value_or("")};
  if (std::optional<int> n = comm::ParseComName(given)) {
    named.port = "COM" + std::to_string(*n);
    return named;
  }
  if (named.device.empty()) return named;
  for (const comm::ComPort& p : comm::ListComPorts())
    if (p.device == named.device) {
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
