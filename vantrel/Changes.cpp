/*
 * Compares what an adapter holds with what is asked of it, sends the differences and checks the
 * outcome, with both generations behind one set of calls. The PortReport carries the state from
 * step to step: `held` from the first read, `writes` from planning and sending, `after` from the
 * read back. WriteChanges does its own read first, while WriteDifferences expects `held` to be
 * filled already. When VerifyWrites runs before RestartIfWritten, its verdict reaches the restart
 * through `report.status`.
 */
#include "vantrel/Changes.h"

#include <algorithm>

#include "protocol/Gen1Settings.h"
#include "protocol/Gen2Settings.h"
#include "vantrel/Gen1Session.h"
#include "vantrel/Gen2Session.h"
#include "vantrel/Secrets.h"

namespace vantrel {

namespace {

// `report.found` must be set, since its generation picks the session.
void Read(AdapterPort& port, PortReport& report) {
  if (report.found->generation == 1)
    Gen1Read(port, report);
  else
    Gen2Read(port, report);
}

}  // namespace

bool Wrote(const PortReport& report) {
  return std::any_of(report.writes.begin(), report.writes.end(),
                     [](const WriteResult& w) { return w.state == WriteState::Confirmed; });
}

// A setting whose value has no common form gets no entry, so PlanDifferences later counts its key
// as different.
std::map<std::string, std::string> HeldSettings(const PortReport& r) {
  std::map<std::string, std::string> held;
  if (r.gen1) {
    for (const protocol::Gen1Setting& s : protocol::kGen1Settings)
      if (auto v = protocol::Gen1CommonValue(s, Gen1Value(*r.gen1, s.key)))
        held.emplace(s.name, *v);
  } else if (r.gen2) {
    for (const protocol::Gen2Field& f : protocol::kGen2Fields)
      if (auto v = protocol::Gen2CommonValue(f, *r.gen2)) held.emplace(f.name, *v);
  }
  return held;
}

void ReadSettings(AdapterPort& port, PortReport& report) {
  Read(port, report);
  if (report.status == PortStatus::Ok) report.held = HeldSettings(report);
}

void WriteChanges(AdapterPort& port, const std::vector<Assignment>& assignments, bool restart,
                  bool dryRun, PortReport& report) {
  ReadSettings(port, report);
  if (report.status != PortStatus::Ok) return;
  WriteDifferences(port, assignments, restart, dryRun, report);
}

std::vector<Assignment> PlanDifferences(const std::vector<Assignment>& assignments, bool dryRun,
                                        PortReport& report) {
  std::vector<Assignment> changes;
  for (const Assignment& a : assignments) {
    const auto it = report.held.find(a.key);
    // A key missing from `held` counts as different. With held {a: 1, b: 2}, asking for a=1, b=3
    // and c=4 reports a as unchanged and returns b and c.
    const bool same = it != report.held.end() && it->second == a.value;
    if (same)
      report.writes.push_back({a.key, a.value, WriteState::Unchanged, {}, {}, {}});
    else if (dryRun)
      report.writes.push_back({a.key, a.value, WriteState::WouldWrite, {}, {}, {}});
    if (!same) changes.push_back(a);
  }
  // Only Ok is replaced, so an earlier failure stays told. An empty list of assignments also ends
  // as Unchanged.
  if (changes.empty() && report.status == PortStatus::Ok) report.status = PortStatus::Unchanged;
  return changes;
}

void WriteDifferences(AdapterPort& port, const std::vector<Assignment>& assignments, bool restart,
                      bool dryRun, PortReport& report) {
  const std::vector<Assignment> changes = PlanDifferences(assignments, dryRun, report);
  if (dryRun || changes.empty()) return;
  if (report.found->generation == 1)
    Gen1Write(port, changes, restart, report);
  else
    Gen2Write(port, changes, report);
  // What was sent first, in the order sent; then what was not needed.
  std::stable_partition(report.writes.begin(), report.writes.end(),
                        [](const WriteResult& w) { return w.state != WriteState::Unchanged; });
}

void VerifyWrites(AdapterPort& port, PortReport& report) {
  // The second read goes into a report of its own, so `held` and the results of the write stay as
  // they were.
  PortReport again;
  again.found = report.found;
  Read(port, again);
  if (again.status != PortStatus::Ok)
    return report.Fail(PortStatus::Unconfirmed, "reading back: " + again.error);
  // Stored before the comparison, so a mismatch still leaves on the report what was read back.
  report.after = HeldSettings(again);
  for (const WriteResult& w : report.writes) {
    if (w.state != WriteState::Confirmed) continue;
    const auto it = report.after.find(w.key);
    if (it == report.after.end() || it->second != w.value)
      return report.Fail(
          PortStatus::Unconfirmed,
          w.key + ": confirmed, but reading back gives " +
              (IsSecretKey(w.key)
                   ? std::string("another PIN")
                   : "'" + (it == report.after.end() ? std::string() : it->second) + "'"));
  }
}

void RestartIfWritten(AdapterPort& port, PortReport& report) {
  if (!report.found || report.found->generation != 1) return;
  // The status is passed on as it stands now: a setting may be confirmed and the report still have
  // failed since, for instance in VerifyWrites.
  if (Wrote(report)) Gen1BringIntoForce(port, report.status == PortStatus::Ok, report);
}

}  // namespace vantrel
