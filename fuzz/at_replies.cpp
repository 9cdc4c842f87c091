// The AT language's text routines on whatever the adapter sent: every key the
// program looks for, cut as flag, text and number.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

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
  std::int32_t end = protocol::FindValueEnd(text, 1);
  if (end < 1) std::abort();
  protocol::Number(text);
  return 0;
}
