// vantrel: find, read and provision Bluetooth serial adapters from the
// command line.
#include <iostream>

#include "Apply.h"
#include "CommandLine.h"
#include "Commands.h"
#include "Help.h"
#include "Interrupt.h"
#include "comm/diagnosis.h"

int main(int argc, char** argv) {
  using namespace vantrel;
  InstallInterruptHandlers();
  // The tool tells each failure itself, once, with the port's name; the
  // port layer's own report would say it a second time.
  comm::SetFailureReporter([](const comm::PortFailure&) {});
  Invocation in;
  std::string error;
  if (!ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc), in, error))
    return UsageFailure(in, error);
  if (in.help) {
    std::cout << (in.command.empty() ? ToolHelp() : CommandHelp(in.command));
    return std::cout.flush() ? 0 : 4;
  }
  if (in.version) {
    std::cout << VersionText();
    return std::cout.flush() ? 0 : 4;
  }
  if (in.command == "ports") return RunPorts(in);
  if (in.command == "detect") return RunDetect(in);
  if (in.command == "read") return RunRead(in);
  if (in.command == "apply") return RunApply(in);
  return RunWrite(in);
}
