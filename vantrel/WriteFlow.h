#pragma once
// The steps that write, apply and restart take on each held port: find and
// read the adapter; then, once every port's values are checked, make sure
// it is still the adapter that was read, send what differs, read back and
// restart.
#include <functional>
#include <string>
#include <vector>

#include "vantrel/AdapterPort.h"
#include "vantrel/Results.h"
#include "vantrel/SettingValues.h"

namespace vantrel {

// Finds the adapter (as FindAdapter) and reads its settings into `report`
// (held). For the first generation, notes a pending restart: a stored UART
// rate other than the one it answered at, unless it answers at that rate
// as well.
void FindAndRead(AdapterPort& link, int generation, int baud, PortReport& report);

// Before the first setting: the port's name still leads to the device that
// was read, and the adapter on it answers with the address that was read
// (and, when given, `rowAddress`, the address a manifest row names). False
// with the report failed (AdapterChanged, or NoAnswer) and nothing sent.
bool SameAdapter(AdapterPort& link, PortReport& report, const std::string& rowAddress = {});

// What one port gets.
struct PortWork {
  std::vector<Assignment> assignments;
  bool restart = true;  // first generation: bring what was written into force
  bool verify = false;  // read back what was written
  std::string rowAddress;
  // Called once before the first setting goes out (the ledger's started
  // line); false stops the port: nothing is sent to it.
  std::function<bool(PortReport&)> starting;
};

// Sends the assignments whose values differ from what was read, after
// SameAdapter; reads them back when asked; restarts a first-generation
// adapter that was written or has a restart pending. A port where nothing
// differs and nothing waits is Unchanged and gets no byte.
void WritePlanned(AdapterPort& link, const PortWork& work, PortReport& report);

// A dry run: what would be written, and whether a restart would follow.
void PlanDryRun(const std::vector<Assignment>& assignments, bool restart, PortReport& report);

// The assignments whose values differ from what was read.
std::vector<Assignment> Differing(const std::vector<Assignment>& assignments,
                                  const PortReport& report);

// Whether the port gets anything from `work`: a setting that differs, or a
// pending restart.
bool HasWork(const std::vector<Assignment>& assignments, bool restart, const PortReport& report);

}  // namespace vantrel
