#pragma once
// Second-generation adapter: binary frames opcode, length n, n payload bytes.
//
// A query (n = 0) is answered under its own opcode with its record; a setting
// under its opcode + 2 with a result byte (0 stored, 1 refused or invalid);
// 0xFF with the device-information record. A byte that is no known opcode is
// skipped at once, so the adapter finds the next frame after garbage; a
// frame left incomplete for kFrameTimeoutMs is dropped. Under the
// strict-length quirk every byte is taken for an opcode and the frame waits
// kStrictFrameTimeoutMs.
//
// Stored UART and flow-control settings come into force at Restart(): the
// CLI restarts on SIGUSR1, the library on a call (the adapter has no restart
// opcode; a real one is power-cycled).
#include <array>
#include <cstdint>
#include <string>

#include "emulator/adapter.h"

namespace emulator {

namespace op {
inline constexpr uint8_t kRoleSet = 0x01, kRoleQuery = 0x02, kRoleResult = 0x03;
inline constexpr uint8_t kSecuritySet = 0x04, kSecurityQuery = 0x05, kSecurityResult = 0x06;
inline constexpr uint8_t kNameSet = 0x07, kNameQuery = 0x08, kNameResult = 0x09;
inline constexpr uint8_t kUartSet = 0x0A, kUartQuery = 0x0B, kUartResult = 0x0C;
inline constexpr uint8_t kFlowSet = 0x14, kFlowQuery = 0x15, kFlowResult = 0x16;
inline constexpr uint8_t kDeviceInfo = 0xFF;
}  // namespace op

struct Gen2Settings {
  uint8_t role = 0x02;  // bit 0 master, bit 1 discoverable, bit 2 remote address set
  std::string remoteAddress = std::string(12, '\0');  // 12 bytes as stored
  bool secure = true;
  std::string pin = "1234";         // 1 to 12 characters
  uint8_t baudCode = 5;             // 115200
  uint8_t stopBitsCode = 0;         // one
  uint8_t parityCode = 0;           // none
  std::string name = "Binvane-BT";  // 1 to 31 characters
  bool flowStored = false;
  bool flowInForce = false;
  std::string mac = "0013EF002C3D";  // 12 characters
  bool operator==(const Gen2Settings&) const = default;
};

// Baud rate of a code of the adapter's table; 0 for code 0 ("not set") and
// codes outside it.
int Gen2BaudRate(int code);
// Legacy firmware (type 0, version up to 1.00) knows codes 0 to 9 only.
bool IsLegacyFirmware(int type, int version);

class Gen2Adapter : public Adapter {
 public:
  explicit Gen2Adapter(Quirks quirks = {}, Gen2Settings settings = {});

  static constexpr int64_t kFrameTimeoutMs = 500;
  static constexpr int64_t kStrictFrameTimeoutMs = 1000;

  Gen2Settings& settings() { return settings_; }
  const Gen2Settings& settings() const { return settings_; }

  void Restart() override;
  void EndSession() override;
  int Generation() const override { return 2; }
  size_t PendingBytes() const override { return payload_.size(); }
  LineSetting LineInForce() const override { return lineInForce_; }

  // The device-information record (payload of reply 0xFF).
  std::string DeviceInfo() const;

 protected:
  std::vector<std::string> Process(std::string_view bytes, int64_t nowMs) override;
  std::string Noise(std::mt19937& random) override;

 private:
  std::string Execute(uint8_t opcode, std::string_view payload);
  bool Refused(uint8_t opcode) const;
  uint8_t SetRole(std::string_view p);
  uint8_t SetSecurity(std::string_view p);
  uint8_t SetName(std::string_view p);
  uint8_t SetUart(std::string_view p);
  uint8_t SetFlow(std::string_view p);

  Gen2Settings settings_;
  LineSetting lineInForce_;
  enum class State { Opcode, Length, Payload } state_ = State::Opcode;
  uint8_t opcode_ = 0;
  size_t length_ = 0;
  std::string payload_;
  int64_t lastByteMs_ = 0;
};

// A frame as the adapter sends or receives it.
std::string Frame(uint8_t opcode, std::string_view payload);

}  // namespace emulator
