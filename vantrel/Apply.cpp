#include "Apply.h"

#include <algorithm>
#include <ctime>
#include <iostream>
#include <memory>
#include <optional>

#include "Changes.h"
#include "Commands.h"
#include "Interrupt.h"
#include "Json.h"
#include "KeyChecks.h"
#include "Ledger.h"
#include "Manifest.h"
#include "Output.h"
#include "PortJobs.h"
#include "PortNames.h"
#include "Station.h"
#include "Template.h"
#include "comm/device_info.h"
#include "protocol/Gen1Settings.h"
#include "protocol/Gen2Settings.h"

namespace vantrel {

namespace {

bool ReadOnly(const std::string& name) {
  const protocol::Gen1Setting* s = protocol::Gen1SettingOfName(name);
  const protocol::Gen2Field* f = protocol::Gen2FieldOf(name);
  return (s || f) && (!s || s->readOnly()) && (!f || f->readOnly);
}

bool HasPlaceholder(const std::string& value) {
  return value.find('{') != std::string::npos || value.find('}') != std::string::npos;
}

// A key as its common name, an AT key's coded value as the common one, and
// a value without placeholders checked as write checks it. nullopt with the
// reason; a read-only key is left out with a note.
std::optional<ProfileSetting> Normalized(const ProfileSetting& given,
                                         std::vector<std::string>& notes, std::string& error) {
  ProfileSetting s = given;
  if (const protocol::Gen1Setting* alias = protocol::Gen1SettingOfKey(s.key)) {
    s.key = std::string(alias->name);
    if (!alias->readOnly() && !HasPlaceholder(s.value))
      if (auto common = protocol::Gen1CommonValue(*alias, s.value)) s.value = *common;
  }
  if (!protocol::Gen1SettingOfName(s.key) && !protocol::Gen2FieldOf(s.key)) {
    std::vector<Assignment> ignored;
    CheckAssignments({given.key + "=x"}, 0, ignored, error);  // its list of keys
    return std::nullopt;
  }
  if (ReadOnly(s.key)) {
    notes.push_back(s.key + ": read only; left out");
    return std::nullopt;
  }
  if (!CheckTemplate(s.value, error)) {
    error = s.key + ": " + error;
    return std::nullopt;
  }
  if (!HasPlaceholder(s.value)) {
    std::vector<Assignment> checked;
    if (!CheckAssignments({s.key + "=" + s.value}, 0, checked, error)) return std::nullopt;
    // A text stays UTF-8 until its adapter's assignment is made from it.
    if (!IsTextKey(s.key)) s.value = checked[0].value;
  }
  return s;
}

}  // namespace

bool LoadWanted(const Invocation& in, Wanted& wanted, std::vector<std::string>& notes,
                std::string& error) {
  Profile profile;
  // With a manifest that gives every setting, no profile is needed.
  if (!in.profile.empty() && !LoadProfile(in.profile, profile, error)) return false;
  notes = profile.notes;
  for (const ProfileSetting& given : profile.settings) {
    std::optional<ProfileSetting> s = Normalized(given, notes, error);
    if (!error.empty()) return error = in.profile + ": " + error, false;
    if (s) wanted.settings.push_back(*s);
  }
  if (in.manifest.empty()) {
    if (profile.settings.empty()) error = in.profile + ": the profile holds no setting";
    return error.empty();
  }
  Manifest manifest;
  if (!LoadManifest(in.manifest, manifest, error, in.allowDuplicateNames)) return false;
  if (profile.settings.empty() && manifest.keys.empty()) {
    error = (in.profile.empty() ? "" : in.profile + ": ") +
            "neither the profile nor the manifest gives a setting";
    return false;
  }
  // Cells are read by their column's key as given: an AT key's codes too.
  const std::vector<std::string> columns = manifest.keys;
  for (std::string& key : manifest.keys) {
    std::vector<std::string> ignored;
    std::optional<ProfileSetting> s = Normalized({key, "{n}"}, ignored, error);
    if (!error.empty()) return error = in.manifest + ": column " + key + ": " + error, false;
    if (!s) return error = in.manifest + ": column " + key + ": read only", false;
    key = s->key;
  }
  for (Manifest::Row& row : manifest.rows)
    for (size_t i = 0; i < columns.size(); ++i) {
      if (row.values[i].empty()) continue;
      std::vector<std::string> ignored;
      std::optional<ProfileSetting> s = Normalized({columns[i], row.values[i]}, ignored, error);
      if (!error.empty())
        return error = in.manifest + ": line " + std::to_string(row.line) + ": " + error, false;
      row.values[i] = s->value;
    }
  wanted.manifest = std::move(manifest);
  return true;
}

AdapterIdentity IdentityOf(const PortReport& r, int n) {
  AdapterIdentity id{r.port, r.device, comm::UsbInfoOf(r.device).serial, {}, n};
  const auto address = r.held.find("address");
  id.address = address != r.held.end() ? address->second : r.found ? r.found->address : "";
  return id;
}

namespace {

// This adapter's assignments: the profile's and its manifest row's values,
// expanded, for the keys its generation has. False with the report failed
// (or skipped) when it cannot have them.
bool AssignmentsFor(const Wanted& wanted, const AdapterIdentity& id, bool strict, PortReport& r,
                    std::vector<Assignment>& out) {
  std::vector<ProfileSetting> settings = wanted.settings;
  if (wanted.manifest) {
    const auto row = wanted.manifest->SettingsFor(id);
    if (!row) {
      r.Fail(PortStatus::Skipped, "not in the manifest (by " + wanted.manifest->matchColumn + ")");
      return false;
    }
    for (const ProfileSetting& s : *row) {
      auto it = std::find_if(settings.begin(), settings.end(),
                             [&s](const ProfileSetting& p) { return p.key == s.key; });
      if (it != settings.end())
        it->value = s.value;
      else
        settings.push_back(s);
    }
  }
  const int generation = r.found->generation;
  const int bit = GenerationBit(generation);
  out.clear();
  for (const ProfileSetting& s : settings) {
    const bool has = generation == 1 ? protocol::Gen1SettingOfName(s.key) != nullptr
                                     : protocol::Gen2FieldOf(s.key) != nullptr;
    if (!has) {
      const std::string why = s.key + ": a " + (generation == 1 ? "first" : "second") +
                              "-generation adapter has no such setting";
      if (strict) {
        r.Fail(PortStatus::Refused, why + " (--strict); nothing was written", Outcome::BadValue);
        return false;
      }
      r.notes.push_back(why + "; left out");
      continue;
    }
    std::string value, error;
    if (!ExpandTemplate(s.value, id, value, error)) {
      r.Fail(PortStatus::Refused, s.key + ": " + error + "; nothing was written",
             Outcome::BadValue);
      return false;
    }
    std::vector<Assignment> checked;
    if (!CheckAssignments({s.key + "=" + value}, generation, checked, error) ||
        !(error = FaultOn(bit, checked[0])).empty()) {
      r.Fail(PortStatus::Refused, error + "; nothing was written", Outcome::BadValue);
      return false;
    }
    out.push_back(checked[0]);
  }
  if (generation == 2)
    if (std::string bad = CheckTogether(out); !bad.empty()) {
      r.Fail(PortStatus::Refused, bad + "; nothing was written", Outcome::BadValue);
      return false;
    }
  return true;
}

// The ledger's record of one adapter. A PIN is a secret: the ledger tells
// whether it changed, never its value.
std::string LedgerLine(const PortReport& r, const std::string& time) {
  auto redacted = [](std::map<std::string, std::string> settings) {
    if (auto it = settings.find("pin"); it != settings.end()) it->second = "********";
    return settings;
  };
  const std::map<std::string, std::string> after = SettingsAfter(r);
  const AdapterIdentity id = IdentityOf(r, 0);
  std::string pin = json::Null();
  if (r.held.count("pin") && after.count("pin"))
    pin = json::Bool(r.held.at("pin") != after.at("pin"));
  auto orNull = [](const std::string& text) {
    return text.empty() ? json::Null() : json::SystemText(text);
  };
  const bool read = !r.held.empty();
  return json::Object(
      {json::Member("time", json::Text(time)), json::Member("port", json::SystemText(r.port)),
       json::Member("device", orNull(r.device)), json::Member("usb_serial", orNull(id.usbSerial)),
       json::Member("address", id.address.empty() ? json::Null() : json::Text(id.address)),
       json::Member("generation", r.found ? json::Number(r.found->generation) : json::Null()),
       json::Member("before", read ? SettingsJson(redacted(r.held)) : json::Null()),
       json::Member("after", read ? SettingsJson(redacted(after)) : json::Null()),
       json::Member("pin_changed", pin), json::Member("n", r.n ? json::Number(r.n) : json::Null()),
       json::Member("status", json::Text(PortStatusName(r.status))),
       json::Member("error", orNull(r.error))});
}

std::string UtcNow() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return text;
}

}  // namespace

