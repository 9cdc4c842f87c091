// vantrel: find, read and provision Bluetooth serial adapters from the
// command line.
#include <iostream>

#include "CommandLine.h"
#include "CommandTable.h"
#include "Commands.h"
#include "Help.h"
#include "Interrupt.h"
#include "SecretInput.h"
#include "Secrets.h"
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
  if (in.version || in.completionTable) {
    std::cout << (in.version ? VersionText() : CompletionTable());
    return std::cout.flush() ? 0 : 4;
  }
  ShowSecrets(in.showSecrets);
  if (!TakeSecretInputs(in, error)) return UsageFailure(in, error);
  // The parser took only a command of the table.
  return FindCommand(in.command)->run(in);
}
