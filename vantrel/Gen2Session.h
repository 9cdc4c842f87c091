#pragma once
// Reading and writing a second-generation adapter that has been found, one
// settings group at a time.
#include <vector>

#include "Link.h"
#include "Results.h"
#include "SettingValues.h"

namespace vantrel {

// Every group: role, security, UART, name, flow control.
void Gen2Read(Link& link, PortReport& report);

// Reads each group a key belongs to, changes the given keys, checks every
// group as the second program does before saving, and only when all pass
// sends each and confirms it by its result byte.
void Gen2Write(Link& link, const std::vector<Assignment>& assignments, PortReport& report);

}  // namespace vantrel
