#pragma once
// Reading and writing a second-generation adapter that has been found, one
// settings group at a time.
#include <vector>

#include "vantrel/AdapterPort.h"
#include "vantrel/Results.h"
#include "vantrel/SettingValues.h"

namespace vantrel {

// Every group: role, security, UART, name, flow control.
void Gen2Read(AdapterPort& port, PortReport& report);

// Whether the settings read into `report` take `assignments`: each group a
// key belongs to, with the keys changed, checked as the second program
// checks it before saving. Empty when they do, else the reason. `changed`
// and `groups` get the new record and the groups to send.
std::string Gen2Check(const PortReport& report, const std::vector<Assignment>& assignments,
                      Gen2Settings* changed = nullptr,
                      std::vector<protocol::Gen2Group>* groups = nullptr);

// Sends each group a key belongs to, as Gen2Check gives it from the
// settings read, and confirms it by its result byte.
void Gen2Write(AdapterPort& port, const std::vector<Assignment>& assignments, PortReport& report);

}  // namespace vantrel
