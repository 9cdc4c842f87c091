#pragma once
// KEY=VALUE words of `write`, checked before anything is sent. First
// generation keys are the AT keys (DN, PC, UR ...), second generation keys
// the names `read --json` gives (name, pin, uart_baud ...).
#include <string>
#include <vector>

namespace vantrel {

struct Assignment {
  std::string key;
  std::string value;
};

// Splits and checks every word; the generation the keys belong to (1 or 2),
// or 0 with the reason in `error`. `generation` (0: either) is what the user
// asked for.
int CheckAssignments(const std::vector<std::string>& words, int generation,
                     std::vector<Assignment>& out, std::string& error);

}  // namespace vantrel
