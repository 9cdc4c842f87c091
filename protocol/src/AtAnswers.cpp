#include "protocol/AtAnswers.h"

#include <algorithm>
#include <cstddef>

#include "protocol/AtLanguage.h"
#include "protocol/Gen1Settings.h"

namespace protocol {

namespace {

constexpr std::string_view kRestart = "ATINI";

// The slot of "G"/"S" key ":" starting at `i`; -1 when none starts there.
int KeySlot(std::string_view text, size_t i) {
  if (i + 4 > text.size() || (text[i] != 'G' && text[i] != 'S') || text[i + 3] != ':') return -1;
  const std::string_view key = text.substr(i + 1, 2);
  for (size_t k = 0; k < kGen1Settings.size(); ++k)
    if (kGen1Settings[k].key == key)
      return static_cast<int>(k) + (text[i] == 'S' ? static_cast<int>(kGen1Settings.size()) : 0);
  return -1;
}

int SlotOf(std::string_view keyText) { return keyText.size() == 4 ? KeySlot(keyText, 0) : -1; }

// Length of the echo of a command starting at `i`: "AT", characters a
// command holds, "#"; or "AT" and such characters up to the end of the text,
// an echo still arriving. 0 when no echo starts there: the adapter's own
// texts ("ATINI:OK", answers) end in a line end, which no command holds.
size_t EchoLength(std::string_view text, size_t i) {
  if (text.substr(i, 2) != "AT") return 0;
  for (size_t j = i + 2; j < text.size(); ++j) {
    if (text[j] == '#') return j - i + 1;
    if (!ValueCharacter(text[j])) return 0;
  }
  return text.size() - i;
}

// Where the scan goes on after the answer whose key starts at `i`: past its
// flag character, or at its value's terminator (the end when none is there).
size_t PastValue(std::string_view text, size_t i, std::string_view key) {
  if (Gen1SettingOfKey(key)->kind == Gen1Kind::Flag) return std::min(text.size(), i + 5);
  const auto p = static_cast<std::int32_t>(i + 1);
  const std::int32_t e = FindValueEnd(text, p);
  return e == p ? text.size() : static_cast<size_t>(e - 1);
}

}  // namespace

AnswerScan::AnswerScan(std::string_view text) {
  first_.fill(-1);
  size_t i = 0;
  while (i < text.size()) {
    if (const size_t echo = EchoLength(text, i)) {
      // Our restart's echo, or the adapter's answer to it still arriving.
      if (text.substr(i, echo).starts_with(kRestart)) restarted_ = true;
      i += echo;
    } else if (text.substr(i).starts_with(kRestart)) {
      restarted_ = true;
      i += kRestart.size();
    } else if (const int slot = KeySlot(text, i); slot >= 0) {
      if (first_[slot] < 0) first_[slot] = static_cast<std::int32_t>(i) + 1;
      i = PastValue(text, i, text.substr(i + 1, 2));
    } else {
      ++i;
    }
  }
}

std::int32_t AnswerScan::Find(std::string_view keyText) const {
  const int slot = SlotOf(keyText);
  return slot < 0 ? -1 : first_[slot];
}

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
