#include "SettingValues.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <set>

#include "Timing.h"
#include "protocol/Gen1Settings.h"
#include "protocol/Gen2Settings.h"
#include "protocol/Rates.h"

namespace vantrel {

namespace {

// The command line is UTF-8; the adapters' texts are 8-bit and shown as
// Latin-1, so a typed text goes out as its Latin-1 bytes. A character beyond
// Latin-1 has no byte there: the reason is given instead.
std::string ToLatin1(const std::string& key, std::string& value) {
  std::string bytes;
  for (size_t i = 0; i < value.size();) {
    const auto lead = static_cast<unsigned char>(value[i++]);
    const size_t more = lead < 0x80    ? 0
                        : lead >= 0xF0 ? 3
                        : lead >= 0xE0 ? 2
                        : lead >= 0xC2 ? 1
                                       : 4;
    if (more == 4 || value.size() - i < more) return key + ": the value is not UTF-8 text";
    uint32_t code = more == 0 ? lead : lead & (0x3F >> more);
    for (size_t k = 0; k < more; ++k, ++i) {
      const auto next = static_cast<unsigned char>(value[i]);
      if ((next & 0xC0) != 0x80) return key + ": the value is not UTF-8 text";
      code = (code << 6) | (next & 0x3F);
    }
    // An over-long form would smuggle a control byte past the checks.
    if ((more == 2 && code < 0x800) || (more == 3 && code < 0x10000))
      return key + ": the value is not UTF-8 text";
    if (code > 0xFF) {
      char hex[16];
      std::snprintf(hex, sizeof hex, "U+%04X", static_cast<unsigned>(code));
      return key + ": the adapter's 8-bit text has no byte for the character " + hex;
    }
    bytes += static_cast<char>(code);
  }
  value = std::move(bytes);
  return {};
}

bool IsText(const std::string& key) {
  if (const protocol::Gen1Setting* s = protocol::Gen1SettingOfKey(key))
    return s->kind == protocol::Gen1Kind::Text;
  const protocol::Gen2Field* f = protocol::Gen2FieldOf(key);
  return f && f->kind == protocol::Gen2Kind::Text;
}

std::string CheckGen1(const std::string& key, const std::string& value) {
  const protocol::Gen1Setting& s = *protocol::Gen1SettingOfKey(key);
  if (s.readOnly()) return key + ": read only (" + std::string(s.meaning) + ")";
  const std::string fault = protocol::Gen1ValueFault(s, value);
  return fault.empty() ? fault : key + ": " + fault;
}

std::string CheckGen2(const std::string& key, const std::string& value) {
  const protocol::Gen2Field& f = *protocol::Gen2FieldOf(key);
  if (f.readOnly) return key + ": read only (" + std::string(f.meaning) + ")";
  const std::string fault = protocol::Gen2ValueFault(f, value);
  return fault.empty() ? fault : key + ": " + fault;
}

}  // namespace

int CheckAssignments(const std::vector<std::string>& words, int generation,
                     std::vector<Assignment>& out, std::string& error) {
  out.clear();
  int found = 0;
  std::set<std::string> seen;
  for (const std::string& word : words) {
    const size_t eq = word.find('=');
    if (eq == std::string::npos || eq == 0) {
      error = "'" + word + "' is not KEY=VALUE";
      return 0;
    }
    Assignment a{word.substr(0, eq), word.substr(eq + 1)};
    const int of = protocol::Gen1SettingOfKey(a.key) ? 1 : protocol::Gen2FieldOf(a.key) ? 2 : 0;
    if (of == 0) {
      std::string gen1Keys;
      for (const protocol::Gen1Setting* w : protocol::Gen1WriteOrder())
        gen1Keys += (gen1Keys.empty() ? "" : " ") + std::string(w->key);
      error = "unknown key '" + a.key + "' (first generation: " + gen1Keys +
              "; second: role discoverable remote_set remote secure pin uart_baud uart_stop_bits "
              "uart_parity name flow)";
      return 0;
    }
    if ((generation != 0 && of != generation) || (found != 0 && of != found)) {
      error = "'" + a.key + "' is a " + (of == 1 ? "first" : "second") +
              "-generation key; the keys of one write are all of one generation" +
              (generation != 0 ? " (--generation " + std::to_string(generation) + ")" : "");
      return 0;
    }
    found = of;
    if (!seen.insert(a.key).second) {
      error = a.key + " is given twice";
      return 0;
    }
    if (IsText(a.key)) error = ToLatin1(a.key, a.value);
    if (error.empty()) error = of == 1 ? CheckGen1(a.key, a.value) : CheckGen2(a.key, a.value);
    if (!error.empty()) return 0;
    out.push_back(std::move(a));
  }
  if (out.empty()) {
    error = "no KEY=VALUE to write";
    return 0;
  }
  return found;
}

}  // namespace vantrel
