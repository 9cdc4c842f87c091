#include "protocol/Gen2Settings.h"

#include <charconv>

#include "protocol/Rates.h"

namespace protocol {

namespace {

std::size_t ValueCount(const Gen2Field& f) {
  std::size_t n = 0;
  while (n < f.values.size() && !f.values[n].empty()) ++n;
  return n;
}

// "master or slave", "none, odd or even".
std::string Choices(const Gen2Field& f) {
  const std::size_t count = ValueCount(f);
  std::string text;
  for (std::size_t i = 0; i < count; ++i)
    text += std::string(i == 0 ? "" : i + 1 == count ? " or " : ", ") + std::string(f.values[i]);
  return text;
}

int ChoiceCode(const Gen2Field& f, std::string_view value) {
  for (std::size_t i = 0; i < ValueCount(f); ++i)
    if (f.values[i] == value) return static_cast<int>(i);
  return -1;
}

std::optional<std::string> ValueOfCode(const Gen2Field& f, int code) {
  if (code < 0 || static_cast<std::size_t>(code) >= ValueCount(f)) return std::nullopt;
  return std::string(f.values[static_cast<std::size_t>(code)]);
}

bool PlainRate(std::string_view text, int& rate) {
  if (text.empty() || text.size() > 9 || text[0] == '0') return false;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), rate);
  return ec == std::errc() && end == text.data() + text.size();
}

std::string Bool(bool b) { return b ? "true" : "false"; }

bool Fits(const std::string& text, std::size_t min, std::size_t max) {
  return text.size() >= min && text.size() <= max;
}

}  // namespace

const Gen2GroupInfo& GroupInfo(Gen2Group g) {
  for (const Gen2GroupInfo& info : kGen2Groups)
    if (info.group == g) return info;
  return kGen2Groups.front();  // not reached: every group has its row
}

const Gen2GroupInfo* GroupOfOpcode(uint8_t opcode) {
  for (const Gen2GroupInfo& info : kGen2Groups)
    if (opcode == info.query || opcode == info.set || opcode == info.result) return &info;
  return nullptr;
}

const Gen2Field* Gen2FieldOf(std::string_view name) {
  for (const Gen2Field& f : kGen2Fields)
    if (f.name == name) return &f;
  return nullptr;
}

std::string Gen2ValueFault(const Gen2Field& f, std::string_view value) {
  if (f.readOnly) return "read only";
  const std::string quoted = "'" + std::string(value) + "'";
  switch (f.kind) {
    case Gen2Kind::Bool:
      return value == "true" || value == "false" ? "" : "true or false, not " + quoted;
    case Gen2Kind::Choice:
      return ChoiceCode(f, value) >= 0 ? "" : Choices(f) + ", not " + quoted;
    case Gen2Kind::Rate: {
      int rate = 0;
      if (PlainRate(value, rate) && SecondGenerationRate(rate)) return {};
      return "one of " + RatesText(2, false, false) + ", not " + quoted;
    }
    case Gen2Kind::Text:
      if (value.size() >= f.minLength && value.size() <= f.maxLength) return {};
      return std::to_string(f.minLength) + " to " + std::to_string(f.maxLength) +
             " characters, not " + std::to_string(value.size());
  }
  return {};
}

void DecodeGroup(Gen2Group g, const uint8_t* p, int n, Gen2Record& r) {
  switch (g) {
    case Gen2Group::Role:
      r.role = DecodeRole(p);
      break;
    case Gen2Group::Security:
      r.security = DecodeSecurity(p, n);
      break;
    case Gen2Group::Uart:
      r.uart = DecodeUart(p);
      break;
    case Gen2Group::Name:
      r.name = DecodeName(p);
      break;
    case Gen2Group::Flow:
      r.flow = DecodeFlow(p);
      break;
  }
}

std::string GroupRequest(Gen2Group g, const Gen2Record& r) {
  switch (g) {
    case Gen2Group::Role:
      return RoleRequest(r.role);
    case Gen2Group::Security:
      return SecurityRequest(r.security);
    case Gen2Group::Uart:
      return UartRequest(r.uart);
    case Gen2Group::Name:
      return NameSetting(r.name);
    case Gen2Group::Flow:
      return FlowRequest(r.flow);
  }
  return {};
}

