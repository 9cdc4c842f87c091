#pragma once
// The options of the vantrel-emulator program.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "emulator/adapter.h"

namespace emulator {

struct CliOptions {
  int generation = 0;
  int com = 0;
  Quirks quirks;
  // Settings the adapter starts with instead of its defaults.
  std::optional<std::string> name, pin, address;
  bool verbose = false;  // log every request to stderr
  std::string wireLog;   // append every byte the host writes to this file
  bool help = false;
  bool version = false;
  std::vector<std::string> refusals;  // --refuse lists, read once the generation is known
};

// Arguments without the program name. On failure returns nullopt and says why.
std::optional<CliOptions> ParseCommandLine(const std::vector<std::string>& args,
                                           std::string& error);
std::string Usage();

// The adapter the options describe.
std::unique_ptr<Adapter> MakeAdapter(const CliOptions& options);

}  // namespace emulator
