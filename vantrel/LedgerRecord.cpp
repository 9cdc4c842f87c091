#include "vantrel/LedgerRecord.h"

#include <unistd.h>

#include <climits>
#include <ctime>
#include <iostream>

#include "comm/device_info.h"
#include "project/version.h"
#include "vantrel/Json.h"
#include "vantrel/Output.h"
#include "vantrel/provision/ReadFile.h"
#include "vantrel/provision/Sha256.h"

namespace vantrel {

namespace {

std::string UtcNow() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return text;
}

std::string HostName() {
  char name[HOST_NAME_MAX + 1] = {};
  if (::gethostname(name, sizeof name - 1) != 0) return {};
  return name;
}

bool Digest(const std::string& path, std::string& sha, std::string& error) {
  if (path.empty()) return true;
  std::string content;
  if (!ReadSmallFile(path, content, error)) return false;
  sha = Sha256Hex(content);
  return true;
}

std::string OrNull(const std::string& text) {
  return text.empty() ? json::Null() : json::SystemText(text);
}

std::string Restarted(RestartState state) {
  switch (state) {
    case RestartState::Confirmed:
      return json::Bool(true);
    case RestartState::Unconfirmed:
    case RestartState::Skipped:
    case RestartState::Interrupted:
      return json::Bool(false);
    case RestartState::NotAsked:
    case RestartState::WouldRestart:
      break;
  }
  return json::Null();
}

}  // namespace

bool RecordOfRun(const std::string& profile, const std::string& manifest, RunRecord& run,
                 std::string& error) {
  run.host = HostName();
  run.version = std::string(project::kVersion);
  return Digest(profile, run.profileSha256, error) && Digest(manifest, run.manifestSha256, error);
}

std::string LedgerLine(const PortReport& r, LedgerEvent event, const RunRecord& run) {
  auto redacted = [](std::map<std::string, std::string> settings) {
    if (auto it = settings.find("pin"); it != settings.end()) it->second = "********";
    return settings;
  };
  const bool ended = event == LedgerEvent::Ended;
  const std::map<std::string, std::string> after = SettingsAfter(r);
  std::string pin = json::Null();
  if (ended && r.held.count("pin") && after.count("pin"))
    pin = json::Bool(r.held.at("pin") != after.at("pin"));
  const auto address = r.held.find("address");
  const std::string addressText = address != r.held.end() ? address->second
                                  : r.found               ? r.found->address
                                                          : "";
  const bool read = !r.held.empty();
  return json::Object(
      {json::Member("time", json::Text(UtcNow())),
       json::Member("event", json::Text(ended ? "ended" : "started")),
       json::Member("host", OrNull(run.host)),
       json::Member("version", json::Text(run.version)),
       json::Member("profile_sha256", OrNull(run.profileSha256)),
       json::Member("manifest_sha256", OrNull(run.manifestSha256)),
       json::Member("manifest_row", r.manifestLine ? json::Number(r.manifestLine) : json::Null()),
       json::Member("port", json::SystemText(r.port)),
       json::Member("device", OrNull(r.device)),
       json::Member("usb_serial", OrNull(comm::UsbInfoOf(r.device).serial)),
       json::Member("address", addressText.empty() ? json::Null() : json::Text(addressText)),
       json::Member("generation", r.found ? json::Number(r.found->generation) : json::Null()),
       json::Member("firmware",
                    r.found && r.found->generation == 2 ? OrNull(r.found->firmware) : json::Null()),
       json::Member("before", read ? SettingsJson(redacted(r.held)) : json::Null()),
       json::Member("after", read && ended ? SettingsJson(redacted(after)) : json::Null()),
       json::Member("pin_changed", pin),
       json::Member("n", r.n ? json::Number(r.n) : json::Null()),
       json::Member("restarted", ended ? Restarted(r.restart) : json::Null()),
       json::Member("status", ended ? json::Text(PortStatusName(r.status)) : json::Null()),
       json::Member("error", ended ? OrNull(r.error) : json::Null())});
}

bool RunLedger::Open(const std::string& path, const RunRecord& run, std::string& error) {
  run_ = run;
  return ledger_.Open(path, error);
}

bool RunLedger::Note(const PortReport& report, LedgerEvent event) {
  if (!ledger_.IsOpen()) return true;
  std::string error;
  if (ledger_.Append(LedgerLine(report, event, run_), error)) return true;
  std::cerr << "vantrel apply: the ledger: " + error + "\n";
  return false;
}

}  // namespace vantrel
