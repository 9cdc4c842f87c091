#include "vantrel/Apply.h"

#include <algorithm>
#include <iostream>
#include <memory>
#include <optional>

#include "comm/device_info.h"
#include "protocol/Gen1Settings.h"
#include "protocol/Gen2Settings.h"
#include "vantrel/Changes.h"
#include "vantrel/Commands.h"
#include "vantrel/Gen2Session.h"
#include "vantrel/Interrupt.h"
#include "vantrel/Json.h"
#include "vantrel/KeyChecks.h"
#include "vantrel/LedgerRecord.h"
#include "vantrel/Output.h"
#include "vantrel/PortJobs.h"
#include "vantrel/PortNames.h"
#include "vantrel/Secrets.h"
#include "vantrel/Station.h"
#include "vantrel/WriteFlow.h"
#include "vantrel/provision/Manifest.h"
#include "vantrel/provision/Profile.h"
#include "vantrel/provision/Template.h"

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
  if (in.pin) {
    for (const ProfileSetting& s : profile.settings)
      if (IsSecretKey(s.key))
        return error = in.profile + ": the PIN is given here and by --pin-file; keep one", false;
    // Taken as it stands: braces are no placeholders in a PIN.
    std::string literal;
    for (char c : *in.pin) literal += c == '{' ? "{{" : c == '}' ? "}}" : std::string(1, c);
    profile.settings.push_back({"pin", literal});
  }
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
  if (in.pin)
    for (const std::string& key : manifest.keys)
      if (IsSecretKey(key))
        return error = in.manifest + ": the PIN is given here and by --pin-file; keep one", false;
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
    if (const Manifest::Row* line = wanted.manifest->RowFor(id)) r.manifestLine = line->line;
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
  if (generation == 2) {
    std::string bad = CheckTogether(out);
    if (!bad.empty()) bad += "; nothing was written";
    // The adapter's own groups, as read, must take them too.
    if (bad.empty()) bad = Gen2Check(r, Differing(out, r));
    if (!bad.empty()) {
      r.Fail(PortStatus::Refused, bad, Outcome::BadValue);
      return false;
    }
  }
  return true;
}

// The address a manifest row that finds adapters by address names.
std::string RowAddress(const Wanted& wanted, const PortReport& r) {
  if (!wanted.manifest || wanted.manifest->matchColumn != "address" || !r.manifestLine) return {};
  for (const Manifest::Row& row : wanted.manifest->rows)
    if (row.line == r.manifestLine) return row.match;
  return {};
}

}  // namespace

Numbering Places(int first) {
  auto next = std::make_shared<int>(first);
  return {[next](PortReport&, const AdapterIdentity&) { return (*next)++; }, false};
}