Gen2Fault CheckGroup(Gen2Group g, const Gen2Record& r, bool legacyFirmware) {
  switch (g) {
    case Gen2Group::Role: {
      const bool addressNeeded = r.role.master || r.role.remoteAddressSet;
      return addressNeeded && r.role.address.size() != kAddressLength ? Gen2Fault::AddressFormat
                                                                      : Gen2Fault::None;
    }
    case Gen2Group::Security:
      return Fits(r.security.pin, 1, kPinLength) ? Gen2Fault::None : Gen2Fault::PinFormat;
    case Gen2Group::Uart: {
      const int rate = BaudRateOfCode(r.uart.baudCode);
      if (rate == 0 || BaudCodeOfRate(rate, legacyFirmware) != r.uart.baudCode)
        return Gen2Fault::BaudNotSet;
      if (!ValueOfCode(*Gen2FieldOf("uart_stop_bits"), r.uart.stopBitsCode))
        return Gen2Fault::StopBitsNotSet;
      if (!ValueOfCode(*Gen2FieldOf("uart_parity"), r.uart.parityCode))
        return Gen2Fault::ParityNotSet;
      return Gen2Fault::None;
    }
    case Gen2Group::Name:
      return Fits(r.name, 1, kNameLength) ? Gen2Fault::None : Gen2Fault::NameFormat;
    case Gen2Group::Flow:
      return Gen2Fault::None;
  }
  return Gen2Fault::None;
}

std::optional<std::string> Gen2CommonValue(const Gen2Field& f, const Gen2Record& r) {
  const std::string_view n = f.name;
  if (n == "role") return std::string(r.role.master ? "master" : "slave");
  if (n == "discoverable") return Bool(r.role.discoverable);
  if (n == "remote_set") return Bool(r.role.remoteAddressSet);
  if (n == "remote") return r.role.address;
  if (n == "secure") return Bool(r.security.secure);
  if (n == "pin") return r.security.pin;
  if (n == "uart_baud") {
    const int rate = BaudRateOfCode(r.uart.baudCode);
    return rate ? std::optional<std::string>(std::to_string(rate)) : std::nullopt;
  }
  if (n == "uart_stop_bits") return ValueOfCode(f, r.uart.stopBitsCode);
  if (n == "uart_parity") return ValueOfCode(f, r.uart.parityCode);
  if (n == "name") return r.name;
  if (n == "flow") return Bool(r.flow.setting != 0);
  if (n == "flow_in_force") return Bool(r.flow.inForce != 0);
  return std::nullopt;
}

bool Gen2Apply(const Gen2Field& f, std::string_view value, Gen2Record& r) {
  if (f.readOnly || !Gen2ValueFault(f, value).empty()) return false;
  const std::string_view n = f.name;
  const bool on = value == "true";
  if (n == "role") {
    r.role.master = value == "master";
    // A master has no slave options; the adapter does not keep them.
    if (r.role.master) r.role.discoverable = r.role.remoteAddressSet = false;
  } else if (n == "discoverable") {
    r.role.discoverable = on;
  } else if (n == "remote_set") {
    r.role.remoteAddressSet = on;
  } else if (n == "remote") {
    r.role.address = value;
  } else if (n == "secure") {
    r.security.secure = on;
  } else if (n == "pin") {
    r.security.pin = value;
  } else if (n == "uart_baud") {
    int rate = 0;
    PlainRate(value, rate);
    r.uart.baudCode = BaudCodeOfRate(rate, false);
  } else if (n == "uart_stop_bits") {
    r.uart.stopBitsCode = ChoiceCode(f, value);
  } else if (n == "uart_parity") {
    r.uart.parityCode = ChoiceCode(f, value);
  } else if (n == "name") {
    r.name = value;
  } else if (n == "flow") {
    r.flow.setting = on ? 1 : 0;
  } else {
    return false;
  }
  return true;
}

}  // namespace protocol
