#include "Gen1Session.h"

#include <algorithm>

#include "Gen1Talk.h"
#include "Timing.h"
#include "protocol/AtLanguage.h"
#include "protocol/AtReplies.h"
#include "protocol/Gen1Settings.h"

namespace vantrel {

namespace {
constexpr Patience kPatience{kSessionLatencyMs, kSessionTries};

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

void Gen1Read(Link& link, PortReport& report) {
  Gen1Settings settings;
  for (const protocol::Gen1Setting& s : protocol::kGen1Settings) {
    // Whatever an adapter answers, it may take as long as the longest value.
    const std::size_t valueBytes = s.kind == protocol::Gen1Kind::Flag ? 1 : LongestValue();
    std::optional<std::string> value = Gen1Ask(link, protocol::QueryCommand(s.key), 'G', s.key,
                                               static_cast<int>(valueBytes), kPatience);
    if (!value) {
      report.Fail(Outcome::NotDone, "no answer to " + protocol::QueryCommand(s.key));
      return;
    }
    settings.emplace(s.key, *value);
  }
  report.gen1 = settings;
}

void Gen1Write(Link& link, const std::vector<Assignment>& assignments, bool restart,
               PortReport& report) {
  std::vector<std::pair<const protocol::Gen1Setting*, Assignment>> ordered;
  for (const protocol::Gen1Setting* s : protocol::Gen1WriteOrder())
    for (const Assignment& a : assignments)
      if (a.key == s->key) ordered.emplace_back(s, a);

  bool allConfirmed = true;
  for (const auto& [setting, a] : ordered) {
    WriteResult result{a.key, a.value, WriteState::NotSent, {}};
    bool sent = false;
    std::optional<std::string> answer =
        Gen1Ask(link, protocol::SettingCommand(a.key, a.value), 'S', a.key,
                static_cast<int>(a.value.size()), kPatience, &sent);
    if (!answer) {
      // Unconfirmed only when the adapter may have taken it in.
      result.state = sent ? WriteState::Unconfirmed : WriteState::NotSent;
    } else if (SameValue(*setting, *answer, a.value)) {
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