Numbering Places(int first) {
  auto next = std::make_shared<int>(first);
  return {[next](PortReport&, const AdapterIdentity&) { return (*next)++; }, false};
}

// Two passes over the ports: the first finds and reads every adapter and
// works out its values, so that nothing is written anywhere unless every
// adapter's values passed; the second writes what differs, reads it back,
// and restarts a first-generation adapter that was written.
std::vector<PortReport> ApplyTo(const Invocation& in, const Wanted& wanted, PortPlan plan,
                                const Numbering& numbering) {
  std::vector<PortReport> reports;
  std::string error;
  if (!NamePorts(plan, reports, error)) {
    for (PortReport& r : reports) r.Fail(PortStatus::Unchanged, error);
    return reports;
  }
  RunOnPorts(plan, reports, [&](Link& link, PortReport& r) {
    FindAdapter(link, in.generation, in.baud, r);
    if (!r.found) {
      // A scan's port without an adapter is no adapter of this run.
      if (plan.scan && !numbering.silentFails && r.status == PortStatus::NoAnswer)
        r.status = PortStatus::Skipped;
      return;
    }
    ReadSettings(link, r);
  });

  std::vector<std::vector<Assignment>> assignments(reports.size());
  std::vector<bool> writes(reports.size(), false);
  bool allPassed = true;
  for (size_t i = 0; i < reports.size(); ++i) {
    PortReport& r = reports[i];
    if (!r.found || r.status != PortStatus::Ok) continue;
    r.n = numbering.number(r, IdentityOf(r, 0));
    if (r.n == 0) continue;
    writes[i] = AssignmentsFor(wanted, IdentityOf(r, r.n), in.strict, r, assignments[i]);
    if (!writes[i] && r.status != PortStatus::Skipped) allPassed = false;
  }
  if (!allPassed) {
    for (size_t i = 0; i < reports.size(); ++i)
      if (writes[i])
        reports[i].Fail(PortStatus::Unchanged, "another adapter's values were refused");
    return reports;
  }
  if (std::none_of(writes.begin(), writes.end(), [](bool w) { return w; })) return reports;
  if (in.dryRun) {
    for (size_t i = 0; i < reports.size(); ++i)
      if (writes[i]) PlanDifferences(assignments[i], true, reports[i]);
    return reports;
  }

  // The second pass opens only the adapters to write, at the rate found.
  PortPlan second = plan;
  second.scan = false;
  second.ports.clear();
  std::vector<size_t> at;
  for (size_t i = 0; i < reports.size(); ++i)
    if (writes[i]) {
      second.ports.push_back(reports[i].resolved);
      at.push_back(i);
    }
  std::vector<PortReport> again;
  if (!NamePorts(second, again, error)) return reports;
  RunOnPorts(second, again, [&](Link& link, PortReport& fresh) {
    const size_t i = at[&fresh - again.data()];
    PortReport& r = reports[i];
    PortReport probe;
    FindAdapter(link, r.found->generation, r.found->baud, probe);
    if (!probe.found) return r.Fail(probe.status, probe.error + "; nothing was written");
    WriteDifferences(link, assignments[i], false, false, r);
    if (Wrote(r) && r.status == PortStatus::Ok) VerifyWrites(link, r);
    if (!in.noRestart) RestartIfWritten(link, r);
    NoteGone(link, r);
  });
  for (size_t k = 0; k < again.size(); ++k)
    if (again[k].status == PortStatus::OpenFailed)
      reports[at[k]].Fail(PortStatus::OpenFailed, again[k].error);
  return reports;
}

