#include "protocol/AtReplies.h"

#include <algorithm>

#include "protocol/AtLanguage.h"

namespace protocol {

bool IsSettingKey(std::string_view key) {
  return std::find(kSettingKeys.begin(), kSettingKeys.end(), key) != kSettingKeys.end();
}

bool IsFlagKey(std::string_view key) { return key == "DM" || key == "DD" || key == "AC"; }

std::optional<std::string> WholeAnswer(std::string_view rx, char kind, std::string_view key) {
  std::string keyText(1, kind);
  keyText += key;
  keyText += ':';
  const std::int32_t p = FindKey(rx, keyText, static_cast<std::int32_t>(keyText.size()));
  if (p < 1) return std::nullopt;
  if (IsFlagKey(key)) {
    std::string flag = CutFlag(rx, p);
    if (flag.empty()) return std::nullopt;
    return flag;
  }
  return CutAnswer(rx, p);
}

}  // namespace protocol
