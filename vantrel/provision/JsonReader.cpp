#include "vantrel/provision/JsonReader.h"

#include <cstdint>
#include <set>

#include "textcodec/textcodec.h"

namespace vantrel::jsonread {

namespace {

class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  bool Document(Value& out, std::string& error) {
    if (text_.substr(0, 3) == "\xEF\xBB\xBF") Advance(3);  // an editor's BOM
    for (size_t i = at_; i < text_.size();) {
      const textcodec::Decoded d = textcodec::DecodeUtf8(text_, i);
      if (d.fault) {
        Advance(i - at_);  // the error placed at the bad byte
        return Fail(error, "the file is not UTF-8 text: byte 0x" +
                               Hex(static_cast<unsigned char>(text_[i])) + " " + d.fault);
      }
      i += d.length;
    }
    SkipBlanks();
    if (at_ == text_.size()) return Fail(error, "no JSON value in the file");
    if (!Parse(out, 0, error)) return false;
    SkipBlanks();
    if (at_ != text_.size()) return Fail(error, "more after the JSON value");
    return true;
  }

 private:
  static std::string Hex(unsigned c) {
    static const char digits[] = "0123456789ABCDEF";
    return {digits[c >> 4], digits[c & 0xF]};
  }

  bool Fail(std::string& error, const std::string& why) const {
    error = "line " + std::to_string(line_) + ", column " + std::to_string(column_) + ": " + why;
    return false;
  }
  char Peek() const { return at_ < text_.size() ? text_[at_] : '\0'; }
  bool AtEnd() const { return at_ >= text_.size(); }
  void Advance(size_t n) {
    for (; n > 0 && at_ < text_.size(); --n, ++at_) {
      const auto c = static_cast<unsigned char>(text_[at_]);
      if (c == '\n') {
        ++line_;
        column_ = 1;
      } else if ((c & 0xC0) != 0x80) {  // a column a character
        ++column_;
      }
    }
  }
  void SkipBlanks() {
    while (!AtEnd() && (Peek() == ' ' || Peek() == '\t' || Peek() == '\n' || Peek() == '\r'))
      Advance(1);
  }
  bool Literal(std::string_view word) {
    if (text_.substr(at_, word.size()) != word) return false;
    Advance(word.size());
    return true;
  }

  bool Parse(Value& out, int depth, std::string& error) {
    out.line = line_;
    out.column = column_;
    const char c = Peek();
    if (c == '{' || c == '[') {
      if (depth >= kMaxDepth)
        return Fail(error, "nested deeper than " + std::to_string(kMaxDepth) +
                               " levels; a profile is a flat object of settings");
      return c == '{' ? Object(out, depth, error) : Array(out, depth, error);
    }
    if (c == '"') {
      out.kind = Value::Kind::String;
      return String(out.text, error);
    }
    if (c == '-' || (c >= '0' && c <= '9')) return Number(out, error);
    if (Literal("true") || Literal("false")) {
      out.kind = Value::Kind::Bool;
      out.boolean = c == 't';
      return true;
    }
    if (Literal("null")) return true;
    if (AtEnd()) return Fail(error, "the file ends where a value is expected");
    return Fail(error,
                "a value is expected (a text in double quotes, a number, true, false, "
                "null, an object or a list)");
  }

  bool Object(Value& out, int depth, std::string& error) {
    out.kind = Value::Kind::Object;
    Advance(1);
    SkipBlanks();
    if (Peek() == '}') return Advance(1), true;
    std::set<std::string> names;
    while (true) {
      SkipBlanks();
      if (Peek() != '"') return Fail(error, "a member's name in double quotes is expected");
      const int line = line_, column = column_;
      std::string name;
      if (!String(name, error)) return false;
      if (!names.insert(name).second) {
        line_ = line, column_ = column;  // the second one's place
        return Fail(error, "'" + name + "' is given twice in one object");
      }
      SkipBlanks();
      if (Peek() != ':') return Fail(error, "':' is expected after the member's name");
      Advance(1);
      SkipBlanks();
      out.members.push_back({std::move(name), {}});
      if (!Parse(out.members.back().value, depth + 1, error)) return false;
      SkipBlanks();
      if (Peek() == ',') {
        Advance(1);
        continue;
      }
      if (Peek() == '}') return Advance(1), true;
      return Fail(error, AtEnd() ? "the file ends inside an object" : "',' or '}' is expected");
    }
  }

