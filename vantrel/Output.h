#pragma once
// What the tool prints: text for people, JSON for scripts. Reasons for
// failures go to stderr in both.
#include <string>
#include <vector>

#include "vantrel/Results.h"

namespace vantrel {

// One object a port, the same members for every port of a command
// (null where nothing is known): "port", "device", "status", "error",
// "generation", "baud", "address", and what the command gives. See
// vantrel.1 for the schema.
std::string DetectJson(const PortReport& report);
std::string ReadJson(const PortReport& report);   // + "firmware", "settings"
std::string WriteJson(const PortReport& report);  // + "written", "restarted"
// + "notes", "before" and "after" (the settings read first and read back)
std::string ApplyJson(const PortReport& report);

std::string DetectText(const std::vector<PortReport>& reports);
std::string ReadText(const PortReport& report);
std::string WriteText(const PortReport& report);
std::string ApplyText(const PortReport& report);

// Settings by common name as one JSON object, each value as its key's type.
std::string SettingsJson(const std::map<std::string, std::string>& settings);
// The settings after a write: read back, or what was held with what was
// written (or, in a dry run, would be).
std::map<std::string, std::string> SettingsAfter(const PortReport& report);

// One line a port, for several ports.
std::string SummaryTable(const std::vector<PortReport>& reports);

// "vantrel: COM3: <why>" lines of the ports that are not done.
std::string Problems(const std::vector<PortReport>& reports);

}  // namespace vantrel
