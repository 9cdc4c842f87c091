#include "vantrel/Gen1Session.h"

#include <algorithm>
#include <optional>

#include "comm/trace.h"
#include "protocol/AtAnswers.h"
#include "protocol/AtLanguage.h"
#include "protocol/Gen1Settings.h"
#include "vantrel/Gen1Talk.h"
#include "vantrel/Interrupt.h"
#include "vantrel/Secrets.h"
#include "vantrel/Timing.h"

namespace vantrel {

namespace {

std::size_t LongestValue() {
  std::size_t longest = 0;
  for (const protocol::Gen1Setting& s : protocol::kGen1Settings)
    longest = std::max(longest, s.maxLength);
  return longest;
}

// Numbers are compared as numbers, as the first program does.
bool SameValue(const protocol::Gen1Setting& s, const std::string& a, const std::string& b) {
  const bool number = s.kind == protocol::Gen1Kind::Rate || s.kind == protocol::Gen1Kind::Code;
  return number ? protocol::Number(a) == protocol::Number(b) : a == b;
}
}  // namespace

void Gen1Read(AdapterPort& port, PortReport& report) {
  Gen1Settings settings;
  for (const protocol::Gen1Setting& s : protocol::kGen1Settings) {
    if (Interrupted()) return report.Fail(PortStatus::Interrupted, "interrupted while reading");
    // Whatever an adapter answers, it may take as long as the longest value.
    const std::size_t valueBytes = s.kind == protocol::Gen1Kind::Flag ? 1 : LongestValue();
    std::optional<std::string> value;
    {
      // The PIN's answer is masked in the trace; once known, it is hidden everywhere.
      std::optional<comm::SecretExchange> secret;
      if (IsSecretKey(s.key)) secret.emplace();
      value = Gen1Ask(port, protocol::QueryCommand(s.key), 'G', s.key, static_cast<int>(valueBytes),
                      SessionPatience(port));
    }
    if (value && IsSecretKey(s.key)) HideSecret(*value);
    if (!value) {
      report.Fail(PortStatus::NoAnswer, "no answer to " + protocol::QueryCommand(s.key));
      return;
    }
    settings.emplace(s.key, *value);
  }
  report.gen1 = settings;
}

void Gen1Write(AdapterPort& port, const std::vector<Assignment>& assignments, bool restart,
               PortReport& report) {
  // In Atrelle's order, each as the AT key and the adapter's code.
  struct Step {
    const protocol::Gen1Setting* setting;
    const Assignment* asked;
    std::string value;
  };
  std::vector<Step> ordered;
  for (const protocol::Gen1Setting* s : protocol::Gen1WriteOrder())
    for (const Assignment& a : assignments)
      if (a.key == s->name) ordered.push_back({s, &a, *protocol::Gen1AtValue(*s, a.value)});

  bool allConfirmed = true;
  for (const auto& [setting, asked, value] : ordered) {
    const Assignment& a = *asked;
    WriteResult result{a.key, a.value, WriteState::NotSent, {}, {}, {}};
    if (Interrupted()) {
      // Nothing new after an interrupt; what was sent has had its answer.
      result.state = WriteState::Interrupted;
      report.writes.push_back(std::move(result));
      report.Fail(PortStatus::Interrupted, "interrupted before every setting was sent");
      allConfirmed = false;
      continue;
    }
    bool sent = false;
    std::optional<comm::SecretExchange> secret;
    if (IsSecretKey(setting->key)) secret.emplace();
    std::optional<std::string> answer =
        Gen1Ask(port, protocol::SettingCommand(setting->key, value), 'S', setting->key,
                static_cast<int>(value.size()), SessionPatience(port), &sent);
    secret.reset();
    result.answerText = answer;
    if (!answer) {
      // Unconfirmed only when the adapter may have taken it in.
      result.state = sent ? WriteState::Unconfirmed : WriteState::NotSent;
      report.Fail(sent ? PortStatus::Unconfirmed : PortStatus::NoAnswer,
                  a.key + ": not confirmed: " + (sent ? "no answer" : "it could not be sent"));
    } else if (SameValue(*setting, *answer, value)) {
      result.state = WriteState::Confirmed;
    } else {
      result.state = WriteState::Refused;
      // A PIN is never told, not even the one the adapter holds.
      result.note = IsSecretKey(a.key) ? "the adapter holds another PIN"
                                       : "the adapter confirmed '" + *answer + "'";
      report.Fail(PortStatus::Refused, a.key + ": not confirmed: " + result.note);
    }
    if (result.state != WriteState::Confirmed) allConfirmed = false;
    report.writes.push_back(std::move(result));
  }
  if (restart) Gen1BringIntoForce(port, allConfirmed, report);
}

void Gen1BringIntoForce(AdapterPort& port, bool allConfirmed, PortReport& report) {
  if (!allConfirmed || Interrupted()) {
    // Settings half taken are not brought into force, nor anything after
    // an interrupt.
    report.restart = Interrupted() ? RestartState::Interrupted : RestartState::Skipped;
    if (Interrupted()) report.Fail(PortStatus::Interrupted, "interrupted before the restart");
    return;
  }
  report.restart = Gen1Restart(port, SessionPatience(port)) ? RestartState::Confirmed
                                                            : RestartState::Unconfirmed;
  if (report.restart == RestartState::Unconfirmed)
    report.Fail(PortStatus::Unconfirmed, "the restart (ATINI#) was not confirmed");
}

}  // namespace vantrel