bool AppendLedger(const Invocation& in, const std::vector<PortReport>& reports, bool silentToo) {
  if (in.ledger.empty() || in.dryRun) return true;
  const std::string time = UtcNow();
  for (const PortReport& r : reports) {
    if (!r.found && !(silentToo && r.status == PortStatus::NoAnswer))
      continue;  // nothing to record
    std::string error;
    if (!AppendLedgerLine(in.ledger, LedgerLine(r, time), error)) {
      std::cerr << "vantrel apply: the ledger: " << error << "\n";
      return false;
    }
  }
  return true;
}

int RunApply(const Invocation& in) {
  Wanted wanted;
  std::vector<std::string> notes;
  std::string error;
  if (!LoadWanted(in, wanted, notes, error)) return Refuse(in, error + "; nothing was written");
  for (const std::string& note : notes) std::cerr << "vantrel apply: " << note << "\n";
  if (in.watch) return RunStation(in, wanted);
  PortPlan plan;
  plan.scan = in.ports.empty();
  plan.ports = plan.scan ? AllComPorts() : ResolvePorts(in.ports);
  plan.patienceMs = in.patienceMs;
  std::vector<PortReport> reports = ApplyTo(in, wanted, plan, Places(1));
  for (PortReport& r : reports) r.notes.insert(r.notes.begin(), notes.begin(), notes.end());
  const bool ledgered = AppendLedger(in, reports);
  const bool printed = PrintReports(in, reports, ApplyText, ApplyJson);
  // A scan that found no adapter did nothing asked; nor did a run whose
  // ledger was not written.
  const bool none = plan.scan && std::none_of(reports.begin(), reports.end(),
                                              [](const PortReport& r) { return r.found; });
  return ExitStatus(reports, printed, none || !ledgered ? Outcome::NotDone : Outcome::Done);
}

}  // namespace vantrel
