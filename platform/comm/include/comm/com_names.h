#pragma once
// COM names: COMn → terminal device, through the ports folder and then the
// automatic map of the system's serial devices.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "comm/device_roots.h"

namespace comm {

// "COMn" for n.
std::string ComName(int n);

// How much of a text ParseComName takes for a COM name.
enum class ComNameForm {
  // "COM3" or "\\.\COM3" → 3 (letters in any case, as on Windows); anything
  // else (COM0, COM03, COM3x, \\.\COMx) → nullopt.
  Exact,
  // "COM" (any case), then a number as atol reads it: leading blanks, a sign,
  // digits up to the first other character. COM3, COM 7, COM7x, COM03 → 3, 7,
  // 7, 3; COM0, COM-2, COM and \\.\COM3 → nullopt; beyond INT_MAX → INT_MAX.
  // Binvane's port box and serial map read names so.
  Leading,
  // An entry of the ports folder or a line of the COM numbers file: "COM" in
  // capitals and the number, nothing else ("COM3", not "com3" or "COM03").
  Entry,
};
std::optional<int> ParseComName(std::string_view name, ComNameForm form = ComNameForm::Exact);

struct ComPort {
  int number;          // n of COMn
  std::string device;  // absolute path of the terminal device
  std::string link;    // the ports folder entry it comes from; empty for the automatic map
  // What the automatic map keeps the number by ("usb 0403:6001 serial
  // A10K3R, interface 1.0", "tty ttyS0"); empty for the ports folder.
  std::string keptBy;
  bool operator==(const ComPort&) const = default;
};

// The ports folder first, then the automatic map skipping claimed numbers;
// ascending by number. Numbers the automatic map gives devices it sees for
// the first time are remembered in $CONFIG/com-numbers (so this and
// ResolvePortName may write that file).
std::vector<ComPort> ListComPorts(const DeviceRoots& roots = DeviceRoots::System());

// Resolves a COM name or an absolute terminal-device path to a device path;
// nullopt when it names nothing that may be opened. A terminal device is a
// character device of a tty driver (known tty majors, or the tty class in
// sysfs), judged without opening it: /dev/null and regular files are not.
std::optional<std::string> ResolvePortName(const std::string& name,
                                           const DeviceRoots& roots = DeviceRoots::System());

}  // namespace comm
