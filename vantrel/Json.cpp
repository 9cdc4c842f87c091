#include "Json.h"

#include <cstdio>

namespace vantrel::json {

std::string Text(std::string_view bytes) {
  std::string out = "\"";
  for (unsigned char c : bytes) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        // C1 controls escaped too, so no terminal that shows the JSON acts on them.
        if (c < 0x20 || (c >= 0x7F && c < 0xA0)) {
          char hex[8];
          std::snprintf(hex, sizeof hex, "\\u%04x", c);
          out += hex;
        } else if (c >= 0x80) {
          out += static_cast<char>(0xC0 | (c >> 6));
          out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
}

namespace {
// Bytes of the valid UTF-8 sequence at `i` (2 to 4), 0 when none starts there.
size_t Utf8Length(std::string_view s, size_t i) {
  const auto at = [&s](size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char c = at(i);
  const size_t n = c >= 0xC2 && c <= 0xDF   ? 2
                   : c >= 0xE0 && c <= 0xEF ? 3
                   : c >= 0xF0 && c <= 0xF4 ? 4
                                            : 0;
  if (n == 0 || i + n > s.size()) return 0;
  for (size_t k = 1; k < n; ++k)
    if ((at(i + k) & 0xC0) != 0x80) return 0;
  // No overlong forms, surrogates or code points past U+10FFFF.
  const unsigned char d = at(i + 1);
  if ((c == 0xE0 && d < 0xA0) || (c == 0xED && d > 0x9F) || (c == 0xF0 && d < 0x90) ||
      (c == 0xF4 && d > 0x8F))
    return 0;
  return n;
}
}  // namespace

std::string SystemText(std::string_view bytes) {
  std::string out = "\"";
  for (size_t i = 0; i < bytes.size();) {
    const size_t n = Utf8Length(bytes, i);
    // U+0080 to U+009F are C1 controls: escaped as Text escapes their byte.
    if (n > 2 ||
        (n == 2 && !(bytes[i] == '\xC2' && static_cast<unsigned char>(bytes[i + 1]) < 0xA0))) {
      out.append(bytes.substr(i, n));
      i += n;
      continue;
    }
    const std::string one = Text(n == 2 ? bytes.substr(i + 1, 1) : bytes.substr(i, 1));
    out.append(one, 1, one.size() - 2);
    i += n == 2 ? 2 : 1;
  }
  return out + "\"";
}

std::string Member(std::string_view key, const std::string& value) {
  return Text(key) + ": " + value;
}

std::string Object(const std::vector<std::string>& members) {
  std::string out = "{";
  for (size_t i = 0; i < members.size(); ++i) out += (i ? ", " : "") + members[i];
  return out + "}";
}

std::string List(const std::vector<std::string>& elements) {
  if (elements.empty()) return "[]";
  std::string out = "[\n";
  for (size_t i = 0; i < elements.size(); ++i)
    out += "  " + elements[i] + (i + 1 < elements.size() ? ",\n" : "\n");
  return out + "]";
}

}  // namespace vantrel::json
