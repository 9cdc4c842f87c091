#include "registry/reg_text.h"

#include <algorithm>
#include <cstdint>
#include <optional>

namespace registry {
namespace {

constexpr std::string_view kNewline = "\r\n";
constexpr std::string_view kHexString = "hex(1):";

std::string Quote(std::string_view s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  return out + '"';
}

std::string HexString(std::string_view data) {
  static const char digits[] = "0123456789abcdef";
  std::string out(kHexString);
  auto unit = [&](unsigned char b) {
    out += digits[b >> 4];
    out += digits[b & 15];
    out += ",00,";
  };
  for (char c : data) unit(static_cast<unsigned char>(c));
  unit(0);
  out.pop_back();
  return out;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

// A quoted string at the front of `s`; advances `s` past it.
std::optional<std::string> TakeQuoted(std::string_view& s) {
  if (s.empty() || s.front() != '"') return std::nullopt;
  std::string out;
  for (size_t i = 1; i < s.size(); ++i) {
    char c = s[i];
    if (c == '"') {
      s.remove_prefix(i + 1);
      return out;
    }
    if (c == '\\') {
      if (++i == s.size() || (s[i] != '\\' && s[i] != '"')) return std::nullopt;
      c = s[i];
    }
    out += c;
  }
  return std::nullopt;  // unterminated: a truncated line
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "41,00,42,00": comma-separated bytes in hex, blanks allowed around them.
std::optional<std::string> ParseHexBytes(std::string_view s) {
  std::string bytes;
  s = Trim(s);
  while (!s.empty()) {
    if (s.size() < 2) return std::nullopt;
    int hi = HexDigit(s[0]), lo = HexDigit(s[1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    bytes += static_cast<char>(hi * 16 + lo);
    s = Trim(s.substr(2));
    if (!s.empty()) {
      if (s.front() != ',') return std::nullopt;
      s = Trim(s.substr(1));
      if (s.empty()) return std::nullopt;  // a list never ends in a comma
    }
  }
  return bytes;
}

// hex(1): bytes as UTF-16LE units ending in a NUL unit; units above 0xFF do
// not map to our byte strings and fail.
std::optional<std::string> ParseHexString(std::string_view s) {
  auto bytes = ParseHexBytes(s);
  if (!bytes || bytes->size() % 2 != 0 || bytes->size() < 2) return std::nullopt;
  std::string out;
  for (size_t i = 0; i < bytes->size(); i += 2) {
    if ((*bytes)[i + 1] != 0) return std::nullopt;
    out += (*bytes)[i];
  }
  if (out.back() != '\0') return std::nullopt;
  out.pop_back();  // the terminator
  return out;
}

// The types we only carry along: dword:xxxxxxxx, hex:..., hex(n):..., and
// "-", the deletion of the value when the file is imported.
bool IsOtherTypeData(std::string_view s) {
  if (s == "-") return true;
  if (s.substr(0, 6) == "dword:") {
    s.remove_prefix(6);
    return s.size() == 8 &&
           std::all_of(s.begin(), s.end(), [](char c) { return HexDigit(c) >= 0; });
  }
  if (s.substr(0, 4) == "hex:") return ParseHexBytes(s.substr(4)).has_value();
  if (s.substr(0, 4) != "hex(") return false;
  size_t close = s.find("):");
  if (close == std::string_view::npos || close == 4) return false;
  std::string_view type = s.substr(4, close - 4);
  if (!std::all_of(type.begin(), type.end(), [](char c) { return HexDigit(c) >= 0; })) return false;
  return ParseHexBytes(s.substr(close + 2)).has_value();
}

// "name"=<data>, with <data> a quoted string, hex(1):..., or another type
// (dword:, hex:, hex(n):) kept as text.
std::optional<Value> ParseValueLine(std::string_view line) {
  auto name = TakeQuoted(line);
  if (!name || !ValidValueName(*name)) return std::nullopt;
  line = Trim(line);
  if (line.empty() || line.front() != '=') return std::nullopt;
  line = Trim(line.substr(1));
  if (!line.empty() && line.front() == '"') {
    auto data = TakeQuoted(line);
    if (!data || !Trim(line).empty()) return std::nullopt;
    return Value{*name, ValueType::String, *data};
  }
  if (line.substr(0, kHexString.size()) == kHexString) {
    auto data = ParseHexString(line.substr(kHexString.size()));
    if (!data) return std::nullopt;
    return Value{*name, ValueType::String, *data};
  }
  if (IsOtherTypeData(line)) return Value{*name, ValueType::Other, std::string(line)};
  return std::nullopt;
}

std::string_view TakePhysicalLine(std::string_view& text) {
  size_t end = text.find('\n');
  std::string_view line = text.substr(0, end);
  text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
  return Trim(line);
}

bool IsHexValueLine(std::string_view line) {
  if (!TakeQuoted(line)) return false;
  line = Trim(line);
  return !line.empty() && line.front() == '=' && Trim(line.substr(1)).substr(0, 3) == "hex";
}

// The next logical line. The editor wraps long hex data with a trailing '\';
// quoted strings never continue.
std::string_view NextLine(std::string_view& text, std::string& joined, int& lineNo) {
  joined.assign(TakePhysicalLine(text));
  ++lineNo;
  while (!joined.empty() && joined.back() == '\\' && !text.empty() && IsHexValueLine(joined)) {
    joined.pop_back();
    joined.append(TakePhysicalLine(text));
    ++lineNo;
  }
  return joined;
}

}  // namespace

std::string FormatRegText(const Hive& hive, std::string_view rootName,
                          const ForeignSections& foreign) {
  std::string out(kRegHeader);
  out += kNewline;
  auto foreignUpTo = [&, next = foreign.begin()](size_t keys) mutable {
    for (; next != foreign.end() && next->afterKeys <= keys; ++next) {
      out += kNewline;
      out += next->text;
      out += kNewline;
    }
  };
  for (size_t i = 0; i < hive.Keys().size(); ++i) {
    const Key& key = hive.Keys()[i];
    foreignUpTo(i);
    out += kNewline;
    out += '[';
    out += rootName;
    if (!key.path.empty()) (out += '\\') += key.path;
    out += ']';
    out += kNewline;
    for (const Value& v : key.values) {
      out += Quote(v.name);
      out += '=';
      if (v.type == ValueType::Other) {
        out += v.data;
      } else {
        out += Quotable(v.data) ? Quote(v.data) : HexString(v.data);
      }
      out += kNewline;
    }
  }
  foreignUpTo(SIZE_MAX);
  out += kNewline;
  return out;
}

ParsedHive ParseRegText(std::string_view text, std::string_view rootName) {
  ParsedHive result;
  int lineNo = 0;
  std::string joined;
  auto fail = [&] {
    result.complete = false;
    result.badLine = lineNo;
    return result;
  };

  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);  // a UTF-8 BOM from an editor
  if (NextLine(text, joined, lineNo) != kRegHeader) return fail();

  enum class Section { None, Ours, Foreign } section = Section::None;
  std::string keyPath;
  const char* const end = text.data() + text.size();
  const char* foreignStart = nullptr;  // where the foreign section being read began
  const char* foreignEnd = nullptr;    // after its last line that is not blank
  auto endForeign = [&] {
    if (!foreignStart) return;
    std::string_view kept(foreignStart, static_cast<size_t>(foreignEnd - foreignStart));
    while (!kept.empty() && (kept.back() == '\n' || kept.back() == '\r')) kept.remove_suffix(1);
    result.foreign.push_back({result.hive.Keys().size(), std::string(kept)});
    foreignStart = nullptr;
  };
  while (!text.empty()) {
    const char* lineStart = text.data();
    std::string_view line = NextLine(text, joined, lineNo);
    const char* lineEnd = text.empty() ? end : text.data();
    if (line.empty()) continue;
    if (line.front() == '[') {
      endForeign();
      if (line.back() != ']') return fail();
      std::string_view full = line.substr(1, line.size() - 2);
      if (full.size() >= rootName.size() && SameName(full.substr(0, rootName.size()), rootName) &&
          (full.size() == rootName.size() || full[rootName.size()] == '\\')) {
        keyPath = NormalizeKeyPath(full.substr(rootName.size()));
        result.hive.CreateKey(keyPath);
        section = Section::Ours;
      } else {
        section = Section::Foreign;  // another root's, or a deletion: not ours to read
        foreignStart = lineStart;
        foreignEnd = lineEnd;
      }
      continue;
    }
    if (section == Section::Foreign) {
      foreignEnd = lineEnd;
      continue;
    }
    if (line.front() == ';') continue;
    auto value = ParseValueLine(line);
    if (!value || section == Section::None) return fail();
    result.hive.SetValue(keyPath, std::move(*value));
  }
  endForeign();
  return result;
}

}  // namespace registry
