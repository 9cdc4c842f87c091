#include "registry/serial_map.h"

#include <string>

namespace registry {

Hive SerialCommMap(const comm::DeviceRoots& roots) {
  Hive hive;
  hive.CreateKey(kSerialCommKey);
  for (const comm::ComPort& port : comm::ListComPorts(roots)) {
    const std::string& name = port.link.empty() ? port.device : port.link;
    hive.SetString(kSerialCommKey, name, comm::ComName(port.number));
  }
  return hive;
}

}  // namespace registry
