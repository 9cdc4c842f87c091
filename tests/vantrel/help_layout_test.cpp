// The layout of --help: every option's and command's help starts in one
// column, at least two blanks after the longest name, or on the next line in
// that column when the name leaves no room.
#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "options/option_parser.h"
#include "vantrel/CommandTable.h"
#include "vantrel/Help.h"

namespace vantrel {
namespace {

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The column where the help of the line that starts with `left` begins;
// npos when there is no such line or the help does not stand clear of it.
size_t HelpColumn(const std::vector<std::string>& lines, const std::string& left) {
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (line.compare(0, left.size(), left) != 0) continue;
    if (line.size() == left.size())  // the help on the next line
      return i + 1 < lines.size() ? lines[i + 1].find_first_not_of(' ') : std::string::npos;
    if (line.compare(left.size(), 2, "  ") != 0) return std::string::npos;
    return line.find_first_not_of(' ', left.size());
  }
  return std::string::npos;
}

TEST(HelpLayout, EveryOptionsHelpStandsInOneColumnClearOfItsName) {
  for (const CommandRow& c : Commands()) {
    const std::vector<std::string> lines = Lines(CommandHelp(std::string(c.name)));
    size_t column = std::string::npos;
    for (const OptionUse& use : c.options) {
      const OptionRow& o = *FindOption(use.name);
      std::string left = "  ";
      if (!o.spec.alias.empty()) left += std::string(o.spec.alias) + ", ";
      left += std::string(o.spec.name);
      if (!o.valueName.empty()) left += " " + std::string(o.valueName);
      const size_t at = HelpColumn(lines, left);
      ASSERT_NE(at, std::string::npos) << c.name << ": " << left << " runs into its help";
      if (column == std::string::npos) column = at;
      EXPECT_EQ(at, column) << c.name << ": " << left;
    }
  }
}

TEST(HelpLayout, EveryCommandsSummaryStandsInOneColumnClearOfItsName) {
  const std::vector<std::string> lines = Lines(ToolHelp());
  size_t column = std::string::npos;
  for (const CommandRow& c : Commands()) {
    std::string left = "  " + std::string(c.name);
    if (!c.operands.empty()) left += " " + std::string(c.operands);
    const size_t at = HelpColumn(lines, left);
    ASSERT_NE(at, std::string::npos) << left << " runs into its summary";
    if (column == std::string::npos) column = at;
    EXPECT_EQ(at, column) << left;
  }
}

TEST(HelpLayout, HelpLineKeepsTwoBlanksOrMovesTheHelpDown) {
  struct Case {
    const char* left;
    const char* help;
    const char* text;
  };
  const Case cases[] = {
      {"  -n", "one\ntwo", "  -n    one\n        two\n"},
      {"  -abc", "one", "  -abc  one\n"},            // just room for two blanks
      {"  -abcd", "one", "  -abcd\n        one\n"},  // one blank only: next line
      {"  --longer", "one\ntwo", "  --longer\n        one\n        two\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(options::HelpLine(c.left, c.help, 8), c.text) << c.left;
}

}  // namespace
}  // namespace vantrel
