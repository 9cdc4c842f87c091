#pragma once
// What the tool prints: text for people, JSON for scripts. Reasons for
// failures go to stderr in both.
#include <string>
#include <vector>

#include "Results.h"

namespace vantrel {

std::string DetectText(const std::vector<PortReport>& reports);
std::string DetectJson(const std::vector<PortReport>& reports);

std::string ReadText(const PortReport& report);
std::string ReadJson(const PortReport& report);  // empty when nothing was read

std::string WriteText(const PortReport& report);
std::string WriteJson(const PortReport& report);  // empty when no adapter was found

// One line a port, for several ports.
std::string SummaryTable(const std::vector<PortReport>& reports);

// "vantrel: COM3: <why>" lines of the ports that are not done.
std::string Problems(const std::vector<PortReport>& reports);

}  // namespace vantrel
