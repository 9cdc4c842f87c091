#pragma once
// The adapter's answers in a receive text, cut by the reply parser's rules
// (the first occurrence of a key counts), for callers that wait for a whole
// answer instead of re-reading the text on every tick.
#include <optional>
#include <string>
#include <string_view>

namespace protocol {

// The value after "G" key ":" (a query's answer, `kind` 'G') or "S" key ":"
// (a confirmation, `kind` 'S'); nullopt until it is whole: a flag needs its
// character, any other value its terminator (Gen1Settings.h tells the kinds).
std::optional<std::string> WholeAnswer(std::string_view rx, char kind, std::string_view key);

}  // namespace protocol
