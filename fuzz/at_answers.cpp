// The AT language's text routines on whatever the adapter sent: every key the
// program looks for, cut as flag, text and number, and found outside echoes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "protocol/AtAnswers.h"
#include "protocol/AtLanguage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  static constexpr std::string_view kKeys[] = {
      "ATG",  "GDM:", "GDD:", "GAC:", "GBD:", "GDN:",     "GPC:", "GRB:",
      "GUR:", "GUS:", "GUP:", "SDM:", "SDN:", "ATINI:OK", "ERROR"};
  for (std::string_view key : kKeys) {
    const auto n = static_cast<std::int32_t>(key.size());
    std::int32_t p = protocol::FindKey(text, key, n);
    if (p == -1) continue;
    if (p < 1 || static_cast<size_t>(p) + key.size() - 1 > size) std::abort();
    std::string flag = protocol::CutFlag(text, p);
    std::string cut = protocol::CutText(text, p);
    if (flag.size() > 1 || cut.size() > size) std::abort();
    protocol::Number(cut);
  }
  // An answer found outside the echoes is one FindKey sees too, and at or
  // after the first place FindKey finds it.
  const protocol::AnswerScan answers(text);
  for (std::string_view key : kKeys) {
    if (key.size() != 4) continue;
    const std::int32_t p = answers.Find(key);
    if (p != -1 && (p < protocol::FindKey(text, key, 4) || text.substr(p - 1, 4) != key))
      std::abort();
  }
  std::int32_t end = protocol::FindValueEnd(text, 1);
  if (end < 1) std::abort();
  protocol::Number(text);
  return 0;
}
