#pragma once
// Hands a port's new failure to the reporter of comm/diagnosis.h.
#include "comm/port.h"

namespace comm::detail {
void ReportFailure(const PortFailure& failure);
}
