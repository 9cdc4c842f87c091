/*
 * Turns the text of a stored form into a tree of objects, properties and values, creating no
 * components. The lexer keeps one token ready and the parser decides by looking at it, with one
 * method per construct calling the others recursively. The first error ends the parse: either side
 * throws a LineError with the line it was reading, and no partial tree is returned.
 */
#include "FormText.h"

#include <strings.h>

#include <cctype>

#include "textcodec/textcodec.h"

namespace vcl::formtext {

namespace {

// The kind tells which of the text and the value counts. A fresh token is End, which is how the
// lexer reports that the text has run out.
struct Token {
  enum Kind { End, Ident, Int, Str, Sym } kind = End;
  String text;  // Ident name, Str bytes, Sym character
  long long value = 0;
  int line = 1;
};

// Holds one token of lookahead: Peek shows it, Take hands out a copy and reads the next. The first
// token is read in the constructor, so even building a lexer can throw. The text is viewed and not
// copied, so it must outlive the lexer.
class Lexer {
 public:
  explicit Lexer(std::string_view text) : t_(text) { Next(); }
  const Token& Peek() const { return tok_; }
  Token Take() {
    Token t = tok_;
    Next();
    return t;
  }

 private:
  [[noreturn]] void Fail(const String& what) { throw LineError{line_, what}; }
  bool More() const { return p_ < t_.size(); }
  char Ch() const { return t_[p_]; }
  // The cast matters for bytes above 127: where char is signed they are negative, and passing such
  // a value to the character functions is undefined.
  static bool IdentStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
  static bool IdentChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

  void SkipBlanks() {
    while (More()) {
      char c = Ch();
      if (c == '\n') {
        ++line_;
        ++p_;
      } else if (c == ' ' || c == '\t' || c == '\r') {
        ++p_;
      } else {
        break;
      }
    }
  }

  void Next() {
    SkipBlanks();
    tok_ = Token{};
    tok_.line = line_;
    if (!More()) return;
    char c = Ch();
    if (IdentStart(c)) {
      std::size_t start = p_;
      while (More() && IdentChar(Ch())) ++p_;
      // Dotted property names: Font.Name, Constraints.MaxHeight.
      while (p_ + 1 < t_.size() && Ch() == '.' && IdentStart(t_[p_ + 1])) {
        ++p_;
        while (More() && IdentChar(Ch())) ++p_;
      }
      tok_.kind = Token::Ident;
      tok_.text = String(t_.substr(start, p_ - start));
      return;
    }
    // A minus sign belongs to a number just when a digit or '$' follows it directly; a lone '-'
    // falls through to the unexpected character error.
    if (std::isdigit(static_cast<unsigned char>(c)) || c == '$' ||
        (c == '-' && p_ + 1 < t_.size() &&
         (std::isdigit(static_cast<unsigned char>(t_[p_ + 1])) || t_[p_ + 1] == '$'))) {
      bool negative = c == '-';
      if (negative) ++p_;
      int base = 10;
      if (More() && Ch() == '$') {
        base = 16;
        ++p_;
      }
      long long v = 0;
      int digits = 0;
      // Hexadecimal $1F gives 1, then 1 * 16 + 15 = 31. The limit is tested after each digit, so v
      // is at most 0xFFFFFFFF before the next step and the product cannot overflow.
      while (More() && std::isxdigit(static_cast<unsigned char>(Ch()))) {
        char d = Ch();
        if (base == 10 && !std::isdigit(static_cast<unsigned char>(d))) break;
        int n = std::isdigit(static_cast<unsigned char>(d)) ? d - '0' : std::tolower(d) - 'a' + 10;
        v = v * base + n;
        if (v > 0xFFFFFFFFLL) Fail("number out of range");
        ++p_;
        ++digits;
      }
      if (digits == 0) Fail("malformed number");
      // Catches what the digit loop left behind: 12A stops at the A and 1.5 at the dot, and both
      // are refused instead of being split into two tokens.
      if (More() && (IdentChar(Ch()) || Ch() == '.')) Fail("malformed number");
      tok_.kind = Token::Int;
      tok_.value = negative ? -v : v;
      return;
    }
    if (c == '\'' || c == '#') {
      tok_.kind = Token::Str;
      // Quoted pieces and character codes that touch each other form one string, so 'a'#66'c'
      // becomes aBc. A doubled quote inside quotes stands for one quote. A quoted piece cannot run
      // past its line.
      while (More() && (Ch() == '\'' || Ch() == '#')) {
        if (Ch() == '\'') {
          ++p_;
          for (;;) {
            if (!More() || Ch() == '\n') Fail("unterminated string");
            if (Ch() == '\'') {
              if (p_ + 1 < t_.size() && t_[p_ + 1] == '\'') {
                tok_.text += '\'';
                p_ += 2;
                continue;
              }
              ++p_;
              break;
            }
            tok_.text += Ch();
            ++p_;
          }
        } else {
          ++p_;
          unsigned code = 0;
          int digits = 0;
          while (More() && std::isdigit(static_cast<unsigned char>(Ch()))) {
            code = code * 10 + static_cast<unsigned>(Ch() - '0');
            // Testing after each digit also keeps the sum far from overflowing, however many
            // digits follow.
            if (code > 0x10FFFF) Fail("character code out of range");
            ++p_;
            ++digits;
          }
          if (digits == 0) Fail("malformed character code");
          // Codes above 255 name Unicode characters (font names); below, bytes.
          if (code <= 255)
            tok_.text += static_cast<char>(code);
          else
            textcodec::AppendUtf8(tok_.text, code);
        }
      }
      return;
    }
    // Braces are accepted as symbols here, but no rule of the parser takes them, so a value that
    // starts with one is refused there by name.
    if (String("=:()[]<>,+{}").find(c) != String::npos) {
      tok_.kind = Token::Sym;
      tok_.text = String(1, c);
      ++p_;
      return;
    }
    Fail(Format("unexpected character '%c'", c));
  }

