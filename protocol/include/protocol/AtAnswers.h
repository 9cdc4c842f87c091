#pragma once
// Where the adapter's answers stand in a receive text. Besides answers the
// text holds the adapter's echoes of our own commands ("AT" ... "#", the last
// perhaps still arriving) and each answer's value, and both may hold
// whatever the user typed: a key counts only outside them, so a name such as
// "Lab GUR:9600" is never taken for the answer it spells. Elsewhere a key is
// found anywhere, noise before it or not, and the first answer of a key wins.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "protocol/Gen1Settings.h"

namespace protocol {

class AnswerScan {
 public:
  explicit AnswerScan(std::string_view text);

  // 1-based position of the first answer under `keyText`: "G" or "S", a
  // setting key, ":" ("GDM:", "SDN:"); -1 when there is none.
  std::int32_t Find(std::string_view keyText) const;
  // The restart was answered: "ATINI" (its echo, or the adapter's word) that
  // stands outside the echoes of other commands and outside answers' values.
  bool Restarted() const { return restarted_; }

 private:
  std::array<std::int32_t, 2 * kGen1Settings.size()> first_;  // by kind (G, S) and key
  bool restarted_ = false;
};

// The value after "G" key ":" (a query's answer, `kind` 'G') or "S" key ":"
// (a confirmation, `kind` 'S'), cut by the reply parser's rules (the first
// answer of a key counts); nullopt until it is whole: a flag needs its
// character, any other value its terminator (Gen1Settings.h tells the kinds).
// For callers that wait for a whole answer instead of re-reading the text on
// every tick.
std::optional<std::string> WholeAnswer(std::string_view rx, char kind, std::string_view key);

}  // namespace protocol
