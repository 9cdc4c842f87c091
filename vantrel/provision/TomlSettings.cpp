/*
 * Reads settings from a small part of TOML, one line at a time. ParseTomlSettings cuts the text
 * into lines and gives each to a Line, a cursor that takes the key, the equals sign and the value
 * in that order and must then find nothing but blanks or a comment. Values come out as plain text,
 * with integers rewritten in decimal. The first error ends the parse with its line number, and
 * `out` then still holds the settings read before it.
 */
#include "vantrel/provision/TomlSettings.h"

#include <cctype>
#include <cstdint>
#include <set>

#include "textcodec/textcodec.h"

namespace vantrel {

namespace {

// A cursor over one line without its line break. It only views the text, which must outlive it.
// Methods that can fail return false with `error` set, and the position is then of no further use.
class Line {
 public:
  Line(std::string_view text, int number) : text_(text), number_(number) {}

  // Returns false in every case, so callers can report and return in one statement.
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
  // Gives '\0' at the end of the line, so callers can compare without a bounds check.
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
    // An unquoted value ends at a blank or '#', so "9600#fast" gives the word "9600".
    while (at_ < text_.size() && text_[at_] != ' ' && text_[at_] != '\t' && text_[at_] != '#')
      ++at_;
    const std::string_view word = text_.substr(start, at_ - start);
    if (word == "true" || word == "false") {
      value = std::string(word);
      return true;
    }
    std::string why;
    // Integer returns true for a number out of range as well; only an empty `why` means that
    // `value` was set.
    if (Integer(word, value, why)) return why.empty() || Fail(error, why);
    // Only picks a clearer message. A word with a ':' or a later '-', such as a time or a date,
    // gets the general one below.
    if (word.find_first_of(".eE") != std::string_view::npos && !word.empty() &&
        (std::isdigit(static_cast<unsigned char>(word[0])) || word[0] == '+' || word[0] == '-') &&
        word.find(':') == std::string_view::npos && word.find('-', 1) == std::string_view::npos)
      return Fail(error, "'" + std::string(word) + "' is a fraction; a setting's number is whole");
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

  // TOML 1.0 integers: decimal with an optional sign, 0x, 0o and 0b without
  // one; single underscores between digits. False when the word is no
  // integer; true with `why` set when it is one out of range.
  static bool Integer(std::string_view word, std::string& value, std::string& why) {
    bool negative = false;
    size_t i = 0;
    if (!word.empty() && (word[0] == '+' || word[0] == '-')) negative = word[0] == '-', i = 1;
    unsigned base = 10;
    if (word.size() > i + 1 && word[i] == '0' &&
        (word[i + 1] == 'x' || word[i + 1] == 'o' || word[i + 1] == 'b')) {
      if (i != 0) return false;  // no sign before a prefix
      base = word[1] == 'x' ? 16 : word[1] == 'o' ? 8 : 2;
      i = 2;
    } else if (word.size() > i + 1 && word[i] == '0') {
      // Refuses "007" but not a plain "0", which has no second character.
      return false;  // no leading zeros
    }
    auto digit = [base](char c) -> int {
      const int d = c >= '0' && c <= '9'   ? c - '0'
                    : c >= 'a' && c <= 'f' ? c - 'a' + 10
                    : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                           : 99;
      return d < static_cast<int>(base) ? d : -1;
    };
    // Catches an empty word, a lone sign and a bare prefix such as "0x".
    if (i == word.size()) return false;
    // Up to 2^63, so that -2^63 fits; beyond it only the reason is kept.
    constexpr uint64_t kLimit = uint64_t{1} << 63;
    uint64_t magnitude = 0;
    bool tooLarge = false;
    for (const size_t first = i; i < word.size(); ++i) {
      if (word[i] == '_') {
        // An underscore needs a digit of this base on both sides, so "1_000" passes while "_1",
        // "1_" and "1__0" do not.
        if (i == first || i + 1 == word.size() || digit(word[i - 1]) < 0 || digit(word[i + 1]) < 0)
          return false;
        continue;
      }
      const int d = digit(word[i]);
      if (d < 0) return false;
      // Tests before multiplying, so the product cannot overflow. In base 10, 922337203685477580
      // followed by 8 just reaches the limit, while a following 9 goes beyond it. The loop runs on
      // after that, since a bad character further along still means the word is no integer.
      if (magnitude > (kLimit - static_cast<uint64_t>(d)) / base) tooLarge = true;
      if (!tooLarge) magnitude = magnitude * base + static_cast<uint64_t>(d);
    }
    // 2^63 itself fits only as a negative number.
    if (tooLarge || (magnitude == kLimit && !negative)) {
      why = "'" + std::string(word) + "' is a whole number beyond 64 bits";
      return true;
    }
    // Both "-0" and "+0" become "0", and "0x10" becomes "16".
    value = (negative && magnitude != 0 ? "-" : "") + std::to_string(magnitude);
    return true;
  }

  // Called with the position just after the backslash. At the end of the line Peek gives '\0',
  // which ends in the default case.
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
        // Surrogates are refused even in pairs: a character above 0xFFFF has to be written with
        // \U.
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
    // Two more quotes after the opening one start a multi-line text; an empty text has just one
    // more and passes.
    if (text_.substr(at_, 2) == std::string(2, quote))
      return Fail(error, "a text over several lines; a setting's text is on one line");
    out.clear();
    while (at_ < text_.size()) {
      const char c = text_[at_++];
      if (c == quote) return true;
      // In a 'literal' text a backslash is an ordinary character.
      if (c == '\\' && quote == '"') {
        if (!Escape(out, error)) return false;
        continue;
      }
      // Applies to both kinds of text. The cast keeps UTF-8 bytes from 0x80 up from counting as
      // control characters where char is signed.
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
  // Drops a UTF-8 byte order mark, which would otherwise be taken for the start of the first key.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  std::set<std::string> seen;
  bool inSettings = false;
  int number = 0;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view raw = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    // Accepts Windows line ends; a carriage return elsewhere in the line stays.
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    Line line(raw, ++number);
    if (line.AtEnd()) continue;
    if (line.Take('[')) {
      std::string name;
      // A second '[' would open an array of tables, which is refused like any other table.
      if (line.Take('[') || !line.Key(name, error))
        return line.Fail(error, "only [settings] may head a table");
      line.SkipBlanks();
      if (!line.Take(']') || !line.AtEnd() || name != "settings")
        return line.Fail(error, "only [settings] may head a table");
      // A non-empty `out` means that settings came before the header, and inSettings that this is
      // a second header.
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
    // Compares keys after unquoting, so `baud` and `"baud"` count as the same key.
    if (!seen.insert(key).second) return line.Fail(error, key + " is given twice");
    out.emplace_back(std::move(key), std::move(value));
  }
  return true;
}

}  // namespace vantrel
