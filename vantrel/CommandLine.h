#pragma once
// The command line: `vantrel COMMAND [PORT...] [KEY=VALUE...] [options]`.
#include <optional>
#include <string>
#include <vector>

namespace vantrel {

struct Invocation {
  std::string command;  // ports, detect, read, write; empty for the tool's own options
  bool help = false;
  bool version = false;
  bool json = false;
  bool noRestart = false;
  int generation = 0;  // 0: find out
  int baud = 0;        // 0: find out
  std::vector<std::string> ports;
  std::vector<std::string> assignments;  // KEY=VALUE words of write
};

// nullopt, with the reason in `error`, for bad usage. Options may come
// anywhere after the command, as `--baud 9600` or `--baud=9600`; `--` ends
// them.
std::optional<Invocation> ParseCommandLine(const std::vector<std::string>& args,
                                           std::string& error);

}  // namespace vantrel
