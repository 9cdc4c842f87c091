#include "CommandLine.h"

#include <charconv>
#include <optional>

#include "Timing.h"
#include "comm/com_names.h"
#include "protocol/Rates.h"

namespace vantrel {

namespace {

struct Allowed {
  bool generation, baud, noRestart, patience, ports, assignments, dryRun, provision;
};

std::optional<Allowed> AllowedFor(const std::string& command) {
  if (command == "ports") return Allowed{false, false, false, false, false, false, false, false};
  if (command == "detect") return Allowed{false, false, false, true, true, false, false, false};
  if (command == "read") return Allowed{true, true, false, true, true, false, false, false};
  if (command == "write") return Allowed{true, true, true, true, true, true, true, false};
  if (command == "apply") return Allowed{true, true, true, true, true, false, true, true};
  return std::nullopt;
}

bool Decimal(const std::string& text, int& value) {
  if (text.empty() || text.size() > 9 || (text.size() > 1 && text[0] == '0')) return false;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size();
}

// A device path may hold '=', a KEY never starts with '/'.
bool IsAssignment(const std::string& word) {
  return word.find('=') != std::string::npos && word[0] != '/';
}

bool IsPortWord(const std::string& word) {
  return comm::ParseComName(word).has_value() || (!word.empty() && word[0] == '/');
}

bool IsHelp(const std::string& word) { return word == "--help" || word == "-h"; }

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
    if (in.help || in.version) return true;
    error = "no command (ports, detect, read, write or apply)";
    return false;
  }
  in.command = args[i++];
  const std::optional<Allowed> allowed = AllowedFor(in.command);
  if (!allowed) {
    error = "unknown command '" + in.command + "' (ports, detect, read, write or apply)";
    in.command.clear();
    return in.help;  // the tool's help then
  }
  if (in.help) return true;

  bool optionsEnded = false;
  bool afterAssignment = false;
  bool profileGiven = false;
  for (; i < args.size(); ++i) {
    std::string arg = args[i];
    if (!optionsEnded && arg == "--") {
      optionsEnded = true;
      continue;
    }
    if (optionsEnded || arg.empty() || arg[0] != '-') {
      // apply's first word is its profile, whatever the name looks like.
      if (allowed->provision && !profileGiven) {
        in.profile = arg;
        profileGiven = true;
      } else if (allowed->assignments && IsAssignment(arg)) {
        in.assignments.push_back(arg);
        afterAssignment = true;
      } else if (allowed->ports && IsPortWord(arg)) {
        in.ports.push_back(arg);
      } else if (allowed->ports) {
        error = "'" + arg + "' is neither a port (COMn or a device path)" +
                (allowed->assignments ? " nor KEY=VALUE" : "");
        // The usual cause: a value with a blank, split by the shell.
        if (afterAssignment) error += "; quote a value that holds blanks: 'KEY=two words'";
        return false;
      } else {
        error = "unexpected argument '" + arg + "'";
        return false;
      }
      continue;
    }
    std::optional<std::string> inlineValue;
    if (const size_t eq = arg.find('='); eq != std::string::npos && arg.rfind("--", 0) == 0) {
      inlineValue = arg.substr(eq + 1);
      arg.resize(eq);
    }
    auto value = [&](std::string& out) {
      if (inlineValue) {
        out = *inlineValue;
        return true;
      }
      if (i + 1 >= args.size()) {
        error = arg + " needs a value";
        return false;
      }
      out = args[++i];
      return true;
    };
    auto flag = [&]() {
      if (!inlineValue) return true;
      error = arg + " takes no value";
      return false;
    };
    std::string text;
    if (arg == "--version") {
      if (!flag()) return false;
      in.version = true;
    } else if (arg == "--json") {
      if (!flag()) return false;
      in.json = true;
    } else if ((arg == "--dry-run" || arg == "-n") && allowed->dryRun) {
      if (!flag()) return false;
      in.dryRun = true;
    } else if (arg == "--allow-duplicate-names" && allowed->provision) {
      if (!flag()) return false;
      in.allowDuplicateNames = true;
    } else if ((arg == "--strict" || arg == "--watch") && allowed->provision) {
      if (!flag()) return false;
      (arg == "--strict" ? in.strict : in.watch) = true;
    } else if ((arg == "--manifest" || arg == "--ledger") && allowed->provision) {
      if (!value(text)) return false;
      if (text.empty()) {
        error = arg + " needs a file";
        return false;
      }
      (arg == "--manifest" ? in.manifest : in.ledger) = text;
    } else if (arg == "--no-restart" && allowed->noRestart) {
      if (!flag()) return false;
      in.noRestart = true;
    } else if (arg == "--generation" && allowed->generation) {
      if (!value(text)) return false;
      if (text != "1" && text != "2") {
        error = "--generation: 1 or 2, not '" + text + "'";
        return false;
      }
      in.generation = text[0] - '0';
    } else if (arg == "--baud" && allowed->baud) {
      if (!value(text)) return false;
      if (!Decimal(text, in.baud) || !SecondGenerationRate(in.baud)) {
        error = "--baud: one of " + protocol::RatesText(2, false, false) + ", not '" + text + "'";
        return false;
      }
    } else if (arg == "--patience" && allowed->patience) {
      if (!value(text)) return false;
      if (!Decimal(text, in.patienceMs) || in.patienceMs < 1 || in.patienceMs > kMaxPatienceMs) {
        error = "--patience: milliseconds from 1 to " + std::to_string(kMaxPatienceMs) + ", not '" +
                text + "'";
        return false;
      }
    } else {
      error = "unknown option '" + arg + "' for " + in.command;
      return false;
    }
  }
  if (in.version) return true;
  if (in.generation == 1 && in.baud != 0 && !FirstGenerationRate(in.baud)) {
    error = "--baud: the first generation runs at " + protocol::RatesText(1, false, true);
    return false;
  }
  if ((in.command == "read" || in.command == "write") && in.ports.empty()) {
    error = in.command + " needs a PORT";
    return false;
  }
  // With a manifest the profile may be left out: a first word that names a
  // port is then a port.
  if (in.command == "apply" && !in.manifest.empty() && !in.profile.empty() &&
      (comm::ParseComName(in.profile) || in.profile.rfind("/dev/", 0) == 0)) {
    in.ports.insert(in.ports.begin(), in.profile);
    in.profile.clear();
  }
  if (in.command == "apply" && in.profile.empty() && in.manifest.empty()) {
    error = "apply needs a PROFILE (a JSON or TOML file of settings) or a --manifest";
    return false;
  }
  if (in.watch && (in.dryRun || !in.ports.empty())) {
    error = in.dryRun ? "--watch provisions; --dry-run cannot go with it"
                      : "--watch takes the ports that appear, not named ones";
    return false;
  }
  if (in.command == "write" && in.assignments.empty()) {
    error = "write needs at least one KEY=VALUE";
    return false;
  }
  return true;
}

}  // namespace vantrel
