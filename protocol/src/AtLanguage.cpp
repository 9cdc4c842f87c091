#include "protocol/AtLanguage.h"

#include <algorithm>
#include <cstdint>

namespace protocol {

std::int32_t FindKey(std::string_view text, std::string_view key, std::int32_t n) {
  if (n < 0 || static_cast<size_t>(n) > key.size()) return -1;
  const std::string_view wanted = key.substr(0, static_cast<size_t>(n));
  const size_t at = text.find(wanted);
  if (at == std::string_view::npos) return -1;
  return static_cast<std::int32_t>(at) + 1;
}

std::int32_t FindValueEnd(std::string_view text, std::int32_t start) {
  if (start < 1) return start;
  for (size_t i = static_cast<size_t>(start) - 1; i < text.size(); ++i) {
    const auto code = static_cast<unsigned char>(text[i]);
    if (code < 13 || code == 126 || code == 127) return static_cast<std::int32_t>(i) + 1;
  }
  return start;
}

bool ValueCharacter(char c) {
  const auto code = static_cast<unsigned char>(c);
  return code >= 0x20 && c != '#' && c != '~' && code != 0x7f;
}

std::string CutFlag(std::string_view text, std::int32_t p) {
  const size_t at = static_cast<size_t>(p) - 1 + 4;
  if (p < 1 || at >= text.size()) return {};
  return std::string(1, text[at]);
}

std::string CutText(std::string_view text, std::int32_t p) {
  const std::int32_t e = FindValueEnd(text, p);
  const std::int32_t count = e - p - 5;
  if (p < 1 || count < 1) return {};
  return std::string(text.substr(static_cast<size_t>(p) - 1 + 4, static_cast<size_t>(count)));
}

std::optional<std::string> CutAnswer(std::string_view text, std::int32_t p) {
  if (p < 1 || FindValueEnd(text, p) == p) return std::nullopt;
  return CutText(text, p);
}

std::int32_t Number(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  // Saturating, so a long run of digits cannot overflow.
  std::int64_t v = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
    v = std::min<std::int64_t>(v * 10 + (text[i] - '0'), std::int64_t{INT32_MAX} + 1);
  if (negative) return static_cast<std::int32_t>(-v);
  return static_cast<std::int32_t>(std::min<std::int64_t>(v, INT32_MAX));
}

std::string QueryCommand(std::string_view key) {
  std::string c = "ATG";
  c += key;
  c += '#';
  return c;
}

bool CommandCarriesPin(std::string_view command) {
  return command.starts_with("ATGPC") || command.starts_with("ATSPC");
}

std::string SettingCommand(std::string_view key, std::string_view value) {
  std::string c = "ATS";
  c += key;
  c += value;
  c += '#';
  return c;
}

}  // namespace protocol
