/*
 * Walks the arguments once, left to right, asking the lookup about each option and stopping at the
 * first fault. The words keep the pointers that the lookup returned, so the specs must outlive
 * them.
 */
#include "options/option_parser.h"

namespace options {

bool Split(const std::vector<std::string>& args, const Lookup& lookup, std::vector<Word>& words,
           std::string& error) {
  words.clear();
  bool optionsEnded = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (!optionsEnded && arg == "--") {
      optionsEnded = true;
      continue;
    }
    if (optionsEnded || arg.empty() || arg[0] != '-') {
      words.push_back({nullptr, {}, arg});
      continue;
    }
    Word word;
    std::optional<std::string> inlineValue;
    word.written = arg;
    // Only long options are split, at the first '=': "--set=a=b" gives "--set" and "a=b", while
    // "-n=5" is looked up whole.
    if (const size_t eq = arg.find('='); eq != std::string::npos && arg.rfind("--", 0) == 0) {
      inlineValue = arg.substr(eq + 1);
      word.written.resize(eq);
    }
    word.option = lookup(word.written);
    if (!word.option) {
      error = "unknown option '" + word.written + "'";
      return false;
    }
    if (!word.option->takesValue) {
      if (inlineValue) {
        error = word.written + " takes no value";
        return false;
      }
    } else if (inlineValue) {
      word.value = *inlineValue;
    } else if (i + 1 < args.size()) {
      // The next argument is taken whatever it looks like, even "--", which then does not end the
      // options.
      word.value = args[++i];
    } else {
      error = word.written + " needs a value";
      return false;
    }
    words.push_back(std::move(word));
  }
  return true;
}

std::string HelpLine(const std::string& left, std::string_view help, size_t width) {
  // Two blanks at least between the name and its help; a name too wide for
  // that has its help start on the next line, in the column.
  std::string text = left;
  // With a width of 10, a name of 8 gets two blanks and one of 9 goes to the next line. The test
  // also keeps the subtraction from wrapping below zero.
  text += left.size() + 2 <= width ? std::string(width - left.size(), ' ')
                                   : "\n" + std::string(width, ' ');
  for (char c : help) {
    text += c;
    if (c == '\n') text += std::string(width, ' ');
  }
  return text + "\n";
}

}  // namespace options
