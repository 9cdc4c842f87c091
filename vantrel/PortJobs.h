#pragma once
// One job a port, all ports in parallel; the reports keep the order given.
#include <functional>
#include <string>
#include <vector>

#include "Link.h"
#include "Results.h"

namespace vantrel {

using PortJob = std::function<void(Link& link, PortReport& report)>;

// Opens each port (a failure is the report's OpenFailed with the OS reason)
// and runs `job` on it, each port on a thread of its own.
std::vector<PortReport> RunOnPorts(const std::vector<std::string>& ports, const PortJob& job);

// Finds the adapter on an open link: detects it unless both `generation`
// and `baud` are given, and for the second generation always reads its
// device information (the firmware decides the UART baud list).
void FindAdapter(Link& link, int generation, int baud, PortReport& report);

}  // namespace vantrel
