#include "vantrel/Gen1Talk.h"

#include <algorithm>

#include "protocol/AtAnswers.h"
#include "protocol/AtLanguage.h"
#include "vantrel/Interrupt.h"
#include "vantrel/Timing.h"

namespace vantrel {

Patience ProbePatience(const AdapterPort& port) { return {port.patienceMs(), 1}; }

Patience SessionPatience(const AdapterPort& port) {
  return {std::max(kSessionLatencyMs, port.patienceMs()), kSessionTries};
}

int Gen1AnswerBytes(const std::string& command, int valueBytes) {
  return static_cast<int>(command.size()) + 8 + valueBytes;
}

std::optional<std::string> Gen1AnswerIn(std::string_view text, const std::string& command,
                                        char kind, std::string_view key) {
  // A command ends in '#', which no value holds, so an answer never holds one.
  if (const size_t echo = text.find(command); echo != std::string_view::npos)
    text.remove_prefix(echo + command.size());
  return protocol::WholeAnswer(text, kind, key);
}

std::optional<std::string> Gen1Ask(AdapterPort& port, const std::string& command, char kind,
                                   std::string_view key, int valueBytes, Patience patience,
                                   bool* sent) {
  if (sent) *sent = false;
  const int requestBytes = static_cast<int>(command.size());
  const int waitMs = AnswerWaitMs(port.baud(), requestBytes, Gen1AnswerBytes(command, valueBytes),
                                  patience.latencyMs);
  const int firstMs = FirstByteWaitMs(port.baud(), requestBytes, patience.latencyMs);
  for (int attempt = 0; attempt < patience.tries; ++attempt) {
    if (attempt > 0 && Interrupted()) break;
    if (!port.Send(command, waitMs)) continue;
    if (sent) *sent = true;
    std::string rx;
    std::optional<std::string> value;
    if (port.ReceiveUntil(
            rx, [=](const std::string& text) { return text.empty() ? firstMs : waitMs; },
            [&](const std::string& text) {
              value = Gen1AnswerIn(text, command, kind, key);
              return value.has_value();
            }))
      return value;
  }
  return std::nullopt;
}

bool Gen1Restart(AdapterPort& port, Patience patience) {
  const std::string command(protocol::kRestartCommand);
  const int requestBytes = static_cast<int>(command.size());
  const int waitMs =
      AnswerWaitMs(port.baud(), requestBytes, Gen1AnswerBytes(command, 5), patience.latencyMs);
  const int firstMs = FirstByteWaitMs(port.baud(), requestBytes, patience.latencyMs);
  for (int attempt = 0; attempt < patience.tries; ++attempt) {
    if (attempt > 0 && Interrupted()) break;
    if (!port.Send(command, waitMs)) continue;
    std::string rx;
    if (port.ReceiveUntil(
            rx, [=](const std::string& text) { return text.empty() ? firstMs : waitMs; },
            [](const std::string& text) { return protocol::FindKey(text, "ATINI", 5) > 0; }))
      return true;
  }
  return false;
}

}  // namespace vantrel
