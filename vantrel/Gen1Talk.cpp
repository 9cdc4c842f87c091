#include "Gen1Talk.h"

#include "Timing.h"
#include "protocol/AtLanguage.h"
#include "protocol/AtReplies.h"

namespace vantrel {

namespace {
// The echo, "\r\n", the key text, the value, "\r\n".
int AnswerBytes(const std::string& command, int valueBytes) {
  return static_cast<int>(command.size()) + 8 + valueBytes;
}
}  // namespace

std::optional<std::string> Gen1Ask(Link& link, const std::string& command, char kind,
                                   std::string_view key, int valueBytes, Patience patience,
                                   bool* sent) {
  if (sent) *sent = false;
  const int waitMs = AnswerWaitMs(link.baud(), static_cast<int>(command.size()),
                                  AnswerBytes(command, valueBytes), patience.latencyMs);
  for (int attempt = 0; attempt < patience.tries; ++attempt) {
    if (!link.Send(command, waitMs)) continue;
    if (sent) *sent = true;
    std::string rx;
    std::optional<std::string> value;
    if (link.ReceiveUntil(
            rx, [waitMs](const std::string&) { return waitMs; },
            [&](const std::string& text) {
              // Past the echo: "ATSDN:x#" holds "SDN:" itself. A command ends
              // in '#', which no value holds, so an answer never holds one.
              std::string_view answer = text;
              if (const size_t echo = answer.find(command); echo != std::string_view::npos)
                answer.remove_prefix(echo + command.size());
              value = protocol::WholeAnswer(answer, kind, key);
              return value.has_value();
            }))
      return value;
  }
  return std::nullopt;
}

bool Gen1Restart(Link& link, Patience patience) {
  const std::string command(protocol::kRestartCommand);
  const int waitMs = AnswerWaitMs(link.baud(), static_cast<int>(command.size()),
                                  AnswerBytes(command, 5), patience.latencyMs);
  for (int attempt = 0; attempt < patience.tries; ++attempt) {
    if (!link.Send(command, waitMs)) continue;
    std::string rx;
    if (link.ReceiveUntil(
            rx, [waitMs](const std::string&) { return waitMs; },
            [](const std::string& text) { return protocol::FindKey(text, "ATINI", 5) > 0; }))
      return true;
  }
  return false;
}

}  // namespace vantrel