  std::string_view t_;
  std::size_t p_ = 0;
  int line_ = 1;
  Token tok_;
};

// Keywords match in any letter case, so END closes an object as end does.
bool Is(const Token& t, const char* ident) {
  return t.kind == Token::Ident && strcasecmp(t.text.c_str(), ident) == 0;
}
bool IsSym(const Token& t, char c) { return t.kind == Token::Sym && t.text[0] == c; }

// Recursive descent over the lexer. References from Peek point at the lexer's current token and
// change with the next Take, so the methods test them first and copy what they need to keep.
class Parser {
 public:
  explicit Parser(std::string_view text) : lex_(text) {}

  Object Root() {
    Object root = ParseObject();
    if (lex_.Peek().kind != Token::End) Fail(lex_.Peek().line, "text after the form's end");
    return root;
  }

 private:
  [[noreturn]] void Fail(int line, const String& what) { throw LineError{line, what}; }

  Token Expect(Token::Kind kind, const char* what) {
    if (lex_.Peek().kind != kind) Fail(lex_.Peek().line, Format("%s expected", what));
    return lex_.Take();
  }
  void ExpectSym(char c) {
    if (!IsSym(lex_.Peek(), c)) Fail(lex_.Peek().line, Format("'%c' expected", c));
    lex_.Take();
  }

  // Nesting far beyond any real form is refused before it can exhaust the
  // stack; each nested object, list or collection is one level.
  static constexpr int kMaxDepth = 200;
  // Counts levels by scope, so each return path gives its level back. A plain value holds a level
  // too while it is read: the root is level 1, its child 2, and a property value in that child 3.
  class Nested {
   public:
    explicit Nested(Parser& p) : p_(p) {
      if (++p_.depth_ > kMaxDepth)
        p_.Fail(p_.lex_.Peek().line, Format("nested deeper than %d levels", kMaxDepth));
    }
    ~Nested() { --p_.depth_; }
    Nested(const Nested&) = delete;
    Nested& operator=(const Nested&) = delete;

   private:
    Parser& p_;
  };

