#include "protocol/AtReplies.h"

#include "protocol/AtAnswers.h"
#include "protocol/AtLanguage.h"
#include "protocol/Gen1Settings.h"

namespace protocol {

std::optional<std::string> WholeAnswer(std::string_view rx, char kind, std::string_view key) {
  std::string keyText(1, kind);
  keyText += key;
  keyText += ':';
  const std::int32_t p = AnswerScan(rx).Find(keyText);
  if (p < 1) return std::nullopt;
  const Gen1Setting* setting = Gen1SettingOfKey(key);
  if (setting && setting->kind == Gen1Kind::Flag) {
    std::string flag = CutFlag(rx, p);
    if (flag.empty()) return std::nullopt;
    return flag;
  }
  return CutAnswer(rx, p);
}

}  // namespace protocol
