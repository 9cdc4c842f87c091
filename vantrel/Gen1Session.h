#pragma once
// Reading and writing a first-generation adapter that has been found.
#include <vector>

#include "vantrel/AdapterPort.h"
#include "vantrel/Results.h"
#include "vantrel/SettingValues.h"

namespace vantrel {

// Every setting, one query each, in the first program's order.
void Gen1Read(AdapterPort& port, PortReport& report);

// Each assignment in the first program's order, confirmed by its "S" key ":"
// answer; then ATINI# when all were confirmed and `restart` is asked.
void Gen1Write(AdapterPort& port, const std::vector<Assignment>& assignments, bool restart,
               PortReport& report);

// Restarts the adapter (ATINI#) so that what was written comes into force;
// skipped when not everything was confirmed or after an interrupt.
void Gen1BringIntoForce(AdapterPort& port, bool allConfirmed, PortReport& report);

}  // namespace vantrel
