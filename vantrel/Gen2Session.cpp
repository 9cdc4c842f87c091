#include "vantrel/Gen2Session.h"

#include <optional>

#include "comm/trace.h"
#include "protocol/Frames.h"
#include "protocol/Gen2Settings.h"
#include "protocol/Rates.h"
#include "vantrel/Gen2Talk.h"
#include "vantrel/Interrupt.h"
#include "vantrel/Secrets.h"
#include "vantrel/Timing.h"

namespace vantrel {

namespace {

using protocol::Gen2Group;

Gen2Group GroupOf(const std::string& key) { return protocol::Gen2FieldOf(key)->group; }

bool ReadGroup(AdapterPort& link, Gen2Group g, Gen2Settings& s) {
  const protocol::Gen2GroupInfo& info = protocol::GroupInfo(g);
  // The security group carries the PIN: masked in the trace, then hidden
  // wherever it shows up again.
  std::optional<comm::SecretExchange> secret;
  if (g == Gen2Group::Security) secret.emplace();
  std::optional<Reply> r =
      Gen2Ask(link, protocol::Query(info.query), info.query, SessionPatience(link));
  if (!r) return false;
  protocol::DecodeGroup(g, r->bytes(), r->n(), s);
  if (g == Gen2Group::Security) HideSecret(s.security.pin);
  return true;
}

// The second program's checks before saving a group, in the tool's words,
// plus what it leaves to chance: a slave option asked of a master.
std::string CheckGroup(Gen2Group g, const Gen2Settings& s, const std::vector<Assignment>& given,
                       int legacyBaudList) {
  auto asked = [&given](const char* key) {
    for (const Assignment& a : given)
      if (a.key == key) return true;
    return false;
  };
  if (g == Gen2Group::Role)
    for (const Assignment& a : given)
      if (s.role.master && (a.key == "discoverable" || a.key == "remote_set") && a.value == "true")
        return a.key + ": applies to a slave only, and the role is master";
  switch (protocol::CheckGroup(g, s, legacyBaudList == 1)) {
    case protocol::Gen2Fault::None:
      return {};
    case protocol::Gen2Fault::AddressFormat:
      return std::string("remote: ") + (s.role.master ? "a master" : "remote_set") +
             " needs a remote address of exactly " + std::to_string(protocol::kAddressLength) +
             " characters (BD_Address Format Wrong)";
    case protocol::Gen2Fault::PinFormat:
      return "pin: 1 to " + std::to_string(protocol::kPinLength) +
             " characters, also to switch security off (Pin Code Format Wrong)";
    case protocol::Gen2Fault::BaudNotSet:
      return asked("uart_baud") ? "uart_baud: this firmware offers only " +
                                      protocol::RatesText(2, legacyBaudList == 1, true)
                                : "uart_baud: the adapter's baud rate is not set; give uart_baud "
                                  "(Baud Rate Not Set)";
    case protocol::Gen2Fault::StopBitsNotSet:
    case protocol::Gen2Fault::ParityNotSet:
      return "the adapter reports UART codes outside their lists; give uart_stop_bits and "
             "uart_parity";
    case protocol::Gen2Fault::NameFormat:
      return "name: 1 to " + std::to_string(protocol::kNameLength) +
             " characters (Local Device Name Format Wrong)";
  }
  return {};
}

}  // namespace

void Gen2Read(AdapterPort& link, PortReport& report) {
  Gen2Settings s;
  for (const protocol::Gen2GroupInfo& info : protocol::kGen2Groups) {
    if (Interrupted()) return report.Fail(PortStatus::Interrupted, "interrupted while reading");
    if (!ReadGroup(link, info.group, s)) {
      report.Fail(PortStatus::NoAnswer, "no answer to the " + std::string(info.name) + " query");
      return;
    }
  }
  report.gen2 = s;
}

std::string Gen2Check(const PortReport& report, const std::vector<Assignment>& assignments,
                      Gen2Settings* changed, std::vector<protocol::Gen2Group>* groups) {
  if (!report.gen2) return "the adapter's settings were not read; nothing was written";
  const int legacy = report.found ? report.found->legacyBaudList : 0;
  Gen2Settings s = *report.gen2;
  for (const protocol::Gen2GroupInfo& info : protocol::kGen2Groups) {
    const Gen2Group g = info.group;
    std::vector<Assignment> given;
    for (const Assignment& a : assignments)
      if (GroupOf(a.key) == g) given.push_back(a);
    if (given.empty()) continue;
    for (const Assignment& a : given)
      protocol::Gen2Apply(*protocol::Gen2FieldOf(a.key), a.value, s);
    if (std::string bad = CheckGroup(g, s, given, legacy); !bad.empty())
      return bad + "; nothing was written";
    if (groups) groups->push_back(g);
  }
  if (changed) *changed = s;
  return {};
}

void Gen2Write(AdapterPort& link, const std::vector<Assignment>& assignments, PortReport& report) {
  // The groups as read while the port was held, with the changes: checked
  // before any port got a setting, so this check only repeats it.
  Gen2Settings s;
  std::vector<Gen2Group> groups;
  if (std::string bad = Gen2Check(report, assignments, &s, &groups); !bad.empty())
    return report.Fail(PortStatus::Refused, bad, Outcome::BadValue);

  for (Gen2Group g : groups) {
    const protocol::Gen2GroupInfo& info = protocol::GroupInfo(g);
    if (Interrupted()) {
      // Nothing new after an interrupt; the group in flight has had its answer.
      for (const Assignment& a : assignments)
        if (GroupOf(a.key) == g)
          report.writes.push_back({a.key, a.value, WriteState::Interrupted, {}, {}, {}});
      report.Fail(PortStatus::Interrupted, "interrupted before every setting was sent");
      continue;
    }
    const uint8_t resultOpcode = info.result;
    bool sent = false;
    std::optional<comm::SecretExchange> secret;
    if (g == Gen2Group::Security) secret.emplace();
    std::optional<Reply> r =
        Gen2Ask(link, protocol::GroupRequest(g, s), resultOpcode, SessionPatience(link), &sent);
    secret.reset();
    WriteState state = sent ? WriteState::Unconfirmed : WriteState::NotSent;
    std::string note;
    std::optional<int> code;
    if (r) {
      state = protocol::SettingStored(resultOpcode, r->n(), r->bytes()) ? WriteState::Confirmed
                                                                        : WriteState::Refused;
      if (r->n()) code = r->bytes()[0];
      if (state == WriteState::Refused) note = "result byte " + std::to_string(code.value_or(-1));
    }
    for (const Assignment& a : assignments)
      if (GroupOf(a.key) == g) report.writes.push_back({a.key, a.value, state, note, {}, code});
    if (state != WriteState::Confirmed)
      report.Fail(state == WriteState::Refused   ? PortStatus::Refused
                  : state == WriteState::NotSent ? PortStatus::NoAnswer
                                                 : PortStatus::Unconfirmed,
                  "the " + std::string(info.name) + " setting was not " +
                      (state == WriteState::Refused   ? "stored"
                       : state == WriteState::NotSent ? "sent"
                                                      : "confirmed"));
  }
}

}  // namespace vantrel