  Object ParseObject() {
    Nested level(*this);
    const Token& first = lex_.Peek();
    if (Is(first, "inherited") || Is(first, "inline"))
      Fail(first.line, "inherited forms are not supported");
    if (!Is(first, "object")) Fail(first.line, "'object' expected");
    Object o;
    o.line = lex_.Take().line;
    o.name = Expect(Token::Ident, "object name").text;
    ExpectSym(':');
    o.className = Expect(Token::Ident, "class name").text;
    for (;;) {
      // The end of the text is tested before anything else, so that a missing 'end' is reported
      // with the object's name. Whatever is neither 'end' nor the start of an object is read as a
      // property.
      const Token& t = lex_.Peek();
      if (t.kind == Token::End) Fail(t.line, Format("'end' of %s expected", o.name.c_str()));
      if (Is(t, "end")) {
        lex_.Take();
        return o;
      }
      if (Is(t, "object") || Is(t, "inherited") || Is(t, "inline")) {
        o.children.push_back(ParseObject());
        continue;
      }
      o.props.push_back(ParseProperty());
    }
  }

  Property ParseProperty() {
    Property p;
    Token name = Expect(Token::Ident, "property name");
    p.name = name.text;
    p.line = name.line;
    ExpectSym('=');
    p.value = ParseValue();
    return p;
  }

  Value ParseValue() {
    Nested level(*this);
    Token t = lex_.Take();
    Value v;
    v.line = t.line;
    switch (t.kind) {
      case Token::Int:
        v.kind = Value::Int;
        v.i = t.value;
        return v;
      case Token::Str:
        v.kind = Value::Str;
        v.s = t.text;
        // A long string may be split over lines with '+' between the parts; they are joined here
        // into one value.
        while (IsSym(lex_.Peek(), '+')) {
          lex_.Take();
          v.s += Expect(Token::Str, "string after '+'").text;
        }
        return v;
      case Token::Ident:
        v.kind = Value::Ident;
        v.s = t.text;
        return v;
      case Token::Sym:
        break;
      case Token::End:
        Fail(t.line, "value expected");
    }
    // Just symbols get this far, since the other kinds returned or failed above.
    switch (t.text[0]) {
      case '[':
        v.kind = Value::Set;
        if (IsSym(lex_.Peek(), ']')) {
          lex_.Take();
          return v;
        }
        // A comma must be followed by another member, so [a, b] is accepted and [a, ] is not.
        for (;;) {
          v.set.push_back(Expect(Token::Ident, "set member").text);
          if (IsSym(lex_.Peek(), ']')) {
            lex_.Take();
            return v;
          }
          ExpectSym(',');
        }
      case '(':
        v.kind = Value::List;
        // List elements are separated by blanks alone, as in (1 2 3). A comma would reach
        // ParseValue as a value and be refused.
        while (!IsSym(lex_.Peek(), ')')) {
          if (lex_.Peek().kind == Token::End) Fail(lex_.Peek().line, "')' expected");
          v.list.push_back(ParseValue());
        }
        lex_.Take();
        return v;
      case '<':
        v.kind = Value::Collection;
        while (!IsSym(lex_.Peek(), '>')) {
          const Token& it = lex_.Peek();
          if (!Is(it, "item")) Fail(it.line, "'item' expected");
          Item item;
          item.line = lex_.Take().line;
          // An item has properties but no class, name or children, and its own 'end' closes it
          // before the next item or '>'.
          while (!Is(lex_.Peek(), "end")) {
            if (lex_.Peek().kind == Token::End) Fail(lex_.Peek().line, "'end' of item expected");
            item.props.push_back(ParseProperty());
          }
          lex_.Take();
          v.items.push_back(std::move(item));
        }
        lex_.Take();
        return v;
      default:
        Fail(t.line, Format("unexpected '%s'", t.text.c_str()));
    }
  }

  Lexer lex_;
  int depth_ = 0;
};

}  // namespace

// The tree holds its own strings, so the text is needed just for the duration of the call.
Object Parse(std::string_view text) { return Parser(text).Root(); }

}  // namespace vcl::formtext
