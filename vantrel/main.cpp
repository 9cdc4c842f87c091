// vantrel: find, read and provision Bluetooth serial adapters from the
// command line.
#include <iostream>

#include "CommandLine.h"
#include "Commands.h"
#include "Help.h"
#include "Outcome.h"

int main(int argc, char** argv) {
  using namespace vantrel;
  std::string error;
  const std::optional<Invocation> in =
      ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc), error);
  if (!in) {
    std::cerr << "vantrel: " << error << "\n(see vantrel --help)\n";
    return static_cast<int>(Outcome::BadValue);
  }
  if (in->help) {
    std::cout << (in->command.empty() ? ToolHelp() : CommandHelp(in->command));
    return 0;
  }
  if (in->version) {
    std::cout << VersionText();
    return 0;
  }
  if (in->command == "ports") return RunPorts(*in);
  if (in->command == "detect") return RunDetect(*in);
  if (in->command == "read") return RunRead(*in);
  return RunWrite(*in);
}