// Every adapter is found and read, its values worked out and checked, all
// on ports held from the first query to the read-back; only then does any
// setting go out, to each adapter that has something to change once it is
// known to be the one that was read. The ledger gets a line when an
// adapter's work starts and one when it ends.
std::vector<PortReport> ApplyTo(const Invocation& in, const Wanted& wanted, PortPlan plan,
                                const Numbering& numbering, RunLedger& ledger) {
  plan.stopped = PortStatus::NotWritten;
  std::vector<PortReport> reports;
  std::string error;
  if (!NamePorts(plan, reports, error)) {
    for (PortReport& r : reports) r.Fail(PortStatus::NotWritten, error);
    return reports;
  }
  HeldPorts held(plan, reports);
  held.Each([&](AdapterPort& link, PortReport& r) {
    FindAndRead(link, in.generation, in.baud, r);
    // A scan's port without an adapter is no adapter of this run.
    if (!r.found && plan.scan && !numbering.silentFails && r.status == PortStatus::NoAnswer)
      r.status = PortStatus::Skipped;
  });

  std::vector<std::vector<Assignment>> assignments(reports.size());
  std::vector<bool> writes(reports.size(), false);
  std::string refused;
  for (size_t i = 0; i < reports.size(); ++i) {
    PortReport& r = reports[i];
    if (!r.found || r.status != PortStatus::Ok) continue;
    r.n = numbering.number(r, IdentityOf(r, 0));
    if (r.n == 0) continue;
    writes[i] = AssignmentsFor(wanted, IdentityOf(r, r.n), in.strict, r, assignments[i]);
    if (!writes[i] && r.status != PortStatus::Skipped && refused.empty()) refused = r.port;
  }
  // What is not to be written ends here: an adapter, or (the station) a
  // port where something was plugged in and nothing answered.
  const auto endAll = [&] {
    for (size_t i = 0; i < reports.size(); ++i) {
      const PortReport& r = reports[i];
      if (!writes[i] && (r.found || (numbering.silentFails && r.status == PortStatus::NoAnswer)))
        ledger.Note(r, LedgerEvent::Ended);
    }
  };
  if (!refused.empty()) {
    for (size_t i = 0; i < reports.size(); ++i)
      if (writes[i])
        reports[i].Fail(PortStatus::NotWritten,
                        "nothing was written: the values for " + refused + " were refused");
    writes.assign(reports.size(), false);
    endAll();
    return reports;
  }
  if (in.dryRun) {
    for (size_t i = 0; i < reports.size(); ++i)
      if (writes[i]) PlanDryRun(assignments[i], !in.noRestart, reports[i]);
    return reports;
  }
  endAll();
  held.Each([&](AdapterPort& link, PortReport& r) {
    const size_t i = static_cast<size_t>(&r - reports.data());
    if (!writes[i]) return;
    PortWork work;
    work.assignments = assignments[i];
    work.restart = !in.noRestart;
    work.verify = true;
    work.rowAddress = RowAddress(wanted, r);
    work.starting = [&ledger](PortReport& report) {
      if (ledger.Note(report, LedgerEvent::Started)) return true;
      report.Fail(PortStatus::NotWritten, "nothing was written: the ledger could not be written");
      return false;
    };
    WritePlanned(link, work, r);
    NoteGone(link, r);
    if (!ledger.Note(r, LedgerEvent::Ended))
      r.Fail(PortStatus::Unconfirmed, "the ledger was not written", Outcome::NotDone);
  });
  return reports;
}

bool OpenLedger(const Invocation& in, RunLedger& ledger) {
  if (in.ledger.empty() || in.dryRun) return true;
  RunRecord run;
  std::string error;
  if (RecordOfRun(in.profile, in.manifest, run, error) && ledger.Open(in.ledger, run, error))
    return true;
  std::cerr << "vantrel apply: the ledger: " << error << "\n";
  return false;
}

int RunApply(const Invocation& in) {
  Wanted wanted;
  std::vector<std::string> notes;
  std::string error;
  if (!LoadWanted(in, wanted, notes, error)) return Refuse(in, error + "; nothing was written");
  for (const std::string& note : notes) std::cerr << "vantrel apply: " << note << "\n";
  if (in.watch) return RunStation(in, wanted);
  RunLedger ledger;
  if (!OpenLedger(in, ledger))
    return Refuse(in, "the ledger cannot be written; nothing was written");
  PortPlan plan;
  plan.scan = in.ports.empty();
  plan.ports = plan.scan ? AllComPorts() : ResolvePorts(in.ports);
  plan.patienceMs = in.patienceMs;
  std::vector<PortReport> reports = ApplyTo(in, wanted, plan, Places(1), ledger);
  for (PortReport& r : reports) r.notes.insert(r.notes.begin(), notes.begin(), notes.end());
  const bool printed = PrintReports(in, reports, ApplyText, ApplyJson);
  // A scan that found no adapter did nothing asked.
  const bool none = plan.scan && std::none_of(reports.begin(), reports.end(),
                                              [](const PortReport& r) { return r.found; });
  return ExitStatus(reports, printed, none ? Outcome::NotDone : Outcome::Done);
}

}  // namespace vantrel
