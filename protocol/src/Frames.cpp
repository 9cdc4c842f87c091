#include "protocol/Frames.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "protocol/Gen2Settings.h"

namespace protocol {

namespace {

std::string Frame(uint8_t opcode, const std::string& payload) {
  std::string f;
  f.reserve(2 + payload.size());
  f += static_cast<char>(opcode);
  f += static_cast<char>(payload.size());
  f += payload;
  return f;
}

// The text, then zeros up to `width` (longer text is cut to the field).
std::string ZeroFilled(const std::string& text, int width) {
  std::string field = text.substr(0, width);
  field.resize(width, '\0');
  return field;
}

char LowByte(int v) { return static_cast<char>(static_cast<uint8_t>(v & 0xFF)); }

}  // namespace

std::string Query(uint8_t opcode) { return Frame(opcode, {}); }
std::string DeviceInfoRequest() { return Query(op::kDeviceInfo); }

bool RequestCarriesPin(const std::string& request) {
  const uint8_t opcode = request.empty() ? 0 : static_cast<uint8_t>(request[0]);
  return opcode == op::kSecurityQuery || opcode == op::kSecuritySet;
}

std::string RoleSetting(bool master, bool discoverable, bool remoteAddressSet,
                        const std::string& address) {
  uint8_t role =
      master ? 0x01
             : static_cast<uint8_t>((discoverable ? 0x02 : 0) | (remoteAddressSet ? 0x04 : 0));
  return Frame(op::kRoleSet,
               std::string(1, static_cast<char>(role)) + ZeroFilled(address, kAddressLength));
}

std::string SecuritySetting(bool secure, const std::string& pin) {
  std::string p;
  p += static_cast<char>(secure ? 1 : 0);
  p += LowByte(static_cast<int>(pin.size()));
  p += ZeroFilled(pin, kPinLength);
  return Frame(op::kSecuritySet, p);
}

std::string UartSetting(int baudCode, int stopBitsCode, int parityCode) {
  return Frame(op::kUartSet,
               std::string{LowByte(baudCode), LowByte(stopBitsCode), LowByte(parityCode)});
}

std::string NameSetting(const std::string& name) {
  return Frame(op::kNameSet, ZeroFilled(name, kNameLength));
}

std::string FlowSetting(bool on) { return Frame(op::kFlowSet, std::string(1, on ? 1 : 0)); }

const std::vector<std::string>& LegacyBaudItems() {
  static const std::vector<std::string> items = [] {
    std::vector<std::string> byCode(1);
    for (const Rate& r : kRates) {
      if (!r.legacyFirmware) continue;
      if (byCode.size() <= static_cast<size_t>(r.code)) byCode.resize(r.code + 1);
      byCode[r.code] = std::to_string(r.baud);
    }
    return byCode;
  }();
  return items;
}

const std::vector<std::string>& LongBaudItems() {
  static const std::vector<std::string> items = [] {
    std::vector<std::string> rising;
    for (const Rate& r : kRates) rising.push_back(std::to_string(r.baud));
    return rising;
  }();
  return items;
}

// The firmware's own arithmetic, kept for indexes outside the lists too
// (no selection sends code 9); within them it agrees with kRates.
int Trans(int legacyBaudList, int index) {
  if (legacyBaudList == 1) return index;
  return index < 3 ? index + 10 : index - 2;
}

int BaudCodeToIndex(int legacyBaudList, int code) {
  if (legacyBaudList == 1) return code;
  return code > 9 ? code - 10 : code + 2;
}

std::string FieldText(const uint8_t* p, int max) {
  int len = 0;
  while (len < max && p[len] != 0) ++len;
  return std::string(reinterpret_cast<const char*>(p), len);
}

int ReplyLayoutLength(uint8_t opcode) {
  if (opcode == op::kDeviceInfo) return kDeviceInfoLength;
  const Gen2GroupInfo* g = GroupOfOpcode(opcode);
  if (!g) return 0;
  if (opcode == g->query) return g->queryLength;
  // A result exactly one byte long is judged by its own n == 1 rule.
  if (opcode == g->result) return g->resultExactlyOneByte ? 0 : 1;
  return 0;
}

DeviceInfo DecodeDeviceInfo(const uint8_t* p, int n) {
  DeviceInfo info;
  info.version = (p[0] & 0x0F) * 256 + p[1];
  info.firmwareType = p[0] >> 4;
  info.addressText = "MAC: " + FieldText(p + 2, kAddressLength);
  if (n > kDeviceInfoLength) {
    // Shown whole, however long the adapter's text is.
    info.firmwareText = "Firmware: " + FieldText(p + kDeviceInfoLength, n - kDeviceInfoLength);
  } else {
    char text[64];
    std::snprintf(text, sizeof text, "Firmware V%.2f(%x)",
                  static_cast<double>(static_cast<float>(info.version) * 0.01f),
                  static_cast<unsigned>(info.firmwareType));
    info.firmwareText = text;
  }
  info.legacyBaudList = (info.firmwareType == 0 && info.version <= 100) ? 1 : 0;
  return info;
}

std::string SecurityPin(const uint8_t* p, int n) {
  int shown = std::min({static_cast<int>(p[1]), kPinLength, n - 2});
  return shown > 0 ? FieldText(p + 2, shown) : std::string();
}

RoleRecord DecodeRole(const uint8_t* p) {
  RoleRecord r;
  r.master = (p[0] & 0x01) != 0;
  r.discoverable = !r.master && (p[0] & 0x02) != 0;
  r.remoteAddressSet = !r.master && (p[0] & 0x04) != 0;
  r.address = FieldText(p + 1, kAddressLength);
  return r;
}

SecurityRecord DecodeSecurity(const uint8_t* p, int n) { return {p[0] != 0, SecurityPin(p, n)}; }

UartRecord DecodeUart(const uint8_t* p) { return {p[0], p[1], p[2]}; }

std::string DecodeName(const uint8_t* p) { return FieldText(p, kNameLength); }

FlowRecord DecodeFlow(const uint8_t* p) { return {p[0], p[1]}; }

std::string RoleRequest(const RoleRecord& r) {
  return RoleSetting(r.master, r.discoverable, r.remoteAddressSet, r.address);
}
std::string SecurityRequest(const SecurityRecord& r) { return SecuritySetting(r.secure, r.pin); }
std::string UartRequest(const UartRecord& r) {
  return UartSetting(r.baudCode, r.stopBitsCode, r.parityCode);
}
std::string FlowRequest(const FlowRecord& r) { return FlowSetting(r.setting != 0); }

bool SettingStored(uint8_t opcode, uint8_t n, const uint8_t* p) {
  const Gen2GroupInfo* g = GroupOfOpcode(opcode);
  if (g && opcode == g->result && g->resultExactlyOneByte) return n == 1 && p[0] == 0;
  return n >= 1 && p[0] == 0;
}

}  // namespace protocol
