#include "Gen1Session.h"

#include <algorithm>

#include "Gen1Talk.h"
#include "Interrupt.h"
#include "Timing.h"
#include "protocol/AtLanguage.h"
#include "protocol/AtReplies.h"

namespace vantrel {

namespace {

bool IsNumberKey(const std::string& key) { return key == "UR" || key == "US" || key == "UP"; }
}  // namespace

void Gen1Read(Link& link, PortReport& report) {
  Gen1Settings settings;
  for (size_t i = 0; i < protocol::kSettingKeys.size(); ++i) {
    const std::string_view key = protocol::kSettingKeys[i];
    if (Interrupted()) return report.Fail(PortStatus::Interrupted, "interrupted while reading");
    std::optional<std::string> value =
        Gen1Ask(link, protocol::QueryCommand(key), 'G', key, protocol::IsFlagKey(key) ? 1 : 31,
                SessionPatience(link));
    if (!value) {
      report.Fail(PortStatus::NoAnswer, "no answer to " + protocol::QueryCommand(key));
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
    WriteResult result{a.key, a.value, WriteState::NotSent, {}, {}, {}};
    if (Interrupted()) {
      // Nothing new after an interrupt; what was sent has had its answer.
      result.state = WriteState::Interrupted;
      report.writes.push_back(std::move(result));
      report.Fail(PortStatus::Interrupted, "interrupted before every setting was sent");
      allConfirmed = false;
      continue;
    }
    std::optional<std::string> answer =
        Gen1Ask(link, protocol::SettingCommand(a.key, a.value), 'S', a.key,
                static_cast<int>(a.value.size()), SessionPatience(link));
    result.answerText = answer;
    if (!answer) {
      result.state = WriteState::Unconfirmed;
      report.Fail(PortStatus::Unconfirmed, a.key + ": not confirmed: no answer");
    } else if (IsNumberKey(a.key) ? protocol::Number(*answer) == protocol::Number(a.value)
                                  : *answer == a.value) {
      // Numbers are compared as numbers, as the first program does.
      result.state = WriteState::Confirmed;
    } else {
      result.state = WriteState::Refused;
      result.note = "the adapter confirmed '" + *answer + "'";
      report.Fail(PortStatus::Refused, a.key + ": not confirmed: " + result.note);
    }
    if (result.state != WriteState::Confirmed) allConfirmed = false;
    report.writes.push_back(std::move(result));
  }
  if (!restart) return;
  if (!allConfirmed || Interrupted()) {
    // Settings half taken are not brought into force, nor anything after
    // an interrupt.
    report.restart = Interrupted() ? RestartState::Interrupted : RestartState::Skipped;
    if (Interrupted()) report.Fail(PortStatus::Interrupted, "interrupted before the restart");
    return;
  }
  report.restart = Gen1Restart(link, SessionPatience(link)) ? RestartState::Confirmed
                                                            : RestartState::Unconfirmed;
  if (report.restart == RestartState::Unconfirmed)
    report.Fail(PortStatus::Unconfirmed, "the restart (ATINI#) was not confirmed");
}

}  // namespace vantrel
