#pragma once
// The adapter's binary frames: opcode byte, payload length byte, payload.
// Requests are built here from plain values; replies are decoded here from
// the payload. No state, no controls: the window code feeds the values in.
#include <cstdint>
#include <string>
#include <vector>

#include "protocol/Rates.h"

namespace protocol {

namespace op {
inline constexpr uint8_t kRoleSet = 0x01, kRoleQuery = 0x02, kRoleResult = 0x03;
inline constexpr uint8_t kSecuritySet = 0x04, kSecurityQuery = 0x05, kSecurityResult = 0x06;
inline constexpr uint8_t kNameSet = 0x07, kNameQuery = 0x08, kNameResult = 0x09;
inline constexpr uint8_t kUartSet = 0x0A, kUartQuery = 0x0B, kUartResult = 0x0C;
inline constexpr uint8_t kFlowSet = 0x14, kFlowQuery = 0x15, kFlowResult = 0x16;
inline constexpr uint8_t kDeviceInfo = 0xFF;
}  // namespace op

inline constexpr int kAddressLength = 12;  // remote / own Bluetooth address characters
inline constexpr int kPinLength = 12;
inline constexpr int kNameLength = 31;
inline constexpr int kDeviceInfoLength = 14;  // without the optional firmware text

// Requests, each one block of 2 + n bytes.
std::string Query(uint8_t opcode);  // opcode, 0x00
std::string DeviceInfoRequest();    // FF 00
std::string RoleSetting(bool master, bool discoverable, bool remoteAddressSet,
                        const std::string& address);
std::string SecuritySetting(bool secure, const std::string& pin);
// Each code is the low byte of what it is given (no range check).
std::string UartSetting(int baudCode, int stopBitsCode, int parityCode);
std::string NameSetting(const std::string& name);
std::string FlowSetting(bool on);
// The security group's query or setting, whose exchange carries the PIN: it
// is masked in the port's trace.
bool RequestCarriesPin(const std::string& request);

// The UART panel's two baud lists from the rate table (legacy: item index ==
// baud code, item 0 "" for "not set"; the other: every rate, rising).
const std::vector<std::string>& LegacyBaudItems();
const std::vector<std::string>& LongBaudItems();
// List index -> baud code, and back; signed, no range check.
int Trans(int legacyBaudList, int index);
int BaudCodeToIndex(int legacyBaudList, int code);

// Up to `max` bytes as text, ending early at a zero byte.
std::string FieldText(const uint8_t* p, int max);

// Smallest payload each reply needs before its fields can be read; a shorter
// reply would read what earlier frames left in the frame buffer.
int ReplyLayoutLength(uint8_t opcode);

struct DeviceInfo {
  int version = 0;           // hundredths, 12 bits
  int firmwareType = 0;      // high nibble of byte 0
  std::string addressText;   // "MAC: ..."
  std::string firmwareText;  // "Firmware V3.00(0)" or "Firmware: <text>"
  int legacyBaudList = 0;
};
// `n` must be at least kDeviceInfoLength.
DeviceInfo DecodeDeviceInfo(const uint8_t* p, int n);

// Shown PIN of a security reply: its length byte p[1] is the adapter's word,
// so it is cut to the PIN field and to what the payload really holds, and it
// ends early at a zero byte.
std::string SecurityPin(const uint8_t* p, int n);

// Reply records, decoded from a payload at least ReplyLayoutLength long;
// Gen2Settings.h ties each to its group.
struct RoleRecord {
  bool master = false;
  bool discoverable = false;      // slave only
  bool remoteAddressSet = false;  // slave only
  std::string address;
};
RoleRecord DecodeRole(const uint8_t* p);

struct SecurityRecord {
  bool secure = false;
  std::string pin;
};
// `n` is the payload's length: the PIN is cut as SecurityPin cuts it.
SecurityRecord DecodeSecurity(const uint8_t* p, int n);

// The codes as the adapter holds them: baud code (Rates.h), stop bits 0 one
// 1 two, parity 0 none 1 odd 2 even.
struct UartRecord {
  int baudCode = 0, stopBitsCode = 0, parityCode = 0;
};
UartRecord DecodeUart(const uint8_t* p);

std::string DecodeName(const uint8_t* p);

// The setting and what is in force now, as the adapter's bytes: they differ
// until the next power-up.
struct FlowRecord {
  uint8_t setting = 0, inForce = 0;
};
FlowRecord DecodeFlow(const uint8_t* p);

// A record back into its setting request.
std::string RoleRequest(const RoleRecord& r);
std::string SecurityRequest(const SecurityRecord& r);
std::string UartRequest(const UartRecord& r);
std::string FlowRequest(const FlowRecord& r);

// Whether a setting's result reply says the setting was stored: result byte
// 0, and for flow control exactly one byte. A reply without its result byte
// counts as not stored.
bool SettingStored(uint8_t opcode, uint8_t n, const uint8_t* p);

}  // namespace protocol
