/*
 * Takes one adapter from being found to being written and restarted. FindAndRead fills the report
 * with the settings held and any stored rate not yet in force; HasWork, PlanDryRun and
 * WritePlanned compare the wanted values with that report, so it must come first. WritePlanned
 * asks the adapter's identity again just before sending, since time may have passed since the
 * read.
 */
#include "vantrel/WriteFlow.h"

#include <algorithm>

#include "protocol/AtLanguage.h"
#include "protocol/Gen1Settings.h"
#include "vantrel/Changes.h"
#include "vantrel/Detect.h"
#include "vantrel/Gen1Session.h"
#include "vantrel/Gen1Talk.h"
#include "vantrel/Interrupt.h"
#include "vantrel/PortJobs.h"
#include "vantrel/provision/Template.h"

namespace vantrel {

namespace {

// 0 stands for no usable rate: not held, empty or with a character other than a digit. The limit
// is tested before each multiplication, so the largest result is 100000009, which fits an int.
int StoredRate(const PortReport& r) {
  const auto it = r.held.find("uart_baud");
  if (it == r.held.end()) return 0;
  int rate = 0;
  for (char c : it->second) {
    if (c < '0' || c > '9' || rate > 10000000) return 0;
    rate = rate * 10 + (c - '0');
  }
  return rate;
}

// Whether a first-generation adapter answers a probe at `baud`; the link
// goes back to the rate it was found at.
bool AnswersAt(AdapterPort& link, int baud, int foundBaud) {
  bool answered = false;
  if (link.SetLine(baud, false))
    answered =
        Gen1Ask(link, protocol::QueryCommand("DM"), 'G', "DM", 1, ProbePatience(link)).has_value();
  // Done even when the probe failed, because later commands on this link rely on the found rate.
  link.SetLine(foundBaud, false);
  return answered;
}

// The address the adapter on the link gives now; nullopt when it does not answer.
std::optional<std::string> AddressNow(AdapterPort& link, const PortReport& r) {
  if (r.found->generation == 2) {
    std::optional<Found> info = AskDeviceInfo(link, SessionPatience(link));
    if (!info) return std::nullopt;
    return info->address;
  }
  const protocol::Gen1Setting& address = *protocol::Gen1SettingOfName("address");
  return Gen1Ask(link, protocol::QueryCommand(address.key), 'G', address.key,
                 static_cast<int>(address.maxLength), SessionPatience(link));
}

// As the read got it, from the same query AddressNow asks.
std::string AddressRead(const PortReport& r) {
  return r.found->generation == 1 && r.gen1 ? Gen1Value(*r.gen1, "BD") : r.found->address;
}

bool Differs(const std::vector<Assignment>& assignments, const PortReport& r) {
  return !Differing(assignments, r).empty();
}

}  // namespace

std::vector<Assignment> Differing(const std::vector<Assignment>& assignments, const PortReport& r) {
  std::vector<Assignment> differing;
  for (const Assignment& a : assignments) {
    const auto it = r.held.find(a.key);
    // A setting the read did not get counts as different, so it is sent rather than taken for
    // unchanged.
    if (it == r.held.end() || it->second != a.value) differing.push_back(a);
  }
  return differing;
}

void FindAndRead(AdapterPort& link, int generation, int baud, PortReport& r) {
  FindAdapter(link, generation, baud, r);
  if (!r.found || r.status != PortStatus::Ok) return;
  ReadSettings(link, r);
  if (r.status != PortStatus::Ok || r.found->generation != 1) return;
  if (r.found->address.empty()) r.found->address = Gen1Value(*r.gen1, "BD");
  // An adapter found at 9600 that stores 115200 and is silent at 115200 gets pendingRate 115200:
  // the rate waits for a restart. The probe comes last in the test, so it is sent only when the
  // rates differ.
  const int stored = StoredRate(r);
  if (stored > 0 && stored != r.found->baud && !Interrupted() &&
      !AnswersAt(link, stored, r.found->baud))
    r.pendingRate = stored;
}

bool SameAdapter(AdapterPort& link, PortReport& r, const std::string& rowAddress) {
  // The open link cannot show that the port's name now leads elsewhere, so the name is resolved
  // again before the adapter is asked.
  const comm::ResolvedPort now = comm::ResolvePort(r.resolved.name);
  if (now.identity != r.resolved.identity) {
    r.Fail(PortStatus::AdapterChanged,
           r.port + " now leads to " + (now.identity.empty() ? "no device" : now.identity) +
               ", not to " + r.resolved.identity + " that was read; nothing was written");
    return false;
  }
  const std::string before = AddressRead(r);
  std::optional<std::string> address = AddressNow(link, r);
  if (!address) {
    r.Fail(Interrupted() ? PortStatus::Interrupted : PortStatus::NoAnswer,
           "no answer when its address was asked again; nothing was written");
    return false;
  }
  if (*address != before) {
    r.Fail(PortStatus::AdapterChanged, "the adapter answering has the address " + *address +
                                           ", not " + before +
                                           " that was read; nothing was written");
    return false;
  }
  // Normalized on both sides, as a manifest may spell an address its own way; the check above
  // compares two answers to the same query and can be exact.
  if (!rowAddress.empty() && NormalizedAddress(rowAddress) != NormalizedAddress(*address)) {
    r.Fail(PortStatus::AdapterChanged, "the adapter has the address " + *address + ", not " +
                                           rowAddress +
                                           " that its manifest row names; nothing was written");
    return false;
  }
  return true;
}

bool HasWork(const std::vector<Assignment>& assignments, bool restart, const PortReport& r) {
  return Differs(assignments, r) || (restart && r.pendingRate > 0);
}

void PlanDryRun(const std::vector<Assignment>& assignments, bool restart, PortReport& r) {
  const bool pending = restart && r.pendingRate > 0;
  PlanDifferences(assignments, true, r);
  if (r.found && r.found->generation == 1 && restart && (Differs(assignments, r) || pending))
    r.restart = RestartState::WouldRestart;
  // A restart alone is work too, so the port does not pass for unchanged.
  if (pending && r.status == PortStatus::Unchanged) r.status = PortStatus::Ok;
}

void WritePlanned(AdapterPort& link, const PortWork& work, PortReport& r) {
  const bool pending = work.restart && r.pendingRate > 0;
  if (!HasWork(work.assignments, work.restart, r)) {
    PlanDifferences(work.assignments, false, r);  // each one unchanged
    return;
  }
  if (Interrupted())
    return r.Fail(PortStatus::Interrupted, "interrupted before anything was written");
  if (!SameAdapter(link, r, work.rowAddress)) return;
  // Called only after the identity check, so a port that fails it never reports a start.
  if (work.starting && !work.starting(r)) return;
  const bool differs = Differs(work.assignments, r);
  if (differs) {
    WriteDifferences(link, work.assignments, false, false, r);
    if (work.verify && Wrote(r) && r.status == PortStatus::Ok) VerifyWrites(link, r);
  } else {
    PlanDifferences(work.assignments, false, r);
    r.status = PortStatus::Ok;  // nothing differs, but a restart is due
  }
  if (!work.restart || r.found->generation != 1) return;
  // Also runs after a failed write if some settings got through, with the flag telling which case
  // it is. A pending restart alone counts only when nothing differed: if settings were to be sent
  // and none was written, the adapter is not restarted.
  if (Wrote(r) || (pending && !differs)) Gen1BringIntoForce(link, r.status == PortStatus::Ok, r);
  // Cleared only on a confirmed restart; otherwise the stored rate still counts as waiting.
  if (r.restart == RestartState::Confirmed) r.pendingRate = 0;
}

}  // namespace vantrel
