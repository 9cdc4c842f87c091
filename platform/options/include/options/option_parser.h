#pragma once
// Splits a command line into options and operands, given which options
// there are; what an option means stays with the program's own table.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace options {

struct Spec {
  std::string_view name;   // "--baud"
  std::string_view alias;  // "-n"; empty for none
  bool takesValue = false;
};

constexpr Spec Flag(std::string_view name, std::string_view alias = {}) {
  return {name, alias, false};
}
constexpr Spec Valued(std::string_view name, std::string_view alias = {}) {
  return {name, alias, true};
}

// One word of the line, or an option with its value.
struct Word {
  const Spec* option = nullptr;  // null for an operand
  std::string written;           // the option as written, without "=value"
  std::string value;             // the option's value, or the operand
};

// The option `name` (a long name or an alias) means, or null for none.
using Lookup = std::function<const Spec*(std::string_view name)>;

// `--name value` and `--name=value` for an option that takes a value; a flag
// given "=value" is refused; "--" ends the options; any other word that
// starts with '-' must be an option. False, with the reason in `error`
// ("unknown option '-x'", "--baud needs a value", "--json takes no value")
// and the words before the fault in `words`.
bool Split(const std::vector<std::string>& args, const Lookup& lookup, std::vector<Word>& words,
           std::string& error);

// Help lines of an option table: `left` in a column of `width`, `help` after
// it, its lines ('\n' between) each indented to the same column. A `left`
// that leaves less than two blanks has its help start on the next line.
std::string HelpLine(const std::string& left, std::string_view help, size_t width);

}  // namespace options
