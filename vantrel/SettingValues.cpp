#include "SettingValues.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <set>

#include "Timing.h"
#include "protocol/Gen1Settings.h"
#include "protocol/Rates.h"

namespace vantrel {

namespace {

bool OneOf(const std::string& value, std::initializer_list<const char*> allowed) {
  for (const char* a : allowed)
    if (value == a) return true;
  return false;
}

// Plain decimal without sign or leading zeros, as the adapters take numbers.
bool PlainNumber(const std::string& text, int& value) {
  if (text.empty() || text.size() > 9 || (text.size() > 1 && text[0] == '0')) return false;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size();
}

std::string Length(const std::string& key, size_t low, size_t high, const std::string& value) {
  if (value.size() >= low && value.size() <= high) return {};
  const std::string range = low == high ? "exactly " + std::to_string(low)
                                        : std::to_string(low) + " to " + std::to_string(high);
  return key + ": " + range + " characters, not " + std::to_string(value.size());
}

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
  return OneOf(key, {"name", "pin", "remote"});
}

std::string CheckGen1(const std::string& key, const std::string& value) {
  const protocol::Gen1Setting& s = *protocol::Gen1SettingOfKey(key);
  if (s.readOnly()) return key + ": read only (" + std::string(s.meaning) + ")";
  const std::string fault = protocol::Gen1ValueFault(s, value);
  return fault.empty() ? fault : key + ": " + fault;
}

const std::set<std::string>& Gen2Keys() {
  static const std::set<std::string> keys = {
      "role",      "discoverable",   "remote_set",  "remote", "secure", "pin",
      "uart_baud", "uart_stop_bits", "uart_parity", "name",   "flow",   "flow_in_force"};
  return keys;
}

std::string CheckGen2(const std::string& key, const std::string& value) {
  if (key == "flow_in_force") return "flow_in_force: read only (it follows flow at a restart)";
  if (key == "role")
    return OneOf(value, {"master", "slave"}) ? "" : "role: master or slave, not '" + value + "'";
  if (key == "discoverable" || key == "remote_set" || key == "secure" || key == "flow")
    return OneOf(value, {"true", "false"}) ? "" : key + ": true or false, not '" + value + "'";
  if (key == "remote") return Length(key, 0, 12, value);
  if (key == "pin") return Length(key, 1, 12, value);
  if (key == "name") return Length(key, 1, 31, value);
  if (key == "uart_stop_bits")
    return OneOf(value, {"1", "2"}) ? "" : "uart_stop_bits: 1 or 2, not '" + value + "'";
  if (key == "uart_parity")
    return OneOf(value, {"none", "odd", "even"})
               ? ""
               : "uart_parity: none, odd or even, not '" + value + "'";
  int rate = 0;  // uart_baud
  if (PlainNumber(value, rate) && SecondGenerationRate(rate)) return {};
  return "uart_baud: one of " + protocol::RatesText(2, false, false) + ", not '" + value + "'";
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
    const int of = protocol::Gen1SettingOfKey(a.key) ? 1 : Gen2Keys().count(a.key) ? 2 : 0;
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

bool BoolValue(const std::string& text) { return text == "true"; }
int StopBitsCodeOf(const std::string& text) { return text == "2" ? 1 : 0; }
int ParityCodeOf(const std::string& text) { return text == "odd" ? 1 : text == "even" ? 2 : 0; }

const char* ParityName(int code) {
  static const char* names[] = {"none", "odd", "even"};
  return code >= 0 && code <= 2 ? names[code] : nullptr;
}

}  // namespace vantrel
