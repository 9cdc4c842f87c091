#include "vantrel/Json.h"

#include <cstdio>

#include "textcodec/textcodec.h"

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
        } else {
          textcodec::AppendUtf8(out, c);
        }
    }
  }
  return out + "\"";
}

std::string SystemText(std::string_view bytes) {
  std::string out = "\"";
  for (size_t i = 0; i < bytes.size();) {
    const textcodec::Decoded d = textcodec::DecodeUtf8(bytes, i);
    const size_t n = d.fault ? 0 : d.length;
    // U+0080 to U+009F are C1 controls: escaped as Text escapes their byte.
    if (n > 1 && !(d.code >= 0x80 && d.code < 0xA0)) {
      out.append(bytes.substr(i, n));
      i += n;
      continue;
    }
    // A C1 control as its byte, a lone byte as Latin-1: both as Text has them.
    const char byte = n == 2 ? static_cast<char>(d.code) : bytes[i];
    const std::string one = Text(std::string_view(&byte, 1));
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
