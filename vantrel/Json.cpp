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
