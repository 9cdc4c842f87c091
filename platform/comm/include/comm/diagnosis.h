#pragma once
// Why a port failed, in words a user can act on: the device, its group and
// the way out for a refused open, the holder of a busy port, a missing
// device, a device that went away.
#include <functional>
#include <string>

#include "comm/com_names.h"
#include "comm/port.h"

namespace comm {

// A failure in words, in two parts so that each caller can put the port's
// name its own way: what failed ("COM3 (/dev/ttyUSB0)", "/dev/ttyUSB0") and
// why ("permission denied: ..."). Both empty for no failure. `proc` is where
// the holders of a busy port are looked up.
struct Diagnosis {
  std::string subject, reason;
};
Diagnosis Diagnose(const PortFailure& failure, const DeviceRoots& roots = DeviceRoots::System(),
                   const std::string& proc = "/proc");

// One line, without the program's name: "COM3 (/dev/ttyUSB0): permission
// denied: ...".
std::string Explain(const PortFailure& failure, const DeviceRoots& roots = DeviceRoots::System(),
                    const std::string& proc = "/proc");

// "atrelle (pid 812)" for every process other than this one that has
// `device` open, as far as /proc lets this user see; empty when none.
std::string HoldersOf(const std::string& device, const std::string& proc = "/proc");

// Where each new port failure goes (a port tells the same failure once).
// The default writes "<program>: <Explain>" to standard error; an empty
// reporter restores it.
using FailureReporter = std::function<void(const PortFailure&)>;
void SetFailureReporter(FailureReporter reporter);

}  // namespace comm
