#pragma once
// Exchanges with a first-generation adapter: one command, resent until its
// answer is whole in what came back, read by the programs' own parser rules.
#include <optional>
#include <string>
#include <string_view>

#include "vantrel/AdapterPort.h"

namespace vantrel {

struct Patience {
  int latencyMs;  // how long the adapter may take to start answering
  int tries;
};

// Detection tries each rate once with the user's patience; a found adapter
// gets at least the session's latency and a few tries, as the programs
// resend.
Patience ProbePatience(const AdapterPort& port);
Patience SessionPatience(const AdapterPort& port);

// The value of the first `kind` ('G' answer, 'S' confirmation) of `key` in
// the reply to `command`; nullopt when none came whole. `valueBytes`: the
// longest value expected, for the time the answer takes. `sent`, when given,
// tells whether the command ever went out whole. After an interrupt no new
// try starts.
std::optional<std::string> Gen1Ask(AdapterPort& port, const std::string& command, char kind,
                                   std::string_view key, int valueBytes, Patience patience,
                                   bool* sent = nullptr);

// The value of a whole `kind` answer of `key` in `text`, what came back for
// `command`: looked for past the echo, since "ATSDN:x#" holds "SDN:" itself.
std::optional<std::string> Gen1AnswerIn(std::string_view text, const std::string& command,
                                        char kind, std::string_view key);

// Bytes an answer to `command` takes: the echo, "\r\n", the key text, the
// value, "\r\n".
int Gen1AnswerBytes(const std::string& command, int valueBytes);

// ATINI#, resent until "ATINI" comes back.
bool Gen1Restart(AdapterPort& port, Patience patience);

}  // namespace vantrel
