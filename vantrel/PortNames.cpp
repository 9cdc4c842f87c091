#include "vantrel/PortNames.h"

namespace vantrel {

std::vector<comm::ResolvedPort> ResolvePorts(const std::vector<std::string>& names,
                                             const comm::DeviceRoots& roots) {
  std::vector<comm::ResolvedPort> ports;
  for (const std::string& name : names) ports.push_back(comm::ResolvePort(name, roots));
  return ports;
}

std::vector<comm::ResolvedPort> AllComPorts(const comm::DeviceRoots& roots) {
  std::vector<comm::ResolvedPort> ports;
  for (const comm::ComPort& p : comm::ListComPorts(roots))
    ports.push_back(comm::ResolvedFromList(p, roots));
  return ports;
}

}  // namespace vantrel
