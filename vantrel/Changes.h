#pragma once
// Writes that change only what differs: the adapter is read first, a
// setting it already holds is not sent, and a dry run sends none.
#include <map>
#include <string>
#include <vector>

#include "vantrel/AdapterPort.h"
#include "vantrel/Results.h"
#include "vantrel/SettingValues.h"

namespace vantrel {

// Whether a setting was written and confirmed.
bool Wrote(const PortReport& report);

// Every setting a read got, as common name and common value.
std::map<std::string, std::string> HeldSettings(const PortReport& report);

// Reads the found adapter's settings into `report` (gen1 or gen2, and held).
void ReadSettings(AdapterPort& link, PortReport& report);

// The assignments whose value differs from `report.held`; the others are
// reported unchanged, and with `dryRun` these would_write. A report where
// nothing differs becomes unchanged.
std::vector<Assignment> PlanDifferences(const std::vector<Assignment>& assignments, bool dryRun,
                                        PortReport& report);

// Sends the assignments whose value differs from `report.held`; the others
// are reported unchanged. See WriteChanges.
void WriteDifferences(AdapterPort& link, const std::vector<Assignment>& assignments, bool restart,
                      bool dryRun, PortReport& report);

// Reads the found adapter into `report` (held), then sends the assignments
// whose value differs; the others are reported unchanged. A first-generation
// adapter is restarted only when something was written (and `restart`).
// With `dryRun` nothing is sent: what differs is reported would_write. A
// port where nothing differs is unchanged.
void WriteChanges(AdapterPort& link, const std::vector<Assignment>& assignments, bool restart,
                  bool dryRun, PortReport& report);

// Reads the adapter again into `report.after`, and fails the report when a
// setting that was written does not hold its new value.
void VerifyWrites(AdapterPort& link, PortReport& report);

// Brings a first-generation adapter's written settings into force (ATINI#)
// when something was written and everything was confirmed.
void RestartIfWritten(AdapterPort& link, PortReport& report);

}  // namespace vantrel