  bool Array(Value& out, int depth, std::string& error) {
    out.kind = Value::Kind::Array;
    Advance(1);
    SkipBlanks();
    if (Peek() == ']') return Advance(1), true;
    while (true) {
      SkipBlanks();
      out.items.emplace_back();
      if (!Parse(out.items.back(), depth + 1, error)) return false;
      SkipBlanks();
      if (Peek() == ',') {
        Advance(1);
        continue;
      }
      if (Peek() == ']') return Advance(1), true;
      return Fail(error, AtEnd() ? "the file ends inside a list" : "',' or ']' is expected");
    }
  }

  bool Number(Value& out, std::string& error) {
    const size_t start = at_;
    auto digits = [this] {
      size_t n = 0;
      while (Peek() >= '0' && Peek() <= '9') Advance(1), ++n;
      return n;
    };
    if (Peek() == '-') Advance(1);
    if (Peek() == '0') {
      Advance(1);
      if (Peek() >= '0' && Peek() <= '9') return Fail(error, "a number may not start with 0");
    } else if (digits() == 0) {
      return Fail(error, "a digit is expected");
    }
    out.integer = true;
    if (Peek() == '.') {
      Advance(1);
      out.integer = false;
      if (digits() == 0) return Fail(error, "a digit is expected after '.'");
    }
    if (Peek() == 'e' || Peek() == 'E') {
      Advance(1);
      out.integer = false;
      if (Peek() == '+' || Peek() == '-') Advance(1);
      if (digits() == 0) return Fail(error, "a digit is expected in the exponent");
    }
    out.kind = Value::Kind::Number;
    out.text = std::string(text_.substr(start, at_ - start));
    return true;
  }

  bool Hex4(uint32_t& code, std::string& error) {
    code = 0;
    for (int k = 0; k < 4; ++k) {
      const char h = Peek();
      const int d = h >= '0' && h <= '9'   ? h - '0'
                    : h >= 'a' && h <= 'f' ? h - 'a' + 10
                    : h >= 'A' && h <= 'F' ? h - 'A' + 10
                                           : -1;
      if (d < 0) return Fail(error, "a \\u escape needs four hex digits");
      code = code << 4 | static_cast<uint32_t>(d);
      Advance(1);
    }
    return true;
  }

  bool String(std::string& out, std::string& error) {
    Advance(1);
    out.clear();
    while (true) {
      if (AtEnd()) return Fail(error, "the file ends inside a text");
      const char c = Peek();
      if (c == '"') return Advance(1), true;
      if (static_cast<unsigned char>(c) < 0x20)
        return Fail(error, "a control character in a text (write it as an escape)");
      if (c != '\\') {
        const textcodec::Decoded d = textcodec::DecodeUtf8(text_, at_);
        out.append(text_.substr(at_, d.length));  // checked as UTF-8 before
        Advance(d.length);
        continue;
      }
      Advance(1);
      const char e = Peek();
      static const std::string_view from = "\"\\/bfnrt", to = "\"\\/\b\f\n\r\t";
      if (const size_t k = from.find(e); k != std::string_view::npos && e != '\0') {
        out += to[k];
        Advance(1);
        continue;
      }
      if (e != 'u') return Fail(error, "an unknown escape in a text");
      Advance(1);
      uint32_t code = 0;
      if (!Hex4(code, error)) return false;
      if (code >= 0xDC00 && code <= 0xDFFF)
        return Fail(error, "a \\u escape of a low surrogate without its high one");
      if (code >= 0xD800 && code <= 0xDBFF) {
        uint32_t low = 0;
        if (!Literal("\\u") || !Hex4(low, error) || low < 0xDC00 || low > 0xDFFF) {
          if (error.empty()) Fail(error, "a high surrogate \\u escape without its low one");
          return false;
        }
        code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
      }
      textcodec::AppendUtf8(out, code);
    }
  }

  std::string_view text_;
  size_t at_ = 0;
  int line_ = 1, column_ = 1;
};

}  // namespace

const Value* Value::Member(std::string_view name) const {
  for (const auto& [key, value] : members)
    if (key == name) return &value;
  return nullptr;
}

bool Parse(std::string_view text, Value& out, std::string& error) {
  out = {};
  error.clear();
  return Reader(text).Document(out, error);
}

std::string Where(const Value& v) {
  return "line " + std::to_string(v.line) + ", column " + std::to_string(v.column);
}

}  // namespace vantrel::jsonread
