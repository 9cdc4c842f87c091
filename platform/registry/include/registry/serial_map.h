#pragma once
// HKEY_LOCAL_MACHINE as the programs see it: only the system's serial port
// list, synthesized from the COM name map each time it is asked for.
#include <string_view>

#include "comm/com_names.h"
#include "registry/hive.h"

namespace registry {

constexpr std::string_view kSerialCommKey = "HARDWARE\\DEVICEMAP\\SERIALCOMM";

// One REG_SZ per resolvable COM name, data "COMn", named after the device (or
// the ports folder link it comes from, which keeps names unique when a link
// and the automatic map reach the same device). The key exists even when empty.
Hive SerialCommMap(const comm::DeviceRoots& roots);

}  // namespace registry
