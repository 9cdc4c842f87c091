#pragma once
// The registry of in-process devices, as Port::Open consults it.
#include <string>

#include "comm/testing/backend.h"

namespace comm::detail {

// The factory registered for `name` ("COM3" or "\\.\COM3"), or an empty one.
InProcessFactory FindInProcessDevice(const std::string& name);

}  // namespace comm::detail
