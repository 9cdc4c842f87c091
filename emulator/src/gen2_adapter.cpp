/*
 * Emulates an adapter that speaks binary frames made of an opcode byte, a length byte and the
 * payload. Process gathers frames byte by byte, across calls if need be, records the finished ones
 * and passes known requests to Execute, which answers queries from settings_ and sends settings
 * through a Set method whose result byte becomes the reply. UART and flow-control settings are
 * stored at once but come into force on Restart.
 */
#include "emulator/gen2_adapter.h"

namespace emulator {
namespace {

// The index is the baud code on the wire; code 0 stands for no rate. The order matters: legacy
// firmware stops at code 9 (1382400), so the slow rates at 10 to 12 are out of its reach.
constexpr int kRates[] = {0,      9600,   19200,   38400, 57600, 115200, 230400,
                          460800, 921600, 1382400, 1200,  2400,  4800};

// Besides deciding what gets an answer, this keeps the framing outside strict mode: between
// frames, a byte that is no request opcode is skipped.
bool IsRequestOpcode(uint8_t b) {
  switch (b) {
    case op::kRoleSet:
    case op::kRoleQuery:
    case op::kSecuritySet:
    case op::kSecurityQuery:
    case op::kNameSet:
    case op::kNameQuery:
    case op::kUartSet:
    case op::kUartQuery:
    case op::kFlowSet:
    case op::kFlowQuery:
    case op::kDeviceInfo:
      return true;
    default:
      return false;
  }
}

// A baud code without a rate falls back to 115200, so the line in force has a usable speed.
LineSetting LineOf(const Gen2Settings& s) {
  int rate = Gen2BaudRate(s.baudCode);
  return {rate ? rate : 115200, s.parityCode, s.stopBitsCode};
}

std::string Bytes(std::initializer_list<uint8_t> bytes) {
  return std::string(bytes.begin(), bytes.end());
}

// Cuts as well as pads, so the field has exactly this width whatever the text.
std::string Padded(std::string text, size_t width) {
  text.resize(width, '\0');
  return text;
}

}  // namespace

int Gen2BaudRate(int code) {
  return code >= 0 && code < static_cast<int>(std::size(kRates)) ? kRates[code] : 0;
}

bool IsLegacyFirmware(int type, int version) { return type == 0 && version <= 100; }

// The payload must not exceed 255 bytes, the most that the length byte can announce.
std::string Frame(uint8_t opcode, std::string_view payload) {
  std::string frame;
  frame += static_cast<char>(opcode);
  frame += static_cast<char>(static_cast<uint8_t>(payload.size()));
  frame += payload.substr(0, 255);
  return frame;
}

Gen2Adapter::Gen2Adapter(Quirks quirks, Gen2Settings settings)
    : Adapter(std::move(quirks)), settings_(std::move(settings)), lineInForce_(LineOf(settings_)) {}

void Gen2Adapter::Restart() {
  settings_.flowInForce = settings_.flowStored;
  lineInForce_ = LineOf(settings_);
  EndSession();
  CountRestart();
}

void Gen2Adapter::EndSession() {
  state_ = State::Opcode;
  payload_.clear();
}

std::vector<std::string> Gen2Adapter::Process(std::string_view bytes, int64_t nowMs) {
  std::vector<std::string> replies;
  const bool strict = quirks().strictLength;
  const int64_t timeoutMs = strict ? kStrictFrameTimeoutMs : kFrameTimeoutMs;
  // Drops a half-received frame after too long a silence, so its rest cannot swallow the next
  // request. This must run before lastByteMs_ is updated, or the gap would be zero.
  if (state_ != State::Opcode && nowMs - lastByteMs_ > timeoutMs) EndSession();
  if (!bytes.empty()) lastByteMs_ = nowMs;
  for (char c : bytes) {
    const uint8_t b = static_cast<uint8_t>(c);
    bool complete = false;
    switch (state_) {
      case State::Opcode:
        if (strict || IsRequestOpcode(b)) {
          opcode_ = b;
          state_ = State::Length;
        }
        break;
      case State::Length:
        length_ = b;
        payload_.clear();
        state_ = State::Payload;
        // A frame without payload is finished here; the payload state would first take in a byte
        // and so never match a length of 0.
        complete = length_ == 0;
        break;
      case State::Payload:
        payload_ += c;
        complete = payload_.size() == length_;
        break;
    }
    if (!complete) continue;
    state_ = State::Opcode;
    Record(Frame(opcode_, payload_));
    // In strict mode a frame under an unknown opcode is gathered and recorded too, but gets no
    // reply.
    if (IsRequestOpcode(opcode_)) replies.push_back(Execute(opcode_, payload_));
  }
  return replies;
}

std::string Gen2Adapter::DeviceInfo() const {
  // Type and version share two bytes, four bits and twelve: type 2 with version 300 (0x12C) gives
  // 0x21 0x2C.
  const int type = quirks().firmwareType & 0x0F, version = quirks().firmwareVersion & 0x0FFF;
  std::string record;
  record += static_cast<char>(type << 4 | version >> 8);
  record += static_cast<char>(version & 0xFF);
  record += Padded(settings_.mac, 12);
  record += quirks().firmwareText.substr(0, 255 - record.size());
  return record;
}

bool Gen2Adapter::Refused(uint8_t opcode) const { return quirks().refuseOpcodes.count(opcode) > 0; }

// Queries return from the first switch and so cannot be refused; settings go on to the second.
std::string Gen2Adapter::Execute(uint8_t opcode, std::string_view p) {
  const Gen2Settings& s = settings_;
  switch (opcode) {
    case op::kRoleQuery:
      return Frame(opcode, std::string(1, static_cast<char>(s.role)) + Padded(s.remoteAddress, 12));
    case op::kSecurityQuery: {
      return Frame(opcode, Bytes({s.secure, static_cast<uint8_t>(s.pin.size())}) + s.pin);
    }
    case op::kNameQuery:
      return Frame(opcode, Padded(s.name, 31));
    case op::kUartQuery:
      return Frame(opcode, Bytes({s.baudCode, s.stopBitsCode, s.parityCode}));
    case op::kFlowQuery:
      return Frame(opcode, Bytes({s.flowStored, s.flowInForce}));
    case op::kDeviceInfo:
      return Frame(opcode, DeviceInfo());
    default:
      break;
  }
  // 1 reports failure and 0 success. A refused setting keeps the 1 and leaves settings_ untouched.
  uint8_t result = 1;
  if (!Refused(opcode)) {
    switch (opcode) {
      case op::kRoleSet:
        result = SetRole(p);
        break;
      case op::kSecuritySet:
        result = SetSecurity(p);
        break;
      case op::kNameSet:
        result = SetName(p);
        break;
      case op::kUartSet:
        result = SetUart(p);
        break;
      case op::kFlowSet:
        result = SetFlow(p);
        break;
    }
  }
  // A query is answered under its own opcode, a setting under its opcode plus 2: 0x07 is answered
  // with 0x09.
  return Frame(opcode + 2, std::string(1, static_cast<char>(result)));
}

uint8_t Gen2Adapter::SetRole(std::string_view p) {
  // One role byte and a 12-byte address; the mask lets roles 0 to 7 through.
  if (p.size() != 13 || (static_cast<uint8_t>(p[0]) & 0xF8)) return 1;
  settings_.role = static_cast<uint8_t>(p[0]);
  settings_.remoteAddress = std::string(p.substr(1));
  return 0;
}

uint8_t Gen2Adapter::SetSecurity(std::string_view p) {
  // A flag, the PIN length and a fixed field of 12 bytes. With length 4, bytes 2 to 5 are the PIN
  // and the rest is ignored.
  if (p.size() != 14) return 1;
  const size_t length = static_cast<uint8_t>(p[1]);
  if (length < 1 || length > 12) return 1;
  settings_.secure = p[0] != 0;
  settings_.pin = std::string(p.substr(2, length));
  return 0;
}

uint8_t Gen2Adapter::SetName(std::string_view p) {
  if (p.size() != 31) return 1;
  // The name ends at the first zero byte, or fills the whole field if there is none.
  std::string name(p.substr(0, p.find('\0')));
  if (name.empty()) return 1;
  settings_.name = ShortName(std::move(name));
  return 0;
}

uint8_t Gen2Adapter::SetUart(std::string_view p) {
  if (p.size() != 3) return 1;
  // Converting to uint8_t keeps bytes from 0x80 up positive, so the range test below rejects them.
  // Nothing is stored unless all three values pass.
  const uint8_t baud = p[0], stop = p[1], parity = p[2];
  const uint8_t maxCode =
      IsLegacyFirmware(quirks().firmwareType, quirks().firmwareVersion) ? 9 : 12;
  if (baud < 1 || baud > maxCode || stop > 1 || parity > 2) return 1;
  settings_.baudCode = baud;
  settings_.stopBitsCode = stop;
  settings_.parityCode = parity;
  return 0;
}

uint8_t Gen2Adapter::SetFlow(std::string_view p) {
  if (p.size() != 1) return 1;
  // Changes the stored value alone; a flow query shows it beside the one in force until a restart.
  settings_.flowStored = p[0] != 0;
  return 0;
}

std::string Gen2Adapter::Noise(std::mt19937& random) {
  // Whole frames under opcodes the host acts on not at all, so framing holds.
  std::uniform_int_distribution<int> opcode(0x30, 0x3F), length(0, 8), byte(0, 255);
  std::string payload(length(random), '\0');
  for (char& c : payload) c = static_cast<char>(byte(random));
  return Frame(static_cast<uint8_t>(opcode(random)), payload);
}

}  // namespace emulator
