#pragma once
// The adapter's answers in a receive text, cut by the reply parser's rules
// (the first occurrence of a key counts), for callers that wait for a whole
// answer instead of re-reading the text on every tick.
#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace protocol {

// The ten setting keys, in the order the adapter's settings are listed.
inline constexpr std::array<std::string_view, 10> kSettingKeys = {"UR", "DM", "US", "DD", "UP",
                                                                  "AC", "BD", "DN", "PC", "RB"};
bool IsSettingKey(std::string_view key);
// DM, DD and AC carry one character, "0" or "1"; the others text.
bool IsFlagKey(std::string_view key);

// The value after "G" key ":" (a query's answer, `kind` 'G') or "S" key ":"
// (a confirmation, `kind` 'S'); nullopt until it is whole: a flag needs its
// character, a text value its terminator.
std::optional<std::string> WholeAnswer(std::string_view rx, char kind, std::string_view key);

}  // namespace protocol
