#pragma once
// PORT as the user gives it (COMn or a device path) and as the tool shows it.
#include <set>
#include <string>
#include <vector>

#include "comm/com_names.h"

namespace vantrel {

struct NamedPort {
  std::string given;
  std::string port;    // "COM3"; a path that no COM name maps to stays a path
  std::string device;  // the device after links; empty when the name resolves to nothing
  std::string mapped;  // the device path as the map or the user gave it, before links
};

NamedPort NamePort(const std::string& given,
                   const comm::DeviceRoots& roots = comm::DeviceRoots::System());

// Every COM name the map resolves, ascending.
std::vector<std::string> AllComNames(const comm::DeviceRoots& roots = comm::DeviceRoots::System());

// The kernel's consoles by device name ("tty0", "ttyS0"), as
// <sysfs>/class/tty/console/active lists them; empty when it cannot be read.
std::set<std::string> KernelConsoles(const comm::DeviceRoots& roots = comm::DeviceRoots::System());
// Whether `port` is one of them, by the name it is mapped under or the
// device it leads to.
bool IsKernelConsole(const NamedPort& port, const std::set<std::string>& consoles);

}  // namespace vantrel
