#include "TomlSettings.h"

#include <cstdint>
#include <set>

#include "textcodec/textcodec.h"

namespace vantrel {

namespace {

class Line {
 public:
  Line(std::string_view text, int number) : text_(text), number_(number) {}

  bool Fail(std::string& error, const std::string& why) const {
    error = "line " + std::to_string(number_) + ": " + why;
    return false;
  }
  void SkipBlanks() {
    while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t')) ++at_;
  }
  // Nothing but blanks and a comment left.
  bool AtEnd() {
    SkipBlanks();
    return at_ == text_.size() || text_[at_] == '#';
  }
  bool Take(char c) {
    if (at_ < text_.size() && text_[at_] == c) return ++at_, true;
    return false;
  }
  char Peek() const { return at_ < text_.size() ? text_[at_] : '\0'; }

  bool Key(std::string& key, std::string& error) {
    SkipBlanks();
    if (Peek() == '"' || Peek() == '\'') return String(key, error);
    const size_t start = at_;
    while (at_ < text_.size() && IsBare(text_[at_])) ++at_;
    key = std::string(text_.substr(start, at_ - start));
    if (key.empty()) return Fail(error, "a key is expected");
    return true;
  }

  bool Value(std::string& value, std::string& error) {
    SkipBlanks();
    const char c = Peek();
    if (c == '"' || c == '\'') return String(value, error);
    const size_t start = at_;
    while (at_ < text_.size() && text_[at_] != ' ' && text_[at_] != '\t' && text_[at_] != '#')
      ++at_;
    const std::string_view word = text_.substr(start, at_ - start);
    if (word == "true" || word == "false") {
      value = std::string(word);
      return true;
    }
    if (Integer(word, value)) return true;
    if (c == '[' || c == '{')
      return Fail(error,
                  "an array or table as a value; a setting is a text, a number or a boolean");
    return Fail(error, "'" + std::string(word) +
                           "' is no text, whole number or boolean (texts are quoted)");
  }

 private:
  static bool IsBare(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-';
  }

  // Decimal with an optional sign and single underscores between digits.
  static bool Integer(std::string_view word, std::string& value) {
    std::string digits;
    size_t i = 0;
    if (!word.empty() && (word[0] == '+' || word[0] == '-')) {
      if (word[0] == '-') digits = "-";
      i = 1;
    }
    if (i == word.size() || (word[i] == '0' && word.size() > i + 1)) return false;
    auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    for (const size_t first = i; i < word.size(); ++i) {
      if (isDigit(word[i])) {
        digits += word[i];
      } else if (word[i] != '_' || i == first || i + 1 == word.size() || !isDigit(word[i - 1])) {
        return false;
      }
    }
    if (digits == "-0") digits = "0";
    value = digits;
    return digits.size() <= 19;
  }

  bool Escape(std::string& out, std::string& error) {
    const char c = Peek();
    ++at_;
    switch (c) {
      case '"':
        out += '"';
        return true;
      case '\\':
        out += '\\';
        return true;
      case 'b':
        out += '\b';
        return true;
      case 't':
        out += '\t';
        return true;
      case 'n':
        out += '\n';
        return true;
      case 'f':
        out += '\f';
        return true;
      case 'r':
        out += '\r';
        return true;
      case 'u':
      case 'U': {
        const size_t n = c == 'u' ? 4 : 8;
        if (text_.size() - at_ < n)
          return Fail(error, "a \\" + std::string(1, c) + " escape is cut short");
        uint32_t code = 0;
        for (size_t k = 0; k < n; ++k) {
          const char h = text_[at_++];
          const int d = h >= '0' && h <= '9'   ? h - '0'
                        : h >= 'a' && h <= 'f' ? h - 'a' + 10
                        : h >= 'A' && h <= 'F' ? h - 'A' + 10
                                               : -1;
          if (d < 0) return Fail(error, "a \\" + std::string(1, c) + " escape needs hex digits");
          code = code << 4 | static_cast<uint32_t>(d);
        }
        if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
          return Fail(error, "a \\" + std::string(1, c) + " escape names no character");
        textcodec::AppendUtf8(out, code);
        return true;
      }
      default:
        return Fail(error, "an unknown escape in a text");
    }
  }

  // "basic" with escapes, or 'literal' as it stands; on one line.
  bool String(std::string& out, std::string& error) {
    const char quote = Peek();
    ++at_;
    if (text_.substr(at_, 2) == std::string(2, quote))
      return Fail(error, "a text over several lines; a setting's text is on one line");
    out.clear();
    while (at_ < text_.size()) {
      const char c = text_[at_++];
      if (c == quote) return true;
      if (c == '\\' && quote == '"') {
        if (!Escape(out, error)) return false;
        continue;
      }
      if ((static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7F)
        return Fail(error, "a control character in a text (write it as an escape)");
      out += c;
    }
    return Fail(error, "a text without its closing quote");
  }

  std::string_view text_;
  int number_;
  size_t at_ = 0;
};

}  // namespace

bool ParseTomlSettings(std::string_view text, std::vector<std::pair<std::string, std::string>>& out,
                       std::string& error) {
  out.clear();
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  std::set<std::string> seen;
  bool inSettings = false;
  int number = 0;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view raw = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    Line line(raw, ++number);
    if (line.AtEnd()) continue;
    if (line.Take('[')) {
      std::string name;
      if (line.Take('[') || !line.Key(name, error))
        return line.Fail(error, "only [settings] may head a table");
      line.SkipBlanks();
      if (!line.Take(']') || !line.AtEnd() || name != "settings")
        return line.Fail(error, "only [settings] may head a table");
      if (inSettings || !out.empty())
        return line.Fail(error, "the settings are at the top or in [settings], not both");
      inSettings = true;
      continue;
    }
    std::string key, value;
    if (!line.Key(key, error)) return false;
    line.SkipBlanks();
    if (line.Peek() == '.') return line.Fail(error, "a dotted key; a setting's key is one word");
    if (!line.Take('=')) return line.Fail(error, "'=' is expected after " + key);
    if (!line.Value(value, error)) return false;
    if (!line.AtEnd()) return line.Fail(error, "more after the value of " + key);
    if (!seen.insert(key).second) return line.Fail(error, key + " is given twice");
    out.emplace_back(std::move(key), std::move(value));
  }
  return true;
}

}  // namespace vantrel
