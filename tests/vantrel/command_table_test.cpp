// The command table drives the parser: every option a command lists parses
// there with a value it takes, every other one is refused by name, and a
// command the table lacks runs nothing.
#include <gtest/gtest.h>

#include "vantrel/CommandLine.h"
#include "vantrel/CommandTable.h"

namespace vantrel {
namespace {

// The operands `command` cannot do without: a port only where it needs one.
std::vector<std::string> LeastLine(const CommandRow& command) {
  std::vector<std::string> args{std::string(command.name)};
  if (command.takes.profile) args.push_back("shop.toml");
  if (command.takes.assignments) args.push_back("name=Shop");
  Invocation in;
  std::string error;
  // A trial parse decides whether the port is needed: a command that takes ports but parses
  // without one keeps the shorter line. The error text of the trial is thrown away.
  if (command.takes.ports && !ParseCommandLine(args, in, error)) args.push_back("COM1");
  return args;
}

// Adds the option with its example value and, after it, the option it depends on, as --present
// depends on --watch; without that companion a listed option would be refused for another reason
// than the one tested.
std::vector<std::string> WithOption(std::vector<std::string> args, const OptionRow& o) {
  args.emplace_back(o.spec.name);
  if (o.spec.takesValue) args.emplace_back(o.example);
  if (!o.needs.empty()) args.emplace_back(o.needs);
  return args;
}

TEST(CommandTable, EveryOptionOfACommandParsesAndNoOther) {
  for (const CommandRow& c : Commands()) {
    Invocation in;
    std::string error;
    ASSERT_TRUE(ParseCommandLine(LeastLine(c), in, error)) << c.name << ": " << error;
    EXPECT_EQ(in.command, c.name);
    for (const OptionRow& o : Options()) {
      if (o.spec.name == "--help" || o.spec.name == "--version") continue;
      // An option counts as listed when it is taken everywhere or stands in this command's own
      // row; the parser must agree in both directions.
      bool listed = TakenEverywhere(o);
      for (const OptionUse& use : c.options) listed = listed || use.name == o.spec.name;
      const std::vector<std::string> args = WithOption(LeastLine(c), o);
      error.clear();
      const bool parsed = ParseCommandLine(args, in, error);
      EXPECT_EQ(parsed, listed) << c.name << " " << o.spec.name << ": " << error;
      if (!listed) {
        // WithOption puts the tested option before its companion, so the message has to name the
        // option itself.
        EXPECT_EQ(error,
                  "unknown option '" + std::string(o.spec.name) + "' for " + std::string(c.name));
      }
    }
  }
}

TEST(CommandTable, AliasesAndInlineValuesGoThroughTheSameRows) {
  Invocation in;
  std::string error;
  // -n has to set the same field as --dry-run, and --patience=300 has to give the number that a
  // separate value would.
  ASSERT_TRUE(ParseCommandLine({"write", "COM1", "-n", "name=x", "--patience=300"}, in, error))
      << error;
  EXPECT_TRUE(in.dryRun);
  EXPECT_EQ(in.patienceMs, 300);
  EXPECT_FALSE(ParseCommandLine({"write", "COM1", "name=x", "--dry-run=yes"}, in, error));
  EXPECT_EQ(error, "--dry-run takes no value");
  EXPECT_FALSE(ParseCommandLine({"read", "COM1", "--baud"}, in, error));
  EXPECT_EQ(error, "--baud needs a value");
  EXPECT_FALSE(ParseCommandLine({"apply", "p.toml", "--present"}, in, error));
  EXPECT_EQ(error, "--present goes with --watch");
}

TEST(CommandTable, ACommandTheTableLacksIsRefused) {
  // The first word is always looked up as a command, so a line that begins with a port is refused
  // too, and "Write" shows that case counts.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"frobnicate", "COM1", "name=x"},
        {"COM1", "name=x"},
        {"Write", "COM1", "name=x"}}) {
    Invocation in;
    std::string error;
    EXPECT_FALSE(ParseCommandLine(args, in, error)) << args[0];
    EXPECT_EQ(error,
              "unknown command '" + args[0] + "' (ports, detect, read, write, apply or restart)");
    // After a refusal the command left in the invocation must match no row, so a caller that looks
    // it up finds nothing to run.
    EXPECT_EQ(FindCommand(in.command), nullptr);
  }
}

}  // namespace
}  // namespace vantrel
