#include "vantrel/Gen2Talk.h"

#include <algorithm>

#include "protocol/Frames.h"
#include "protocol/ReplyAssembler.h"
#include "vantrel/Interrupt.h"
#include "vantrel/Timing.h"

namespace vantrel {

// Bytes of the reply to expect before its length byte tells.
int Gen2ExpectedBytes(uint8_t opcode) {
  return 2 + std::max(protocol::ReplyLayoutLength(opcode),
                      opcode == protocol::op::kSecurityQuery ? 2 + protocol::kPinLength : 1);
}

std::optional<Reply> Gen2Ask(AdapterPort& port, const std::string& request, uint8_t opcode,
                             Patience patience, bool* sent) {
  if (sent) *sent = false;
  const int requestBytes = static_cast<int>(request.size());
  // As long as the reply takes, once its length byte is in: a long
  // firmware text at a low rate needs its time.
  const auto waitMs = [&](const std::string& rx) {
    if (rx.empty()) return FirstByteWaitMs(port.baud(), requestBytes, patience.latencyMs);
    int expected = Gen2ExpectedBytes(opcode);
    if (rx.size() >= 2 && static_cast<uint8_t>(rx[0]) == opcode)
      expected = std::max(expected, 2 + static_cast<uint8_t>(rx[1]));
    return AnswerWaitMs(port.baud(), requestBytes, expected, patience.latencyMs);
  };
  for (int attempt = 0; attempt < patience.tries; ++attempt) {
    if (attempt > 0 && Interrupted()) break;
    const int sendMs =
        AnswerWaitMs(port.baud(), requestBytes, Gen2ExpectedBytes(opcode), patience.latencyMs);
    if (!port.Send(request, sendMs)) continue;
    if (sent) *sent = true;
    std::optional<Reply> found;
    // A fresh assembler for every try: a frame cut short by the last one
    // must not swallow the start of this one. Its time-out is ours.
    protocol::ReplyAssembler assembler(
        [&](uint8_t op, uint8_t n, const uint8_t* p) {
          if (found || op != opcode || n < protocol::ReplyLayoutLength(op)) return;
          found = Reply{op, std::string(reinterpret_cast<const char*>(p), n)};
        },
        [](bool) {});
    std::string rx;
    size_t fed = 0;
    if (port.ReceiveUntil(rx, waitMs, [&](const std::string& text) {
          assembler.Feed(reinterpret_cast<const uint8_t*>(text.data()) + fed,
                         static_cast<uint32_t>(text.size() - fed));
          fed = text.size();
          return found.has_value();
        }))
      return found;
  }
  return std::nullopt;
}

}  // namespace vantrel
