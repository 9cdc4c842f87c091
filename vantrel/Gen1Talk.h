#pragma once
// Exchanges with a first-generation adapter: one command, resent until its
// answer is whole in what came back, read by the programs' own parser rules.
#include <optional>
#include <string>
#include <string_view>

#include "Link.h"

namespace vantrel {

struct Patience {
  int latencyMs;
  int tries;
};

// The value of the first `kind` ('G' answer, 'S' confirmation) of `key` in
// the reply to `command`; nullopt when none came whole. `valueBytes`: the
// longest value expected, for the time the answer takes. `sent`, when given,
// tells whether the command ever went out whole.
std::optional<std::string> Gen1Ask(Link& link, const std::string& command, char kind,
                                   std::string_view key, int valueBytes, Patience patience,
                                   bool* sent = nullptr);

// ATINI#, resent until "ATINI" comes back.
bool Gen1Restart(Link& link, Patience patience);

}  // namespace vantrel
