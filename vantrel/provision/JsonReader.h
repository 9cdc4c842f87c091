#pragma once
// A JSON reader for the files a user hands the tool: strict RFC 8259, every
// error with its line and column, a member named twice refused, nesting and
// sizes bounded so that no file can exhaust the stack.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel::jsonread {

// Deeper than any profile or `read --json` output; far from the stack's end.
inline constexpr int kMaxDepth = 64;

struct Value {
  struct Named;  // a member: defined below, as a pair cannot hold a Value yet
  enum class Kind { Null, Bool, Number, String, Array, Object } kind = Kind::Null;
  bool boolean = false;
  std::string text;      // a string's UTF-8, a number as written
  bool integer = false;  // a number without fraction or exponent
  std::vector<Value> items;
  std::vector<Named> members;  // in the file's order
  int line = 0, column = 0;    // where it starts

  const Value* Member(std::string_view name) const;
};

struct Value::Named {
  std::string name;
  Value value;
};

// False with "line L, column C: reason" in `error`.
bool Parse(std::string_view text, Value& out, std::string& error);

// "line L, column C" of a value, for errors found after parsing.
std::string Where(const Value& v);

}  // namespace vantrel::jsonread
