#include "Gen2Session.h"

#include <array>

#include "Gen2Talk.h"
#include "Timing.h"
#include "protocol/Frames.h"

namespace vantrel {

namespace {

constexpr Patience kPatience{kSessionLatencyMs, kSessionTries};

enum class Group { Role, Security, Uart, Name, Flow };
constexpr std::array<Group, 5> kGroups = {Group::Role, Group::Security, Group::Uart, Group::Name,
                                          Group::Flow};

struct GroupInfo {
  const char* name;
  uint8_t query, setting;
};

GroupInfo Info(Group g) {
  using namespace protocol::op;
  switch (g) {
    case Group::Role:
      return {"role", kRoleQuery, kRoleSet};
    case Group::Security:
      return {"security", kSecurityQuery, kSecuritySet};
    case Group::Uart:
      return {"UART", kUartQuery, kUartSet};
    case Group::Name:
      return {"name", kNameQuery, kNameSet};
    case Group::Flow:
      return {"flow control", kFlowQuery, kFlowSet};
  }
  return {"?", 0, 0};
}

Group GroupOf(const std::string& key) {
  if (key == "role" || key == "discoverable" || key == "remote_set" || key == "remote")
    return Group::Role;
  if (key == "secure" || key == "pin") return Group::Security;
  if (key.rfind("uart_", 0) == 0) return Group::Uart;
  if (key == "name") return Group::Name;
  return Group::Flow;
}

void Decode(Group g, const Reply& r, Gen2Settings& s) {
  const uint8_t* p = r.bytes();
  switch (g) {
    case Group::Role:
      s.role = protocol::DecodeRole(p);
      break;
    case Group::Security:
      s.secure = p[0] != 0;
      s.pin = protocol::SecurityPin(p, r.n());
      break;
    case Group::Uart:
      s.baudCode = p[0];
      s.stopBitsCode = p[1];
      s.parityCode = p[2];
      break;
    case Group::Name:
      s.name = protocol::FieldText(p, protocol::kNameLength);
      break;
    case Group::Flow:
      s.flow = p[0] != 0;
      s.flowInForce = p[1] != 0;
      break;
  }
}

bool ReadGroup(Link& link, Group g, Gen2Settings& s) {
  const GroupInfo info = Info(g);
  std::optional<Reply> r = Gen2Ask(link, protocol::Query(info.query), info.query, kPatience);
  if (!r) return false;
  Decode(g, *r, s);
  return true;
}

void Apply(const Assignment& a, Gen2Settings& s) {
  const std::string& v = a.value;
  if (a.key == "role") {
    s.role.master = v == "master";
    // A master has no slave options; the adapter does not keep them.
    if (s.role.master) s.role.discoverable = s.role.remoteAddressSet = false;
  } else if (a.key == "discoverable") {
    s.role.discoverable = BoolValue(v);
  } else if (a.key == "remote_set") {
    s.role.remoteAddressSet = BoolValue(v);
  } else if (a.key == "remote") {
    s.role.address = v;
  } else if (a.key == "secure") {
    s.secure = BoolValue(v);
  } else if (a.key == "pin") {
    s.pin = v;
  } else if (a.key == "uart_baud") {
    s.baudCode = protocol::BaudCodeOfRate(std::stoi(v), false);
  } else if (a.key == "uart_stop_bits") {
    s.stopBitsCode = StopBitsCodeOf(v);
  } else if (a.key == "uart_parity") {
    s.parityCode = ParityCodeOf(v);
  } else if (a.key == "name") {
    s.name = v;
  } else if (a.key == "flow") {
    s.flow = BoolValue(v);
  }
}

// The second program's checks before saving a group, plus what it leaves
// to chance: a slave option asked of a master, a UART code outside its list.
std::string CheckGroup(Group g, const Gen2Settings& s, const std::vector<Assignment>& given,
                       int legacyBaudList) {
  auto asked = [&given](const char* key) {
    for (const Assignment& a : given)
      if (a.key == key) return true;
    return false;
  };
  switch (g) {
    case Group::Role:
      for (const Assignment& a : given)
        if (s.role.master && (a.key == "discoverable" || a.key == "remote_set") &&
            a.value == "true")
          return a.key + ": applies to a slave only, and the role is master";
      if (s.role.master && s.role.address.size() != protocol::kAddressLength)
        return "remote: a master needs a remote address of exactly 12 characters (BD_Address "
               "Format Wrong)";
      if (!s.role.master && s.role.remoteAddressSet &&
          s.role.address.size() != protocol::kAddressLength)
        return "remote: remote_set needs a remote address of exactly 12 characters (BD_Address "
               "Format Wrong)";
      return {};
    case Group::Security:
      if (s.pin.empty() || s.pin.size() > protocol::kPinLength)
        return "pin: 1 to 12 characters, also to switch security off (Pin Code Format Wrong)";
      return {};
    case Group::Uart: {
      const int rate = protocol::BaudRateOfCode(s.baudCode);
      if (rate == 0 || protocol::BaudCodeOfRate(rate, legacyBaudList == 1) != s.baudCode)
        return asked("uart_baud") ? "uart_baud: this firmware offers only " +
                                        protocol::RatesText(2, legacyBaudList == 1, true)
                                  : "uart_baud: the adapter's baud rate is not set; give uart_baud "
                                    "(Baud Rate Not Set)";
      if (s.stopBitsCode > 1 || s.parityCode > 2)
        return "the adapter reports UART codes outside their lists; give uart_stop_bits and "
               "uart_parity";
      return {};
    }
    case Group::Name:
      if (s.name.empty() || s.name.size() > protocol::kNameLength)
        return "name: 1 to 31 characters (Local Device Name Format Wrong)";
      return {};
    case Group::Flow:
      return {};
  }
  return {};
}

std::string Request(Group g, const Gen2Settings& s) {
  switch (g) {
    case Group::Role:
      return protocol::RoleSetting(s.role.master, s.role.discoverable, s.role.remoteAddressSet,
                                   s.role.address);
    case Group::Security:
      return protocol::SecuritySetting(s.secure, s.pin);
    case Group::Uart:
      return protocol::UartSetting(s.baudCode, s.stopBitsCode, s.parityCode);
    case Group::Name:
      return protocol::NameSetting(s.name);
    case Group::Flow:
      return protocol::FlowSetting(s.flow);
  }
  return {};
}

}  // namespace

void Gen2Read(Link& link, PortReport& report) {
  Gen2Settings s;
  for (Group g : kGroups) {
    if (!ReadGroup(link, g, s)) {
      report.Fail(Outcome::NotDone, std::string("no answer to the ") + Info(g).name + " query");
      return;
    }
  }
  report.gen2 = s;
}

void Gen2Write(Link& link, const std::vector<Assignment>& assignments, PortReport& report) {
  const int legacy = report.found ? report.found->legacyBaudList : 0;
  Gen2Settings s;
  std::vector<Group> groups;
  for (Group g : kGroups) {
    std::vector<Assignment> given;
    for (const Assignment& a : assignments)
      if (GroupOf(a.key) == g) given.push_back(a);
    if (given.empty()) continue;
    if (!ReadGroup(link, g, s)) {
      report.Fail(Outcome::NotDone, std::string("no answer to the ") + Info(g).name + " query");
      return;
    }
    for (const Assignment& a : given) Apply(a, s);
    if (std::string bad = CheckGroup(g, s, given, legacy); !bad.empty()) {
      report.Fail(Outcome::BadValue, bad + "; nothing was written");
      return;
    }
    groups.push_back(g);
  }

  for (Group g : groups) {
    const GroupInfo info = Info(g);
    const uint8_t resultOpcode = info.setting + 2;
    bool sent = false;
    std::optional<Reply> r = Gen2Ask(link, Request(g, s), resultOpcode, kPatience, &sent);
    WriteState state = sent ? WriteState::Unconfirmed : WriteState::NotSent;
    std::string note;
    if (r) {
      state = protocol::SettingStored(resultOpcode, r->n(), r->bytes()) ? WriteState::Confirmed
                                                                        : WriteState::Refused;
      if (state == WriteState::Refused)
        note = "result byte " + std::to_string(r->n() ? r->bytes()[0] : -1);
    }
    for (const Assignment& a : assignments)
      if (GroupOf(a.key) == g) report.writes.push_back({a.key, a.value, state, note});
    if (state != WriteState::Confirmed)
      report.Fail(Outcome::NotDone, std::string("the ") + info.name + " setting was not " +
                                        (state == WriteState::Refused   ? "stored"
                                         : state == WriteState::NotSent ? "sent"
                                                                        : "confirmed"));
  }
}

}  // namespace vantrel
