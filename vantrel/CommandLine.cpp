#include "CommandLine.h"

#include <charconv>
#include <set>

#include "Timing.h"
#include "protocol/Rates.h"

namespace vantrel {

namespace {

struct Allowed {
  bool json, generation, baud, noRestart, ports, assignments;
};

std::optional<Allowed> AllowedFor(const std::string& command) {
  if (command == "ports") return Allowed{true, false, false, false, false, false};
  if (command == "detect") return Allowed{true, false, false, false, true, false};
  if (command == "read") return Allowed{true, true, true, false, true, false};
  if (command == "write") return Allowed{true, true, true, true, true, true};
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

}  // namespace

std::optional<Invocation> ParseCommandLine(const std::vector<std::string>& args,
                                           std::string& error) {
  Invocation in;
  size_t i = 0;
  if (args.empty()) {
    error = "no command (ports, detect, read or write)";
    return std::nullopt;
  }
  if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
    in.help = true;
    if (args[0] == "help" && args.size() > 1) in.command = args[1];
    if (!in.command.empty() && !AllowedFor(in.command)) {
      error = "unknown command '" + in.command + "'";
      return std::nullopt;
    }
    return in;
  }
  if (args[0] == "--version") {
    in.version = true;
    return in;
  }
  in.command = args[i++];
  const std::optional<Allowed> allowed = AllowedFor(in.command);
  if (!allowed) {
    error = "unknown command '" + in.command + "' (ports, detect, read or write)";
    return std::nullopt;
  }

  bool optionsEnded = false;
  for (; i < args.size(); ++i) {
    std::string arg = args[i];
    if (!optionsEnded && arg == "--") {
      optionsEnded = true;
      continue;
    }
    if (optionsEnded || arg.rfind("--", 0) != 0) {
      if (allowed->assignments && IsAssignment(arg)) {
        in.assignments.push_back(arg);
      } else if (allowed->ports && !arg.empty()) {
        in.ports.push_back(arg);
      } else {
        error = "unexpected argument '" + arg + "'";
        return std::nullopt;
      }
      continue;
    }
    std::optional<std::string> inlineValue;
    if (const size_t eq = arg.find('='); eq != std::string::npos) {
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
    if (arg == "--help") {
      if (!flag()) return std::nullopt;
      in.help = true;
    } else if (arg == "--version") {
      if (!flag()) return std::nullopt;
      in.version = true;
    } else if (arg == "--json" && allowed->json) {
      if (!flag()) return std::nullopt;
      in.json = true;
    } else if (arg == "--no-restart" && allowed->noRestart) {
      if (!flag()) return std::nullopt;
      in.noRestart = true;
    } else if (arg == "--generation" && allowed->generation) {
      if (!value(text)) return std::nullopt;
      if (text != "1" && text != "2") {
        error = "--generation: 1 or 2, not '" + text + "'";
        return std::nullopt;
      }
      in.generation = text[0] - '0';
    } else if (arg == "--baud" && allowed->baud) {
      if (!value(text)) return std::nullopt;
      if (!Decimal(text, in.baud) || !SecondGenerationRate(in.baud)) {
        error = "--baud: one of " + protocol::RatesText(2, false, false) + ", not '" + text + "'";
        return std::nullopt;
      }
    } else {
      error = "unknown option '" + arg + "' for " + in.command;
      return std::nullopt;
    }
  }
  if (in.help || in.version) return in;
  if (in.generation == 1 && in.baud != 0 && !FirstGenerationRate(in.baud)) {
    error = "--baud: the first generation runs at " + protocol::RatesText(1, false, true);
    return std::nullopt;
  }
  if ((in.command == "read" || in.command == "write") && in.ports.empty()) {
    error = in.command + " needs a PORT";
    return std::nullopt;
  }
  if (in.command == "write" && in.assignments.empty()) {
    error = "write needs at least one KEY=VALUE";
    return std::nullopt;
  }
  std::set<std::string> seen;
  for (const std::string& port : in.ports)
    if (!seen.insert(port).second) {
      error = "'" + port + "' is given twice";
      return std::nullopt;
    }
  return in;
}

}  // namespace vantrel
