#pragma once
// `vantrel apply PROFILE [PORT...]`: a profile's settings, and a manifest's
// per-adapter values, given to each adapter for the keys its generation
// has, writing only what differs; with --watch, to each adapter plugged in.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "vantrel/CommandLine.h"
#include "vantrel/LedgerRecord.h"
#include "vantrel/PortJobs.h"
#include "vantrel/provision/Manifest.h"
#include "vantrel/provision/Profile.h"

namespace vantrel {

int RunApply(const Invocation& in);

// The run's settings by common name, values still holding their
// placeholders: the profile's, then each adapter's manifest row over them.
struct Wanted {
  std::vector<ProfileSetting> settings;
  std::optional<Manifest> manifest;
};

// The profile and manifest of `in`, checked; false with the reason.
bool LoadWanted(const Invocation& in, Wanted& wanted, std::vector<std::string>& notes,
                std::string& error);

// How a run numbers the adapters it has read: the {n} of each (apply: its
// place in the run; the station: the one it had before), or 0 to leave it
// alone, its report failed with the reason.
struct Numbering {
  std::function<int(PortReport& report, const AdapterIdentity& adapter)> number;
  // A port no adapter answers on fails (the station: something was plugged
  // in), rather than being passed over as a scan's empty port.
  bool silentFails = false;
};

// Places in the run from `first` on.
Numbering Places(int first);

// What the run knows of the adapter on a report.
AdapterIdentity IdentityOf(const PortReport& report, int n);

// Every adapter of `plan` found and read on ports held throughout, each
// one's values worked out and checked, and only then what differs written,
// read back and restarted, each adapter confirmed to be the one read. The
// ledger gets a line when an adapter's work starts and when it ends.
std::vector<PortReport> ApplyTo(const Invocation& in, const Wanted& wanted, PortPlan plan,
                                const Numbering& numbering, RunLedger& ledger);

// The ledger of `in` (none without --ledger or in a dry run), opened before
// any byte goes to any adapter; false, told, when it cannot be.
bool OpenLedger(const Invocation& in, RunLedger& ledger);

}  // namespace vantrel
