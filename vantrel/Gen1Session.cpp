#include "Gen1Session.h"

#include <algorithm>

#include "Gen1Talk.h"
#include "Timing.h"
#include "protocol/AtLanguage.h"
#include "protocol/AtReplies.h"

namespace vantrel {

namespace {
constexpr Patience kPatience{kSessionLatencyMs, kSessionTries};

bool IsNumberKey(const std::string& key) { return key == "UR" || key == "US" || key == "UP"; }
}  // namespace

void Gen1Read(Link& link, PortReport& report) {
  Gen1Settings settings;
  for (size_t i = 0; i < protocol::kSettingKeys.size(); ++i) {
    const std::string_view key = protocol::kSettingKeys[i];
    std::optional<std::string> value = Gen1Ask(link, protocol::QueryCommand(key), 'G', key,
                                               protocol::IsFlagKey(key) ? 1 : 31, kPatience);
    if (!value) {
      report.Fail(Outcome::NotDone, "no answer to " + protocol::QueryCommand(key));
      return;
    }
    settings[i] = *value;
  }
  report.gen1 = settings;
}

void Gen1Write(Link& link, const std::vector<Assignment>& assignments, bool restart,
               PortReport& report) {
  std::vector<Assignment> ordered;
  for (const std::string& key : Gen1WriteOrder())
    for (const Assignment& a : assignments)
      if (a.key == key) ordered.push_back(a);

  bool allConfirmed = true;
  for (const Assignment& a : ordered) {
    WriteResult result{a.key, a.value, WriteState::NotSent, {}};
    std::optional<std::string> answer = Gen1Ask(link, protocol::SettingCommand(a.key, a.value), 'S',
                                                a.key, static_cast<int>(a.value.size()), kPatience);
    if (!answer) {
      result.state = WriteState::Unconfirmed;
    } else if (IsNumberKey(a.key) ? protocol::Number(*answer) == protocol::Number(a.value)
                                  : *answer == a.value) {
      // Numbers are compared as numbers, as the first program does.
      result.state = WriteState::Confirmed;
    } else {
      result.state = WriteState::Refused;
      result.note = "the adapter confirmed '" + *answer + "'";
    }
    if (result.state != WriteState::Confirmed) allConfirmed = false;
    report.writes.push_back(std::move(result));
  }
  if (!allConfirmed) report.Fail(Outcome::NotDone, "a setting was not confirmed");
  if (!restart) return;
  if (!allConfirmed) {
    // Settings half taken are not brought into force.
    report.restart = RestartState::Skipped;
    return;
  }
  report.restart =
      Gen1Restart(link, kPatience) ? RestartState::Confirmed : RestartState::Unconfirmed;
  if (report.restart == RestartState::Unconfirmed)
    report.Fail(Outcome::NotDone, "the restart (ATINI#) was not confirmed");
}

}  // namespace vantrel
