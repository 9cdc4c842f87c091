#pragma once
// vantrel's commands and options, once: the parser, --help, the man page
// check, the bash completion (through --completion-table) and the tests
// read them here. A new option is a row of Options() and its name in the
// commands that take it.
#include <string>
#include <string_view>
#include <vector>

#include "options/option_parser.h"
#include "vantrel/CommandLine.h"

namespace vantrel {

struct PortReport;

struct OptionRow {
  options::Spec spec;
  std::string_view valueName;   // what --help and the synopsis call its value; empty for a flag
  std::string_view help;        // its lines in --help ('\n' between)
  std::string_view completion;  // what bash offers for its value: words, FILE, or RATES (the rates)
  std::string_view example;     // a value it takes, for the tests
  bool (*set)(Invocation& in, const std::string& value, std::string& error);
  std::string_view needs = {};  // an option it only goes with, or none
};

// Every option, also the tool's own (--json, --help, --version), which
// every command takes.
const std::vector<OptionRow>& Options();
const OptionRow* FindOption(std::string_view nameOrAlias);
bool TakenEverywhere(const OptionRow& option);

// An option a command takes, and its help where the command words it its
// own way.
struct OptionUse {
  std::string_view name;
  std::string help = {};
};

// What a command takes besides options.
struct Operands {
  bool profile = false;      // a first word that is the profile, whatever it looks like
  bool ports = false;        // COMn and device paths
  bool assignments = false;  // KEY=VALUE
};

struct CommandRow {
  std::string_view name;
  std::string_view operands;  // as the usage line shows them: "PORT... KEY=VALUE..."
  std::string_view summary;   // its lines in the tool's --help ('\n' between)
  Operands takes;
  std::vector<OptionUse> options;  // besides the tool's own, in the order --help lists them
  int (*run)(const Invocation& in);
  std::string (*json)(const PortReport& report);  // one port's JSON object; null: its own shape
  std::string about;  // --help between the usage line and the options; the PORT
                      // paragraph and the exit status follow them
  // Usage errors only the whole line shows (a PORT missing, options that exclude each other).
  bool (*check)(const Invocation& in, std::string& error);
};

const std::vector<CommandRow>& Commands();
const CommandRow* FindCommand(std::string_view name);
// "ports, detect, read, write or apply"
std::string CommandNames();

// What the bash completion reads: the commands, each command's options and
// what each option's value completes to, one fact a line.
std::string CompletionTable();

}  // namespace vantrel
