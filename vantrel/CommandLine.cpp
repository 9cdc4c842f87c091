#include "vantrel/CommandLine.h"

#include <algorithm>

#include "comm/com_names.h"
#include "protocol/Rates.h"
#include "vantrel/CommandTable.h"

namespace vantrel {

namespace {

// A device path may hold '=', a KEY never starts with '/'.
bool IsAssignment(const std::string& word) {
  return word.find('=') != std::string::npos && word[0] != '/';
}

bool IsPortWord(const std::string& word) {
  return comm::ParseComName(word).has_value() || (!word.empty() && word[0] == '/');
}

bool IsHelp(const std::string& word) { return word == "--help" || word == "-h"; }

// The option `name` means for `command`: its own and the tool's.
const options::Spec* OptionOf(const CommandRow& command, std::string_view name) {
  const OptionRow* o = FindOption(name);
  if (!o) return nullptr;
  if (TakenEverywhere(*o)) return &o->spec;
  for (const OptionUse& use : command.options)
    if (use.name == o->spec.name) return &o->spec;
  return nullptr;
}

// An operand of `command`, in the order it takes them.
struct OperandsSeen {
  bool profile = false;
  bool assignment = false;
};

bool TakeOperand(const CommandRow& command, const std::string& word, OperandsSeen& seen,
                 Invocation& in, std::string& error) {
  const Operands& takes = command.takes;
  // apply's first word is its profile, whatever the name looks like.
  if (takes.profile && !seen.profile) {
    in.profile = word;
    seen.profile = true;
  } else if (takes.assignments && IsAssignment(word)) {
    in.assignments.push_back(word);
    seen.assignment = true;
  } else if (takes.ports && IsPortWord(word)) {
    in.ports.push_back(word);
  } else if (takes.ports) {
    error = "'" + word + "' is neither a port (COMn or a device path)" +
            (takes.assignments ? " nor KEY=VALUE" : "");
    // The usual cause: a value with a blank, split by the shell.
    if (seen.assignment) error += "; quote a value that holds blanks: 'KEY=two words'";
    return false;
  } else {
    error = "unexpected argument '" + word + "'";
    return false;
  }
  return true;
}

}  // namespace

bool ParseCommandLine(const std::vector<std::string>& args, Invocation& in, std::string& error) {
  in = Invocation{};
  // Help anywhere before "--" wins over everything else on the line, also
  // over its mistakes: nothing is checked, opened or sent.
  // --json too, so that bad usage is still told as JSON.
  for (size_t i = 0; i < args.size() && args[i] != "--"; ++i) {
    if (IsHelp(args[i]) || args[i].rfind("--help=", 0) == 0) in.help = true;
    if (args[i] == "--json") in.json = true;
  }

  size_t i = 0;
  // The tool's own options before the command.
  for (; i < args.size() && !args[i].empty() && args[i][0] == '-'; ++i) {
    if (IsHelp(args[i])) continue;
    if (args[i] == "--version") {
      in.version = true;
    } else if (args[i] == "--json") {
      in.json = true;
    } else if (args[i] == "--completion-table") {
      in.completionTable = true;
    } else if (!in.help) {
      error = "unknown option '" + args[i] + "' before the command";
      return false;
    }
  }
  if (i < args.size() && args[i] == "help") {
    in.help = true;
    ++i;
  }
  if (i >= args.size()) {
    if (in.help || in.version || in.completionTable) return true;
    error = "no command (" + CommandNames() + ")";
    return false;
  }
  in.command = args[i++];
  const CommandRow* command = FindCommand(in.command);
  if (!command) {
    error = "unknown command '" + in.command + "' (" + CommandNames() + ")";
    in.command.clear();
    return in.help;  // the tool's help then
  }
  if (in.help) return true;

  // Word by word, so the first fault is the one told, and the ports named
  // before it are still told as JSON.
  std::vector<options::Word> words;
  std::string splitError;
  const bool split = options::Split(
      std::vector<std::string>(args.begin() + static_cast<std::ptrdiff_t>(i), args.end()),
      [command](std::string_view name) { return OptionOf(*command, name); }, words, splitError);
  OperandsSeen seen;
  std::vector<std::string_view> given;
  for (const options::Word& word : words) {
    if (!word.option) {
      if (!TakeOperand(*command, word.value, seen, in, error)) return false;
    } else if (!FindOption(word.option->name)->set(in, word.value, error)) {
      return false;
    } else {
      given.push_back(word.option->name);
    }
  }
  if (!split) {
    error = splitError;
    if (error.rfind("unknown option", 0) == 0) error += " for " + in.command;
    return false;
  }
  if (in.version) return true;
  // With a manifest the profile may be left out: a first word that names a
  // port is then a port.
  if (command->takes.profile && !in.manifest.empty() &&
      (comm::ParseComName(in.profile) || in.profile.rfind("/dev/", 0) == 0)) {
    in.ports.insert(in.ports.begin(), in.profile);
    in.profile.clear();
  }
  for (std::string_view name : given)
    if (const OptionRow* o = FindOption(name); !o->needs.empty()) {
      if (std::find(given.begin(), given.end(), o->needs) != given.end()) continue;
      error = std::string(name) + " goes with " + std::string(o->needs);
      return false;
    }
  if (in.generation == 1 && in.baud != 0 && !protocol::FirstGenerationRate(in.baud)) {
    error = "--baud: the first generation runs at " + protocol::RatesText(1, false, true);
    return false;
  }
  return !command->check || command->check(in, error);
}

}  // namespace vantrel
