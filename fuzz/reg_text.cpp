// The registry editor's text format as a user or a crash may leave it: any
// text parses as far as it goes, and what parsed survives a write and a read
// back unchanged.
#include "registry/reg_text.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  constexpr std::string_view kRoot = "HKEY_CURRENT_USER";
  registry::ParsedHive parsed = registry::ParseRegText(text, kRoot);
  registry::ParsedHive again =
      registry::ParseRegText(registry::FormatRegText(parsed.hive, kRoot), kRoot);
  if (!again.complete || !(again.hive == parsed.hive)) std::abort();
  return 0;
}
