#pragma once
// A port name resolved once: what it leads to and why it may not be used,
// for the caller to check and then open (Port::Open) without resolving again.
#include <optional>
#include <string>

#include "comm/com_names.h"
#include "comm/status.h"

namespace comm {

struct ResolvedPort {
  std::string name;           // as asked for: "COM3", "\\.\COM3", "/dev/ttyUSB0"
  std::optional<int> number;  // n of COMn: the name's own, or the one the map gives its device
  // The terminal device, as the ports folder or the map gives it; empty when
  // the name leads to none.
  std::string device;
  // The device with every link followed: two names of one device share it.
  std::string identity;
  // Why it cannot be opened (the name leads to nothing, or to no terminal);
  // Ok when it may be tried.
  Status unusable;
  bool kernelConsole = false;  // one of the kernel's consoles

  // "COM3", or the name as given when no COM number leads to it.
  std::string Shown() const;
};

// Resolves `name` (COMn, \\.\COMn or an absolute tty path) through the ports
// folder and the automatic map, once.
ResolvedPort ResolvePort(const std::string& name, const DeviceRoots& roots = DeviceRoots::System());

// A port ListComPorts found, as resolved, without looking it up again.
ResolvedPort ResolvedFromList(const ComPort& port,
                              const DeviceRoots& roots = DeviceRoots::System());

}  // namespace comm
